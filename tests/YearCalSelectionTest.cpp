// Days selected by a click or a drag, kept on screen, and what the program hears of them.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>
#include <QWindow>
#include <cmath>
#include <string>

#include "CalendarTesting.h"

namespace {

using Mode = TVkYearCal::TSelectionMode;

TDateTime Day(int month, int day) {
    return EncodeDate(1997, static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(day));
}

// The stored calendar, 1997, in a selection mode, its events logged in order; the outline
// in a colour that shows.
struct SelectingCalendar : ShownCalendar {
    std::vector<std::string> log;

    explicit SelectingCalendar(Mode mode) {
        UseStoredLook();
        calendar->SetToday(TVkYearCal::NoToday);
        calendar->SetLineColor(clFuchsia);
        calendar->SetSelectionMode(mode);
        LogEvents(calendar, log);
        Settle();
    }

    QWindow* Window() const { return window->windowHandle(); }
    QPoint At(TDateTime date) const {
        return calendar->mapTo(window.get(), calendar->DayRect(date).center());
    }
    std::string Range() const {
        const TVkYearCal::TDateRange range = calendar->SelectedRange();
        return range.First == 0 ? "none" : DateText(range.First) + ".." + DateText(range.Last);
    }
    // What a full paint of the calendar as it stands shows.
    QImage Repainted() {
        calendar->Repaint();
        return ControlPrivate(calendar).Surface().copy();
    }
    // The colour at the top-left corner of a day's number box.
    QColor BoxCorner(TDateTime date) const {
        const QRect band = calendar->DayRect(date);
        return Pixel(band.left() + calendar->HorzDayGap() / 2, band.top());
    }
};

}  // namespace

TEST(YearCalSelection, ASingleClickKeepsItsDayDrawnUntilAnotherIsPicked) {
    SelectingCalendar shown(Mode::Single);
    const QColor selection = ToQColor(clHighlight, shown.calendar->palette());
    QTest::mouseClick(shown.Window(), Qt::LeftButton, {}, shown.At(Day(3, 12)));
    EXPECT_EQ(shown.log, (std::vector<std::string>{"down 12/3/1997", "click 12/3/1997",
                                                   "select 12/3/1997..12/3/1997", "up 12/3/1997"}));
    EXPECT_EQ(shown.Range(), "12/3/1997..12/3/1997");
    EXPECT_EQ(shown.BoxCorner(Day(3, 12)), selection);
    QTest::mouseClick(shown.Window(), Qt::LeftButton, {}, shown.At(Day(5, 1)));
    EXPECT_EQ(shown.Range(), "1/5/1997..1/5/1997");
    EXPECT_NE(shown.BoxCorner(Day(3, 12)), selection);
    EXPECT_EQ(shown.BoxCorner(Day(5, 1)), selection);
    // Only the days that changed were drawn, exactly as a whole paint draws them.
    const QImage drawn = ControlPrivate(shown.calendar).Surface().copy();
    EXPECT_EQ(shown.Repainted(), drawn);
}

TEST(YearCalSelection, WithoutASelectionModeADragIsThePressAndReleaseItAlwaysWas) {
    // The stored calendar's outline is black over silver and black digits: in None nothing
    // of a press or a drag stays, and the events are the four of old, with the press's date.
    SelectingCalendar shown(Mode::None);
    shown.calendar->SetLineColor(clBlack);
    shown.Settle();
    const QImage before = ControlPrivate(shown.calendar).Surface().copy();
    QTest::mousePress(shown.Window(), Qt::LeftButton, {}, shown.At(Day(3, 10)));
    QTest::mouseMove(shown.Window(), shown.At(Day(4, 25)));
    QTest::mouseMove(shown.Window(), shown.At(Day(3, 5)));
    QTest::mouseRelease(shown.Window(), Qt::LeftButton, {}, shown.At(Day(3, 5)));
    EXPECT_EQ(shown.log,
              (std::vector<std::string>{"down 10/3/1997", "click 10/3/1997", "up 10/3/1997"}));
    EXPECT_EQ(shown.Range(), "none");
    EXPECT_EQ(ControlPrivate(shown.calendar).Surface(), before);
}

TEST(YearCalSelection, ADragSelectsFromThePressedDayToTheDayUnderThePointer) {
    SelectingCalendar shown(Mode::Range);
    const QColor selection = ToQColor(clHighlight, shown.calendar->palette());
    QTest::mousePress(shown.Window(), Qt::LeftButton, {}, shown.At(Day(3, 10)));
    const struct {
        QPoint to;
        const char* range;
        TDateTime inside;
    } moves[] = {
        {shown.At(Day(3, 12)), "10/3/1997..12/3/1997", Day(3, 12)},  // within the month
        {shown.At(Day(4, 25)), "10/3/1997..25/4/1997", Day(4, 20)},  // across block rows
        {shown.At(Day(3, 5)), "5/3/1997..10/3/1997", Day(3, 6)},     // backwards
        {QPoint(-30, 5), "1/1/1997..10/3/1997", Day(1, 2)},  // out of the control: the nearest
        {shown.At(Day(3, 14)), "10/3/1997..14/3/1997", Day(3, 13)},  // and back
    };
    for (const auto& move : moves) {
        QTest::mouseMove(shown.Window(), move.to);
        shown.Settle();
        EXPECT_EQ(shown.Range(), move.range);
        EXPECT_EQ(shown.BoxCorner(move.inside), selection) << move.range;
    }
    EXPECT_NE(shown.BoxCorner(Day(3, 15)), selection);
    shown.log.clear();
    QTest::mouseRelease(shown.Window(), Qt::LeftButton, {}, shown.At(Day(3, 14)));
    // The press's date throughout; the click as the release is over the control.
    EXPECT_EQ(shown.log, (std::vector<std::string>{"click 10/3/1997", "select 10/3/1997..14/3/1997",
                                                   "up 10/3/1997"}));
    // The outline came and went over days drawn anew: no pixel differs from a whole paint.
    const QImage drawn = ControlPrivate(shown.calendar).Surface().copy();
    EXPECT_EQ(shown.Repainted(), drawn);
}

TEST(YearCalSelection, EscapeCancelsADragAndShiftExtendsFromTheFirstPressedDay) {
    SelectingCalendar shown(Mode::Range);
    QTest::mouseClick(shown.Window(), Qt::LeftButton, {}, shown.At(Day(6, 10)));
    QTest::mouseClick(shown.Window(), Qt::LeftButton, Qt::ShiftModifier, shown.At(Day(6, 3)));
    EXPECT_EQ(shown.Range(), "3/6/1997..10/6/1997");
    QTest::mouseClick(shown.Window(), Qt::LeftButton, Qt::ShiftModifier, shown.At(Day(6, 20)));
    EXPECT_EQ(shown.Range(), "10/6/1997..20/6/1997");
    const QImage before = ControlPrivate(shown.calendar).Surface().copy();

    shown.log.clear();
    QTest::mousePress(shown.Window(), Qt::LeftButton, {}, shown.At(Day(8, 1)));
    QTest::mouseMove(shown.Window(), shown.At(Day(8, 9)));
    EXPECT_EQ(shown.Range(), "1/8/1997..9/8/1997");
    QTest::keyClick(shown.window.get(), Qt::Key_Escape);
    EXPECT_EQ(shown.Range(), "10/6/1997..20/6/1997");
    QTest::mouseMove(shown.Window(), shown.At(Day(8, 12)));
    QTest::mouseRelease(shown.Window(), Qt::LeftButton, {}, shown.At(Day(8, 12)));
    EXPECT_EQ(shown.Range(), "10/6/1997..20/6/1997");
    // No selection ended; the press and release themselves are as ever.
    EXPECT_EQ(shown.log,
              (std::vector<std::string>{"down 1/8/1997", "click 1/8/1997", "up 1/8/1997"}));
    EXPECT_EQ(ControlPrivate(shown.calendar).Surface(), before);
}

TEST(YearCalSelection, ADragStopsAtTheBoundsAndTheProgramSetsTheSelectionSilently) {
    SelectingCalendar shown(Mode::Range);
    shown.calendar->SetMaxDate(Day(3, 20));
    QTest::mousePress(shown.Window(), Qt::LeftButton, {}, shown.At(Day(3, 18)));
    QTest::mouseMove(shown.Window(), shown.At(Day(4, 2)));
    QTest::mouseRelease(shown.Window(), Qt::LeftButton, {}, shown.At(Day(4, 2)));
    EXPECT_EQ(shown.Range(), "18/3/1997..20/3/1997");

    QSignalSpy selections(shown.calendar, &TVkYearCal::OnSelectRange);
    shown.calendar->SetSelectedRange(Day(12, 31), Day(12, 24) + 0.5);
    EXPECT_EQ(shown.Range(), "24/12/1997..31/12/1997");
    for (const double refused : {std::nan(""), 0.0, -3.0, EncodeDate(9999, 12, 31) + 1.0}) {
        shown.calendar->SetSelectedRange(Day(1, 1), refused);
    }
    EXPECT_EQ(shown.Range(), "24/12/1997..31/12/1997");
    EXPECT_EQ(shown.BoxCorner(Day(12, 25)), ToQColor(clHighlight, shown.calendar->palette()));
    shown.calendar->ClearSelection();
    EXPECT_EQ(shown.Range(), "none");
    EXPECT_EQ(selections.count(), 0);
    const QImage drawn = ControlPrivate(shown.calendar).Surface().copy();
    EXPECT_EQ(shown.Repainted(), drawn);
}

TEST(YearCalSelection, ScreenReadersSeeTheSelectedDaysAsSelectedCells) {
    SelectingCalendar shown(Mode::Range);
    shown.calendar->SetSelectedRange(Day(3, 30), Day(4, 2));
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(shown.calendar);
    const auto names = [&](int month) {
        std::vector<std::string> selected;
        for (QAccessibleInterface* cell :
             tree->child(month - 1)->tableInterface()->selectedCells()) {
            selected.push_back(cell->text(QAccessible::Name).toStdString());
        }
        return selected;
    };
    EXPECT_EQ(names(3), (std::vector<std::string>{"30 Março 1997", "31 Março 1997"}));
    EXPECT_EQ(names(4), (std::vector<std::string>{"1 Abril 1997", "2 Abril 1997"}));
    // March's children are its seven weekday headers, then its days.
    EXPECT_TRUE(tree->child(2)->child(6 + 31)->state().selected);
    EXPECT_FALSE(tree->child(2)->child(6 + 29)->state().selected);
}

TEST(YearCalSelection, TheKeyboardSelectsAsTheMouseDoes) {
    // Single: each move selects the keyboard's day.
    {
        SelectingCalendar shown(Mode::Single);
        shown.calendar->SetKeyboardNavigation(true);
        shown.calendar->setFocus();
        shown.Settle();
        QTest::keyClick(shown.calendar, Qt::Key_Right);
        QTest::keyClick(shown.calendar, Qt::Key_Down);
        EXPECT_EQ(shown.Range(), "9/1/1997..9/1/1997");
        EXPECT_EQ(shown.log, (std::vector<std::string>{"select 2/1/1997..2/1/1997",
                                                       "select 9/1/1997..9/1/1997"}));
        // Without a gap between rows the focus frame crosses the days redrawn for the
        // selection: it stays, as a whole paint draws it.
        const QImage drawn = ControlPrivate(shown.calendar).Surface().copy();
        EXPECT_EQ(shown.Repainted(), drawn);
    }
    // Range: Shift and the arrows grow it from where Shift began, Enter ends it, Escape
    // clears it, and a plain move leaves it.
    SelectingCalendar shown(Mode::Range);
    shown.calendar->SetKeyboardNavigation(true);
    shown.calendar->setFocus();
    shown.Settle();
    QTest::keyClick(shown.calendar, Qt::Key_Right);  // 2 January
    QTest::keyClick(shown.calendar, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(shown.calendar, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(shown.Range(), "2/1/1997..10/1/1997");
    QTest::keyClick(shown.calendar, Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(shown.Range(), "1/1/1997..2/1/1997");
    EXPECT_TRUE(shown.log.empty());
    QTest::keyClick(shown.calendar, Qt::Key_Return);
    EXPECT_EQ(shown.log, std::vector<std::string>{"select 1/1/1997..2/1/1997"});
    QTest::keyClick(shown.calendar, Qt::Key_Down);
    EXPECT_EQ(shown.Range(), "1/1/1997..2/1/1997");
    QTest::keyClick(shown.calendar, Qt::Key_Escape);
    EXPECT_EQ(shown.Range(), "none");
    const QImage drawn = ControlPrivate(shown.calendar).Surface().copy();
    EXPECT_EQ(shown.Repainted(), drawn);
}

// Some sizes of a font round a two-digit number wider than twice its "8", so a number drawn
// on a mark's colour reaches past its box, into the gap beside it or (with no gap) into
// the next day's box. Selecting marked days draws them as a whole paint does at every size.
TEST(YearCalSelection, MarkedDaysSelectedInAnyFontSizeLookAsAPaintDrawsThem) {
    SelectingCalendar shown(Mode::Range);
    shown.calendar->MarkDays(Day(3, 1), Day(4, 30), clRed, QStringLiteral("spring"));
    int reaching = 0;
    for (const int gap : {0, 1, 4}) {
        shown.calendar->SetHorzDayGap(static_cast<std::uint8_t>(gap));
        for (int height = -8; height >= -30; --height) {
            SCOPED_TRACE("gap " + std::to_string(gap) + ", font height " + std::to_string(height));
            shown.calendar->Font()->SetHeight(height);
            shown.calendar->ClearSelection();
            // The calendar takes its new size at a paint, and paints again at that size.
            shown.Settle();
            QFont font(shown.calendar->Font()->Name());
            font.setPixelSize(-height);
            if (QFontMetrics(font).boundingRect(QStringLiteral("28")).width() >
                2 * Private(shown.calendar).DigitWidth) {
                ++reaching;
            }
            shown.calendar->SetSelectedRange(Day(3, 10), Day(4, 20));
            const QImage drawn = ControlPrivate(shown.calendar).Surface().copy();
            ASSERT_EQ(shown.Repainted(), drawn);
        }
    }
    EXPECT_GT(reaching, 0) << "no size made a number wider than its box";
}
