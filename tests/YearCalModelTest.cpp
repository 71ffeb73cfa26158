/*
 * Checks TVkYearCal's property model: the construction defaults, which written values each
 * accessor keeps or drops, when a write paints, how two-digit years map, which properties are
 * published and stored, their change signals, fonts taken over from Qt, and the date treated as
 * today. Tests use a bare calendar with no window, a ShownCalendar whose window is on screen, or a
 * RecordedCalendar painting into a RecordingDevice; ControlPrivate's PaintCount counts paints, and
 * Settle is called wherever paints queued with Qt must have happened. The rule across them is that
 * an accepted, changed write to a calendar property paints at once if the control is shown, while
 * a dropped or unchanged one paints nothing.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "CalendarTesting.h"
#include "PublishedProperties.h"

TEST(YearCalModel, ConstructionGivesTheDefaults) {
    TVkYearCal calendar;
    EXPECT_EQ(calendar.Width(), 100);
    EXPECT_EQ(calendar.Height(), 100);
    EXPECT_EQ(calendar.Color(), clWindow);
    EXPECT_EQ(calendar.NumColumns(), 4);
    EXPECT_EQ(calendar.Year(), 1996);
    EXPECT_EQ(calendar.VertDayGap(), 0);
    EXPECT_EQ(calendar.HorzDayGap(), 8);
    EXPECT_EQ(calendar.VertMonthGap(), 8);
    EXPECT_EQ(calendar.HorzMonthGap(), 10);
    EXPECT_TRUE(calendar.Lines());
    EXPECT_FALSE(calendar.DisplayYear());
    EXPECT_EQ(calendar.MonthColor(), clNavy);
    EXPECT_EQ(calendar.WeekColor(), clMaroon);
    EXPECT_EQ(calendar.SundayColor(), clRed);
    EXPECT_EQ(calendar.LineColor(), clBlack);
    EXPECT_EQ(calendar.CurDayColor(), clBlue);
    EXPECT_EQ(calendar.SelectedDate(), 0);
    // The metrics and today's parts stay zero until a paint derives them.
    EXPECT_EQ(Private(calendar).RowHeight | Private(calendar).DigitWidth |
                  Private(calendar).MonthHeight | Private(calendar).MonthWidth,
              0);
    EXPECT_EQ(
        Private(calendar).TodayYear | Private(calendar).TodayMonth | Private(calendar).TodayDay, 0);
    EXPECT_TRUE(calendar.Visible());
    EXPECT_TRUE(calendar.Enabled());
    EXPECT_TRUE(calendar.ParentFont() && calendar.ParentColor() && calendar.ParentShowHint());
    EXPECT_EQ(ControlPrivate(calendar).ControlStyle() & (csOpaque | csFixedWidth | csFixedHeight),
              csOpaque | csFixedWidth | csFixedHeight);
    // Construction alone never paints.
    EXPECT_EQ(ControlPrivate(calendar).PaintCount(), 0);
}

namespace {

// One accessor case: a write through the setter, a read through the getter widened to 64 bits, the
// value it must read back, and whether the write must paint before returning.
struct AccessorCase {
    const char* name;
    std::function<void(TVkYearCal&)> write;
    std::function<std::int64_t(const TVkYearCal&)> read;
    std::int64_t expected;
    bool repaints;
};

// Builds an AccessorCase from a property name: the label reads "Property := value" and the lambdas
// call SetProperty and Property.
#define WRITE(Property, value, expected, repaints)                                 \
    AccessorCase {                                                                 \
#Property " := " #value, [](TVkYearCal& c) { c.Set##Property(value); },          \
            [](const TVkYearCal& c) { return static_cast<std::int64_t>(c.Property()); }, \
            expected, repaints \
    }

// A dropped value leaves the previous one: NumColumns keeps 4 when given 0, 5, 7 or 255,
// VertDayGap keeps 0 when given 51 or 255, and the other gaps refuse 0. Writing the current value,
// such as NumColumns 4 or LineColor clBlack, paints nothing. Colours compare by their whole value,
// so clNavy with its top byte changed is a change.
const AccessorCase kAccessorCases[] = {
    WRITE(NumColumns, 6, 6, true),
    WRITE(NumColumns, 1, 1, true),
    WRITE(NumColumns, 4, 4, false),
    WRITE(NumColumns, 0, 4, false),
    WRITE(NumColumns, 5, 4, false),
    WRITE(NumColumns, 7, 4, false),
    WRITE(NumColumns, 255, 4, false),
    WRITE(VertDayGap, 0, 0, false),
    WRITE(VertDayGap, 50, 50, true),
    WRITE(VertDayGap, 51, 0, false),
    WRITE(VertDayGap, 255, 0, false),
    WRITE(HorzDayGap, 0, 8, false),
    WRITE(HorzDayGap, 1, 1, true),
    WRITE(HorzDayGap, 255, 255, true),
    WRITE(HorzDayGap, 8, 8, false),
    WRITE(VertMonthGap, 0, 8, false),
    WRITE(VertMonthGap, 1, 1, true),
    WRITE(VertMonthGap, 255, 255, true),
    WRITE(HorzMonthGap, 0, 10, false),
    WRITE(HorzMonthGap, 1, 1, true),
    WRITE(HorzMonthGap, 255, 255, true),
    WRITE(Lines, false, 0, true),
    WRITE(Lines, true, 1, false),
    WRITE(DisplayYear, true, 1, true),
    WRITE(DisplayYear, false, 0, false),
    WRITE(MonthColor, clNavy, clNavy, false),
    WRITE(MonthColor, clNavy | 0x01000000, clNavy | 0x01000000, true),
    WRITE(SundayColor, clWindow, clWindow, true),
    WRITE(WeekColor, clMaroon + 1, clMaroon + 1, true),
    WRITE(CurDayColor, INT32_MIN, INT32_MIN, true),
    WRITE(LineColor, clBlack, clBlack, false),
    WRITE(LineColor, clWhite, clWhite, true),
    WRITE(Year, 1996, 1996, false),
    WRITE(Year, 1997, 1997, true),
};

class Accessor : public testing::TestWithParam<AccessorCase> {};

}  // namespace

TEST_P(Accessor, StoresAcceptedValuesAndRepaintsAtOnce) {
    const AccessorCase& c = GetParam();
    ShownCalendar shown;
    const int paintsBefore = ControlPrivate(shown.calendar).PaintCount();
    // Written on a shown calendar, so an accepted value can paint at once.
    c.write(*shown.calendar);
    EXPECT_EQ(c.read(*shown.calendar), c.expected);
    // Counted before any event is processed: an accepted value is painted before the
    // accessor returns, a dropped one costs no paint at all.
    EXPECT_EQ(ControlPrivate(shown.calendar).PaintCount() > paintsBefore, c.repaints);
}

INSTANTIATE_TEST_SUITE_P(Table, Accessor, testing::ValuesIn(kAccessorCases),
                         [](const testing::TestParamInfo<AccessorCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

// The year compares with the stored one as written, before values below 100 are raised by 1900: 97
// over 1997 still repaints, 1997 does not. Negatives are raised too (-5 to 1895), 100 and above
// stay as written, and -32768 + 1900 is stored as -30868.
TEST(YearCalModel, YearMapsTwoDigitValuesAfterComparing) {
    ShownCalendar shown;
    TVkYearCal& calendar = *shown.calendar;
    const struct {
        std::int16_t written;
        std::int16_t stored;
        bool repaints;
    } steps[] = {
        {97, 1997, true}, {97, 1997, true},       {1997, 1997, false},
        {0, 1900, true},  {99, 1999, true},       {-5, 1895, true},
        {100, 100, true}, {-32768, -30868, true}, {20000, 20000, true},
    };
    for (const auto& step : steps) {
        const int paintsBefore = ControlPrivate(calendar).PaintCount();
        calendar.SetYear(step.written);
        EXPECT_EQ(calendar.Year(), step.stored) << step.written;
        EXPECT_EQ(ControlPrivate(calendar).PaintCount() > paintsBefore, step.repaints)
            << step.written;
    }
}

TEST(YearCalModel, WritesWithoutAWindowToPaintOnStoreAndPaintNothing) {
    TVkYearCal orphan;
    orphan.SetNumColumns(6);
    orphan.SetYear(2001);
    EXPECT_EQ(orphan.NumColumns(), 6);
    EXPECT_EQ(orphan.Year(), 2001);
    // A calendar without a window stores values but never paints.
    EXPECT_EQ(ControlPrivate(orphan).PaintCount(), 0);

    ShownCalendar shown;
    shown.calendar->SetVisible(false);
    shown.Settle();
    const int paintsBefore = ControlPrivate(shown.calendar).PaintCount();
    shown.calendar->SetLines(false);
    shown.calendar->SetHorzDayGap(20);
    // While hidden, accepted writes paint nothing.
    EXPECT_EQ(ControlPrivate(shown.calendar).PaintCount(), paintsBefore);
    shown.calendar->SetVisible(true);
    shown.Settle();
    // Once shown again it paints, and MonthWidth reflects the writes made while hidden: the day
    // gap of 20 with the default month gap of 10.
    EXPECT_GT(ControlPrivate(shown.calendar).PaintCount(), paintsBefore);
    EXPECT_EQ(Private(shown.calendar).MonthWidth,
              14 * Private(shown.calendar).DigitWidth + 7 * 20 + 10);
}

TEST(YearCalModel, BaseControlChangesPaintWhenTheWindowNextPaints) {
    ShownCalendar shown;
    TVkYearCal& calendar = *shown.calendar;
    const int paintsBefore = ControlPrivate(calendar).PaintCount();
    // Font and colour belong to the base control: writing them paints nothing at once and clears
    // ParentFont and ParentColor.
    calendar.Font()->SetSize(calendar.Font()->Size() + 10);
    calendar.SetColor(clSilver);
    EXPECT_EQ(ControlPrivate(calendar).PaintCount(), paintsBefore);
    EXPECT_FALSE(calendar.ParentFont());
    EXPECT_FALSE(calendar.ParentColor());
    shown.Settle();
    EXPECT_GT(ControlPrivate(calendar).PaintCount(), paintsBefore);
    // Once Qt paints, the background is clSilver, RGB 192, 192, 192.
    EXPECT_EQ(shown.Pixel(1, 1), QColor(192, 192, 192));
}

TEST(YearCalModel, EventsStartUnassignedAndConnectingOneRepaintsNothing) {
    ShownCalendar shown;
    const int paintsBefore = ControlPrivate(shown.calendar).PaintCount();
    bool clicked = false;
    // Connecting a handler paints nothing, and the handler is not called without a click.
    QObject::connect(shown.calendar, &TVkYearCal::OnClick,
                     [&](TObject*, TDateTime) { clicked = true; });
    EXPECT_EQ(ControlPrivate(shown.calendar).PaintCount(), paintsBefore);
    EXPECT_FALSE(clicked);
}

TEST(YearCalModel, PublishesItsPropertiesInOrderAndStoresWhatDiffersFromDefaults) {
    TVkYearCal calendar;
    const QStringList published = {"Name",
                                   "Tag",
                                   "Left",
                                   "Top",
                                   "Width",
                                   "Height",
                                   "Cursor",
                                   "Hint",
                                   "Enabled",
                                   "Visible",
                                   "Font",
                                   "Color",
                                   "ShowHint",
                                   "DisplayYear",
                                   "MonthColor",
                                   "SundayColor",
                                   "WeekColor",
                                   "CurDayColor",
                                   "LineColor",
                                   "NumColumns",
                                   "Year",
                                   "VertDayGap",
                                   "HorzDayGap",
                                   "VertMonthGap",
                                   "HorzMonthGap",
                                   "Lines",
                                   "KeyboardNavigation",
                                   "Locale",
                                   "FirstDayOfWeek",
                                   "WeekNumbers",
                                   "WeekNumberColor",
                                   "DayHints",
                                   "MarkStyle",
                                   "MinDate",
                                   "MaxDate",
                                   "DisabledColor",
                                   "SelectionMode",
                                   "SelectionColor",
                                   "SelectionTextColor",
                                   "FirstMonth"};
    // Published names come in declaration order.
    EXPECT_EQ(PublishedProperties(calendar), published);

    // A fresh calendar stores these even at their defaults; every other property is stored only
    // after it is written.
    const QStringList always = {"Name",       "Left",         "Top",          "Width",
                                "Height",     "DisplayYear",  "MonthColor",   "SundayColor",
                                "WeekColor",  "CurDayColor",  "LineColor",    "VertDayGap",
                                "HorzDayGap", "VertMonthGap", "HorzMonthGap", "Lines"};
    EXPECT_EQ(StoredProperties(calendar), always);

    TFont font;
    font.SetName("Arial");
    calendar.SetFont(&font);
    calendar.SetColor(clSilver);
    calendar.SetYear(1997);
    calendar.SetNumColumns(6);
    calendar.SetEnabled(false);
    calendar.SetKeyboardNavigation(true);
    calendar.SetLocale("de_DE");
    calendar.SetFirstDayOfWeek(2);
    calendar.SetWeekNumbers(true);
    calendar.SetWeekNumberColor(clRed);
    calendar.SetDayHints(true);
    calendar.SetMarkStyle(TVkYearCal::TMarkStyle::Stripes);
    calendar.SetMinDate(EncodeDate(1997, 3, 1));
    calendar.SetMaxDate(EncodeDate(1997, 3, 31));
    calendar.SetDisabledColor(clSilver);
    calendar.SetSelectionMode(TVkYearCal::TSelectionMode::Range);
    calendar.SetSelectionColor(clNavy);
    calendar.SetSelectionTextColor(clYellow);
    calendar.SetFirstMonth(9);
    // Each property written above joins the stored list in published order; Tag, Cursor, Hint,
    // Visible and ShowHint, never written, stay out.
    const QStringList changed = {"Name",
                                 "Left",
                                 "Top",
                                 "Width",
                                 "Height",
                                 "Enabled",
                                 "Font",
                                 "Color",
                                 "DisplayYear",
                                 "MonthColor",
                                 "SundayColor",
                                 "WeekColor",
                                 "CurDayColor",
                                 "LineColor",
                                 "NumColumns",
                                 "Year",
                                 "VertDayGap",
                                 "HorzDayGap",
                                 "VertMonthGap",
                                 "HorzMonthGap",
                                 "Lines",
                                 "KeyboardNavigation",
                                 "Locale",
                                 "FirstDayOfWeek",
                                 "WeekNumbers",
                                 "WeekNumberColor",
                                 "DayHints",
                                 "MarkStyle",
                                 "MinDate",
                                 "MaxDate",
                                 "DisabledColor",
                                 "SelectionMode",
                                 "SelectionColor",
                                 "SelectionTextColor",
                                 "FirstMonth"};
    EXPECT_EQ(StoredProperties(calendar), changed);
}

TEST(YearCalModel, PropertiesWrittenByNamePassThroughTheAccessors) {
    TVkYearCal calendar;
    // Writes by name go through the same accessors, so Year 97 becomes 1997 and HorzDayGap 0 is
    // refused, keeping 8.
    EXPECT_TRUE(calendar.setProperty("NumColumns", 6));
    EXPECT_TRUE(calendar.setProperty("Year", 97));
    EXPECT_TRUE(calendar.setProperty("HorzDayGap", 0));
    EXPECT_TRUE(calendar.setProperty("Color", clSilver));
    EXPECT_EQ(calendar.NumColumns(), 6);
    EXPECT_EQ(calendar.Year(), 1997);
    EXPECT_EQ(calendar.HorzDayGap(), 8);
    EXPECT_EQ(calendar.property("Color").toInt(), clSilver);
}

TEST(YearCalModel, AnAcceptedWriteThatResizesPaintsOnceNowAndAgainWhenQtPaints) {
    const struct {
        const char* name;
        void (*write)(TVkYearCal&);
        bool resizes;
    } writes[] = {
        {"columns", [](TVkYearCal& c) { c.SetNumColumns(6); }, true},
        {"day gap", [](TVkYearCal& c) { c.SetHorzDayGap(20); }, true},
        {"lines", [](TVkYearCal& c) { c.SetLines(false); }, false},
    };
    for (const auto& w : writes) {
        ShownCalendar shown;
        const QSize before = shown.calendar->size();
        const int paintsBefore = ControlPrivate(shown.calendar).PaintCount();
        w.write(*shown.calendar);
        // Exactly one paint happens during the write itself.
        EXPECT_EQ(ControlPrivate(shown.calendar).PaintCount(), paintsBefore + 1) << w.name;
        shown.Settle();
        EXPECT_EQ(shown.calendar->size() != before, w.resizes) << w.name;
        // A write that changes the size gets a second paint once Qt paints the resized widget;
        // turning lines off keeps the size and gets no second paint.
        EXPECT_EQ(ControlPrivate(shown.calendar).PaintCount(), paintsBefore + (w.resizes ? 2 : 1))
            << w.name;
    }
}

TEST(YearCalModel, EnabledIsTheControlsOwnFlagWhateverItsParents) {
    ShownCalendar shown;
    TVkYearCal& calendar = *shown.calendar;
    // Disabling the window leaves Enabled true and unstored, since Enabled reads the control's own
    // flag.
    shown.window->setEnabled(false);
    EXPECT_TRUE(calendar.Enabled());
    EXPECT_FALSE(StoredProperties(calendar).contains("Enabled"));
    calendar.SetEnabled(false);
    shown.window->setEnabled(true);
    EXPECT_FALSE(calendar.Enabled());
    // Qt's isEnabled is false too once the own flag is false.
    EXPECT_FALSE(calendar.isEnabled());
    EXPECT_TRUE(StoredProperties(calendar).contains("Enabled"));
    calendar.SetEnabled(true);
    EXPECT_TRUE(calendar.isEnabled());
}

TEST(YearCalModel, ADeviceOverrideFollowsTheRepaintRules) {
    RecordingDevice device(6, 14);
    TVkYearCal orphan;
    // The override device receives paints, yet a calendar without a window still paints nothing
    // into it.
    ControlPrivate(orphan).SetDeviceOverride(&device);
    orphan.SetYear(2001);
    EXPECT_EQ(ControlPrivate(orphan).PaintCount(), 0);
    EXPECT_TRUE(device.CallsOf(RecordingDevice::Kind::TextOut).empty());

    ShownCalendar shown;
    ControlPrivate(shown.calendar).SetDeviceOverride(&device);
    shown.calendar->SetYear(2001);
    // A shown calendar paints an accepted write into the override.
    EXPECT_FALSE(device.CallsOf(RecordingDevice::Kind::TextOut).empty());
    shown.calendar->SetVisible(false);
    device.Clear();
    const int paintsBefore = ControlPrivate(shown.calendar).PaintCount();
    // Hidden, the calendar paints nothing, the override included.
    shown.calendar->SetYear(2002);
    EXPECT_EQ(ControlPrivate(shown.calendar).PaintCount(), paintsBefore);
    EXPECT_TRUE(device.CallsOf(RecordingDevice::Kind::TextOut).empty());
    // Clears the override so the calendar no longer points at this test's device.
    ControlPrivate(shown.calendar).SetDeviceOverride(nullptr);
}

TEST(YearCalModel, AQtFontGivenByTheProgramBecomesFont) {
    struct Expected {
        QString name;
        int height;
        TFontStyles style;
        bool parentFont;
    };
    QFont serif(QStringLiteral("DejaVu Serif"));
    serif.setPixelSize(20);
    serif.setBold(true);
    serif.setItalic(true);
    QFont points(QStringLiteral("DejaVu Sans"));
    points.setPointSize(12);
    // Font height is the negated pixel size: 20 px gives -20, 12 points -16, a style sheet's 18px
    // -18; bold and italic become fsBold and fsItalic. ParentFont stays true only when the font
    // comes from the window.
    const struct {
        const char* how;
        void (*give)(QWidget& window, TVkYearCal& calendar, const QFont& font);
        QFont font;
        Expected expected;
    } cases[] = {
        {"on the calendar",
         [](QWidget&, TVkYearCal& c, const QFont& f) { c.setFont(f); },
         serif,
         {"DejaVu Serif", -20, fsBold | fsItalic, false}},
        {"in points",
         [](QWidget&, TVkYearCal& c, const QFont& f) { c.setFont(f); },
         points,
         {"DejaVu Sans", -16, 0, false}},
        {"on its window",
         [](QWidget& w, TVkYearCal&, const QFont& f) { w.setFont(f); },
         serif,
         {"DejaVu Serif", -20, fsBold | fsItalic, true}},
        {"by a style sheet",
         [](QWidget&, TVkYearCal& c, const QFont&) {
             c.setStyleSheet("font: italic 18px 'DejaVu Sans Mono'");
         },
         {},
         {"DejaVu Sans Mono", -18, fsItalic, false}},
    };
    for (const auto& c : cases) {
        ShownCalendar shown;
        const int rowHeight = Private(shown.calendar).RowHeight;
        c.give(*shown.window, *shown.calendar, c.font);
        shown.Settle();
        const TFont& font = *shown.calendar->Font();
        EXPECT_EQ(font.Name(), c.expected.name) << c.how;
        EXPECT_EQ(font.Height(), c.expected.height) << c.how;
        EXPECT_EQ(font.Style(), c.expected.style) << c.how;
        // The font's colour is clWindowText whatever source the font came from.
        EXPECT_EQ(font.Color(), clWindowText) << c.how;
        EXPECT_EQ(shown.calendar->ParentFont(), c.expected.parentFont) << c.how;
        // The calendar is painted in it.
        EXPECT_GT(Private(shown.calendar).RowHeight, rowHeight) << c.how;
    }

    // A calendar created under a window with a font takes it.
    QWidget window;
    window.setFont(serif);
    TVkYearCal created(&window);
    EXPECT_EQ(created.Font()->Name(), "DejaVu Serif");
    EXPECT_TRUE(created.ParentFont());

    // A font of the calendar's own is not replaced by its window's; nor is the default
    // by the application's.
    ShownCalendar own;
    // UseStoredLook gives the calendar a font of its own, Arial at height -11.
    own.UseStoredLook();
    own.window->setFont(serif);
    own.Settle();
    EXPECT_EQ(own.calendar->Font()->Name(), "Arial");
    EXPECT_EQ(own.calendar->Font()->Height(), -11);
    ShownCalendar plain;
    // Without one, a shown calendar keeps the default System at -13.
    EXPECT_EQ(plain.calendar->Font()->Name(), "System");
    EXPECT_EQ(plain.calendar->Font()->Height(), -13);
}

TEST(YearCalModel, EveryPublishedPropertyTellsEachChangeOnceAndNothingElse) {
    TFont bold;
    bold.SetStyle(fsBold);
    // Each published property with a value it accepts and, where it has limits, one it refuses: 5
    // columns, a vertical day gap of 51, a gap of 0, first weekday 8, mark or selection mode 3, a
    // date below zero or after 9999-12-31, month 13.
    const struct {
        const char* property;
        QVariant accepted;
        QVariant refused;  // invalid where every value is accepted
    } cases[] = {
        {"Name", "Calendar", {}},
        {"Tag", 7, {}},
        {"Left", 40, {}},
        {"Top", 30, {}},
        {"Width", 300, {}},
        {"Height", 200, {}},
        {"Cursor", -21, {}},
        {"Hint", "a hint", {}},
        {"Enabled", false, {}},
        {"Visible", false, {}},
        {"Font", QVariant::fromValue(&bold), {}},
        {"Color", int(clYellow), {}},
        {"ShowHint", true, {}},
        {"DisplayYear", true, {}},
        {"MonthColor", int(clRed), {}},
        {"SundayColor", int(clBlue), {}},
        {"WeekColor", int(clLime), {}},
        {"CurDayColor", int(clAqua), {}},
        {"LineColor", int(clWhite), {}},
        {"NumColumns", 3, 5},
        {"Year", 2027, {}},
        {"VertDayGap", 4, 51},
        {"HorzDayGap", 12, 0},
        {"VertMonthGap", 12, 0},
        {"HorzMonthGap", 12, 0},
        {"Lines", false, {}},
        {"KeyboardNavigation", true, {}},
        {"Locale", "de_DE", {}},
        {"FirstDayOfWeek", 2, 8},
        {"WeekNumbers", true, {}},
        {"WeekNumberColor", int(clRed), {}},
        {"DayHints", true, {}},
        {"MarkStyle", QVariant::fromValue(TVkYearCal::TMarkStyle::Underline),
         QVariant::fromValue(static_cast<TVkYearCal::TMarkStyle>(3))},
        {"MinDate", EncodeDate(1997, 3, 1), -5.0},
        {"MaxDate", EncodeDate(1997, 3, 31), EncodeDate(9999, 12, 31) + 1.0},
        {"DisabledColor", int(clSilver), {}},
        {"SelectionMode", QVariant::fromValue(TVkYearCal::TSelectionMode::Range),
         QVariant::fromValue(static_cast<TVkYearCal::TSelectionMode>(3))},
        {"SelectionColor", int(clNavy), {}},
        {"SelectionTextColor", int(clYellow), {}},
        {"FirstMonth", 9, 13},
    };
    const QStringList published = PublishedProperties(TVkYearCal());
    QStringList tested;
    for (const auto& c : cases) {
        tested << c.property;
        // Left and Top change as Qt moves the widget, which it does for a shown one.
        ShownCalendar shown;
        TVkYearCal orphan;
        TVkYearCal& calendar = QByteArray(c.property) == "Left" || QByteArray(c.property) == "Top"
                                   ? *shown.calendar
                                   : orphan;
        const QMetaObject* meta = calendar.metaObject();
        const QMetaProperty property = meta->property(meta->indexOfProperty(c.property));
        ASSERT_TRUE(property.hasNotifySignal()) << c.property;
        // Each notify signal is named after its property plus "Changed".
        EXPECT_EQ(property.notifySignal().name(), QByteArray(c.property) + "Changed");
        QSignalSpy changes(&calendar, property.notifySignal());
        if (c.refused.isValid()) {
            // A refused value must emit nothing.
            calendar.setProperty(c.property, c.refused);
            EXPECT_EQ(changes.count(), 0) << c.property << " refused";
        }
        ASSERT_TRUE(calendar.setProperty(c.property, c.accepted)) << c.property;
        EXPECT_EQ(changes.count(), 1) << c.property;
        // Writing the same value again emits nothing.
        calendar.setProperty(c.property, c.accepted);
        EXPECT_EQ(changes.count(), 1) << c.property << " written again";
    }
    // The table must cover the published properties exactly and in order.
    EXPECT_EQ(tested, published);

    // The two-digit year that names the year shown changes nothing.
    TVkYearCal calendar;
    calendar.SetYear(1997);
    QSignalSpy years(&calendar, &TVkYearCal::YearChanged);
    // 97 maps to the stored 1997, so nothing is emitted, though the accessor still paints.
    calendar.SetYear(97);
    EXPECT_EQ(years.count(), 0);
    calendar.SetYear(98);
    ASSERT_EQ(years.count(), 1);
    // The signal carries the stored year, 1998, not the 98 written.
    EXPECT_EQ(years.front().front().toInt(), 1998);
}

TEST(YearCalModel, TodayIsTheSystemDateUnlessAnotherDayOrNoneIsSet) {
    RecordedCalendar recorded;
    SetTodaySource([] { return EncodeDate(1997, 5, 5); });
    // Paints, then reads today's parts as "day/month".
    const auto today = [&] {
        recorded.Paint();
        const TVkYearCalPrivate& d = Private(recorded.calendar);
        return std::to_string(d.TodayDay) + "/" + std::to_string(d.TodayMonth);
    };
    EXPECT_EQ(today(), "5/5");
    // The time of day is dropped, leaving 10 March.
    recorded.calendar.SetToday(EncodeDate(1997, 3, 10) + 0.75);
    EXPECT_EQ(recorded.calendar.Today(), EncodeDate(1997, 3, 10));
    EXPECT_EQ(today(), "10/3");
    // The chosen day is drawn in CurDayColor.
    EXPECT_EQ(recorded.DayText(3, 10).Color, clBlue);
    // NaN, values below zero, fractions around zero, dates past 9999-12-31 and infinity are
    // refused and keep the day already set.
    for (const double refused : {std::nan(""), -5.0, -0.5, 0.5, EncodeDate(9999, 12, 31) + 1.0,
                                 std::numeric_limits<double>::infinity()}) {
        recorded.calendar.SetToday(refused);
        EXPECT_EQ(recorded.calendar.Today(), EncodeDate(1997, 3, 10)) << refused;
    }
    // NoToday leaves today's parts at zero, so no day is marked.
    recorded.calendar.SetToday(TVkYearCal::NoToday);
    EXPECT_EQ(today(), "0/0");
    // Writing 0 returns to the today source.
    recorded.calendar.SetToday(0);
    EXPECT_EQ(today(), "5/5");
    // Restores the default source so later tests read the system date.
    SetTodaySource(nullptr);
}
