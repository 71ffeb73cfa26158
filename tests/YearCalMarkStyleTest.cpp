// How marks show on their days: bands of their colours under the number, or bars below it.
#include <gtest/gtest.h>

#include <QImage>
#include <array>

#include "CalendarTesting.h"
#include "ImageDevice.h"

namespace {

using Style = TVkYearCal::TMarkStyle;

constexpr std::array<TColor, 6> kColors = {clRed, clLime, clBlue, clYellow, clAqua, clFuchsia};

// The calendar painted on an image of the ratio.
QImage Painted(TVkYearCal& calendar, qreal ratio) {
    QImage image(ImageDevice::DeviceRectFor(calendar.rect(), ratio).size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    ImageDevice device(&image, QPoint(0, 0), calendar.palette());
    ControlPrivate(calendar).PaintTo(device);
    return image;
}

// The device rows a stretch of control rows covers.
std::pair<int, int> DeviceRows(int top, int bottom, qreal ratio) {
    const QRect rows = ImageDevice::DeviceRectFor(QRect(0, top, 1, bottom - top), ratio);
    return {rows.top(), rows.top() + rows.height()};
}

struct Case {
    Style style;
    qreal ratio;
    int marks;
    int day;  // of March 1997: a Wednesday with two digits, a Wednesday with one
    friend void PrintTo(const Case& c, std::ostream* out) {
        *out << (c.style == Style::Stripes ? "stripes" : "underline") << " at " << c.ratio << ", "
             << c.marks << " marks on " << c.day << " March";
    }
};

class MarkStyleAt : public testing::TestWithParam<Case> {};

}  // namespace

// Worked out from the same calendar without marks: inside the day's number box a band
// takes the background's place and leaves the number's ink, a bar covers whatever is
// under it; every other pixel is as without marks.
TEST_P(MarkStyleAt, AMarkedDayIsThePlainDayWithItsBandsOrBars) {
    const auto [style, ratio, count, day] = GetParam();
    ShownCalendar shown;
    shown.UseStoredLook();
    TVkYearCal& calendar = *shown.calendar;
    calendar.SetToday(TVkYearCal::NoToday);
    calendar.SetMarkStyle(style);
    const QImage plain = Painted(calendar, ratio);

    const TDateTime date = EncodeDate(1997, 3, static_cast<std::uint16_t>(day));
    std::vector<TVkYearCal::TDayMark> marks;
    for (int i = 0; i < count; ++i) {
        marks.push_back({date, date, kColors[static_cast<size_t>(i)]});
    }
    ASSERT_EQ(calendar.SetMarks(marks), count);
    const QImage marked = Painted(calendar, ratio);

    const TVkYearCalPrivate& d = Private(calendar);
    const QRect band = calendar.DayRect(date);
    const QRect box(band.left() + calendar.HorzDayGap() / 2, band.top() + calendar.VertDayGap() / 2,
                    2 * d.DigitWidth, d.RowHeight);
    const QRect deviceBox = ImageDevice::DeviceRectFor(box, ratio);
    const QRgb background = plain.pixel(deviceBox.topLeft());
    // What each device row of the box shows besides ink, and whether it covers the ink.
    std::vector<std::optional<QRgb>> rows(static_cast<size_t>(plain.height()));
    const auto colorOf = [&](int i, int shown) {
        return ToQColor(kColors[static_cast<size_t>(i + 1 == shown ? count - 1 : i)], {}).rgb();
    };
    const int shownCount = std::min(count, style == Style::Stripes ? 4 : 3);
    for (int i = 0; i < shownCount; ++i) {
        const auto [top, bottom] =
            style == Style::Stripes
                ? DeviceRows(box.top() + box.height() * i / shownCount,
                             box.top() + box.height() * (i + 1) / shownCount, ratio)
                : DeviceRows(box.bottom() + 1 - 2 * (shownCount - i),
                             box.bottom() + 1 - 2 * (shownCount - i) + 2, ratio);
        for (int y = top; y < bottom; ++y) {
            rows[static_cast<size_t>(y)] = colorOf(i, shownCount);
        }
    }
    int differing = 0;
    int ink = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            QRgb expected = plain.pixel(x, y);
            const std::optional<QRgb> over = rows[static_cast<size_t>(y)];
            if (deviceBox.contains(x, y) && over &&
                (style == Style::Underline || expected == background)) {
                expected = *over;
            }
            ink += deviceBox.contains(x, y) && plain.pixel(x, y) != background &&
                   marked.pixel(x, y) == plain.pixel(x, y);
            differing += marked.pixel(x, y) != expected;
        }
    }
    EXPECT_EQ(differing, 0);
    // The number still shows: on top of the bands, beside or above the bars.
    EXPECT_GT(ink, 0);
}

INSTANTIATE_TEST_SUITE_P(StylesRatiosAndCounts, MarkStyleAt, testing::ValuesIn([] {
                             std::vector<Case> cases;
                             for (const Style style : {Style::Stripes, Style::Underline}) {
                                 for (const qreal ratio : {1.0, 1.5, 2.0}) {
                                     for (const int count : {1, 2, 4, 6}) {
                                         cases.push_back({style, ratio, count, 12});
                                     }
                                     cases.push_back({style, ratio, 3, 5});
                                 }
                             }
                             return cases;
                         }()));

// With every mark on its own day, Fill shows the day on its mark's colour, as before
// styles; the other styles leave that background and mark by bands or bars.
TEST(YearCalMarkStyle, EachStyleKeepsTheLayoutAndOnlyTheMarkedDaysChange) {
    ShownCalendar shown;
    shown.UseStoredLook();
    TVkYearCal& calendar = *shown.calendar;
    calendar.SetToday(TVkYearCal::NoToday);
    const QImage plain = Painted(calendar, 1);
    calendar.MarkDays(EncodeDate(1997, 6, 2), EncodeDate(1997, 6, 4), clYellow, "Trip");
    const QSize size = calendar.size();
    for (const Style style : {Style::Fill, Style::Stripes, Style::Underline}) {
        calendar.SetMarkStyle(style);
        EXPECT_EQ(calendar.size(), size);
        const QImage marked = Painted(calendar, 1);
        QRect changed;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                if (marked.pixel(x, y) != plain.pixel(x, y)) {
                    changed |= QRect(x, y, 1, 1);
                }
            }
        }
        const QRect days =
            calendar.DayRect(EncodeDate(1997, 6, 2)) | calendar.DayRect(EncodeDate(1997, 6, 4));
        EXPECT_FALSE(changed.isEmpty()) << static_cast<int>(style);
        EXPECT_TRUE(days.contains(changed)) << static_cast<int>(style);
    }
}

// Names and details are for hints and screen readers: in Fill, the default, a named mark
// paints exactly as the same mark without a name did.
TEST(YearCalMarkStyle, NamesChangeNoPixelInTheDefaultStyle) {
    ShownCalendar shown;
    shown.UseStoredLook();
    TVkYearCal& calendar = *shown.calendar;
    calendar.SetToday(TVkYearCal::NoToday);
    const TDateTime first = EncodeDate(1997, 6, 2);
    calendar.SetMarks({{first, first + 9, clYellow}, {first + 4, first + 20, clAqua}});
    const QImage unnamed = Painted(calendar, 1.5);
    calendar.SetMarks({{first, first + 9, clYellow, "Trip", "Lisbon"},
                       {first + 4, first + 20, clAqua, "Conference", {}}});
    EXPECT_EQ(Painted(calendar, 1.5), unnamed);
}
