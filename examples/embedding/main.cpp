// A window with a calendar in a layout next to a label that shows the day last clicked.
// A second calendar, of the next year, joins the window once it is shown.
//
//     yearcal-embedding [--quit-after MS]
#include <yearcal/YearCal.h>
#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

// The picked day as the label shows it, day first.
QString DayText(TDateTime date) {
    std::uint16_t year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    return QStringLiteral("%1 / %2 / %3").arg(day).arg(month).arg(year);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const qsizetype quitAt = arguments.indexOf(QStringLiteral("--quit-after"));
    if (quitAt >= 0) {
        bool ok = false;
        const int milliseconds = arguments.value(quitAt + 1).toInt(&ok);
        if (!ok || milliseconds < 0) {
            std::fprintf(stderr,
                         "yearcal-embedding: --quit-after needs a number of milliseconds\n");
            return 2;
        }
        QTimer::singleShot(milliseconds, &app, &QApplication::quit);
    }

    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* calendar = new TVkYearCal;
    calendar->SetYear(static_cast<std::int16_t>(QDate::currentDate().year()));
    calendar->SetColor(clWhite);
    auto* label = new QLabel(QStringLiteral("Click a day"));
    layout->addWidget(calendar);
    layout->addWidget(label);
    const auto showPicked = [label](TObject*, TDateTime date) { label->setText(DayText(date)); };
    QObject::connect(calendar, &TVkYearCal::OnClick, label, showPicked);
    window.show();

    // Added at run time, to a window that is already on screen.
    TVkYearCal* next = nullptr;
    QTimer::singleShot(0, &window, [&] {
        next = new TVkYearCal;
        next->SetYear(static_cast<std::int16_t>(calendar->Year() + 1));
        next->SetNumColumns(2);
        layout->addWidget(next);
        QObject::connect(next, &TVkYearCal::OnClick, label, showPicked);
    });

    const int code = QApplication::exec();
    // What a test of the example reads: both calendars sized themselves.
    std::printf("first calendar %dx%d, second calendar %dx%d\n", calendar->Width(),
                calendar->Height(), next != nullptr ? next->Width() : 0,
                next != nullptr ? next->Height() : 0);
    return code;
}
