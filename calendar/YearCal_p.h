#pragma once

#include <QMetaMethod>
#include <QSize>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "Canvas.h"
#include "DateUtils.h"
#include "GraphicControl_p.h"
#include "YearCal.h"
#include "YearCalDayMarks.h"
#include "YearCalGeometry.h"
#include "YearCalLocaleNames.h"
#include "YearCalTables.h"

namespace yearcal {

// A calendar's state and the workings behind its public face; the library's own code
// and its tests reach them here.
class TVkYearCalPrivate {
public:
    explicit TVkYearCalPrivate(TVkYearCal* calendar) : Calendar(calendar) {}

    static TVkYearCalPrivate& Of(TVkYearCal& calendar) { return *calendar.d_; }
    static const TVkYearCalPrivate& Of(const TVkYearCal& calendar) { return *calendar.d_; }

    // The day painted as today: the one set, else the system's date; 0 for none.
    TDateTime TodayDate() const {
        return Today == 0 ? Date() : Today == TVkYearCal::NoToday ? 0 : Today;
    }
    // Where everything stands, from the metrics of the last paint.
    YearCalGeometry Geometry() const;
    // The geometry for a measured "8", with the current layout properties.
    YearCalGeometry GeometryFor(QSize digit) const;
    // The "8" of the calendar's font as the next paint will measure it.
    QSize MeasuredDigit() const;
    // The year month m (1..12) is shown in: Year from FirstMonth on, the next year for the
    // months before it.
    int YearOfMonth(int month) const { return month >= FirstMonth ? Year : Year + 1; }
    // The first and last day shown within 1..9999; first after last where none is.
    std::pair<TDateTime, TDateTime> ShownDays() const;
    // Where the month's first day stands among the day columns (0 = the first column).
    int FirstColumnOf(int year, int month) const;
    bool IsSelected(TDateTime day) const {
        return SelectionMode != TVkYearCal::TSelectionMode::None && Selection.First != 0 &&
               day >= Selection.First && day <= Selection.Last;
    }
    // Selects the days, redrawing only those whose state changed where the surface allows.
    void ChangeSelection(TVkYearCal::TDateRange range);
    // A left press placed on a day; a move of the pointer while it is held; its release.
    void StartSelection(TDateTime day, TShiftState shift);
    void DragSelection(TDateTime day);
    void EndSelection();
    // Escape during a drag: the selection as it was before.
    void CancelDrag();
    // The press that selects is over.
    void StopWatching();
    // After a key moved the keyboard's day from `from`: in Single the day is selected; in
    // Range, with Shift (`extend`), the selection grows from where Shift began.
    void SelectByKey(TDateTime from, bool extend);
    bool TextsStayInside();
    // Draws one shown day as the paint does, over its number box, outside a paint; false
    // where that cannot give a paint's pixels (its number reaches past the gap beside it).
    bool RedrawDay(TDateTime day);
    // Whether the day lies within MinDate..MaxDate.
    bool Allows(TDateTime day) const {
        return (MinDate == 0 || day >= MinDate) && (MaxDate == 0 || day <= MaxDate);
    }
    // The first and last shown day that may be picked; first after last where none may,
    // or where nothing is shown.
    std::pair<TDateTime, TDateTime> PickableDays() const;
    // Takes a bound as MinDate and MaxDate keep it; false for a refused one.
    static bool WholeBound(TDateTime value, TDateTime& bound);
    // Sets MinDate or MaxDate (`bound`), moving the other one along when it is passed.
    void SetBound(TDateTime& bound, TDateTime& other, TDateTime value,
                  void (TVkYearCal::*changed)(double), void (TVkYearCal::*otherChanged)(double));
    // The day of its month a cell of Year holds, before or after the month's days where
    // the cell is blank; fails with the date conversion error outside 1..9999.
    int DayOfCell(const YearCalGeometry::Cell& cell) const;
    void DrawWeekNumbers(int month, TPoint block, int firstColumn);
    // A day's number with its marks (at least one), in MarkStyle, its number box's
    // top-left corner at `box`.
    void DrawMarkedDay(TPoint box, std::int16_t numberLeft, const QString& number,
                       std::span<const std::uint32_t> marks);
    // The colour of band or bar i of the `shown` ones for a day's marks.
    TColor ShownMarkColor(std::span<const std::uint32_t> marks, int i, int shown) const;
    // The bars of the Underline style at the bottom of a number box.
    void DrawMarkBars(TPoint box, std::span<const std::uint32_t> marks);
    // A day's number as a paint draws it, with its marks or selection; `date` is 0 where
    // neither marks, bounds nor a selection need it. Outside a paint (`clear`) its box is
    // filled with the background first; false as RedrawDay says.
    bool DrawDay(const YearCalGeometry& geometry, TPoint block, int month, int day, int firstColumn,
                 TDateTime date, bool clear);
    // The marks covering a shown day (indexes into Marks, in their order); none for other
    // days.
    std::span<const std::uint32_t> MarksOfDay(TDateTime day);
    // Makes a mark as the calendar keeps it: whole days, first before last; false for a
    // refused date.
    static bool Normalise(TVkYearCal::TDayMark& mark);
    // Mouse tracking only while someone listens for the days under the pointer.
    void FollowPointer();
    // The pointer is off the days: tells OnDayHover once.
    void LeaveDays();
    // The day under a point, as DateAt gives it.
    TDateTime DayAt(QPoint point) const;
    void DrawFocusRect();
    // Moves the keyboard's day to the date, kept within the shown days.
    void MoveFocus(TDateTime date);
    // Tells assistive technology that names or places of the days may have changed.
    void AnnounceLayout();
    template <typename Signal>
    bool IsAssigned(Signal signal) const {
        return Calendar->isSignalConnected(QMetaMethod::fromSignal(signal));
    }
    bool PicksDates() const;

    // Days as assistive technology and the keyboard reach them; a month whose year is
    // outside 1..9999 has none.
    int DaysInMonthOfYear(int month) const;
    // Whether the last paint drew the day in CurDayColor.
    bool IsToday(int month, int day) const;
    // Does what a left click at the middle of the day's cell does.
    void PressDay(int month, int day);
    // A day or week number (1..53) as drawn: in the digits of a right-to-left locale.
    const QString& NumberText(int number) const;
    // Whether the locale is written right to left, so the calendar is drawn mirrored.
    bool IsRightToLeft() const { return LocaleNames.RightToLeft; }

    // The accessors' one pattern: an equal value or one outside the accepted set is
    // dropped; otherwise it is stored, the calendar repainted at once and the change
    // told.
    template <typename T, typename Accepts, typename Signal>
    void Assign(T& field, T value, Accepts accepts, Signal changed);
    // The same for the options beyond the published originals, whose repaint keeps the
    // press outline (below).
    template <typename T, typename Accepts, typename Signal>
    void AssignOption(T& field, T value, Accepts accepts, Signal changed);
    // Stores an accepted value that differs; whether it did.
    template <typename T, typename Accepts>
    bool Store(T& field, T value, Accepts accepts);
    // A repaint wipes the press outline, which the release then draws again and leaves
    // behind. A change the calendar's later options make during a press (a click handler
    // marking the clicked day) draws the outline anew after the paint, so the release
    // takes it away.
    void RepaintKeepingPress();

    TVkYearCal* const Calendar;

    // What the last paint measured and read.
    std::int16_t RowHeight = 0;
    std::int16_t DigitWidth = 0;
    // Whether the glyphs of every text a paint draws stay inside their extents, so that a
    // day drawn anew on its own looks as a paint draws it; asked of the surface once after
    // each paint (TextsStayInside).
    std::optional<bool> TextsInside;
    std::int16_t MonthHeight = 0;
    std::int16_t MonthWidth = 0;
    std::uint16_t TodayYear = 0;
    std::uint16_t TodayMonth = 0;
    std::uint16_t TodayDay = 0;
    TDateTime SelectedDate = 0;
    TColor MonthColor = clNavy;
    TColor WeekColor = clMaroon;
    TColor SundayColor = clRed;
    TColor LineColor = clBlack;
    TColor CurDayColor = clBlue;
    bool Lines = true;
    std::int16_t Year = 1996;
    std::uint8_t VertDayGap = 0;
    std::uint8_t HorzDayGap = 8;
    std::uint8_t NumColumns = 4;
    bool DisplayYear = false;
    std::uint8_t VertMonthGap = 8;
    std::uint8_t HorzMonthGap = 10;
    bool KeyboardNavigation = false;
    QString Locale;
    int FirstDayOfWeek = 1;
    bool WeekNumbers = false;
    TColor WeekNumberColor = clGray;
    std::vector<TVkYearCal::TDayMark> Marks;
    // The day painted as today; 0 for the system date, NoToday for none.
    TDateTime Today = 0;

    // The locale's names; empty while the built-in ones apply.
    YearCalLocaleNames LocaleNames;
    bool DayHints = false;
    TVkYearCal::TMarkStyle MarkStyle = TVkYearCal::TMarkStyle::Fill;
    TDateTime MinDate = 0;
    TDateTime MaxDate = 0;
    TColor DisabledColor = clGrayText;
    TVkYearCal::TSelectionMode SelectionMode = TVkYearCal::TSelectionMode::None;
    TColor SelectionColor = clHighlight;
    TColor SelectionTextColor = clHighlightText;
    TVkYearCal::TDateRange Selection;
    int FirstMonth = 1;
    // The day a range grows from: the first-pressed day, or where Shift+arrows started.
    TDateTime Anchor = 0;
    // The selection before the press that is selecting, for Escape; set from that press
    // to its release.
    std::optional<TVkYearCal::TDateRange> BeforeDrag;
    std::unique_ptr<QObject> EscapeWatch;
    // A range is being grown with Shift and the keyboard; Space or Enter ends it.
    bool KeySelecting = false;
    // The marks of each shown day, rebuilt when the marks, Year or FirstMonth change, so a
    // paint does not walk the marks.
    YearCalDayMarks DayMarks;
    std::pair<int, int> MarkedPeriod{0, 0};
    bool MarksChanged = true;
    // The day under the pointer as last told by OnDayHover, and how many listen to it.
    TDateTime HoveredDay = 0;
    int HoverListeners = 0;
    // The keyboard's day; 0 until a day is picked or moved to.
    TDateTime KeyboardDay = 0;
    // What assistive technology was last told of the layout.
    std::array<int, 15> AnnouncedLayout{};
    // Whether the last press computed a date, and whether the last left press drew the
    // outline that its release removes; a press that failed or was ignored draws none.
    bool PressPlaced = false;
    bool PressOutlined = false;
};

}  // namespace yearcal

using yearcal::TVkYearCalPrivate;

// The inside of a calendar, for the library's own code and its tests.
inline TVkYearCalPrivate& Private(TVkYearCal& calendar) {
    return TVkYearCalPrivate::Of(calendar);
}
inline TVkYearCalPrivate& Private(TVkYearCal* calendar) {
    return TVkYearCalPrivate::Of(*calendar);
}
inline const TVkYearCalPrivate& Private(const TVkYearCal& calendar) {
    return TVkYearCalPrivate::Of(calendar);
}
inline const TVkYearCalPrivate& Private(const TVkYearCal* calendar) {
    return TVkYearCalPrivate::Of(*calendar);
}
