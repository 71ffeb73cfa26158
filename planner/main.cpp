#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cstdio>
#include <future>

#include "PlannerWindow.h"
#include "YearCal.h"

namespace {

// Lets the window lay itself out around the calendar's first paint.
void Settle() {
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Reading a calendar of a thousand events takes as long as starting Qt and making the
// window, so the file the command line most likely names (its last argument) is read on a
// thread of its own from the start; the command line, once read, decides whether that file
// is the one to open. That thread starts before the application object exists, so the
// reading makes no QObject (it reads through the system's calls, not QFile): Qt takes the
// thread that makes the first QObject for its main thread.
std::future<OpenedFile> ReadAhead(int argc, char** argv, QString& path) {
    if (argc < 2 || argv[argc - 1][0] == '-') {
        return {};
    }
    path = QFile::decodeName(argv[argc - 1]);
    if (!QFileInfo(path).isFile()) {
        path.clear();
        return {};
    }
    // With the year the window opens on, as the command line most often leaves it.
    const int year = QDate::currentDate().year();
    return std::async(std::launch::async, ReadCalendarFile, path,
                      DateSpan{QDate(year, 1, 1), QDate(year, 12, 31)});
}

}  // namespace

int main(int argc, char** argv) {
    QString readAhead;
    std::future<OpenedFile> opening = ReadAhead(argc, argv, readAhead);
    QApplication app(argc, argv);
    // The settings' file: ~/.config/yearcal/yearcal-planner.conf.
    QApplication::setOrganizationName(QStringLiteral("yearcal"));
    QApplication::setApplicationName(QStringLiteral("yearcal-planner"));
    QApplication::setApplicationVersion(QStringLiteral(YEARCAL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A year planner for iCalendar files: the whole year with its events."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption year(QStringLiteral("year"),
                                  QStringLiteral("Show YEAR (1 to 9999) instead of this year."),
                                  QStringLiteral("YEAR"));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Write a picture of the window as a PNG file and end."),
        QStringLiteral("FILE.png"));
    parser.addOptions({year, screenshot});
    parser.addPositionalArgument(QStringLiteral("FILE.ics"),
                                 QStringLiteral("The calendar to open, or to create on saving."),
                                 QStringLiteral("[FILE.ics]"));
    parser.process(app);
    if (parser.positionalArguments().size() > 1) {
        parser.showHelp(2);
    }
    bool yearRead = true;
    const int shownYear = parser.isSet(year) ? parser.value(year).toInt(&yearRead) : 0;
    if (!yearRead || (parser.isSet(year) && (shownYear < 1 || shownYear > 9999))) {
        std::fprintf(stderr, "yearcal-planner: --year takes a year from 1 to 9999, not %s\n",
                     qPrintable(parser.value(year)));
        return 2;
    }

    const QString path = parser.positionalArguments().value(0);
    if (path != readAhead) {
        // Another file than guessed (or none): this one is read while the window is made.
        if (opening.valid()) {
            opening.wait();
        }
        opening = !path.isEmpty() && QFileInfo::exists(path)
                      ? std::async(std::launch::async, ReadCalendarFile, path, std::nullopt)
                      : std::future<OpenedFile>();
    }
    PlannerWindow window;
    if (shownYear != 0) {
        window.Calendar().SetYear(static_cast<std::int16_t>(shownYear));
    }
    if (!path.isEmpty()) {
        window.StartWith(path, opening.valid() ? opening.get() : OpenedFile());
    }
    window.show();
    if (parser.isSet(screenshot)) {
        Settle();
        window.adjustSize();
        Settle();
        if (!window.grab().save(parser.value(screenshot), "PNG")) {
            std::fprintf(stderr, "yearcal-planner: cannot write %s\n",
                         qPrintable(parser.value(screenshot)));
            return 1;
        }
        return 0;
    }
    return app.exec();
}
