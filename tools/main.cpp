#include <QApplication>
#include <QByteArrayList>
#include <QDate>
#include <cstdio>

#include "ExportOptions.h"
#include "ExportWriter.h"
#include "YearCal.h"

namespace {

constexpr int kBadInput = 2;

int CurrentYear() {
    return QDate::currentDate().year();
}

// Qt's notes about the environment (no runtime directory, fonts substituted) would bury
// the one line a failure prints; only its serious messages get through.
void SeriousOnly(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

void Fail(const QString& message) {
    std::fprintf(stderr, "yearcal-export: %s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv) {
    // A command-line program: it needs no display, and draws with Qt's standard palette
    // rather than the desktop's theme, unless a platform is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qInstallMessageHandler(SeriousOnly);
    // Qt sees none of the arguments, so none of its own options takes ours.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QByteArray(argv[i]);
    }
    TVkYearCal calendar;
    ApplyStoredLook(calendar, CurrentYear());
    const ParsedArguments parsed = ParseExportArguments(arguments, calendar);
    switch (parsed.What) {
        case ParsedArguments::Action::Help:
            std::fputs(qPrintable(ExportUsage(CurrentYear())), stdout);
            return 0;
        case ParsedArguments::Action::Error:
            Fail(parsed.Error);
            return kBadInput;
        case ParsedArguments::Action::Export:
            break;
    }
    // What the events files hold and cannot be shown is said; the rest is drawn.
    for (const QString& warning : parsed.Warnings) {
        std::fprintf(stderr, "yearcal-export: warning: %s\n", qPrintable(warning));
    }
    if (const QString error = WriteExport(calendar, parsed.Job); !error.isEmpty()) {
        Fail(error);
        return kBadInput;
    }
    return 0;
}
