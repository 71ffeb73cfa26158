// Paints the calendar that the Python test builds through the bindings, from C++, into a
// PNG: the test compares the two pictures pixel for pixel.
//
// Usage: python-reference-paint OUTPUT.png
#include <QApplication>
#include <QImage>
#include <cstdio>

#include "YearCal.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    TVkYearCal calendar;
    calendar.SetYear(2027);
    calendar.SetNumColumns(3);
    calendar.SetWeekNumbers(true);
    calendar.SetToday(EncodeDate(2027, 6, 15));
    calendar.MarkDays(EncodeDate(2027, 3, 1), EncodeDate(2027, 3, 5), clYellow, "Trip");
    calendar.MarkDays(EncodeDate(2027, 3, 4), EncodeDate(2027, 3, 9), clAqua, "Course");
    calendar.SetMarkStyle(TVkYearCal::TMarkStyle::Stripes);
    calendar.SetSelectionMode(TVkYearCal::TSelectionMode::Range);
    calendar.SetSelectedRange(EncodeDate(2027, 8, 2), EncodeDate(2027, 8, 13));
    calendar.Font()->SetHeight(-13);
    return calendar.PaintToImage().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
