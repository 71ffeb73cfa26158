#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

// An empty maximised window; with --label, a window that is one line of text instead, so
// that the cost of Qt's font machinery alone can be told apart.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool label = argc > 1 && std::strcmp(argv[1], "--label") == 0;
    QWidget empty;
    QLabel text(QStringLiteral("15 / 1 / 1997"));
    QWidget& window = label ? static_cast<QWidget&>(text) : empty;
    window.setWindowTitle(QStringLiteral("Form1"));
    window.showMaximized();
    return app.exec();
}
