#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "DateUtils.h"
#include "GraphicControl.h"
#include "Mouse.h"
#include "YearCalGeometry.h"
#include "YearCalLocaleNames.h"
#include "YearCalTables.h"

using TObject = QObject;

// A year calendar: the twelve months of one year as a grid of month blocks. It sizes
// itself to its content at every paint and reports the day the user clicks through its
// four events, which carry the picked date.
class TVkYearCal : public TGraphicControl {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    // Not editable as such in Qt Designer: a form stores the font as its parts, the dynamic
    // properties "Font.Color", "Font.Height", "Font.Name" and "Font.Style".
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont DESIGNABLE false)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool DisplayYear READ DisplayYear WRITE SetDisplayYear)
    Q_PROPERTY(int MonthColor READ MonthColor WRITE SetMonthColor)
    Q_PROPERTY(int SundayColor READ SundayColor WRITE SetSundayColor)
    Q_PROPERTY(int WeekColor READ WeekColor WRITE SetWeekColor)
    Q_PROPERTY(int CurDayColor READ CurDayColor WRITE SetCurDayColor)
    Q_PROPERTY(int LineColor READ LineColor WRITE SetLineColor)
    // Bytes and the 16-bit year are published as int, which Qt Designer can edit; a write
    // keeps the low bits, as the accessors' narrow parameters do.
    Q_PROPERTY(int NumColumns READ NumColumns WRITE SetNumColumns)
    Q_PROPERTY(int Year READ Year WRITE SetYear)
    Q_PROPERTY(int VertDayGap READ VertDayGap WRITE SetVertDayGap)
    Q_PROPERTY(int HorzDayGap READ HorzDayGap WRITE SetHorzDayGap)
    Q_PROPERTY(int VertMonthGap READ VertMonthGap WRITE SetVertMonthGap)
    Q_PROPERTY(int HorzMonthGap READ HorzMonthGap WRITE SetHorzMonthGap)
    Q_PROPERTY(bool Lines READ Lines WRITE SetLines)
    // Opt-in: the calendar takes focus and the keyboard moves and picks a day.
    Q_PROPERTY(bool KeyboardNavigation READ KeyboardNavigation WRITE SetKeyboardNavigation)
    // Month titles and weekday letters in a locale's language; empty for the built-in
    // Portuguese names.
    Q_PROPERTY(QString Locale READ Locale WRITE SetLocale)
    // The weekday of the first day column, 1 (Sunday) to 7 (Saturday).
    Q_PROPERTY(int FirstDayOfWeek READ FirstDayOfWeek WRITE SetFirstDayOfWeek)
    // A column of ISO 8601 week numbers left of each month's days.
    Q_PROPERTY(bool WeekNumbers READ WeekNumbers WRITE SetWeekNumbers)
    Q_PROPERTY(int WeekNumberColor READ WeekNumberColor WRITE SetWeekNumberColor)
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

public:
    explicit TVkYearCal(QWidget* owner = nullptr);

    bool DisplayYear() const { return FDisplayYear; }
    void SetDisplayYear(bool value);
    TColor MonthColor() const { return FMonthColor; }
    void SetMonthColor(TColor value);
    TColor SundayColor() const { return FSundayColor; }
    void SetSundayColor(TColor value);
    TColor WeekColor() const { return FWeekColor; }
    void SetWeekColor(TColor value);
    TColor CurDayColor() const { return FCurDayColor; }
    void SetCurDayColor(TColor value);
    TColor LineColor() const { return FLineColor; }
    void SetLineColor(TColor value);
    std::uint8_t NumColumns() const { return FNumColumns; }
    void SetNumColumns(std::uint8_t value);
    std::int16_t Year() const { return FYear; }
    void SetYear(std::int16_t value);
    std::uint8_t VertDayGap() const { return FVertDayGap; }
    void SetVertDayGap(std::uint8_t value);
    std::uint8_t HorzDayGap() const { return FHorzDayGap; }
    void SetHorzDayGap(std::uint8_t value);
    std::uint8_t VertMonthGap() const { return FVertMonthGap; }
    void SetVertMonthGap(std::uint8_t value);
    std::uint8_t HorzMonthGap() const { return FHorzMonthGap; }
    void SetHorzMonthGap(std::uint8_t value);
    bool Lines() const { return FLines; }
    void SetLines(bool value);
    bool KeyboardNavigation() const { return FKeyboardNavigation; }
    void SetKeyboardNavigation(bool value);
    QString Locale() const { return FLocale; }
    void SetLocale(const QString& value);
    // Whether a locale name gives the calendar that locale's names; any other name (empty,
    // unknown, malformed) keeps the built-in Portuguese.
    static bool IsKnownLocale(const QString& name);
    int FirstDayOfWeek() const { return FFirstDayOfWeek; }
    void SetFirstDayOfWeek(int value);
    bool WeekNumbers() const { return FWeekNumbers; }
    void SetWeekNumbers(bool value);
    TColor WeekNumberColor() const { return FWeekNumberColor; }
    void SetWeekNumberColor(TColor value);

    // Days drawn on a colour of their own. Marks every day from `first` to `last` (in
    // either order, across months and years) on the colour, over earlier marks; a date
    // of 0 or less or after 31 December 9999 is refused. Each change repaints at once.
    struct TDayMark {
        TDateTime First;
        TDateTime Last;
        TColor Color;
        friend bool operator==(const TDayMark&, const TDayMark&) = default;
    };
    bool MarkDays(TDateTime first, TDateTime last, TColor color);
    void ClearMarks();
    const std::vector<TDayMark>& Marks() const { return FMarks; }

    // The month title and weekday letter (1 = Sunday ... 7 = Saturday) as drawn.
    const QString& MonthTitle(int month) const;
    const QString& WeekdayLetter(int weekday) const;
    // A day or week number (1..53) as drawn: in the digits of a right-to-left locale.
    const QString& NumberText(int number) const;
    // Whether the locale is written right to left, so the calendar is drawn mirrored.
    bool IsRightToLeft() const { return localeNames_.RightToLeft; }

    // What the last paint measured and read, and the last picked date.
    std::int16_t RowHeight() const { return FRowHeight; }
    std::int16_t DigitWidth() const { return FDigitWidth; }
    std::int16_t MonthHeight() const { return FMonthHeight; }
    std::int16_t MonthWidth() const { return FMonthWidth; }
    std::uint16_t TodayYear() const { return FTodayYear; }
    std::uint16_t TodayMonth() const { return FTodayMonth; }
    std::uint16_t TodayDay() const { return FTodayDay; }
    TDateTime SelectedDate() const { return FSelectedDate; }

    YearCalGeometry Geometry() const;

    // Days as assistive technology and the keyboard reach them; a month and day outside
    // Year's calendar, or a Year outside 1..9999, have no place.
    int DaysInMonthOfYear(int month) const;
    // The day's cell band in the control's pixels, as the last paint laid it out; empty
    // before the first paint or when the day has no place.
    QRect DayRect(int month, int day) const;
    // Whether the last paint drew the day in CurDayColor.
    bool IsToday(int month, int day) const;
    // Does what a left click at the middle of the day's cell does.
    void PressDay(int month, int day);
    // The day the keyboard is on: today within Year, else 1 January, and after that the
    // day last picked or moved to; 0 when Year has no days.
    TDateTime FocusedDate() const;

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

private:
    // The accessors' one pattern: an equal value or one outside the accepted set is
    // dropped; otherwise it is stored and the calendar repainted at once.
    template <typename T, typename Accepts>
    void Assign(T& field, T value, Accepts accepts);
    // The same for the options beyond the published originals, whose repaint keeps the
    // press outline (below).
    template <typename T, typename Accepts>
    void AssignOption(T& field, T value, Accepts accepts);
    // Stores an accepted value that differs; whether it did.
    template <typename T, typename Accepts>
    bool Store(T& field, T value, Accepts accepts);
    // A repaint wipes the press outline, which the release then draws again and leaves
    // behind. A change the calendar's later options make during a press (a click handler
    // marking the clicked day) draws the outline anew after the paint, so the release
    // takes it away.
    void RepaintKeepingPress();

    // The geometry for a measured "8", with the current layout properties.
    YearCalGeometry GeometryFor(QSize digit) const;
    // Where the month's first day stands among the day columns (0 = the first column).
    int FirstColumnOf(int year, int month) const;
    void DrawMonth(int month, std::int16_t x, std::int16_t y);
    void DrawWeekNumbers(int month, TPoint block, int firstColumn);
    // The mark colour of a day of Year, or nothing.
    const TColor* MarkOf(TDateTime day);
    // False when the metrics cannot place the point (no paint yet, nothing measured).
    bool DateAtPoint(std::int16_t x, std::int16_t y);
    void DrawPressMarker();
    void DrawFocusRect();
    // Moves the keyboard's day to the date, kept within Year.
    void MoveFocus(TDateTime date);
    // Tells assistive technology that names or places of the days may have changed.
    void AnnounceLayout();
    template <typename Signal>
    bool IsAssigned(Signal signal) const;
    bool PicksDates() const;

    std::int16_t FRowHeight = 0;
    std::int16_t FDigitWidth = 0;
    std::int16_t FMonthHeight = 0;
    std::int16_t FMonthWidth = 0;
    std::uint16_t FTodayYear = 0;
    std::uint16_t FTodayMonth = 0;
    std::uint16_t FTodayDay = 0;
    TDateTime FSelectedDate = 0;
    TColor FMonthColor = 0;
    TColor FWeekColor = 0;
    TColor FSundayColor = 0;
    TColor FLineColor = 0;
    TColor FCurDayColor = 0;
    bool FLines = false;
    std::int16_t FYear = 0;
    std::uint8_t FVertDayGap = 0;
    std::uint8_t FHorzDayGap = 0;
    std::uint8_t FNumColumns = 0;
    bool FDisplayYear = false;
    std::uint8_t FVertMonthGap = 0;
    std::uint8_t FHorzMonthGap = 0;
    bool FKeyboardNavigation = false;
    QString FLocale;
    int FFirstDayOfWeek = 1;
    bool FWeekNumbers = false;
    TColor FWeekNumberColor = clGray;
    std::vector<TDayMark> FMarks;
    // The locale's names; empty while the built-in ones apply.
    YearCalLocaleNames localeNames_;
    // Each day of one year's mark colour, rebuilt when the marks or the year change, so a
    // paint does not walk the marks.
    std::vector<TColor> markColors_;
    std::vector<bool> marked_;
    std::int16_t markedYear_ = 0;
    bool marksChanged_ = true;
    // The keyboard's day; 0 until a day is picked or moved to.
    TDateTime FFocusedDate = 0;
    // What assistive technology was last told of the layout.
    std::array<int, 14> announcedLayout_{};

    // Whether the last press computed a date, and whether the last left press drew the
    // outline that its release removes; a press that failed or was ignored draws none.
    bool pressPlaced_ = false;
    bool pressOutlined_ = false;
};
