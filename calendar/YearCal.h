#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Colors.h"
#include "DateTime.h"
#include "ErrorReporting.h"
#include "Font.h"
#include "GraphicControl.h"
#include "Mouse.h"

using TObject = QObject;

namespace yearcal {
class TVkYearCalPrivate;
}  // namespace yearcal

// A year calendar: the twelve months of one year as a grid of month blocks. It sizes
// itself to its content at every paint and reports the day the user clicks through its
// four events, which carry the picked date.
//
// Its state lives behind one pointer, so the class keeps its size and layout as the
// library grows: programs built against libyearcal.so.2 run with every later one.
class TVkYearCal : public TGraphicControl {
    Q_OBJECT
    Q_PROPERTY(bool DisplayYear READ DisplayYear WRITE SetDisplayYear NOTIFY DisplayYearChanged)
    Q_PROPERTY(int MonthColor READ MonthColor WRITE SetMonthColor NOTIFY MonthColorChanged)
    Q_PROPERTY(int SundayColor READ SundayColor WRITE SetSundayColor NOTIFY SundayColorChanged)
    Q_PROPERTY(int WeekColor READ WeekColor WRITE SetWeekColor NOTIFY WeekColorChanged)
    Q_PROPERTY(int CurDayColor READ CurDayColor WRITE SetCurDayColor NOTIFY CurDayColorChanged)
    Q_PROPERTY(int LineColor READ LineColor WRITE SetLineColor NOTIFY LineColorChanged)
    // Bytes and the 16-bit year are published as int, which Qt Designer can edit; a write
    // keeps the low bits, as the accessors' narrow parameters do.
    Q_PROPERTY(int NumColumns READ NumColumns WRITE SetNumColumns NOTIFY NumColumnsChanged)
    Q_PROPERTY(int Year READ Year WRITE SetYear NOTIFY YearChanged)
    Q_PROPERTY(int VertDayGap READ VertDayGap WRITE SetVertDayGap NOTIFY VertDayGapChanged)
    Q_PROPERTY(int HorzDayGap READ HorzDayGap WRITE SetHorzDayGap NOTIFY HorzDayGapChanged)
    Q_PROPERTY(int VertMonthGap READ VertMonthGap WRITE SetVertMonthGap NOTIFY VertMonthGapChanged)
    Q_PROPERTY(int HorzMonthGap READ HorzMonthGap WRITE SetHorzMonthGap NOTIFY HorzMonthGapChanged)
    Q_PROPERTY(bool Lines READ Lines WRITE SetLines NOTIFY LinesChanged)
    // Opt-in: the calendar takes focus and the keyboard moves and picks a day.
    Q_PROPERTY(bool KeyboardNavigation READ KeyboardNavigation WRITE SetKeyboardNavigation NOTIFY
                   KeyboardNavigationChanged)
    // Month titles and weekday letters in a locale's language; empty for the built-in
    // Portuguese names.
    Q_PROPERTY(QString Locale READ Locale WRITE SetLocale NOTIFY LocaleChanged)
    // The weekday of the first day column, 1 (Sunday) to 7 (Saturday).
    Q_PROPERTY(
        int FirstDayOfWeek READ FirstDayOfWeek WRITE SetFirstDayOfWeek NOTIFY FirstDayOfWeekChanged)
    // A column of ISO 8601 week numbers left of each month's days.
    Q_PROPERTY(bool WeekNumbers READ WeekNumbers WRITE SetWeekNumbers NOTIFY WeekNumbersChanged)
    Q_PROPERTY(int WeekNumberColor READ WeekNumberColor WRITE SetWeekNumberColor NOTIFY
                   WeekNumberColorChanged)
    // Hovering a day shows its date and its marks in a tooltip.
    Q_PROPERTY(bool DayHints READ DayHints WRITE SetDayHints NOTIFY DayHintsChanged)
    // How marks show on their days.
    Q_PROPERTY(TMarkStyle MarkStyle READ MarkStyle WRITE SetMarkStyle NOTIFY MarkStyleChanged)
    // The first and last day that may be picked; 0 for no bound.
    Q_PROPERTY(double MinDate READ MinDate WRITE SetMinDate NOTIFY MinDateChanged)
    Q_PROPERTY(double MaxDate READ MaxDate WRITE SetMaxDate NOTIFY MaxDateChanged)
    // The numbers of the days outside MinDate..MaxDate.
    Q_PROPERTY(
        int DisabledColor READ DisabledColor WRITE SetDisabledColor NOTIFY DisabledColorChanged)
    // Whether a click or a drag leaves days selected, and how they show.
    Q_PROPERTY(TSelectionMode SelectionMode READ SelectionMode WRITE SetSelectionMode NOTIFY
                   SelectionModeChanged)
    Q_PROPERTY(
        int SelectionColor READ SelectionColor WRITE SetSelectionColor NOTIFY SelectionColorChanged)
    Q_PROPERTY(int SelectionTextColor READ SelectionTextColor WRITE SetSelectionTextColor NOTIFY
                   SelectionTextColorChanged)
    // The month the twelve blocks start with: FirstMonth of Year to the month before it in
    // the next year.
    Q_PROPERTY(int FirstMonth READ FirstMonth WRITE SetFirstMonth NOTIFY FirstMonthChanged)
    Q_CLASSINFO("Default.Enabled", "true")
    Q_CLASSINFO("Default.Visible", "true")
    Q_CLASSINFO("Default.Color", "-6")
    Q_CLASSINFO("Default.NumColumns", "4")
    Q_CLASSINFO("Default.Year", "1996")
    Q_CLASSINFO("Default.KeyboardNavigation", "false")
    Q_CLASSINFO("Default.Locale", "")
    Q_CLASSINFO("Default.FirstDayOfWeek", "1")
    Q_CLASSINFO("Default.WeekNumbers", "false")
    Q_CLASSINFO("Default.WeekNumberColor", "8421504")
    Q_CLASSINFO("Default.DayHints", "false")
    Q_CLASSINFO("Default.MarkStyle", "Fill")
    Q_CLASSINFO("Default.MinDate", "0")
    Q_CLASSINFO("Default.MaxDate", "0")
    Q_CLASSINFO("Default.DisabledColor", "-18")
    Q_CLASSINFO("Default.SelectionMode", "None")
    Q_CLASSINFO("Default.SelectionColor", "-14")
    Q_CLASSINFO("Default.SelectionTextColor", "-15")
    Q_CLASSINFO("Default.FirstMonth", "1")

public:
    // Fill: the day's number on the colour of the last mark covering it. Stripes: the
    // day's box in a band per mark, top first (at most 4, the last band for the last
    // mark). Underline: a bar of 2 pixels per mark under the number (at most 3, the last
    // bar for the last mark), its background left as it is.
    enum class TMarkStyle : std::uint8_t { Fill, Stripes, Underline };
    Q_ENUM(TMarkStyle)
    // None: nothing stays drawn after a click. Single: the day clicked stays selected.
    // Range: the days from a pressed day to the day the pointer is dragged to; Shift+click
    // extends the selection from its first-pressed day. Escape during a drag cancels it.
    enum class TSelectionMode : std::uint8_t { None, Single, Range };
    Q_ENUM(TSelectionMode)
    // A range of whole days, First <= Last; {0, 0} for none.
    struct TDateRange {
        TDateTime First = 0;
        TDateTime Last = 0;
        friend bool operator==(const TDateRange&, const TDateRange&) = default;
    };

    explicit TVkYearCal(QWidget* owner = nullptr);
    ~TVkYearCal() override;

    bool DisplayYear() const;
    void SetDisplayYear(bool value);
    TColor MonthColor() const;
    void SetMonthColor(TColor value);
    TColor SundayColor() const;
    void SetSundayColor(TColor value);
    TColor WeekColor() const;
    void SetWeekColor(TColor value);
    TColor CurDayColor() const;
    void SetCurDayColor(TColor value);
    TColor LineColor() const;
    void SetLineColor(TColor value);
    std::uint8_t NumColumns() const;
    void SetNumColumns(std::uint8_t value);
    std::int16_t Year() const;
    void SetYear(std::int16_t value);
    std::uint8_t VertDayGap() const;
    void SetVertDayGap(std::uint8_t value);
    std::uint8_t HorzDayGap() const;
    void SetHorzDayGap(std::uint8_t value);
    std::uint8_t VertMonthGap() const;
    void SetVertMonthGap(std::uint8_t value);
    std::uint8_t HorzMonthGap() const;
    void SetHorzMonthGap(std::uint8_t value);
    bool Lines() const;
    void SetLines(bool value);
    bool KeyboardNavigation() const;
    void SetKeyboardNavigation(bool value);
    QString Locale() const;
    void SetLocale(const QString& value);
    // Whether a locale name gives the calendar that locale's names; any other name (empty,
    // unknown, malformed) keeps the built-in Portuguese.
    static bool IsKnownLocale(const QString& name);
    int FirstDayOfWeek() const;
    void SetFirstDayOfWeek(int value);
    bool WeekNumbers() const;
    void SetWeekNumbers(bool value);
    TColor WeekNumberColor() const;
    void SetWeekNumberColor(TColor value);
    bool DayHints() const;
    void SetDayHints(bool value);
    TMarkStyle MarkStyle() const;
    void SetMarkStyle(TMarkStyle value);
    // Days before MinDate or after MaxDate cannot be picked: a press on one draws no
    // outline, clicks nothing and leaves SelectedDate (it still reaches OnMouseDown and
    // OnMouseUp), and the keyboard never goes there. A bound is a whole day of the years
    // 1 to 9999, or 0 for none; anything else is dropped. A bound set past the other one
    // moves it along.
    TDateTime MinDate() const;
    void SetMinDate(TDateTime value);
    TDateTime MaxDate() const;
    void SetMaxDate(TDateTime value);
    TColor DisabledColor() const;
    void SetDisabledColor(TColor value);
    TSelectionMode SelectionMode() const;
    void SetSelectionMode(TSelectionMode value);
    TColor SelectionColor() const;
    void SetSelectionColor(TColor value);
    TColor SelectionTextColor() const;
    void SetSelectionTextColor(TColor value);
    int FirstMonth() const;
    void SetFirstMonth(int value);
    // The first and last day drawn: the twelve months from FirstMonth of Year, within the
    // years 1 to 9999; {0, 0} where none is.
    TDateRange ShownDays() const;
    // The selected days, painted on SelectionColor with their numbers in
    // SelectionTextColor while SelectionMode is not None. Set from the program (in either
    // order; a date not within 1..9999 is dropped) it repaints at once and fires nothing.
    TDateRange SelectedRange() const;
    void SetSelectedRange(TDateTime first, TDateTime last);
    void ClearSelection();

    // Named, coloured ranges of days: a program's holidays, trips and terms. Marks every
    // day from `first` to `last` (in either order, across months and years) with the
    // colour, after the marks given before; a date of 0 or less, after 31 December 9999 or
    // not a number is refused, and false returned. Each change repaints at once.
    struct TDayMark {
        TDayMark() = default;
        // A mark of three parts, as 1.0 had, still reads {first, last, color}.
        TDayMark(TDateTime first, TDateTime last, TColor color, QString name = {},
                 QString details = {})
            : First(first),
              Last(last),
              Color(color),
              Name(std::move(name)),
              Details(std::move(details)) {}
        TDateTime First = 0;
        TDateTime Last = 0;
        TColor Color = 0;
        QString Name;
        QString Details;
        friend bool operator==(const TDayMark&, const TDayMark&) = default;
    };
    bool MarkDays(TDateTime first, TDateTime last, TColor color, const QString& name = {},
                  const QString& details = {});
    // Replaces all marks with one repaint; a mark with a refused date is left out. Returns
    // how many were taken. A list handed over with std::move is taken without a copy.
    int SetMarks(const std::vector<TDayMark>& marks);
    int SetMarks(std::vector<TDayMark>&& marks);
    void ClearMarks();
    const std::vector<TDayMark>& Marks() const;
    // The marks covering the day, in the order they were given.
    std::vector<TDayMark> MarksOn(TDateTime date) const;

    // The day painted as today: 0, the default, follows the system date; a day of the
    // years 1 to 9999 stands for it (a printed calendar's day, a test's); NoToday paints
    // none. Anything else is dropped.
    static constexpr TDateTime NoToday = -1;
    TDateTime Today() const;
    void SetToday(TDateTime day);

    // The month title and weekday letter (1 = Sunday ... 7 = Saturday) as drawn.
    const QString& MonthTitle(int month) const;
    const QString& WeekdayLetter(int weekday) const;

    // The day last picked with the mouse, the keyboard or a screen reader; 0 before any.
    TDateTime SelectedDate() const;
    // The day the keyboard is on: today within Year, else 1 January, and after that the
    // day last picked or moved to, always one that may be picked; 0 when Year has no such
    // day.
    TDateTime FocusedDate() const;
    // The day's cell band in the control's pixels, as the last paint laid it out; empty
    // before the first paint, or for a month and day outside the shown calendar. A month
    // is shown once, in its own year of the twelve months from FirstMonth of Year.
    QRect DayRect(int month, int day) const;
    QRect DayRect(TDateTime date) const;
    // The day drawn at a point of the control, or 0 where no day is (margins, titles,
    // weekday headers, gaps, lines, week numbers, a month whose year is outside 1..9999). Unlike a
    // press it does not pick the nearest day, and it changes nothing.
    TDateTime DateAt(QPoint point) const;

    // The size the next paint gives the control, from its font and properties; layouts
    // give it exactly that, as the control sizes itself.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // A hidden calendar gives up the keyboard's focus, even where no other widget of its
    // window takes it.
    void setVisible(bool visible) override;

signals:
    void OnMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, std::int16_t X,
                     std::int16_t Y, TDateTime SelectedDate);
    void OnMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, std::int16_t X,
                   std::int16_t Y, TDateTime SelectedDate);
    void OnClick(TObject* Sender, TDateTime SelectedDate);
    void OnDblClick(TObject* Sender, TDateTime SelectedDate);
    // The pointer moved onto another day (Date), or off the days (Date 0). The calendar
    // follows the pointer only while this is connected or DayHints is on.
    void OnDayHover(TObject* Sender, TDateTime Date);
    // A selection by mouse or keyboard ended on these days (First = Last for one day).
    void OnSelectRange(TObject* Sender, TDateTime First, TDateTime Last);

    // One per published property, once for each value it takes; never for a value that
    // is refused or equal to the one it has.
    void DisplayYearChanged(bool DisplayYear);
    void MonthColorChanged(int MonthColor);
    void SundayColorChanged(int SundayColor);
    void WeekColorChanged(int WeekColor);
    void CurDayColorChanged(int CurDayColor);
    void LineColorChanged(int LineColor);
    void NumColumnsChanged(int NumColumns);
    void YearChanged(int Year);
    void VertDayGapChanged(int VertDayGap);
    void HorzDayGapChanged(int HorzDayGap);
    void VertMonthGapChanged(int VertMonthGap);
    void HorzMonthGapChanged(int HorzMonthGap);
    void LinesChanged(bool Lines);
    void KeyboardNavigationChanged(bool KeyboardNavigation);
    void LocaleChanged(const QString& Locale);
    void FirstDayOfWeekChanged(int FirstDayOfWeek);
    void WeekNumbersChanged(bool WeekNumbers);
    void WeekNumberColorChanged(int WeekNumberColor);
    void DayHintsChanged(bool DayHints);
    void MarkStyleChanged(TVkYearCal::TMarkStyle MarkStyle);
    void MinDateChanged(double MinDate);
    void MaxDateChanged(double MaxDate);
    void DisabledColorChanged(int DisabledColor);
    void SelectionModeChanged(TVkYearCal::TSelectionMode SelectionMode);
    void SelectionColorChanged(int SelectionColor);
    void SelectionTextColorChanged(int SelectionTextColor);
    void FirstMonthChanged(int FirstMonth);

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, std::int16_t x, std::int16_t y) override;
    void MouseUp(TMouseButton button, TShiftState shift, std::int16_t x, std::int16_t y) override;
    void Click() override;
    void DblClick() override;
    void PressCancelled() override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    void DrawMonth(int month, std::int16_t x, std::int16_t y);
    // The day a press at the point names; false when the metrics cannot place the point
    // (no paint yet, nothing measured).
    bool DateAtPoint(std::int16_t x, std::int16_t y, TDateTime& day) const;
    void DrawPressMarker();

    friend class yearcal::TVkYearCalPrivate;
    std::unique_ptr<yearcal::TVkYearCalPrivate> d_;
};
