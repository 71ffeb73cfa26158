#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <cstring>

// References for start-up: an empty maximised window; with --label, a window that is one
// line of text instead, so that the cost of Qt's font machinery alone can be told apart;
// with --buttons, a window of one label and seventeen push buttons, the Qt widgets the
// demonstration shows beside its calendar, so that what the calendar itself adds can be
// told apart.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const char* mode = argc > 1 ? argv[1] : "";
    QWidget empty;
    QLabel text(QStringLiteral("15 / 1 / 1997"));
    QWidget* window = &empty;
    if (std::strcmp(mode, "--label") == 0) {
        window = &text;
    } else if (std::strcmp(mode, "--buttons") == 0) {
        text.setParent(&empty);
        text.move(488, 400);
        for (int i = 0; i < 17; ++i) {
            auto* button = new QPushButton(QStringLiteral("Button %1").arg(i + 1), &empty);
            button->setGeometry(8 + i % 6 * 80, 380 + i / 6 * 25, 75, 25);
        }
    }
    window->setWindowTitle(QStringLiteral("Form1"));
    window->showMaximized();
    return app.exec();
}
