#include "YearCal.h"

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
void TVkYearCal::Assign(T& field, T value, Accepts accepts) {
    if (value == field || !accepts(value)) {
        return;
    }
    field = value;
    updateGeometry();
    Repaint();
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
    Repaint();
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
            .MonthWidth = YearCalGeometry::MonthWidthFor(digitWidth, FHorzDayGap, FHorzMonthGap),
            .MonthHeight = YearCalGeometry::MonthHeightFor(rowHeight, FVertDayGap, FVertMonthGap),
            .NumColumns = FNumColumns,
            .VertDayGap = FVertDayGap,
            .HorzDayGap = FHorzDayGap,
            .VertMonthGap = FVertMonthGap,
            .HorzMonthGap = FHorzMonthGap};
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
    const std::array<int, 12> layout = {
        FYear,         FDisplayYear,        geometry.RowHeight,   geometry.DigitWidth,
        FNumColumns,   FVertDayGap,         FHorzDayGap,          FVertMonthGap,
        FHorzMonthGap, geometry.MonthWidth, geometry.MonthHeight, 1};
    if (layout == announcedLayout_) {
        return;
    }
    announcedLayout_ = layout;
    // Names follow the year, and every rectangle the metrics. Qt drops the events at once
    // when no assistive technology listens.
    QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
    QAccessibleEvent moved(this, QAccessible::LocationChanged);
    QAccessible::updateAccessibility(&moved);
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
            .HorzMonthGap = FHorzMonthGap};
}
