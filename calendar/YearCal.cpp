/*
 * Gives TVkYearCal its properties, day marks, date bounds and size hint, with most state held in
 * TVkYearCalPrivate behind d_. Most setters go through Assign or AssignOption. Both call Store,
 * which ignores an equal or refused value and otherwise stores it and calls updateGeometry; they
 * then repaint and emit the property's signal. AssignOption repaints through RepaintKeepingPress
 * so a visible press outline is drawn again. Marks are normalised to whole-day ranges within years
 * 1 to 9999, and MarksChanged tells MarksOfDay to rebuild its per-day index. AnnounceLayout
 * compares a snapshot of layout values with the last one sent and tells accessibility clients
 * about changes.
 */
#include "YearCal.h"

#include <QAccessible>
#include <QLocale>
#include <cmath>

#include "ImageDevice.h"
#include "YearCalAccessible.h"
#include "YearCal_p.h"

TVkYearCal::TVkYearCal(QWidget* owner)
    : TGraphicControl(owner), d_(std::make_unique<TVkYearCalPrivate>(this)) {
    // The library gives every calendar its accessible interface, whoever uses it.
    static const bool accessible = [] {
        // Runs for the first calendar constructed only; the function-local static is initialised
        // once per process.
        QAccessible::installFactory(&YearCalAccessible::Create);
        return true;
    }();
    (void)accessible;
    TGraphicControlPrivate& base = ControlPrivate(this);
    // The new flags are ORed into the existing style, so flags already set by the base class stay.
    base.SetControlStyle(base.ControlStyle() | csOpaque | csFixedWidth | csFixedHeight);
    // It sizes itself: a layout must neither stretch nor squeeze it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    SetWidth(100);
    SetHeight(100);
    Repaint();
}

TVkYearCal::~TVkYearCal() = default;

namespace yearcal {

// Returns false without touching the field when the value equals it or the predicate refuses it.
// Only a true result lets the callers repaint and emit, so setting the same value twice costs
// nothing.
template <typename T, typename Accepts>
bool TVkYearCalPrivate::Store(T& field, T value, Accepts accepts) {
    if (value == field || !accepts(value)) {
        return false;
    }
    field = value;
    Calendar->updateGeometry();
    return true;
}

// Emits through a member-function pointer to the signal, carrying the value just stored.
template <typename T, typename Accepts, typename Signal>
void TVkYearCalPrivate::Assign(T& field, T value, Accepts accepts, Signal changed) {
    if (Store(field, value, accepts)) {
        Calendar->Repaint();
        emit(Calendar->*changed)(value);
    }
}

template <typename T, typename Accepts, typename Signal>
void TVkYearCalPrivate::AssignOption(T& field, T value, Accepts accepts, Signal changed) {
    if (Store(field, value, accepts)) {
        RepaintKeepingPress();
        emit(Calendar->*changed)(value);
    }
}

// The paint counter tells whether Repaint actually painted; only then, with the press outline on,
// is DrawPressMarker called again.
void TVkYearCalPrivate::RepaintKeepingPress() {
    // A calendar that is not shown paints nothing, so the outline it has is still there.
    const int paints = ControlPrivate(Calendar).PaintCount();
    Calendar->Repaint();
    if (PressOutlined && ControlPrivate(Calendar).PaintCount() != paints) {
        Calendar->DrawPressMarker();
    }
}

}  // namespace yearcal

namespace {

// kAnyValue leaves equality as the only reason to refuse; kNonZeroGap refuses 0 for the gaps that
// use it.
constexpr auto kAnyValue = [](auto) { return true; };
constexpr auto kNonZeroGap = [](std::uint8_t gap) { return gap != 0; };

}  // namespace

bool TVkYearCal::DisplayYear() const {
    return d_->DisplayYear;
}
void TVkYearCal::SetDisplayYear(bool value) {
    // Like every setter here, setting the current value again neither repaints nor emits.
    d_->Assign(d_->DisplayYear, value, kAnyValue, &TVkYearCal::DisplayYearChanged);
}
TColor TVkYearCal::MonthColor() const {
    return d_->MonthColor;
}
void TVkYearCal::SetMonthColor(TColor value) {
    d_->Assign(d_->MonthColor, value, kAnyValue, &TVkYearCal::MonthColorChanged);
}
TColor TVkYearCal::SundayColor() const {
    return d_->SundayColor;
}
void TVkYearCal::SetSundayColor(TColor value) {
    d_->Assign(d_->SundayColor, value, kAnyValue, &TVkYearCal::SundayColorChanged);
}
TColor TVkYearCal::WeekColor() const {
    return d_->WeekColor;
}
void TVkYearCal::SetWeekColor(TColor value) {
    d_->Assign(d_->WeekColor, value, kAnyValue, &TVkYearCal::WeekColorChanged);
}
TColor TVkYearCal::CurDayColor() const {
    return d_->CurDayColor;
}
void TVkYearCal::SetCurDayColor(TColor value) {
    d_->Assign(d_->CurDayColor, value, kAnyValue, &TVkYearCal::CurDayColorChanged);
}
TColor TVkYearCal::LineColor() const {
    return d_->LineColor;
}
void TVkYearCal::SetLineColor(TColor value) {
    d_->Assign(d_->LineColor, value, kAnyValue, &TVkYearCal::LineColorChanged);
}
bool TVkYearCal::Lines() const {
    return d_->Lines;
}
void TVkYearCal::SetLines(bool value) {
    d_->Assign(d_->Lines, value, kAnyValue, &TVkYearCal::LinesChanged);
}

std::uint8_t TVkYearCal::NumColumns() const {
    return d_->NumColumns;
}
void TVkYearCal::SetNumColumns(std::uint8_t value) {
    // Five columns would leave the last grid row short: 12 is not a multiple of 5.
    d_->Assign(
        d_->NumColumns, value,
        [](std::uint8_t columns) {
            // Besides 5, 0 and every count above 6 are refused, leaving the field as it was.
            return columns == 1 || columns == 2 || columns == 3 || columns == 4 || columns == 6;
        },
        &TVkYearCal::NumColumnsChanged);
}

std::uint8_t TVkYearCal::VertDayGap() const {
    return d_->VertDayGap;
}
void TVkYearCal::SetVertDayGap(std::uint8_t value) {
    // Unlike the other three gaps, this one may be 0; anything above 50 is refused.
    d_->Assign(
        d_->VertDayGap, value, [](std::uint8_t gap) { return gap <= 50; },
        &TVkYearCal::VertDayGapChanged);
}
std::uint8_t TVkYearCal::HorzDayGap() const {
    return d_->HorzDayGap;
}
void TVkYearCal::SetHorzDayGap(std::uint8_t value) {
    d_->Assign(d_->HorzDayGap, value, kNonZeroGap, &TVkYearCal::HorzDayGapChanged);
}
std::uint8_t TVkYearCal::VertMonthGap() const {
    return d_->VertMonthGap;
}
void TVkYearCal::SetVertMonthGap(std::uint8_t value) {
    d_->Assign(d_->VertMonthGap, value, kNonZeroGap, &TVkYearCal::VertMonthGapChanged);
}
std::uint8_t TVkYearCal::HorzMonthGap() const {
    return d_->HorzMonthGap;
}
void TVkYearCal::SetHorzMonthGap(std::uint8_t value) {
    d_->Assign(d_->HorzMonthGap, value, kNonZeroGap, &TVkYearCal::HorzMonthGapChanged);
}

std::int16_t TVkYearCal::Year() const {
    return d_->Year;
}
void TVkYearCal::SetYear(std::int16_t value) {
    // Compared before the two-digit mapping: 97 while showing 1997 stores and repaints.
    if (value == d_->Year) {
        return;
    }
    // Any value below 100, 0 and negatives included, gets 1900 added: 97 becomes 1997, -5 becomes
    // 1895. The signal carries the mapped year, and only when it differs from the stored one.
    const std::int16_t year = value < 100 ? static_cast<std::int16_t>(value + 1900) : value;
    const bool changes = year != d_->Year;
    d_->Year = year;
    updateGeometry();
    Repaint();
    if (changes) {
        emit YearChanged(year);
    }
}

bool TVkYearCal::KeyboardNavigation() const {
    return d_->KeyboardNavigation;
}
void TVkYearCal::SetKeyboardNavigation(bool value) {
    if (value == d_->KeyboardNavigation) {
        return;
    }
    d_->KeyboardNavigation = value;
    // Tab and a click give it focus; without keyboard use it never takes focus.
    setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus);
    // A calendar that holds focus when keyboard use is switched off loses it at once.
    if (!value && hasFocus()) {
        clearFocus();
    }
    d_->RepaintKeepingPress();
    emit KeyboardNavigationChanged(value);
}

QString TVkYearCal::Locale() const {
    return d_->Locale;
}
void TVkYearCal::SetLocale(const QString& value) {
    if (value == d_->Locale) {
        return;
    }
    d_->Locale = value;
    // Names are looked up again on each change, and MonthTitle and WeekdayLetter read them.
    d_->LocaleNames = YearCalLocaleNames::For(value);
    updateGeometry();
    d_->RepaintKeepingPress();
    emit LocaleChanged(value);
}

// An empty name is refused outright. "xx_YY" maps to Qt's C locale and is refused, while "C" and
// "POSIX" map there too but are accepted by name.
bool TVkYearCal::IsKnownLocale(const QString& name) {
    // Qt answers an unknown or malformed name with its C locale, which is not the
    // built-in Portuguese: such a name keeps the built-in names.
    return !name.isEmpty() && (QLocale(name).language() != QLocale::C ||
                               name == QLatin1String("C") || name == QLatin1String("POSIX"));
}

// month is 1 to 12 and indexes the table unchecked. An empty locale entry falls back to
// LongMonthName.
const QString& TVkYearCal::MonthTitle(int month) const {
    const QString& name = d_->LocaleNames.Months[static_cast<size_t>(month - 1)];
    return name.isEmpty() ? LongMonthName(month) : name;
}

const QString& TVkYearCal::WeekdayLetter(int weekday) const {
    // Built once, on the first call, from the WeekDayLetters characters.
    static const std::array<QString, 7> kBuiltIn = [] {
        std::array<QString, 7> letters;
        for (size_t i = 0; i < letters.size(); ++i) {
            letters[i] = QString(QLatin1Char(WeekDayLetters[i]));
        }
        return letters;
    }();
    // weekday is 1 to 7 and indexes both tables unchecked; an empty locale letter falls back to
    // the built-in one.
    const QString& letter = d_->LocaleNames.Weekdays[static_cast<size_t>(weekday - 1)];
    return letter.isEmpty() ? kBuiltIn[static_cast<size_t>(weekday - 1)] : letter;
}

int TVkYearCal::FirstDayOfWeek() const {
    return d_->FirstDayOfWeek;
}
void TVkYearCal::SetFirstDayOfWeek(int value) {
    d_->AssignOption(
        d_->FirstDayOfWeek, value, [](int weekday) { return weekday >= 1 && weekday <= 7; },
        &TVkYearCal::FirstDayOfWeekChanged);
}

bool TVkYearCal::WeekNumbers() const {
    return d_->WeekNumbers;
}
void TVkYearCal::SetWeekNumbers(bool value) {
    d_->AssignOption(d_->WeekNumbers, value, kAnyValue, &TVkYearCal::WeekNumbersChanged);
}

TColor TVkYearCal::WeekNumberColor() const {
    return d_->WeekNumberColor;
}
void TVkYearCal::SetWeekNumberColor(TColor value) {
    d_->AssignOption(d_->WeekNumberColor, value, kAnyValue, &TVkYearCal::WeekNumberColorChanged);
}

bool TVkYearCal::DayHints() const {
    return d_->DayHints;
}
void TVkYearCal::SetDayHints(bool value) {
    if (value == d_->DayHints) {
        return;
    }
    d_->DayHints = value;
    // No repaint here; the change reaches the screen through FollowPointer alone.
    d_->FollowPointer();
    emit DayHintsChanged(value);
}

TVkYearCal::TMarkStyle TVkYearCal::MarkStyle() const {
    return d_->MarkStyle;
}
void TVkYearCal::SetMarkStyle(TMarkStyle value) {
    // A number cast to the style that names none of them is dropped.
    d_->AssignOption(
        d_->MarkStyle, value, [](TMarkStyle style) { return style <= TMarkStyle::Underline; },
        &TVkYearCal::MarkStyleChanged);
}

TDateTime TVkYearCal::MinDate() const {
    return d_->MinDate;
}
void TVkYearCal::SetMinDate(TDateTime value) {
    // MinDate is the bound and MaxDate the other; SetMaxDate swaps both the fields and the
    // signals.
    d_->SetBound(d_->MinDate, d_->MaxDate, value, &TVkYearCal::MinDateChanged,
                 &TVkYearCal::MaxDateChanged);
}
TDateTime TVkYearCal::MaxDate() const {
    return d_->MaxDate;
}
void TVkYearCal::SetMaxDate(TDateTime value) {
    d_->SetBound(d_->MaxDate, d_->MinDate, value, &TVkYearCal::MaxDateChanged,
                 &TVkYearCal::MinDateChanged);
}
TColor TVkYearCal::DisabledColor() const {
    return d_->DisabledColor;
}
void TVkYearCal::SetDisabledColor(TColor value) {
    d_->AssignOption(d_->DisabledColor, value, kAnyValue, &TVkYearCal::DisabledColorChanged);
}

TColor TVkYearCal::SelectionColor() const {
    return d_->SelectionColor;
}
void TVkYearCal::SetSelectionColor(TColor value) {
    d_->AssignOption(d_->SelectionColor, value, kAnyValue, &TVkYearCal::SelectionColorChanged);
}
TColor TVkYearCal::SelectionTextColor() const {
    return d_->SelectionTextColor;
}
void TVkYearCal::SetSelectionTextColor(TColor value) {
    d_->AssignOption(d_->SelectionTextColor, value, kAnyValue,
                     &TVkYearCal::SelectionTextColorChanged);
}

int TVkYearCal::FirstMonth() const {
    return d_->FirstMonth;
}
void TVkYearCal::SetFirstMonth(int value) {
    d_->AssignOption(
        d_->FirstMonth, value, [](int month) { return month >= 1 && month <= 12; },
        &TVkYearCal::FirstMonthChanged);
}

TVkYearCal::TDateRange TVkYearCal::ShownDays() const {
    const auto [first, last] = d_->ShownDays();
    // The private range comes back as {1, 0} when no month is shown; that inverted pair becomes an
    // empty TDateRange.
    return first <= last ? TDateRange{first, last} : TDateRange{};
}

bool TVkYearCal::MarkDays(TDateTime first, TDateTime last, TColor color, const QString& name,
                          const QString& details) {
    TDayMark mark(first, last, color, name, details);
    // A refused mark leaves Marks untouched and returns false. An accepted one is appended even if
    // an equal mark exists.
    if (!TVkYearCalPrivate::Normalise(mark)) {
        return false;
    }
    d_->Marks.push_back(std::move(mark));
    // Makes the next MarksOfDay rebuild its per-day index.
    d_->MarksChanged = true;
    d_->RepaintKeepingPress();
    return true;
}

int TVkYearCal::SetMarks(const std::vector<TDayMark>& marks) {
    // Copies the caller's vector and hands the copy to the moving overload, which normalises it in
    // place.
    return SetMarks(std::vector<TDayMark>(marks));
}

int TVkYearCal::SetMarks(std::vector<TDayMark>&& marks) {
    // The dates are put in order in place, and the refused marks closed up.
    auto kept = marks.begin();
    for (TDayMark& mark : marks) {
        if (TVkYearCalPrivate::Normalise(mark)) {
            // The address check skips moving a mark onto itself. For {A, B with a NaN date, C}, C
            // moves into B's slot and the tail is erased, leaving {A, C}.
            if (&*kept != &mark) {
                *kept = std::move(mark);
            }
            ++kept;
        }
    }
    marks.erase(kept, marks.end());
    // The comparison is made after normalising, so a list that normalises to the current marks
    // keeps the index and skips the repaint.
    if (marks == d_->Marks) {
        return static_cast<int>(marks.size());
    }
    d_->Marks = std::move(marks);
    d_->MarksChanged = true;
    d_->RepaintKeepingPress();
    return static_cast<int>(d_->Marks.size());
}

void TVkYearCal::ClearMarks() {
    // Clearing an empty list neither repaints nor marks the index stale.
    if (d_->Marks.empty()) {
        return;
    }
    d_->Marks.clear();
    d_->MarksChanged = true;
    d_->RepaintKeepingPress();
}

std::vector<TVkYearCal::TDayMark> TVkYearCal::MarksOn(TDateTime date) const {
    std::vector<TDayMark> on;
    // NaN and infinite dates match no mark.
    if (!std::isfinite(date)) {
        return on;
    }
    // Any time within a day matches that day's marks: 45000.75 is looked up as 45000. Matches are
    // copies, in stored order.
    const TDateTime day = std::floor(date);
    for (const TDayMark& mark : d_->Marks) {
        if (mark.First <= day && day <= mark.Last) {
            on.push_back(mark);
        }
    }
    return on;
}

const std::vector<TVkYearCal::TDayMark>& TVkYearCal::Marks() const {
    return d_->Marks;
}

TDateTime TVkYearCal::Today() const {
    return d_->Today;
}

void TVkYearCal::SetToday(TDateTime day) {
    // 0 and NoToday exactly; otherwise the whole day of a date of the years 1 to 9999.
    const bool special = day == 0 || day == NoToday;
    // Other dates are cut to the whole day, so 45000.4 is stored as 45000.
    const TDateTime whole = special ? day : std::floor(day);
    // A date is refused when it is not finite, falls before day 1, or ToQDate gives a null QDate
    // for it.
    if (!special && (!std::isfinite(day) || whole < 1 || ToQDate(whole).isNull())) {
        return;
    }
    if (whole == d_->Today) {
        return;
    }
    d_->Today = whole;
    d_->RepaintKeepingPress();
}

TDateTime TVkYearCal::SelectedDate() const {
    return d_->SelectedDate;
}

QSize TVkYearCal::sizeHint() const {
    // The size is worked out from the current font's digit "8" and the gaps, not from the widget's
    // present size.
    const YearCalGeometry geometry = d_->GeometryFor(d_->MeasuredDigit());
    // A size that wrapped below zero shows nothing, as the control itself does.
    return {std::max<int>(0, geometry.ControlWidth()), std::max<int>(0, geometry.ControlHeight())};
}

namespace yearcal {

bool TVkYearCalPrivate::WholeBound(TDateTime value, TDateTime& bound) {
    static const TDateTime kLastDay = EncodeDate(9999, 12, 31);
    if (value == 0) {
        bound = 0;  // no bound, -0 included
        return true;
    }
    const TDateTime day = std::floor(value);
    if (!(day >= 1 && day <= kLastDay)) {  // NaN fails here too
        return false;
    }
    bound = day;
    return true;
}

void TVkYearCalPrivate::SetBound(TDateTime& bound, TDateTime& other, TDateTime value,
                                 void (TVkYearCal::*changed)(double),
                                 void (TVkYearCal::*otherChanged)(double)) {
    TDateTime day;
    if (!WholeBound(value, day) || day == bound) {
        return;
    }
    bound = day;
    // Past the other bound, the other one moves along: MinDate never after MaxDate.
    const bool isMin = &bound == &MinDate;
    // Clamping happens only when both bounds are set. Example: with MaxDate 45100, setting MinDate
    // to 45200 also moves MaxDate to 45200, and both signals carry 45200.
    const bool moves = day != 0 && other != 0 && (isMin ? other < day : other > day);
    if (moves) {
        other = day;
    }
    RepaintKeepingPress();
    emit(Calendar->*changed)(day);
    if (moves) {
        emit(Calendar->*otherChanged)(day);
    }
}

std::pair<TDateTime, TDateTime> TVkYearCalPrivate::ShownDays() const {
    // The months of years within 1..9999 are a run at one end of the period: a period
    // from a month of 9999 ends with its December.
    const int lastMonth = FirstMonth == 1 ? 12 : FirstMonth - 1;
    const int from = DaysInMonthOfYear(FirstMonth) != 0 ? FirstMonth : 1;
    const int to = DaysInMonthOfYear(lastMonth) != 0 ? lastMonth : 12;
    // When neither end gives a usable month, {1, 0} is returned, which callers read as empty
    // because first is after last.
    if (DaysInMonthOfYear(from) == 0 || DaysInMonthOfYear(to) == 0) {
        return {1, 0};
    }
    return {EncodeDate(YearOfMonth(from), from, 1),
            EncodeDate(YearOfMonth(to), to, DaysInMonthOfYear(to))};
}

std::pair<TDateTime, TDateTime> TVkYearCalPrivate::PickableDays() const {
    const auto [first, last] = ShownDays();
    if (first > last) {
        return {1, 0};
    }
    // A bound of 0 leaves that end as shown. Bounds outside the shown period can give first after
    // last, an empty pickable range.
    return {MinDate == 0 ? first : std::max(first, MinDate),
            MaxDate == 0 ? last : std::min(last, MaxDate)};
}

bool TVkYearCalPrivate::Normalise(TVkYearCal::TDayMark& mark) {
    // std::min and std::max hand back their first argument beside a NaN, which would
    // slip through as a single day: a date that is not a number is refused first.
    if (std::isnan(mark.First) || std::isnan(mark.Last)) {
        return false;
    }
    // Whole days only; an infinite date fails the bounds with the rest.
    const TDateTime from = std::floor(std::min(mark.First, mark.Last));
    // Reversed dates are swapped: First 45010 and Last 45000.6 become 45000 to 45010.
    const TDateTime to = std::floor(std::max(mark.First, mark.Last));
    static const TDateTime kLastDay = EncodeDate(9999, 12, 31);
    if (!(from >= 1) || !(to <= kLastDay)) {
        return false;
    }
    mark.First = from;
    mark.Last = to;
    return true;
}

std::span<const std::uint32_t> TVkYearCalPrivate::MarksOfDay(TDateTime day) {
    if (Marks.empty()) {
        return {};
    }
    // Asked for every day of a paint: the shown days are worked out only when they change.
    const std::pair<int, int> period{Year, FirstMonth};
    if (MarksChanged || MarkedPeriod != period) {
        const auto [first, last] = ShownDays();
        if (first > last) {
            // An empty period returns before MarksChanged is cleared, so the next call tries to
            // rebuild again.
            return {};
        }
        DayMarks.Build(Marks, first, last);
        MarkedPeriod = period;
        MarksChanged = false;
    }
    return DayMarks.On(day);
}

const QString& TVkYearCalPrivate::NumberText(int number) const {
    // Decimal text for 1 to 53, built once; entry 0 stays empty.
    static const std::array<QString, 54> kDecimal = [] {
        std::array<QString, 54> texts;
        for (size_t n = 1; n < texts.size(); ++n) {
            texts[n] = IntToStr(static_cast<std::int64_t>(n));
        }
        return texts;
    }();
    // number indexes both tables unchecked, so callers keep it within 0 to 53. A non-empty locale
    // text takes precedence.
    const QString& local = LocaleNames.Numbers[static_cast<size_t>(number)];
    return local.isEmpty() ? kDecimal[static_cast<size_t>(number)] : local;
}

QSize TVkYearCalPrivate::MeasuredDigit() const {
    // Measured as a paint measures, without painting.
    ImageDevice measure(nullptr, {}, Calendar->palette());
    return measure.TextExtent(QStringLiteral("8"), Calendar->Font()->Description());
}

YearCalGeometry TVkYearCalPrivate::GeometryFor(QSize digit) const {
    const std::int16_t rowHeight = Wrap16(digit.height());
    const std::int16_t digitWidth = Wrap16(digit.width());
    // Starts from the stored metrics and replaces the digit-dependent ones, so gaps, columns and
    // week numbers come from the current properties.
    YearCalGeometry geometry = Geometry();
    geometry.RowHeight = rowHeight;
    geometry.DigitWidth = digitWidth;
    geometry.MonthWidth =
        YearCalGeometry::MonthWidthFor(digitWidth, HorzDayGap, HorzMonthGap, geometry.WeekColumns);
    geometry.MonthHeight = YearCalGeometry::MonthHeightFor(rowHeight, VertDayGap, VertMonthGap);
    // The width a paint in these metrics gives the control.
    geometry.MirrorWidth = geometry.ControlWidth();
    return geometry;
}

// Snapshot of the stored metrics and properties. WeekColumns is 1 with week numbers on, else 0,
// and MirrorWidth is the widget's present width.
YearCalGeometry TVkYearCalPrivate::Geometry() const {
    return {.RowHeight = RowHeight,
            .DigitWidth = DigitWidth,
            .MonthWidth = MonthWidth,
            .MonthHeight = MonthHeight,
            .NumColumns = NumColumns,
            .VertDayGap = VertDayGap,
            .HorzDayGap = HorzDayGap,
            .VertMonthGap = VertMonthGap,
            .HorzMonthGap = HorzMonthGap,
            .WeekColumns = static_cast<std::uint8_t>(WeekNumbers ? 1 : 0),
            .FirstMonth = static_cast<std::uint8_t>(FirstMonth),
            .RightToLeft = IsRightToLeft(),
            .MirrorWidth = Wrap16(Calendar->Width())};
}

void TVkYearCalPrivate::AnnounceLayout() {
    const YearCalGeometry geometry = Geometry();
    // The locale enters as a hash of its name, so a locale change is normally seen as a change
    // here.
    const std::array<int, 15> layout = {Year,
                                        DisplayYear,
                                        geometry.RowHeight,
                                        geometry.DigitWidth,
                                        geometry.MonthWidth,
                                        geometry.MonthHeight,
                                        NumColumns,
                                        VertDayGap,
                                        HorzDayGap,
                                        VertMonthGap,
                                        HorzMonthGap,
                                        FirstDayOfWeek,
                                        WeekNumbers,
                                        static_cast<int>(qHash(Locale)),
                                        FirstMonth};
    // Nothing is sent when no value changed since the last announcement.
    if (layout == AnnouncedLayout) {
        return;
    }
    // The year, the title form, the first weekday (the column headers), the locale and the
    // first month name things; the rest places them.
    const bool renamed = layout[0] != AnnouncedLayout[0] || layout[1] != AnnouncedLayout[1] ||
                         layout[11] != AnnouncedLayout[11] || layout[13] != AnnouncedLayout[13] ||
                         layout[14] != AnnouncedLayout[14];
    AnnouncedLayout = layout;
    // Qt drops these at once when no assistive technology listens.
    QAccessibleEvent reorder(Calendar, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
    QAccessibleEvent moved(Calendar, QAccessible::LocationChanged);
    QAccessible::updateAccessibility(&moved);
    // Name events are sent only when something that names things changed and accessibility is
    // active.
    if (!renamed || !QAccessible::isActive()) {
        return;
    }
    // Screen readers keep the names they have read: each one that changed is announced,
    // the calendar's own (its year), every month's and every day's.
    QAccessibleInterface* calendar = QAccessible::queryAccessibleInterface(Calendar);
    if (calendar == nullptr) {
        return;
    }
    QAccessibleEvent named(calendar, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    // One NameChanged event for each month child and each day child under it, so the cost grows
    // with every day shown.
    for (int month = 0; month < calendar->childCount(); ++month) {
        QAccessibleInterface* block = calendar->child(month);
        QAccessibleEvent monthNamed(block, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&monthNamed);
        for (int day = 0; day < block->childCount(); ++day) {
            QAccessibleEvent dayNamed(block->child(day), QAccessible::NameChanged);
            QAccessible::updateAccessibility(&dayNamed);
        }
    }
}

}  // namespace yearcal
