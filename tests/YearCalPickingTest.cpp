/*
 * Checks how a press on the year calendar becomes a date, and what that press draws and reports.
 * The Press cases and the YearCalPicking tests call the protected MouseDown and MouseUp directly
 * on a PickingCalendar painted into a RecordingDevice, so the recorded polylines show the outline
 * each press and release draws. The YearCalMouse tests drive a shown calendar through Qt's events
 * with QTest, then compare the painted surface and the order of the logged events. A press relies
 * on an earlier paint for the layout metrics its hit test uses. A release draws the press's XOR
 * outline a second time, which takes it away.
 */
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QPaintEvent>
#include <QWindow>
#include <string>

#include "CalendarTesting.h"

using Kind = RecordingDevice::Kind;

namespace {

// Lets the tests press and release without going through Qt's event path.
class PickingCalendar : public TVkYearCal {
public:
    using TVkYearCal::Click;
    using TVkYearCal::MouseDown;
    using TVkYearCal::MouseUp;
};

// One press into a calendar painted with 6-pixel characters and 14-pixel rows, the date it must
// select and, when given, the corners of the outline it must draw.
struct PressCase {
    const char* name;
    TPoint press;
    std::string date;
    std::vector<TPoint> outline;  // empty: not checked
    // The defaults give the layout most cases share: 1997, no extra space between day rows, and
    // four months to a row.
    std::int16_t year = 1997;
    std::uint8_t vertDayGap = 0;
    std::uint8_t columns = 4;
};

// In "day number", the outline spans 64 to 78 across: two 6-pixel digits plus one pixel on each
// side. It spans 60 to 74 down: one 14-pixel row. The four corners leave the left edge undrawn. A
// press that hits no number resolves to a day of the block it falls in. Before the first day it
// gives the 1st, whose cell is outlined. After the last day it gives the last day, 28 or 29 for
// February by year. In the gap between blocks it gives 9 February, the first column of February's
// third row, the same row as the press.
const PressCase kPressCases[] = {
    {"day number", {70, 65}, "15/1/1997", {{64, 60}, {78, 60}, {78, 74}, {64, 74}}},
    {"title row", {70, 8}, "1/1/1997", {}},
    {"weekday letters", {70, 20}, "1/1/1997", {}},
    {"empty cell before the first", {10, 35}, "1/1/1997", {{64, 32}, {78, 32}, {78, 46}, {64, 46}}},
    {"empty cell after the last", {128, 91}, "31/1/1997", {}},
    {"separating line below", {5, 119}, "31/1/1997", {}},
    {"separating line between", {146, 65}, "9/2/1997", {}},
    {"after February 1997", {278, 91}, "28/2/1997", {}},
    {"after February 1996", {278, 91}, "29/2/1996", {}, 1996},
    {"bottom right pixel", {591, 359}, "31/12/1997", {}},
    {"vertical day gap", {70, 80}, "15/1/1997", {{64, 76}, {78, 76}, {78, 90}, {64, 90}}, 1997, 4},
    {"six columns", {758, 184}, "14/12/1997", {}, 1997, 0, 6},
};

// Runs the test below once for each entry of kPressCases.
class Press : public testing::TestWithParam<PressCase> {};

}  // namespace

// Only the date and the outline are checked here. Each case's press must land on the device that
// recorded its paint.
TEST_P(Press, GivesTheDayDrawnThereAndOutlinesItsCell) {
    const PressCase& c = GetParam();
    RecordingDevice device(6, 14);
    PickingCalendar calendar;
    calendar.SetYear(c.year);
    calendar.SetVertDayGap(c.vertDayGap);
    calendar.SetNumColumns(c.columns);
    // Paints first: before any paint the hit test has no metrics, and the press would be ignored.
    ControlPrivate(calendar).PaintTo(device);
    // A connected OnClick handler gives the press a reason to compute its date; with only
    // OnMouseUp connected, no date is computed.
    QObject::connect(&calendar, &TVkYearCal::OnClick, [](TObject*, TDateTime) {});
    // The press then draws into the same recording device, and Clear drops the paint's calls, so
    // only the outline's polylines are counted.
    ControlPrivate(calendar).SetDeviceOverride(&device);
    device.Clear();

    calendar.MouseDown(mbLeft, ssLeft, Wrap16(c.press.X), Wrap16(c.press.Y));
    EXPECT_EQ(DateText(calendar.SelectedDate()), c.date);

    const auto outlines = device.CallsOf(Kind::Polyline);
    // The press draws exactly one polyline, in XOR mode and black.
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0].Mode, pmXor);
    EXPECT_EQ(outlines[0].Color, clBlack);
    if (!c.outline.empty()) {
        EXPECT_EQ(outlines[0].Points, c.outline);
    }
    // The pen is left as painting expects it.
    EXPECT_EQ(ControlPrivate(calendar).Canvas.Pen().Mode, pmCopy);
    // The release repeats the identical polyline; XOR drawn twice over the same pixels restores
    // them.
    calendar.MouseUp(mbLeft, 0, Wrap16(c.press.X), Wrap16(c.press.Y));
    const auto both = device.CallsOf(Kind::Polyline);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1].Points, both[0].Points);
}

// Test names take each case's name with spaces turned into underscores, since gtest names allow no
// spaces.
INSTANTIATE_TEST_SUITE_P(Points, Press, testing::ValuesIn(kPressCases),
                         [](const testing::TestParamInfo<PressCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// The DaysPerMonth table is shared, and each paint leaves its own year's February length in it.
// Each calendar must still bound February by its own year, whichever calendar painted last.
// Right-button presses pick a date without drawing an outline, so no device override is needed.
TEST(YearCalPicking, EachCalendarBoundsFebruaryByItsOwnYear) {
    RecordingDevice device(6, 14);
    PickingCalendar leap, common;
    leap.SetYear(1996);
    common.SetYear(1997);
    for (PickingCalendar* calendar : {&leap, &common}) {
        QObject::connect(calendar, &TVkYearCal::OnClick, [](TObject*, TDateTime) {});
    }
    ControlPrivate(leap).PaintTo(device);
    ControlPrivate(common).PaintTo(device);  // the shared table now says 28
    leap.MouseDown(mbRight, ssRight, 278, 91);
    EXPECT_EQ(DateText(leap.SelectedDate()), "29/2/1996");

    ControlPrivate(leap).PaintTo(device);  // and now 29
    // The leap year's paint has just rewritten the shared table, yet the common year's press below
    // still stops at 28.
    EXPECT_EQ(DaysPerMonth[2], 29);
    common.MouseDown(mbRight, ssRight, 278, 91);
    EXPECT_EQ(DateText(common.SelectedDate()), "28/2/1997");
}

// Right to left, a press is mirrored across the width the last paint gave the control,
// where the picture is mirrored: with a layout property changed since (off screen, no
// paint follows) it names the day the same press names left to right, mirrored.
TEST(YearCalPicking, RightToLeftAPressIsMirroredAcrossTheLastPaintsWidth) {
    // Both calendars are painted at one layout, and then their horizontal day gap is changed with
    // no paint following.
    RecordingDevice device(6, 14);
    PickingCalendar leftToRight, rightToLeft;
    // This locale makes the second calendar lay out right to left.
    rightToLeft.SetLocale("ar_EG");
    for (PickingCalendar* calendar : {&leftToRight, &rightToLeft}) {
        calendar->SetYear(1997);
        QObject::connect(calendar, &TVkYearCal::OnClick, [](TObject*, TDateTime) {});
        ControlPrivate(*calendar).PaintTo(device);
        calendar->SetHorzDayGap(30);
    }
    // The press is mirrored across the width from the last paint. Equal widths let x map to width
    // - 1 - x; for example, 70 mirrors to width - 71.
    const int width = rightToLeft.Width();
    ASSERT_EQ(width, leftToRight.Width());
    for (const QPoint at : {QPoint(70, 65), QPoint(200, 120), QPoint(420, 300)}) {
        leftToRight.MouseDown(mbRight, ssRight, static_cast<std::int16_t>(at.x()),
                              static_cast<std::int16_t>(at.y()));
        rightToLeft.MouseDown(mbRight, ssRight, static_cast<std::int16_t>(width - 1 - at.x()),
                              static_cast<std::int16_t>(at.y()));
        EXPECT_EQ(DateText(rightToLeft.SelectedDate()), DateText(leftToRight.SelectedDate()))
            << at.x() << "," << at.y();
    }
}

// A press that cannot be placed must do nothing: no selection, no events and no outline. This
// holds whether the calendar was never painted or was painted with a 0-pixel row height.
TEST(YearCalPicking, PressesThatCannotBePlacedAreIgnored) {
    // Before any paint every metric is 0; a font that measures nothing gives a row
    // pitch of 0 as well.
    for (bool painted : {false, true}) {
        // A row height of 0 makes the row pitch 0 even after a paint.
        RecordingDevice device(6, 0);
        PickingCalendar calendar;
        if (painted) {
            ControlPrivate(calendar).PaintTo(device);
        }
        ControlPrivate(calendar).SetDeviceOverride(&device);
        device.Clear();
        std::vector<std::string> events;
        QObject::connect(&calendar, &TVkYearCal::OnMouseDown,
                         [&](TObject*, TMouseButton, TShiftState, std::int16_t, std::int16_t,
                             TDateTime) { events.push_back("down"); });
        QObject::connect(&calendar, &TVkYearCal::OnClick,
                         [&](TObject*, TDateTime) { events.push_back("click"); });
        // A full press, click and release, all of which must be ignored.
        calendar.MouseDown(mbLeft, ssLeft, 70, 65);
        calendar.Click();
        calendar.MouseUp(mbLeft, 0, 70, 65);
        EXPECT_EQ(calendar.SelectedDate(), 0);
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(device.CallsOf(Kind::Polyline).empty());
    }
}

// Every point, even the extremes of a 16-bit coordinate, must clamp to some day of the shown year,
// under layouts with minimal or maximal gaps and character widths from 1 to 3000 pixels.
TEST(YearCalPicking, AnyPointAndLayoutGivesADayOfTheYear) {
    // Points both inside and far outside the control, including the extremes of std::int16_t.
    const std::int16_t coordinates[] = {-32768, -1000, -1, 0, 1, 77, 359, 591, 1000, 32767};
    const struct {
        std::uint8_t columns, vertDayGap, horzDayGap, vertMonthGap, horzMonthGap;
    } layouts[] = {{4, 0, 8, 8, 10}, {1, 50, 255, 255, 255}, {6, 0, 1, 1, 1}, {3, 7, 3, 9, 5}};
    for (const auto& layout : layouts) {
        for (int charWidth : {1, 6, 3000}) {
            RecordingDevice device(charWidth, 14);
            PickingCalendar calendar;
            calendar.SetYear(1997);
            calendar.SetNumColumns(layout.columns);
            calendar.SetVertDayGap(layout.vertDayGap);
            calendar.SetHorzDayGap(layout.horzDayGap);
            calendar.SetVertMonthGap(layout.vertMonthGap);
            calendar.SetHorzMonthGap(layout.horzMonthGap);
            ControlPrivate(calendar).PaintTo(device);
            ControlPrivate(calendar).SetDeviceOverride(&device);
            QObject::connect(&calendar, &TVkYearCal::OnClick, [](TObject*, TDateTime) {});
            for (std::int16_t x : coordinates) {
                for (std::int16_t y : coordinates) {
                    calendar.MouseDown(mbLeft, ssLeft, x, y);
                    // Each press is released so that the XOR outline is removed before the next
                    // press.
                    calendar.MouseUp(mbLeft, 0, x, y);
                    std::uint16_t year, month, day;
                    DecodeDate(calendar.SelectedDate(), year, month, day);
                    ASSERT_EQ(year, 1997) << x << "," << y;
                }
            }
        }
    }
}

// A year past 9999 makes the press throw EConvertError before it selects a date or fires
// OnMouseDown.
TEST(YearCalPicking, AYearBeyondTheDateRangeFailsThePressBeforeAnythingElse) {
    RecordingDevice device(6, 14);
    PickingCalendar calendar;
    calendar.SetYear(1997);
    ControlPrivate(calendar).PaintTo(device);
    ControlPrivate(calendar).SetDeviceOverride(&device);
    int downs = 0;
    QObject::connect(&calendar, &TVkYearCal::OnMouseDown,
                     [&](TObject*, TMouseButton, TShiftState, std::int16_t, std::int16_t,
                         TDateTime) { ++downs; });
    // A good press first, so that the selection and the down count hold known values to compare
    // against.
    calendar.MouseDown(mbLeft, ssLeft, 70, 65);
    calendar.MouseUp(mbLeft, 0, 70, 65);
    const TDateTime picked = calendar.SelectedDate();
    device.Clear();
    // No paint follows, so the press meets the bad year itself.
    calendar.SetYear(10000);
    EXPECT_THROW(calendar.MouseDown(mbLeft, ssLeft, 70, 65), EConvertError);
    EXPECT_EQ(calendar.SelectedDate(), picked);
    // The count is still 1, from the good press only.
    EXPECT_EQ(downs, 1);
    // The release after the failed press draws no outline that no press drew.
    calendar.MouseUp(mbLeft, 0, 70, 65);
    EXPECT_TRUE(device.CallsOf(Kind::Polyline).empty());
}

namespace {

// A shown calendar whose events are written down in the order they fire.
struct LoggedCalendar : ShownCalendar {
    // The events, in the order they fired, as formatted by the handlers below.
    std::vector<std::string> log;

    // The line colour is set to white, which the outline test relies on. Settle paints before any
    // press, so the hit test has its metrics.
    LoggedCalendar() {
        UseStoredLook();
        calendar->SetLineColor(clWhite);
        Settle();
    }

    void LogClicks() {
        // The sender must be the calendar itself.
        QObject::connect(calendar, &TVkYearCal::OnClick, [this](TObject* sender, TDateTime date) {
            EXPECT_EQ(sender, calendar);
            log.push_back("click " + DateText(date));
        });
    }
    void LogDoubleClicks() {
        QObject::connect(calendar, &TVkYearCal::OnDblClick, [this](TObject*, TDateTime date) {
            log.push_back("dblclick " + DateText(date));
        });
    }
    void LogMouse() {
        QObject::connect(
            calendar, &TVkYearCal::OnMouseDown,
            [this](TObject*, TMouseButton button, TShiftState shift, std::int16_t x, std::int16_t y,
                   TDateTime date) { log.push_back(Mouse("down", button, shift, x, y, date)); });
        QObject::connect(
            calendar, &TVkYearCal::OnMouseUp,
            [this](TObject*, TMouseButton button, TShiftState shift, std::int16_t x, std::int16_t y,
                   TDateTime date) { log.push_back(Mouse("up", button, shift, x, y, date)); });
    }
    // Formats a mouse event as what happened, the button as a number (0 for the left button and 1
    // for the right in these tests), "double" when ssDouble is set, the point and the date.
    static std::string Mouse(const char* what, TMouseButton button, TShiftState shift,
                             std::int16_t x, std::int16_t y, TDateTime date) {
        return std::string(what) + " " + std::to_string(button) +
               ((shift & ssDouble) ? " double" : "") + " " + std::to_string(x) + "," +
               std::to_string(y) + " " + DateText(date);
    }

    // The middle of a day's number in the control (and the window, which it fills from 0,0).
    QPoint DayPoint(int month, int dayColumn, int weekRow) const {
        // The geometry of the last paint, so this point matches what is on screen now.
        const YearCalGeometry geometry = Private(calendar).Geometry();
        const TPoint cell = geometry.CellOrigin(geometry.BlockOrigin(month), dayColumn, weekRow);
        // One digit's width in from the cell falls between the two digits, and half a row down is
        // the row's middle.
        return QPoint(cell.X + geometry.DigitWidth, cell.Y + geometry.RowHeight / 2);
    }
    std::string At(QPoint point) const {
        return std::to_string(point.x()) + "," + std::to_string(point.y());
    }

    // QTest sends its events to this window, in window coordinates.
    QWindow* Window() const { return window->windowHandle(); }
};

}  // namespace

// A left click fires OnMouseDown, then OnClick, then OnMouseUp, all carrying the pressed date.
TEST(YearCalMouse, AClickFiresDownClickUpWithThePressedDate) {
    LoggedCalendar shown;
    shown.LogClicks();
    shown.LogMouse();
    const QPoint day15 = shown.DayPoint(1, 3, 2);  // 15 January 1997, a Wednesday
    QTest::mouseClick(shown.Window(), Qt::LeftButton, {}, day15);
    const std::string at = shown.At(day15);
    // The click comes before the up.
    EXPECT_EQ(shown.log, (std::vector<std::string>{"down 0 " + at + " 15/1/1997", "click 15/1/1997",
                                                   "up 0 " + at + " 15/1/1997"}));
}

// A release outside the control gives no click. OnMouseUp still fires, with the outside point and
// the pressed date, and the outline is taken away.
TEST(YearCalMouse, AReleaseOutsideTheControlGivesNoClick) {
    LoggedCalendar shown;
    shown.LogClicks();
    shown.LogMouse();
    const QPoint day15 = shown.DayPoint(1, 3, 2);
    // Copied before the press, so it holds the surface as painted.
    const QImage painted = ControlPrivate(shown.calendar).Surface().copy();
    QTest::mousePress(shown.Window(), Qt::LeftButton, {}, day15);
    // The press has drawn its outline on the surface.
    EXPECT_NE(ControlPrivate(shown.calendar).Surface(), painted);
    const QPoint outside(shown.calendar->Width() + 30, shown.calendar->Height() + 40);
    QTest::mouseRelease(shown.Window(), Qt::LeftButton, {}, outside);
    EXPECT_EQ(shown.log, (std::vector<std::string>{"down 0 " + shown.At(day15) + " 15/1/1997",
                                                   "up 0 " + shown.At(outside) + " 15/1/1997"}));
    EXPECT_EQ(ControlPrivate(shown.calendar).Surface(), painted);

    // A release inside the control but on another day still reports the pressed day.
    shown.log.clear();
    QTest::mousePress(shown.Window(), Qt::LeftButton, {}, day15);
    // 4 December 1997: the release lands on another day, yet the click reports 15 January.
    QTest::mouseRelease(shown.Window(), Qt::LeftButton, {}, shown.DayPoint(12, 6, 4));
    EXPECT_EQ(shown.log[1], "click 15/1/1997");
}

// Qt's double click sends the double-click event between the first release and the second press.
// The second press carries ssDouble and gives no click. Its outline and release still cancel each
// other out.
TEST(YearCalMouse, ADoubleClickReportsTheFirstPressTwice) {
    LoggedCalendar shown;
    shown.LogClicks();
    shown.LogDoubleClicks();
    shown.LogMouse();
    const QPoint day15 = shown.DayPoint(1, 3, 2);
    const QImage painted = ControlPrivate(shown.calendar).Surface().copy();
    QTest::mouseDClick(shown.Window(), Qt::LeftButton, {}, day15);
    const std::string at = shown.At(day15);
    EXPECT_EQ(shown.log, (std::vector<std::string>{
                             "down 0 " + at + " 15/1/1997", "click 15/1/1997",
                             "up 0 " + at + " 15/1/1997", "dblclick 15/1/1997",
                             "down 0 double " + at + " 15/1/1997", "up 0 " + at + " 15/1/1997"}));
    // Two XOR outlines, each drawn twice, leave the surface as painted.
    EXPECT_EQ(ControlPrivate(shown.calendar).Surface(), painted);
}

// The right button still picks the day, shown in both events. It draws nothing and fires no click.
TEST(YearCalMouse, ARightPressPicksButDrawsNoOutlineAndGivesNoClick) {
    LoggedCalendar shown;
    shown.LogClicks();
    shown.LogMouse();
    const QPoint day15 = shown.DayPoint(1, 3, 2);
    const QImage painted = ControlPrivate(shown.calendar).Surface().copy();
    QTest::mousePress(shown.Window(), Qt::RightButton, {}, day15);
    EXPECT_EQ(ControlPrivate(shown.calendar).Surface(), painted);
    QTest::mouseRelease(shown.Window(), Qt::RightButton, {}, day15);
    const std::string at = shown.At(day15);
    EXPECT_EQ(shown.log, (std::vector<std::string>{"down 1 " + at + " 15/1/1997",
                                                   "up 1 " + at + " 15/1/1997"}));
    EXPECT_EQ(ControlPrivate(shown.calendar).Surface(), painted);
}

// With only OnMouseUp connected, no date is computed. The selection stays 0 and no outline is
// drawn.
TEST(YearCalMouse, OnlyMouseUpAssignedComputesNoDate) {
    LoggedCalendar shown;
    QObject::connect(shown.calendar, &TVkYearCal::OnMouseUp,
                     [&](TObject*, TMouseButton, TShiftState, std::int16_t, std::int16_t,
                         TDateTime date) { shown.log.push_back("up " + DateText(date)); });
    const QImage painted = ControlPrivate(shown.calendar).Surface().copy();
    QTest::mousePress(shown.Window(), Qt::LeftButton, {}, shown.DayPoint(1, 3, 2));
    EXPECT_EQ(ControlPrivate(shown.calendar).Surface(), painted);
    QTest::mouseRelease(shown.Window(), Qt::LeftButton, {}, shown.DayPoint(1, 3, 2));
    // The logged date is not the pressed day: the date passed is left uncomputed.
    EXPECT_EQ(shown.log, std::vector<std::string>{"up 0"});
    EXPECT_EQ(shown.calendar->SelectedDate(), 0);
}

// With a white pen in XOR mode, every pixel of the bracket has its RGB inverted and every other
// pixel is unchanged. The right edge is included and the left edge is not.
TEST(YearCalMouse, TheOutlineInvertsTheBracketUnderAWhitePen) {
    LoggedCalendar shown;
    shown.LogClicks();
    const QPoint day15 = shown.DayPoint(1, 3, 2);
    const QImage painted = ControlPrivate(shown.calendar).Surface().copy();
    QTest::mousePress(shown.Window(), Qt::LeftButton, {}, day15);

    const YearCalGeometry geometry = Private(shown.calendar).Geometry();
    const TPoint cell = geometry.CellOrigin(geometry.BlockOrigin(1), 3, 2);
    // The bracket starts one pixel left of the cell and ends one pixel past the two digits, so it
    // is 2 × DigitWidth + 2 wide.
    const int left = cell.X - 1, right = cell.X + 2 * geometry.DigitWidth + 1;
    const int top = cell.Y, bottom = cell.Y + geometry.RowHeight;
    const QImage& pressed = ControlPrivate(shown.calendar).Surface();
    int changed = 0;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            const bool topEdge = y == top && x >= left && x < right;
            const bool rightEdge = x == right && y >= top && y < bottom;
            const bool bottomEdge = y == bottom && x > left && x <= right;
            // XOR with 0x00FFFFFF inverts red, green and blue and keeps alpha.
            const QRgb expected = (topEdge || rightEdge || bottomEdge)
                                      ? (painted.pixel(x, y) ^ 0x00FFFFFF)
                                      : painted.pixel(x, y);
            ASSERT_EQ(pressed.pixel(x, y), expected) << x << "," << y;
            changed += pressed.pixel(x, y) != painted.pixel(x, y);
        }
    }
    // The top and bottom edges each cover right - left pixels, and the right edge covers bottom -
    // top. A 14-by-14 bracket therefore changes 42 pixels.
    EXPECT_EQ(changed, 2 * (right - left) + (bottom - top));
    QTest::mouseRelease(shown.Window(), Qt::LeftButton, {}, day15);
    EXPECT_EQ(ControlPrivate(shown.calendar).Surface(), painted);
}

// A click handler that changes the layout moves the day. The release outlines the day at its new
// place, and Qt's later repaint at the new size wipes that outline.
TEST(YearCalMouse, AClickHandlerThatRepaintsLeavesTheOutlineAtTheDaysNewPlaceUntilTheNextPaint) {
    LoggedCalendar shown;
    QObject::connect(shown.calendar, &TVkYearCal::OnClick, [&](TObject*, TDateTime) {
        // A new size: Qt paints the calendar once more, later.
        shown.calendar->SetNumColumns(1);
    });
    QColor atRelease;
    TPoint cell;
    QObject::connect(
        shown.calendar, &TVkYearCal::OnMouseUp,
        [&](TObject*, TMouseButton, TShiftState, std::int16_t, std::int16_t, TDateTime) {
            const YearCalGeometry geometry = Private(shown.calendar).Geometry();
            cell = geometry.CellOrigin(geometry.BlockOrigin(1), 3, 2);
            // Read while the release's outline is on screen, at the bracket's top-left corner in
            // the one-column layout.
            atRelease = shown.Pixel(cell.X - 1, cell.Y);
        });
    QTest::mousePress(shown.Window(), Qt::LeftButton, {}, shown.DayPoint(1, 3, 2));
    QTest::mouseRelease(shown.Window(), Qt::LeftButton, {}, shown.DayPoint(1, 3, 2));
    ASSERT_EQ(shown.calendar->NumColumns(), 1);
    // The release drew the outline around 15 January in the one-column layout, and the
    // paint at the new size, which Qt runs later, wipes it.
    EXPECT_EQ(atRelease, QColor(63, 63, 63));
    shown.Settle();
    // After the repaint the same pixel holds the painted grey again.
    EXPECT_EQ(shown.Pixel(cell.X - 1, cell.Y), QColor(192, 192, 192));
}

// For each option changed inside OnClick, the release must still remove the outline that the press
// drew. Afterwards the surface must equal a fresh paint.
TEST(YearCalMouse, AClickHandlerChangingALaterOptionLeavesNoOutlineBehind) {
    const struct {
        const char* change;
        void (*apply)(TVkYearCal&, TDateTime clicked);
    } changes[] = {
        {"mark the day", [](TVkYearCal& c, TDateTime d) { c.MarkDays(d, d, clYellow); }},
        {"clear the marks", [](TVkYearCal& c, TDateTime) { c.ClearMarks(); }},
        {"locale", [](TVkYearCal& c, TDateTime) { c.SetLocale("de_DE"); }},
        {"first weekday", [](TVkYearCal& c, TDateTime) { c.SetFirstDayOfWeek(2); }},
        {"week numbers", [](TVkYearCal& c, TDateTime) { c.SetWeekNumbers(true); }},
        {"week number colour", [](TVkYearCal& c, TDateTime) { c.SetWeekNumberColor(clRed); }},
        {"keyboard", [](TVkYearCal& c, TDateTime) { c.SetKeyboardNavigation(true); }},
        {"focus",
         [](TVkYearCal& c, TDateTime) {
             c.SetKeyboardNavigation(true);
             c.setFocus();
         }},
    };
    for (const auto& change : changes) {
        LoggedCalendar shown;
        // Week numbers off and a mark on 1 March, so that the week-number and clear-the-marks
        // changes alter what is drawn.
        shown.calendar->SetWeekNumbers(false);
        shown.calendar->MarkDays(EncodeDate(1997, 3, 1), EncodeDate(1997, 3, 1), clAqua);
        shown.Settle();
        QObject::connect(shown.calendar, &TVkYearCal::OnClick,
                         [&](TObject*, TDateTime date) { change.apply(*shown.calendar, date); });
        QTest::mouseClick(shown.Window(), Qt::LeftButton, {}, shown.DayPoint(1, 3, 2));
        // Qt paints anew what a change of size asks for; nothing else wipes the outline.
        shown.Settle();
        const QImage afterRelease = ControlPrivate(shown.calendar).Surface().copy();
        // Whatever the change, the release took the outline away: the surface is what a
        // paint draws.
        shown.calendar->Repaint();
        EXPECT_EQ(afterRelease, ControlPrivate(shown.calendar).Surface()) << change.change;
    }
}

// The press's outline reaches the screen before OnMouseDown runs. Each of the two paint events,
// one from the press and one from the release, covers only the bracket.
TEST(YearCalMouse, TheOutlineIsOnScreenWhileTheHandlerRunsAndOnlyItsRectangleIsCopied) {
    LoggedCalendar shown;
    const YearCalGeometry geometry = Private(shown.calendar).Geometry();
    const TPoint cell = geometry.CellOrigin(geometry.BlockOrigin(1), 3, 2);
    // The same bracket as in the outline test: one pixel left of the cell to one pixel past the
    // two digits, over one row.
    const QRect bracket(QPoint(cell.X - 1, cell.Y),
                        QPoint(cell.X + 2 * geometry.DigitWidth + 1, cell.Y + geometry.RowHeight));
    // The window's backing store is expected to be a QImage that can be read pixel by pixel.
    const auto* screen = dynamic_cast<const QImage*>(shown.window->backingStore()->paintDevice());
    ASSERT_NE(screen, nullptr);
    // The bracket's corner in window coordinates, where the backing store holds it.
    const QPoint corner = shown.calendar->mapTo(shown.window.get(), bracket.topLeft());
    const QRgb before = screen->pixel(corner);

    // What the press copies to the screen, watched as the calendar's paint events.
    struct PaintWatch : QObject {
        std::vector<QRect> rects;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                // Records only the region each paint event asks for; returning false lets the
                // event through.
                rects.push_back(static_cast<QPaintEvent*>(event)->rect());
            }
            return false;
        }
    } watch;
    shown.calendar->installEventFilter(&watch);
    QRgb seenByHandler = before;
    QObject::connect(shown.calendar, &TVkYearCal::OnMouseDown,
                     [&](TObject*, TMouseButton, TShiftState, std::int16_t, std::int16_t,
                         TDateTime) { seenByHandler = screen->pixel(corner); });
    QTest::mousePress(shown.Window(), Qt::LeftButton, {}, shown.DayPoint(1, 3, 2));
    // Inverted: the outline was already copied to the screen when the handler ran.
    EXPECT_EQ(seenByHandler, before ^ 0x00FFFFFF);
    QTest::mouseRelease(shown.Window(), Qt::LeftButton, {}, shown.DayPoint(1, 3, 2));
    EXPECT_EQ(screen->pixel(corner), before);
    ASSERT_EQ(watch.rects.size(), 2u);
    for (const QRect& rect : watch.rects) {
        // Neither paint may reach past the bracket.
        EXPECT_TRUE(bracket.contains(rect))
            << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
    }
    shown.calendar->removeEventFilter(&watch);
}

// A press that fails on a year past 9999 reports its error and fires no down or click. It draws
// nothing, and only releases reach the log.
TEST(YearCalMouse, AFailedPressIsReportedAndLeavesNoTrace) {
    LoggedCalendar shown;
    shown.LogClicks();
    shown.LogMouse();
    const QPoint day15 = shown.DayPoint(1, 3, 2);
    // A good click first, so that the pressed date is 15 January when the failing press comes.
    QTest::mouseClick(shown.Window(), Qt::LeftButton, {}, day15);
    shown.log.clear();
    shown.calendar->SetYear(10000);
    // The paint for year 10000 fails too. Its error is cleared, so only the press's error is
    // counted below.
    shown.Settle();
    shown.errors.clear();
    const QImage before = ControlPrivate(shown.calendar).Surface().copy();

    // The failed press is cancelled at once with a left release at (-1, -1); the real
    // release is then routed as one without capture: it reaches the calendar only over it.
    QTest::mouseClick(shown.Window(), Qt::LeftButton, {}, day15);
    shown.Settle();
    EXPECT_EQ(shown.errors,
              std::vector<QString>{QString::fromUtf8(EConvertError::kInvalidDateMessage)});
    // The cancelling release at -1,-1, then the real release over the calendar, both carrying the
    // last good date.
    EXPECT_EQ(shown.log, (std::vector<std::string>{"up 0 -1,-1 15/1/1997",
                                                   "up 0 " + shown.At(day15) + " 15/1/1997"}));
    EXPECT_EQ(ControlPrivate(shown.calendar).Surface(), before);

    shown.log.clear();
    QTest::mousePress(shown.Window(), Qt::LeftButton, {}, day15);
    // The real release falls outside the calendar, so only the cancelling release is logged.
    QTest::mouseRelease(shown.Window(), Qt::LeftButton, {},
                        QPoint(shown.calendar->Width() + 30, shown.calendar->Height() + 40));
    EXPECT_EQ(shown.log, std::vector<std::string>{"up 0 -1,-1 15/1/1997"});
    EXPECT_EQ(ControlPrivate(shown.calendar).Surface(), before);
}

// While disabled or hidden, the calendar logs no event and selects nothing. Once shown again, a
// click gives down, click and up.
TEST(YearCalMouse, ADisabledOrHiddenCalendarReceivesNoPress) {
    LoggedCalendar shown;
    shown.LogClicks();
    shown.LogMouse();
    const QPoint day15 = shown.DayPoint(1, 3, 2);
    shown.calendar->SetEnabled(false);
    QTest::mouseClick(shown.Window(), Qt::LeftButton, {}, day15);
    shown.calendar->SetEnabled(true);
    shown.calendar->SetVisible(false);
    QTest::mouseClick(shown.Window(), Qt::LeftButton, {}, day15);
    EXPECT_TRUE(shown.log.empty());
    EXPECT_EQ(shown.calendar->SelectedDate(), 0);

    shown.calendar->SetVisible(true);
    shown.Settle();
    QTest::mouseClick(shown.Window(), Qt::LeftButton, {}, day15);
    EXPECT_EQ(shown.log.size(), 3u);
}

// Disabling or hiding the calendar mid-press must remove the outline and leave no pending click.
// The next double click must then give exactly one click.
TEST(YearCalMouse, APressEndedByDisablingOrHidingLeavesNoClickBehind) {
    for (const bool hide : {false, true}) {
        LoggedCalendar shown;
        shown.LogClicks();
        const QPoint day15 = shown.DayPoint(1, 3, 2);
        const QImage painted = ControlPrivate(shown.calendar).Surface().copy();
        QTest::mousePress(shown.Window(), Qt::LeftButton, {}, day15);
        if (hide) {
            // Hidden between press and release.
            shown.calendar->SetVisible(false);
        } else {
            shown.calendar->SetEnabled(false);
        }
        // Qt gives the calendar no release now.
        QTest::mouseRelease(shown.Window(), Qt::LeftButton, {}, day15);
        shown.calendar->SetVisible(true);
        shown.calendar->SetEnabled(true);
        shown.Settle();
        // The outline that the press drew is gone.
        EXPECT_EQ(ControlPrivate(shown.calendar).Surface(), painted)
            << (hide ? "hidden" : "disabled");
        // The second press of a double click sets no click mark: only the first clicks.
        shown.log.clear();
        QTest::mouseDClick(shown.Window(), Qt::LeftButton, {}, day15);
        EXPECT_EQ(shown.log, std::vector<std::string>{"click 15/1/1997"})
            << (hide ? "hidden" : "disabled");
        // The double click's outlines cancel out, leaving the surface as painted.
        EXPECT_EQ(ControlPrivate(shown.calendar).Surface(), painted)
            << (hide ? "hidden" : "disabled");
    }
}
