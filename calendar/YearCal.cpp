#include "YearCal.h"

#include <QLocale>
#include <cmath>

#include "ImageDevice.h"
#include "YearCalAccessible.h"

TVkYearCal::TVkYearCal(QWidget* owner) : TGraphicControl(owner) {
    // The library gives every calendar its accessible interface, whoever uses it.
    static const bool accessible = [] {
        QAccessible::installFactory(&YearCalAccessible::Create);
        return true;
    }();
    (void)accessible;
    SetControlStyle(ControlStyle() | csOpaque | csFixedWidth | csFixedHeight);
    // It sizes itself: a layout must neither stretch nor squeeze it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    FNumColumns = 4;
    FVertDayGap = 0;
    FHorzDayGap = 8;
    FHorzMonthGap = 10;
    FVertMonthGap = 8;
    SetWidth(100);
    SetHeight(100);
    FYear = 1996;
    FLines = true;
    FDisplayYear = false;
    FMonthColor = clNavy;
    FWeekColor = clMaroon;
    FSundayColor = clRed;
    FLineColor = clBlack;
    FCurDayColor = clBlue;
    Repaint();
}

template <typename T, typename Accepts>
bool TVkYearCal::Store(T& field, T value, Accepts accepts) {
    if (value == field || !accepts(value)) {
        return false;
    }
    field = value;
    updateGeometry();
    return true;
}

template <typename T, typename Accepts>
void TVkYearCal::Assign(T& field, T value, Accepts accepts) {
    if (Store(field, value, accepts)) {
        Repaint();
    }
}

template <typename T, typename Accepts>
void TVkYearCal::AssignOption(T& field, T value, Accepts accepts) {
    if (Store(field, value, accepts)) {
        RepaintKeepingPress();
    }
}

void TVkYearCal::RepaintKeepingPress() {
    Repaint();
    if (pressOutlined_) {
        DrawPressMarker();
    }
}

namespace {

constexpr auto kAnyValue = [](auto) { return true; };
constexpr auto kNonZeroGap = [](std::uint8_t gap) { return gap != 0; };

}  // namespace

void TVkYearCal::SetDisplayYear(bool value) {
    Assign(FDisplayYear, value, kAnyValue);
}
void TVkYearCal::SetMonthColor(TColor value) {
    Assign(FMonthColor, value, kAnyValue);
}
void TVkYearCal::SetSundayColor(TColor value) {
    Assign(FSundayColor, value, kAnyValue);
}
void TVkYearCal::SetWeekColor(TColor value) {
    Assign(FWeekColor, value, kAnyValue);
}
void TVkYearCal::SetCurDayColor(TColor value) {
    Assign(FCurDayColor, value, kAnyValue);
}
void TVkYearCal::SetLineColor(TColor value) {
    Assign(FLineColor, value, kAnyValue);
}
void TVkYearCal::SetLines(bool value) {
    Assign(FLines, value, kAnyValue);
}

void TVkYearCal::SetKeyboardNavigation(bool value) {
    if (value == FKeyboardNavigation) {
        return;
    }
    FKeyboardNavigation = value;
    // Tab and a click give it focus; without keyboard use it never takes focus.
    setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus);
    if (!value && hasFocus()) {
        clearFocus();
    }
    RepaintKeepingPress();
}

void TVkYearCal::SetLocale(const QString& value) {
    if (value == FLocale) {
        return;
    }
    FLocale = value;
    localeNames_ = YearCalLocaleNames::For(value);
    updateGeometry();
    RepaintKeepingPress();
}

bool TVkYearCal::IsKnownLocale(const QString& name) {
    // Qt answers an unknown or malformed name with its C locale, which is not the
    // built-in Portuguese: such a name keeps the built-in names.
    return !name.isEmpty() && (QLocale(name).language() != QLocale::C ||
                               name == QLatin1String("C") || name == QLatin1String("POSIX"));
}

const QString& TVkYearCal::MonthTitle(int month) const {
    const QString& name = localeNames_.Months[static_cast<size_t>(month - 1)];
    return name.isEmpty() ? LongMonthName(month) : name;
}

const QString& TVkYearCal::WeekdayLetter(int weekday) const {
    static const std::array<QString, 7> kBuiltIn = [] {
        std::array<QString, 7> letters;
        for (size_t i = 0; i < letters.size(); ++i) {
            letters[i] = QString(QLatin1Char(WeekDayLetters[i]));
        }
        return letters;
    }();
    const QString& letter = localeNames_.Weekdays[static_cast<size_t>(weekday - 1)];
    return letter.isEmpty() ? kBuiltIn[static_cast<size_t>(weekday - 1)] : letter;
}

const QString& TVkYearCal::NumberText(int number) const {
    static const std::array<QString, 54> kDecimal = [] {
        std::array<QString, 54> texts;
        for (size_t n = 1; n < texts.size(); ++n) {
            texts[n] = IntToStr(static_cast<std::int64_t>(n));
        }
        return texts;
    }();
    const QString& local = localeNames_.Numbers[static_cast<size_t>(number)];
    return local.isEmpty() ? kDecimal[static_cast<size_t>(number)] : local;
}

void TVkYearCal::SetFirstDayOfWeek(int value) {
    AssignOption(FFirstDayOfWeek, value, [](int weekday) { return weekday >= 1 && weekday <= 7; });
}

void TVkYearCal::SetWeekNumbers(bool value) {
    AssignOption(FWeekNumbers, value, kAnyValue);
}

void TVkYearCal::SetWeekNumberColor(TColor value) {
    AssignOption(FWeekNumberColor, value, kAnyValue);
}

bool TVkYearCal::MarkDays(TDateTime first, TDateTime last, TColor color) {
    // std::min and std::max hand back their first argument beside a NaN, which would
    // slip through as a single day: a date that is not a number is refused first.
    if (std::isnan(first) || std::isnan(last)) {
        return false;
    }
    // Whole days only; an infinite date fails the bounds with the rest.
    const TDateTime from = std::floor(std::min(first, last));
    const TDateTime to = std::floor(std::max(first, last));
    static const TDateTime kLastDay = EncodeDate(9999, 12, 31);
    if (!(from >= 1) || !(to <= kLastDay)) {
        return false;
    }
    FMarks.push_back({from, to, color});
    marksChanged_ = true;
    RepaintKeepingPress();
    return true;
}

void TVkYearCal::ClearMarks() {
    if (FMarks.empty()) {
        return;
    }
    FMarks.clear();
    marksChanged_ = true;
    RepaintKeepingPress();
}

const TColor* TVkYearCal::MarkOf(TDateTime day) {
    if (FMarks.empty() || FYear < 1 || FYear > 9999) {
        return nullptr;
    }
    const TDateTime first = EncodeDate(FYear, 1, 1);
    if (marksChanged_ || markedYear_ != FYear) {
        const size_t days = static_cast<size_t>(EncodeDate(FYear, 12, 31) - first) + 1;
        markColors_.assign(days, 0);
        marked_.assign(days, false);
        for (const TDayMark& mark : FMarks) {
            // Later marks are applied later, so they win where marks overlap.
            const TDateTime from = std::max(mark.First, first);
            const TDateTime to = std::min(mark.Last, first + static_cast<double>(days) - 1);
            for (TDateTime at = from; at <= to; ++at) {
                const size_t index = static_cast<size_t>(at - first);
                markColors_[index] = mark.Color;
                marked_[index] = true;
            }
        }
        markedYear_ = FYear;
        marksChanged_ = false;
    }
    const double index = day - first;
    if (index < 0 || index >= static_cast<double>(marked_.size()) ||
        !marked_[static_cast<size_t>(index)]) {
        return nullptr;
    }
    return &markColors_[static_cast<size_t>(index)];
}

void TVkYearCal::SetNumColumns(std::uint8_t value) {
    // Five columns would leave the last grid row short: 12 is not a multiple of 5.
    Assign(FNumColumns, value, [](std::uint8_t columns) {
        return columns == 1 || columns == 2 || columns == 3 || columns == 4 || columns == 6;
    });
}

void TVkYearCal::SetVertDayGap(std::uint8_t value) {
    Assign(FVertDayGap, value, [](std::uint8_t gap) { return gap <= 50; });
}
void TVkYearCal::SetHorzDayGap(std::uint8_t value) {
    Assign(FHorzDayGap, value, kNonZeroGap);
}
void TVkYearCal::SetVertMonthGap(std::uint8_t value) {
    Assign(FVertMonthGap, value, kNonZeroGap);
}
void TVkYearCal::SetHorzMonthGap(std::uint8_t value) {
    Assign(FHorzMonthGap, value, kNonZeroGap);
}

void TVkYearCal::SetYear(std::int16_t value) {
    // Compared before the two-digit mapping: 97 while showing 1997 stores and repaints.
    if (value == FYear) {
        return;
    }
    FYear = value < 100 ? static_cast<std::int16_t>(value + 1900) : value;
    updateGeometry();
    Repaint();
}

YearCalGeometry TVkYearCal::GeometryFor(QSize digit) const {
    const std::int16_t rowHeight = Wrap16(digit.height());
    const std::int16_t digitWidth = Wrap16(digit.width());
    return {.RowHeight = rowHeight,
            .DigitWidth = digitWidth,
            .MonthWidth = YearCalGeometry::MonthWidthFor(digitWidth, FHorzDayGap, FHorzMonthGap,
                                                         FWeekNumbers ? 1 : 0),
            .MonthHeight = YearCalGeometry::MonthHeightFor(rowHeight, FVertDayGap, FVertMonthGap),
            .NumColumns = FNumColumns,
            .VertDayGap = FVertDayGap,
            .HorzDayGap = FHorzDayGap,
            .VertMonthGap = FVertMonthGap,
            .HorzMonthGap = FHorzMonthGap,
            .WeekColumns = static_cast<std::uint8_t>(FWeekNumbers ? 1 : 0),
            .RightToLeft = IsRightToLeft()};
}

QSize TVkYearCal::sizeHint() const {
    // Measured as a paint measures, without painting.
    ImageDevice measure(nullptr, {}, palette());
    const YearCalGeometry geometry =
        GeometryFor(measure.TextExtent(QStringLiteral("8"), Font()->Description()));
    // A size that wrapped below zero shows nothing, as the control itself does.
    return {std::max<int>(0, geometry.ControlWidth()), std::max<int>(0, geometry.ControlHeight())};
}

void TVkYearCal::AnnounceLayout() {
    const YearCalGeometry geometry = Geometry();
    const std::array<int, 14> layout = {FYear,
                                        FDisplayYear,
                                        geometry.RowHeight,
                                        geometry.DigitWidth,
                                        geometry.MonthWidth,
                                        geometry.MonthHeight,
                                        FNumColumns,
                                        FVertDayGap,
                                        FHorzDayGap,
                                        FVertMonthGap,
                                        FHorzMonthGap,
                                        FFirstDayOfWeek,
                                        FWeekNumbers,
                                        static_cast<int>(qHash(FLocale))};
    if (layout == announcedLayout_) {
        return;
    }
    // The year, the title form, the first weekday (the column headers) and the locale name
    // things; the rest places them.
    const bool renamed = layout[0] != announcedLayout_[0] || layout[1] != announcedLayout_[1] ||
                         layout[11] != announcedLayout_[11] || layout[13] != announcedLayout_[13];
    announcedLayout_ = layout;
    // Qt drops these at once when no assistive technology listens.
    QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
    QAccessibleEvent moved(this, QAccessible::LocationChanged);
    QAccessible::updateAccessibility(&moved);
    if (!renamed || !QAccessible::isActive()) {
        return;
    }
    // Screen readers keep the names they have read: each one that changed is announced,
    // the calendar's own (its year), every month's and every day's.
    QAccessibleInterface* calendar = QAccessible::queryAccessibleInterface(this);
    if (calendar == nullptr) {
        return;
    }
    QAccessibleEvent named(calendar, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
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

YearCalGeometry TVkYearCal::Geometry() const {
    return {.RowHeight = FRowHeight,
            .DigitWidth = FDigitWidth,
            .MonthWidth = FMonthWidth,
            .MonthHeight = FMonthHeight,
            .NumColumns = FNumColumns,
            .VertDayGap = FVertDayGap,
            .HorzDayGap = FHorzDayGap,
            .VertMonthGap = FVertMonthGap,
            .HorzMonthGap = FHorzMonthGap,
            .WeekColumns = static_cast<std::uint8_t>(FWeekNumbers ? 1 : 0),
            .RightToLeft = IsRightToLeft()};
}
