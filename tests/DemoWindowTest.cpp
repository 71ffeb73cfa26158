#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ErrorReporting.h"
#include "Unit1.h"
#include "YearCal_p.h"

namespace {

// The real window, made as the program makes it, shown on the offscreen platform.
class DemoWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ErrorReporting::SetReceiver([this](const QString& message) { errors.push_back(message); });
        CreateForm(Form1);
        ASSERT_NE(Form1, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
        Settle();
    }
    void TearDown() override {
        delete Form1;
        Form1 = nullptr;
        SetMainForm(nullptr);
        ErrorReporting::SetReceiver(nullptr);
        for (const QString& error : errors) {
            ADD_FAILURE() << "reported: " << error.toStdString();
        }
    }

    static void Settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }
    static TVkYearCal& Calendar() { return *Form1->VkYearCal1; }
    static void Press(QPushButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
    }
    // A real click on the day cell drawn for (dayColumn, weekRow) of a month.
    static void ClickDay(int month, int dayColumn, int weekRow) {
        const YearCalGeometry geometry = Private(Calendar()).Geometry();
        ASSERT_GT(geometry.RowHeight, 0) << "the calendar has not been painted";
        const TPoint cell = geometry.CellOrigin(geometry.BlockOrigin(month), dayColumn, weekRow);
        const QPoint at = Calendar().mapTo(
            Form1, QPoint(cell.X + geometry.DigitWidth, cell.Y + geometry.RowHeight / 2));
        QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, at);
        Settle();
    }

    std::vector<QString> errors;
};

using Reader = std::function<int(TVkYearCal&)>;
const Reader kYear = [](TVkYearCal& c) { return int{c.Year()}; };
const Reader kColumns = [](TVkYearCal& c) { return int{c.NumColumns()}; };
const Reader kHorzDayGap = [](TVkYearCal& c) { return int{c.HorzDayGap()}; };
const Reader kHorzMonthGap = [](TVkYearCal& c) { return int{c.HorzMonthGap()}; };
const Reader kVertDayGap = [](TVkYearCal& c) { return int{c.VertDayGap()}; };
const Reader kVertMonthGap = [](TVkYearCal& c) { return int{c.VertMonthGap()}; };
const Reader kColor = [](TVkYearCal& c) { return int{c.Color()}; };
const Reader kLines = [](TVkYearCal& c) { return int{c.Lines()}; };
const Reader kVisible = [](TVkYearCal& c) { return int{c.Visible()}; };
const Reader kFontSize = [](TVkYearCal& c) { return c.Font()->Size(); };

struct ButtonCase {
    std::string name;
    TButton* Ui_TForm1::*button;
    std::function<void(TVkYearCal&)> preset;  // from the stored start when empty
    Reader read;
    int expected;
    QString caption = "1987";  // the window's caption afterwards
    QString error = {};        // what the press makes the platform report, if anything
};

void PrintTo(const ButtonCase& c, std::ostream* out) {
    *out << c.name;
}

class DemoButtons : public DemoWindow, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(DemoButtons, PressChangesItsPropertyAsStepped) {
    const ButtonCase& c = GetParam();
    if (c.preset) {
        c.preset(Calendar());
        Settle();
    }
    Press(Form1->*c.button);
    EXPECT_EQ(c.read(Calendar()), c.expected);
    EXPECT_EQ(Form1->windowTitle(), c.caption);
    const std::vector<QString> expected =
        c.error.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.error};
    EXPECT_EQ(errors, expected);
    errors.clear();
}

// A calendar write made before the press.
template <typename T>
std::function<void(TVkYearCal&)> Preset(void (TVkYearCal::*setter)(T), T value) {
    return [setter, value](TVkYearCal& c) { (c.*setter)(value); };
}
auto Year(std::int16_t year) {
    return Preset(&TVkYearCal::SetYear, year);
}
constexpr auto kSetColumns = &TVkYearCal::SetNumColumns;
constexpr auto kSetHorzDayGap = &TVkYearCal::SetHorzDayGap;
constexpr auto kSetHorzMonthGap = &TVkYearCal::SetHorzMonthGap;
constexpr auto kSetVertDayGap = &TVkYearCal::SetVertDayGap;
constexpr auto kSetVertMonthGap = &TVkYearCal::SetVertMonthGap;
constexpr std::uint8_t operator""_b(unsigned long long value) {
    return static_cast<std::uint8_t>(value);
}
auto Color(TColor color) {
    return [color](TVkYearCal& c) { c.SetColor(color); };
}
auto FontSize(int size) {
    return [size](TVkYearCal& c) { c.Font()->SetSize(size); };
}

using U = Ui_TForm1;
INSTANTIATE_TEST_SUITE_P(
    Cases, DemoButtons,
    ::testing::Values(
        // The caption shows the year the calendar holds, not the one handed over.
        ButtonCase{"NextYearFromStart", &U::Button4, {}, kYear, 1998, "1998"},
        ButtonCase{"PrevYearFromStart", &U::Button3, {}, kYear, 1996, "1996"},
        ButtonCase{"PrevYearFrom100MapsTo1999", &U::Button3, Year(100), kYear, 1999, "1999"},
        // Accepted; the calendar's paint then reports that it cannot date year 10000.
        ButtonCase{"NextYearPast9999", &U::Button4, Year(9999), kYear, 10000, "10000",
                   EConvertError::kInvalidDateMessage},
        // Columns jump between 4 and 6; 7 and 0 are refused.
        ButtonCase{"PlusColFrom4Gives6", &U::Button7, {}, kColumns, 6},
        ButtonCase{"PlusColFrom3", &U::Button7, Preset(kSetColumns, 3_b), kColumns, 4},
        ButtonCase{"PlusColAt6Refused", &U::Button7, Preset(kSetColumns, 6_b), kColumns, 6},
        ButtonCase{"MinusColFrom6Gives4", &U::Button8, Preset(kSetColumns, 6_b), kColumns, 4},
        ButtonCase{"MinusColFrom4", &U::Button8, {}, kColumns, 3},
        ButtonCase{"MinusColAt1Refused", &U::Button8, Preset(kSetColumns, 1_b), kColumns, 1},
        // Horizontal day gap steps by 1; 256 and 0 arrive as 0 and are refused.
        ButtonCase{"PlusDayGapH", &U::Button9, {}, kHorzDayGap, 9},
        ButtonCase{"PlusDayGapHAt255WrapsToRefused0", &U::Button9, Preset(kSetHorzDayGap, 255_b),
                   kHorzDayGap, 255},
        ButtonCase{"MinusDayGapH", &U::Button10, {}, kHorzDayGap, 7},
        ButtonCase{"MinusDayGapHAt1Refused", &U::Button10, Preset(kSetHorzDayGap, 1_b), kHorzDayGap,
                   1},
        // Horizontal month gap steps by 2.
        ButtonCase{"PlusMonthGapH", &U::Button11, {}, kHorzMonthGap, 12},
        ButtonCase{"PlusMonthGapHAt254WrapsToRefused0", &U::Button11,
                   Preset(kSetHorzMonthGap, 254_b), kHorzMonthGap, 254},
        ButtonCase{"MinusMonthGapH", &U::Button12, {}, kHorzMonthGap, 8},
        ButtonCase{"MinusMonthGapHAt2Refused", &U::Button12, Preset(kSetHorzMonthGap, 2_b),
                   kHorzMonthGap, 2},
        ButtonCase{"MinusMonthGapHAt1WrapsTo255", &U::Button12, Preset(kSetHorzMonthGap, 1_b),
                   kHorzMonthGap, 255},
        // Vertical day gap steps by 2 up to 50; the minus button leaves 0 alone.
        ButtonCase{"PlusDayGapV", &U::Button16, {}, kVertDayGap, 2},
        ButtonCase{"PlusDayGapVAt50Refused", &U::Button16, Preset(kSetVertDayGap, 50_b),
                   kVertDayGap, 50},
        ButtonCase{"MinusDayGapV", &U::Button15, Preset(kSetVertDayGap, 4_b), kVertDayGap, 2},
        ButtonCase{"MinusDayGapVAt0", &U::Button15, {}, kVertDayGap, 0},
        ButtonCase{"MinusDayGapVAt1WrapsToRefused255", &U::Button15, Preset(kSetVertDayGap, 1_b),
                   kVertDayGap, 1},
        // Vertical month gap steps by 1; its plus button stops at 100 by its own guard.
        ButtonCase{"PlusMonthGapV", &U::Button14, {}, kVertMonthGap, 9},
        ButtonCase{"PlusMonthGapVAt100Guarded", &U::Button14, Preset(kSetVertMonthGap, 100_b),
                   kVertMonthGap, 100},
        ButtonCase{"MinusMonthGapV", &U::Button13, {}, kVertMonthGap, 7},
        ButtonCase{"MinusMonthGapVAt1Refused", &U::Button13, Preset(kSetVertMonthGap, 1_b),
                   kVertMonthGap, 1},
        // Only exactly white turns silver.
        ButtonCase{"ColorFromSilver", &U::Button17, {}, kColor, clWhite},
        ButtonCase{"ColorFromWhite", &U::Button17, Color(clWhite), kColor, clSilver},
        ButtonCase{"ColorFromSystemColor", &U::Button17, Color(clWindow), kColor, clWhite},
        ButtonCase{"ColorWhiteWithHighBits", &U::Button17, Color(clWhite | 0x02000000), kColor,
                   clWhite},
        ButtonCase{"LinesOff", &U::Button6, {}, kLines, 0},
        ButtonCase{"LinesOn", &U::Button6, [](TVkYearCal& c) { c.SetLines(false); }, kLines, 1},
        ButtonCase{"Hide", &U::Button1, {}, kVisible, 0},
        ButtonCase{"Show", &U::Button1, [](TVkYearCal& c) { c.SetVisible(false); }, kVisible, 1},
        // Arial -11 reads as 8 points at 96 pixels per inch; sizes have no bound.
        ButtonCase{"IncSize", &U::Button2, {}, kFontSize, 9},
        ButtonCase{"DecSize", &U::Button5, {}, kFontSize, 7},
        ButtonCase{"DecSizeFrom1", &U::Button5, FontSize(1), kFontSize, 0},
        ButtonCase{"DecSizeBelow0", &U::Button5, FontSize(0), kFontSize, -1}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return info.param.name; });

TEST_F(DemoWindow, StartsAsStored) {
    EXPECT_EQ(MainForm(), Form1);
    EXPECT_EQ(Form1->windowTitle(), "1987");
    EXPECT_TRUE(Form1->windowState() & Qt::WindowMaximized);
    const QRect restored = Form1->normalGeometry();
    EXPECT_EQ(restored.size(), QSize(640, 480));
    EXPECT_EQ(restored.center(), QGuiApplication::primaryScreen()->availableGeometry().center());
    EXPECT_EQ(Form1->font().pixelSize(), 13);

    TVkYearCal& calendar = Calendar();
    EXPECT_EQ(calendar.parentWidget(), Form1);
    EXPECT_EQ(calendar.pos(), QPoint(0, 0));
    EXPECT_EQ(calendar.Year(), 1997);
    EXPECT_EQ(calendar.NumColumns(), 4);
    EXPECT_EQ(calendar.Color(), clSilver);
    EXPECT_TRUE(calendar.Lines());
    EXPECT_FALSE(calendar.DisplayYear());
    EXPECT_EQ(calendar.VertDayGap(), 0);
    EXPECT_EQ(calendar.HorzDayGap(), 8);
    EXPECT_EQ(calendar.VertMonthGap(), 8);
    EXPECT_EQ(calendar.HorzMonthGap(), 10);
    EXPECT_EQ(calendar.MonthColor(), clNavy);
    EXPECT_EQ(calendar.SundayColor(), clRed);
    EXPECT_EQ(calendar.WeekColor(), clMaroon);
    EXPECT_EQ(calendar.CurDayColor(), clBlue);
    EXPECT_EQ(calendar.LineColor(), clBlack);
    EXPECT_EQ(calendar.Font()->Name(), "Arial");
    EXPECT_EQ(calendar.Font()->Height(), -11);
    EXPECT_EQ(calendar.Font()->Color(), clWindowText);
    EXPECT_EQ(calendar.Font()->Style(), 0);
    EXPECT_EQ(calendar.Font()->Size(), 8);

    const QLabel& label = *Form1->Label1;
    EXPECT_EQ(label.text(), "Date");
    EXPECT_EQ(label.pos(), QPoint(488, 46));
    EXPECT_TRUE(label.font().bold());
    EXPECT_EQ(label.font().pixelSize(), 16);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(128, 0, 0));
}

// Restored, the window's outer size is the stored 640 by 480, centred on the screen; the
// client area is what the frame leaves.
TEST_F(DemoWindow, RestoredFrameHasTheStoredSize) {
    Form1->showNormal();
    Settle();
    const QMargins frame = Form1->windowHandle()->frameMargins();
    EXPECT_EQ(Form1->frameGeometry().size(), QSize(640, 480));
    EXPECT_EQ(Form1->frameGeometry().center(),
              QGuiApplication::primaryScreen()->availableGeometry().center());
    EXPECT_EQ(Form1->size(), QSize(640, 480).shrunkBy(frame)) << frame.left() << "," << frame.top();
}

TEST_F(DemoWindow, PanelSpansTheBottomAtEverySize) {
    const auto expectAtBottom = [] {
        EXPECT_EQ(Form1->Panel1->geometry(), QRect(0, Form1->height() - 76, Form1->width(), 76))
            << Form1->width() << "x" << Form1->height();
    };
    expectAtBottom();  // maximised
    Form1->showNormal();
    for (const QSize size : {QSize(700, 500), QSize(400, 300)}) {
        Form1->resize(size);
        Settle();
        expectAtBottom();
    }
}

// The table of buttons: caption, hint, place and size, in tab order. (Their bindings are
// exercised by the table of presses above.)
TEST_F(DemoWindow, ButtonsAreAsStoredAndInTabOrder) {
    struct Stored {
        TButton* button;
        const char* caption;
        const char* hint;
        QRect geometry;
    };
    const std::vector<Stored> tabOrder = {
        {Form1->Button1, "Hide/Show", "Hide/Show the calendar", {4, 5, 89, 33}},
        {Form1->Button2, "IncSize", "Increments the font size", {94, 5, 59, 33}},
        {Form1->Button5, "DecSize", "Decrements the font size", {154, 5, 63, 33}},
        {Form1->Button3, "Prev Year", "Previous year", {218, 5, 79, 33}},
        {Form1->Button4, "Next Year", "Next year", {298, 5, 77, 33}},
        {Form1->Button8, "- Col", "Decrements number of columns", {422, 5, 43, 33}},
        {Form1->Button7, "+ Col", "Increments number of columns", {376, 5, 45, 33}},
        {Form1->Button6, "Lines", "Hide/Show lines", {466, 5, 47, 33}},
        {Form1->Button9, "+GapH", "pixels between days (Horiz)", {4, 39, 51, 33}},
        {Form1->Button10, "-GapH", "pixels between days (Horiz)", {56, 39, 51, 33}},
        {Form1->Button11, "+GapH", "pixels between months (Horiz)", {108, 39, 51, 33}},
        {Form1->Button12, "-GapH", "pixels between months (Horiz)", {160, 39, 51, 33}},
        {Form1->Button13, "-GapV", "pixels between months (Vert)", {374, 39, 51, 33}},
        {Form1->Button14, "+GapV", "pixels between months (Vert)", {322, 39, 51, 33}},
        {Form1->Button15, "-GapV", "pixels between days (Vert)", {270, 39, 51, 33}},
        {Form1->Button16, "+GapV", "pixels between days (Vert)", {218, 39, 51, 33}},
        {Form1->Button17, "Color", "Change the color", {432, 39, 51, 33}},
    };
    for (size_t i = 0; i < tabOrder.size(); ++i) {
        const Stored& s = tabOrder[i];
        SCOPED_TRACE(s.button->objectName().toStdString());
        EXPECT_EQ(s.button->parentWidget(), Form1->Panel1);
        EXPECT_EQ(s.button->text(), s.caption);
        EXPECT_EQ(s.button->toolTip(), s.hint);
        EXPECT_EQ(s.button->geometry(), s.geometry);
        if (i + 1 < tabOrder.size()) {
            EXPECT_EQ(s.button->nextInFocusChain(), tabOrder[i + 1].button);
        }
    }
}

// The keyboard presses the focused button: Return and the keypad's Enter as well as Space,
// each once.
TEST_F(DemoWindow, EnterAndSpacePressTheFocusedButton) {
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::string caption;
    };
    for (const Key& key : {Key{"Return", Qt::Key_Return, Qt::NoModifier, "1998"},
                           Key{"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "1999"},
                           Key{"Space", Qt::Key_Space, Qt::NoModifier, "2000"}}) {
        Form1->Button4->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(Form1->Button4->hasFocus());
        QTest::keyClick(Form1->windowHandle(), key.key, key.modifiers);
        Settle();
        EXPECT_EQ(Form1->windowTitle().toStdString(), key.caption) << key.name;
    }
    EXPECT_EQ(Calendar().Year(), 2000);
}

// The column buttons repaint the whole window before they return, even when the calendar
// refused the new count.
TEST_F(DemoWindow, ColumnButtonsRepaintTheWholeWindowAtOnce) {
    // What the window and its opaque children painted, in the window's coordinates.
    struct PaintWatch : QObject {
        QRegion painted;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                const auto* widget = static_cast<QWidget*>(watched);
                painted |= static_cast<QPaintEvent*>(event)->region().translated(
                    widget->mapTo(Form1, QPoint(0, 0)));
            }
            return false;
        }
    };
    const std::vector<QWidget*> surfaces = {Form1, Form1->Panel1, &Calendar()};
    // 4 to 6 accepted, 7 refused, 6 to 4 accepted.
    for (TButton* button : {Form1->Button7, Form1->Button7, Form1->Button8}) {
        PaintWatch watch;
        for (QWidget* surface : surfaces) {
            surface->installEventFilter(&watch);
        }
        button->click();  // returns only after the handler
        for (QWidget* surface : surfaces) {
            surface->removeEventFilter(&watch);
        }
        EXPECT_EQ(watch.painted, QRegion(Form1->rect())) << button->text().toStdString();
    }
    EXPECT_EQ(Calendar().NumColumns(), 4);
}

// A real mouse click on a day: the label shows that date, day first, and sizes to fit.
TEST_F(DemoWindow, ClickOnADayShowsItsDate) {
    struct Day {
        int month, dayColumn, weekRow;
        const char* label;
    };
    // 1 January 1997 is a Wednesday, 1 March a Saturday, 1 December a Monday.
    for (const Day& day : {Day{1, 3, 2, "15 / 1 / 1997"}, Day{12, 4, 3, "25 / 12 / 1997"},
                           Day{3, 3, 1, "5 / 3 / 1997"}}) {
        ClickDay(day.month, day.dayColumn, day.weekRow);
        const TLabel& label = *Form1->Label1;
        EXPECT_EQ(label.text(), day.label);
        EXPECT_EQ(label.pos(), QPoint(488, 46));
        EXPECT_EQ(label.size(), label.sizeHint());
    }
    // The year is the event's, whatever the caption says; 1 January 1996 is a Monday.
    Press(Form1->Button3);
    ClickDay(1, 3, 2);
    EXPECT_EQ(Form1->Label1->text(), "17 / 1 / 1996");
    EXPECT_EQ(Form1->windowTitle(), "1996");
}

// Changes made while the calendar is hidden show once it is shown again, and font sizes
// at and below 0 paint without failing.
TEST_F(DemoWindow, HiddenCalendarKeepsChangesAndOddSizesPaint) {
    Press(Form1->Button1);
    EXPECT_FALSE(Calendar().isVisible());
    Press(Form1->Button4);
    Press(Form1->Button7);
    Press(Form1->Button1);
    ASSERT_TRUE(Calendar().isVisible());
    EXPECT_EQ(Calendar().Year(), 1998);
    EXPECT_EQ(Calendar().NumColumns(), 6);
    EXPECT_EQ(Private(Calendar()).Geometry().NumColumns, 6);
    for (int i = 0; i < 10; ++i) {
        Press(Form1->Button5);
        Form1->repaint();
    }
    EXPECT_EQ(Calendar().Font()->Size(), -2);
}

// The program started where Qt finds no window system. With no platform chosen and no
// display named it explains how to run it and exits with 1, instead of Qt's abort.
struct StartCase {
    std::string name;
    std::vector<std::pair<QString, QString>> environment;  // an empty value unsets
    QStringList arguments;
    std::string says;  // on its error output; empty when it must keep running
};

void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

class DemoStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(DemoStart, ExplainsAMissingDisplayAndKeepsAChosenPlatform) {
    const StartCase& c = GetParam();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(name);
    }
    for (const auto& [name, value] : c.environment) {
        environment.insert(name, value);
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(YEARCAL_DEMO, c.arguments);
    ASSERT_TRUE(program.waitForStarted());
    if (c.says.empty()) {
        // A window system it can use: it is still running, its window shown, until closed.
        EXPECT_FALSE(program.waitForFinished(1500)) << program.readAllStandardError().toStdString();
        program.kill();
        program.waitForFinished();
        return;
    }
    ASSERT_TRUE(program.waitForFinished(10000));
    const std::string output = program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(program.exitCode(), 1) << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << output;
    EXPECT_NE(output.find("xvfb-run -a "), std::string::npos) << output;
    EXPECT_EQ(output.find("Could not load the Qt platform plugin"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Environments, DemoStart,
    ::testing::Values(
        StartCase{"NoDisplay", {}, {}, "no display found"},
        // A display that names no server: Qt's fatal error becomes the same advice.
        StartCase{
            "DisplayWithoutServer", {{"DISPLAY", ":65000"}}, {}, "cannot open the display :65000"},
        StartCase{"PlatformFromEnvironment", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, ""},
        StartCase{"PlatformFromArguments", {}, {"-platform", "offscreen"}, ""}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return info.param.name; });

}  // namespace
