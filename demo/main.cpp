#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Unit1.h"

namespace {

const char* programPath = "yearcal-demo";
bool platformChosen = false;
QString heldBack;  // Qt's messages while the application starts

// Whether the user picked Qt's platform (offscreen, vnc, ...) rather than the desktop's.
bool PlatformChosen(int argc, char** argv) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        return true;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            return true;
        }
    }
    return false;
}

void ExplainDisplay(const QString& problem) {
    std::fprintf(stderr,
                 "yearcal-demo: %s.\n"
                 "Run it from a desktop session, or under a virtual X server:\n"
                 "    xvfb-run -a %s\n",
                 qPrintable(problem), programPath);
}

// Qt ends with an abort, and so a core file, when it cannot start its platform, after
// warnings that blame the installation. Hold its messages back while it starts; if it
// fails, say what is wrong instead and end with 1.
void WhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    heldBack += qFormatLogMessage(type, context, message) + QLatin1Char('\n');
    if (type != QtFatalMsg) {
        return;
    }
    if (platformChosen) {
        std::fputs(qPrintable(heldBack), stderr);
    } else if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        ExplainDisplay(QStringLiteral("no display found"));
    } else {
        ExplainDisplay(
            QStringLiteral("cannot open the display %1").arg(qEnvironmentVariable("DISPLAY")));
    }
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    programPath = argv[0];
    platformChosen = PlatformChosen(argc, argv);
    if (!platformChosen && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        ExplainDisplay(QStringLiteral("no display found"));
        return 1;
    }
    const QtMessageHandler previous = qInstallMessageHandler(WhileStarting);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    if (!heldBack.isEmpty()) {
        std::fputs(qPrintable(heldBack), stderr);
    }

    // Read as the PNG it is: left to guess, Qt's image reader loads every image format
    // plugin to ask it, which took a fifth of the start-up.
    QImageReader icon(QStringLiteral(":/MAINICON.png"), "png");
    icon.setAutoDetectImageFormat(false);
    app.setWindowIcon(QIcon(QPixmap::fromImage(icon.read())));
    CreateForm(Form1);
    const int code = app.exec();
    delete Form1;
    Form1 = nullptr;
    return code;
}
