// Drives two calendars of different years, which share the unit's table of month lengths,
// with arbitrary sequences of property writes (every published one, locales, first
// weekdays and week numbers included), font changes, marks, paints on the screen, the
// recording device, a QPainter and images, mouse presses, keys, focus changes and the
// accessible tree.
//
// One calendar is shown on a window of the offscreen platform: it paints on its retained
// surface with real fonts, and its presses come as mouse input through the window, so
// Qt's double-click detection, implicit grab and routing take part. The other has no
// parent and is painted on the recording device, whose record shows where every day was
// drawn.
//
// Every press that the metrics can place must name the day under the point. The expected
// day is worked out here without the control's geometry: from the layout arithmetic
// written out afresh for both calendars, and for the recorded one also from where its
// last paint drew each day. The outline of a left press must frame that day, and a press
// and its release leave the surface as it was when no paint came between. Nothing may
// crash, and the only error ever reported is the date conversion error of a year that
// cannot be encoded.
//
// Keys go through the window to its focus widget: they move the keyboard's day as worked
// out here, a pick clicks that day, and a calendar that is hidden, disabled or not for
// keys takes none. A day of the accessible tree is placed on the cell the layout gives
// it, and pressing it clicks there. Week numbers are the ISO weeks of their rows, marked
// days stand on their mark's colour, and MarkDays takes exactly the finite dates within
// 1 January 1 to 31 December 9999.
//
// A locale's weekday headers and digits are worked out here from Qt's locale data, and a
// right-to-left locale mirrors the expected picture, presses, outlines and the keyboard's
// Left and Right across the control's width.
//
// SetMarks and MarksOn follow a model of the marks taken; DateAt names the day whose
// number box holds the point and changes nothing; OnDayHover reports DateAt of the pointer
// as it moves through the window; a property write emits its change signal once for a
// value it takes, and never for one equal or refused.
//
// MinDate and MaxDate follow a model of the bounds written: a day outside them is drawn in
// DisabledColor, and a press there reports OnMouseDown but picks nothing, draws no outline
// and clicks nothing; the keyboard's day stays on the year's days within them, and an
// accessible day outside them is disabled and cannot be pressed.
//
// The twelve blocks show the months from FirstMonth of Year on, each in its own year:
// placement, titles, today, marks, bounds, presses, DateAt, the keyboard's bounds and the
// accessible tree all follow it, and a paint stops at the first month past 9999.
//
// A model of the selection follows presses, drags with the left button held, Shift, Escape,
// keys and the program's calls in each SelectionMode: SelectedRange holds its days after
// every statement, OnSelectRange reports them once as a press or a range grown by keys ends
// (between OnClick and OnMouseUp), and a selected day is painted on SelectionColor in
// SelectionTextColor.
//
// FuzzInput decodes the bytes, FuzzOracle works out what the calendar must show and do,
// FuzzDrivers presses both calendars and FuzzFeatures drives keys, focus, marks, the
// accessible tree and other devices, FuzzSelection the selection and the first month; this
// file runs an input's statements.
#include <QApplication>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "ErrorReporting_p.h"
#include "FuzzDrivers.h"
#include "FuzzInput.h"
#include "FuzzOracle.h"
#include "YearCalTables.h"

namespace fuzz {

constexpr int kWindowWidth = 480;
constexpr int kWindowHeight = 320;

namespace {

// Enough for presses between property changes; more only slows every input down.
constexpr int kMaxSteps = 32;
constexpr int kOperations = 43;

// The two calendars of an input, and the recording device's "8".
struct Calendars {
    Subject Shown;
    Subject Recorded;
    std::int16_t CharWidth = 0;
    std::int16_t CharHeight = 0;
};

// The input's first bytes: the handlers of each calendar, the columns a click may set,
// the years and the recording device's metrics.
void Start(Calendars& all, Input& in) {
    Subject& shown = all.Shown;
    Subject& recorded = all.Recorded;
    shown.OnSurface = true;
    const std::uint8_t shownHandlers = in.Take<std::uint8_t>();
    const std::uint8_t recordedHandlers = in.Take<std::uint8_t>();
    const std::uint8_t columnsOnClick = in.Take<std::uint8_t>();
    const std::int16_t shownYear = in.Take<std::int16_t>();
    const std::int16_t recordedYear = in.Take<std::int16_t>();
    // The recording device's "8": mostly of an ordinary size, but any 16-bit size too,
    // which wraps the layout.
    const std::uint8_t metrics = in.Take<std::uint8_t>();
    const std::int16_t rawWidth = in.Take<std::int16_t>();
    const std::int16_t rawHeight = in.Take<std::int16_t>();
    all.CharWidth = (metrics & 1) != 0 ? rawWidth : W16(rawWidth % 24);
    all.CharHeight = (metrics & 2) != 0 ? rawHeight : W16(rawHeight % 40);

    shown.Calendar = std::make_unique<FuzzedCalendar>(g_window);
    if (!shown.C().isVisible()) {
        Fail("a calendar created on a shown window is not shown");
    }
    recorded.Calendar = std::make_unique<FuzzedCalendar>();
    recorded.Recording = std::make_unique<RecordingDevice>(all.CharWidth, all.CharHeight);
    ControlPrivate(recorded.C()).SetDeviceOverride(recorded.Recording.get());
    Connect(shown, shownHandlers, columnsOnClick);
    Connect(recorded, recordedHandlers, columnsOnClick);

    Property(shown, shownYear != shown.C().Year(),
             StoredYear(shownYear, shown.C().Year()) != shown.C().Year(),
             [&](TVkYearCal& c) { c.SetYear(shownYear); });
    Property(recorded, recordedYear != recorded.C().Year(),
             StoredYear(recordedYear, recorded.C().Year()) != recorded.C().Year(),
             [&](TVkYearCal& c) { c.SetYear(recordedYear); });
    if (recorded.C().Year() == shown.C().Year()) {
        // Two calendars of the same year would not tell their Februaries apart.
        const std::int16_t other = shown.C().Year() == 2000 ? 1999 : 2000;
        Property(recorded, true, [&](TVkYearCal& c) { c.SetYear(other); });
    }
    CheckPainted(shown);
}

// Year, columns, gaps, lines and the year in the titles: each accepted value repaints.
bool LayoutStatement(Calendars&, Subject& s, int kind, Input& in) {
    FuzzedCalendar& c = s.C();
    switch (kind) {
        case 0: {
            const std::int16_t value = in.Take<std::int16_t>();
            Property(s, value != c.Year(), StoredYear(value, c.Year()) != c.Year(),
                     [&](TVkYearCal& t) { t.SetYear(value); });
            break;
        }
        case 1: {
            const std::uint8_t value = in.Take<std::uint8_t>();
            const bool accepted =
                value != c.NumColumns() &&
                (value == 1 || value == 2 || value == 3 || value == 4 || value == 6);
            Property(s, accepted, [&](TVkYearCal& t) { t.SetNumColumns(value); });
            break;
        }
        case 2: {
            const std::uint8_t value = in.Take<std::uint8_t>();
            Property(s, value != c.VertDayGap() && value <= 50,
                     [&](TVkYearCal& t) { t.SetVertDayGap(value); });
            break;
        }
        case 3: {
            const std::uint8_t value = in.Take<std::uint8_t>();
            Property(s, value != c.HorzDayGap() && value >= 1,
                     [&](TVkYearCal& t) { t.SetHorzDayGap(value); });
            break;
        }
        case 4: {
            const std::uint8_t value = in.Take<std::uint8_t>();
            Property(s, value != c.VertMonthGap() && value >= 1,
                     [&](TVkYearCal& t) { t.SetVertMonthGap(value); });
            break;
        }
        case 5: {
            const std::uint8_t value = in.Take<std::uint8_t>();
            Property(s, value != c.HorzMonthGap() && value >= 1,
                     [&](TVkYearCal& t) { t.SetHorzMonthGap(value); });
            break;
        }
        case 7: {
            const bool value = (in.Take<std::uint8_t>() & 1) != 0;
            Property(s, value != c.Lines(), [&](TVkYearCal& t) { t.SetLines(value); });
            break;
        }
        case 8: {
            const bool value = (in.Take<std::uint8_t>() & 1) != 0;
            Property(s, value != c.DisplayYear(), [&](TVkYearCal& t) { t.SetDisplayYear(value); });
            break;
        }

        default:
            return false;
    }
    return true;
}

// The colours of the parts, the background and the font.
bool ColourStatement(Calendars&, Subject& s, int kind, Input& in) {
    FuzzedCalendar& c = s.C();
    switch (kind) {
        case 6: {
            const std::uint8_t which = in.Take<std::uint8_t>();
            const TColor color = in.Take<std::int32_t>();
            switch (which % 6) {
                case 0:
                    Property(s, color != c.MonthColor(),
                             [&](TVkYearCal& t) { t.SetMonthColor(color); });
                    break;
                case 1:
                    Property(s, color != c.SundayColor(),
                             [&](TVkYearCal& t) { t.SetSundayColor(color); });
                    break;
                case 2:
                    Property(s, color != c.WeekColor(),
                             [&](TVkYearCal& t) { t.SetWeekColor(color); });
                    break;
                case 3:
                    Property(s, color != c.CurDayColor(),
                             [&](TVkYearCal& t) { t.SetCurDayColor(color); });
                    break;
                case 4:
                    Property(s, color != c.LineColor(),
                             [&](TVkYearCal& t) { t.SetLineColor(color); });
                    break;
                default:
                    Invalidating(s, [&](TVkYearCal& t) { t.SetColor(color); });
                    break;
            }
            break;
        }
        case 19: {
            const TColor color = in.Take<std::int32_t>();
            Invalidating(s, [&](TVkYearCal& t) { t.Font()->SetColor(color); });
            break;
        }
        case 25: {
            const TColor color = in.Take<std::int32_t>();
            Property(s, color != c.WeekNumberColor(),
                     [&](TVkYearCal& t) { t.SetWeekNumberColor(color); });
            break;
        }

        default:
            return false;
    }
    return true;
}

// The font's name, size, height and style: each only invalidates.
bool FontStatement(Calendars&, Subject& s, int kind, Input& in) {
    switch (kind) {
        case 9: {
            const QString name = FontName(in.Take<std::uint8_t>());
            Invalidating(s, [&](TVkYearCal& t) { t.Font()->SetName(name); });
            break;
        }
        case 10: {
            const int points = FontValue(in.Take<std::uint8_t>());
            Invalidating(s, [&](TVkYearCal& t) { t.Font()->SetSize(points); });
            break;
        }
        case 11: {
            const int height = FontValue(in.Take<std::uint8_t>());
            Invalidating(s, [&](TVkYearCal& t) { t.Font()->SetHeight(height); });
            break;
        }
        case 12: {
            const auto style = static_cast<TFontStyles>(in.Take<std::uint8_t>() & 0x0F);
            Invalidating(s, [&](TVkYearCal& t) { t.Font()->SetStyle(style); });
            break;
        }

        default:
            return false;
    }
    return true;
}

// Paints of either calendar, and presses and releases of any button at any point.
bool MouseStatement(Calendars& all, Subject& s, int kind, Input& in) {
    FuzzedCalendar& c = s.C();
    const std::int16_t charWidth = all.CharWidth;
    const std::int16_t charHeight = all.CharHeight;
    switch (kind) {
        case 13:
            if (s.OnSurface) {
                Accessor(s, true, [](TVkYearCal& t) { t.Repaint(); });
            } else {
                RecordedPaint(s, charWidth, charHeight);
            }
            break;
        case 14:
        case 15: {
            // Bits of `how`: the button (0-1), a paint of the recorded calendar first
            // (2), keys held (4-6), and whether the point may lie anywhere (7) rather
            // than on the window or the recorded calendar.
            const std::uint8_t how = in.Take<std::uint8_t>();
            const std::int16_t x = in.Take<std::int16_t>();
            const std::int16_t y = in.Take<std::int16_t>();
            const auto button = static_cast<TMouseButton>((how & 3) % 3);
            const bool press = kind == 14;
            const bool anywhere = (how & 0x80) != 0;
            if (s.OnSurface) {
                const QPoint at = anywhere ? QPoint(x, y) : Within(x, y, g_window->size());
                if (press) {
                    ShownPress(s, button, at, KeysOf(how), false);
                } else {
                    ShownRelease(s, button, at, KeysOf(how));
                }
                break;
            }
            if (press && (how & 4) != 0) {
                RecordedPaint(s, charWidth, charHeight);
            }
            const QPoint at = anywhere ? QPoint(x, y) : Within(x, y, c.size());
            if (press) {
                RecordedPress(s, button, W16(at.x()), W16(at.y()), false);
            } else {
                RecordedRelease(s, button, W16(at.x()), W16(at.y()));
            }
            break;
        }
        case 16: {
            // A left press at the point of the last press, soon after it: with a left
            // press and release before, the second press of a double click.
            const std::uint8_t how = in.Take<std::uint8_t>();
            if (s.OnSurface) {
                ShownPress(s, mbLeft, s.LastPress, KeysOf(how), true);
            } else {
                RecordedPress(s, mbLeft, W16(s.LastPress.x()), W16(s.LastPress.y()), true);
            }
            break;
        }

        default:
            return false;
    }
    return true;
}

// Keyboard use, the locale, the first weekday and the week numbers.
bool OptionStatement(Calendars&, Subject& s, int kind, Input& in) {
    FuzzedCalendar& c = s.C();
    switch (kind) {
        case 21: {
            const bool value = (in.Take<std::uint8_t>() & 1) != 0;
            const bool ends = c.KeyboardNavigation() && !value;
            Property(s, value != c.KeyboardNavigation(),
                     [&](TVkYearCal& t) { t.SetKeyboardNavigation(value); });
            // setFocus gives focus whatever the policy; ending keyboard use takes it away.
            if (c.KeyboardNavigation() != value || (ends && c.hasFocus())) {
                Fail("KeyboardNavigation %d did not take, or left the calendar focused", value);
            }
            break;
        }
        case 22: {
            const QString name = LocaleName(in);
            Property(s, name != c.Locale(), [&](TVkYearCal& t) { t.SetLocale(name); });
            if (c.Locale() != name) {
                Fail("Locale reads \"%s\" after a write of \"%s\"", qPrintable(c.Locale()),
                     qPrintable(name));
            }
            break;
        }
        case 23: {
            // Mostly near the range 1..7; any int when the top bit is set.
            const std::uint8_t choice = in.Take<std::uint8_t>();
            const int value = (choice & 0x80) != 0 ? in.Take<std::int32_t>() : (choice & 0x0F) - 3;
            Property(s, value != c.FirstDayOfWeek() && value >= 1 && value <= 7,
                     [&](TVkYearCal& t) { t.SetFirstDayOfWeek(value); });
            break;
        }
        case 24: {
            const bool value = (in.Take<std::uint8_t>() & 1) != 0;
            Property(s, value != c.WeekNumbers(), [&](TVkYearCal& t) { t.SetWeekNumbers(value); });
            break;
        }

        default:
            return false;
    }
    return true;
}

// Marks added, any date included, and all removed.
bool MarksStatement(Calendars&, Subject& s, int kind, Input& in) {
    FuzzedCalendar& c = s.C();
    switch (kind) {
        case 26: {
            const TDateTime first = MarkDate(in, c.Year());
            const TDateTime last = MarkDate(in, c.Year());
            const TColor color = in.Take<std::int32_t>();
            MarkDays(s, first, last, color);
            break;
        }
        case 27:
            Accessor(s, !c.Marks().empty(), [](TVkYearCal& t) { t.ClearMarks(); });
            s.Marks.clear();
            CheckMarks(s);
            break;
        case 33: {
            const TDateTime first = MarkDate(in, c.Year());
            const TDateTime last = MarkDate(in, c.Year());
            const TColor color = in.Take<std::int32_t>();
            const std::uint8_t texts = in.Take<std::uint8_t>();
            MarkDays(s, first, last, color, MarkText(texts), MarkText(texts >> 4));
            break;
        }
        case 34: {
            std::vector<TVkYearCal::TDayMark> marks(in.Take<std::uint8_t>() % 5);
            for (TVkYearCal::TDayMark& mark : marks) {
                mark.First = MarkDate(in, c.Year());
                mark.Last = MarkDate(in, c.Year());
                mark.Color = in.Take<std::int32_t>();
                const std::uint8_t texts = in.Take<std::uint8_t>();
                mark.Name = MarkText(texts);
                mark.Details = MarkText(texts >> 4);
            }
            SetMarks(s, marks);
            break;
        }
        case 35:
            MarksOn(s, MarkDate(in, c.Year()));
            break;

        default:
            return false;
    }
    return true;
}

// The event loop, visibility, place and size, keys, focus, accessibility and other
// devices.
bool OtherStatement(Calendars& all, Subject& s, int kind, Input& in) {
    Subject& shown = all.Shown;
    switch (kind) {
        case 17:
            QCoreApplication::processEvents();
            break;
        case 18: {
            const std::uint8_t what = in.Take<std::uint8_t>();
            const bool value = (what & 2) != 0;
            ForgetRouting(s);
            // Disabled or hidden under a drag, the calendar puts its selection back with a
            // repaint.
            const int cancels = s.Sel.BeforeDrag ? 1 : 0;
            if (what & 1) {
                Accessor(
                    s, false, [&](TVkYearCal& t) { t.SetEnabled(value); }, cancels);
            } else {
                Accessor(
                    s, false, [&](TVkYearCal& t) { t.SetVisible(value); }, cancels);
            }
            break;
        }
        case 20: {
            // Placed elsewhere on the window, partly outside it, or resized by someone
            // other than its paint, as a layout would.
            const std::uint8_t what = in.Take<std::uint8_t>();
            const std::int8_t a = in.Take<std::int8_t>();
            const std::int8_t b = in.Take<std::int8_t>();
            ForgetRouting(s);
            if (what & 1) {
                Invalidating(s, [&](TVkYearCal& t) { t.resize(std::abs(a) * 8, std::abs(b) * 8); });
            } else {
                Invalidating(s, [&](TVkYearCal& t) {
                    t.SetLeft(a * 4);
                    t.SetTop(b * 4);
                });
            }
            break;
        }
        case 28:
            Key(shown, in.Take<std::uint8_t>(), all.Recorded);
            break;
        case 29:
            Focus(shown, in.Take<std::uint8_t>());
            break;
        case 30: {
            const std::uint8_t what = in.Take<std::uint8_t>();
            const std::uint8_t first = in.Take<std::uint8_t>();
            const std::uint8_t second = in.Take<std::uint8_t>();
            Accessibility(s, what, first, second);
            break;
        }
        case 31:
            PaintThroughPainter(s, in.Take<std::uint8_t>());
            break;
        case 32:
            PaintToImage(s, in.Take<std::uint8_t>());
            break;
        default:
            return false;
    }
    return true;
}

// The hit test, the day painted as today, tooltips, the mark style, the bounds of the days
// that may be picked and the pointer over the window.
bool QueryStatement(Calendars& all, Subject& s, int kind, Input& in) {
    FuzzedCalendar& c = s.C();
    switch (kind) {
        case 36: {
            // Mostly on the calendar; anywhere when the top bit is set.
            const std::uint8_t how = in.Take<std::uint8_t>();
            const std::int16_t x = in.Take<std::int16_t>();
            const std::int16_t y = in.Take<std::int16_t>();
            DateAt(s, (how & 0x80) != 0 ? QPoint(x, y) : Within(x, y, c.size()));
            break;
        }
        case 37: {
            const std::uint8_t choice = in.Take<std::uint8_t>();
            const TDateTime day = choice == 0   ? 0
                                  : choice == 1 ? TVkYearCal::NoToday
                                                : MarkDate(in, c.Year());
            SetToday(s, day);
            break;
        }
        case 38: {
            const std::uint8_t what = in.Take<std::uint8_t>();
            if ((what & 0x10) != 0) {
                // The bounds of the days that may be picked (bit 6: MaxDate), or their colour
                // (bit 5).
                if ((what & 0x20) != 0) {
                    const TColor color = in.Take<std::int32_t>();
                    Property(s, color != c.DisabledColor(),
                             [&](TVkYearCal& t) { t.SetDisabledColor(color); });
                    if (c.DisabledColor() != color) {
                        Fail("DisabledColor reads %d after a write of %d", c.DisabledColor(),
                             color);
                    }
                } else {
                    SetBound(s, (what & 0x40) == 0, MarkDate(in, c.Year()));
                }
                break;
            }
            if ((what & 2) != 0) {
                // 3 names no style and is dropped.
                const auto style = static_cast<TVkYearCal::TMarkStyle>((what >> 2) % 4);
                Property(s, style <= TVkYearCal::TMarkStyle::Underline && style != c.MarkStyle(),
                         [&](TVkYearCal& t) { t.SetMarkStyle(style); });
                break;
            }
            const bool value = (what & 1) != 0;
            // Tooltips change nothing painted.
            Property(s, false, value != c.DayHints(), [&](TVkYearCal& t) { t.SetDayHints(value); });
            break;
        }
        case 39: {
            const std::int16_t x = in.Take<std::int16_t>();
            const std::int16_t y = in.Take<std::int16_t>();
            Hover(all.Shown, QPoint(x, y));
            break;
        }
        default:
            return false;
    }
    return true;
}

// The selection (its mode, colours, days set by the program, and drags with the left
// button held) and the first month of the period.
bool SelectionStatement(Calendars& all, Subject& s, int kind, Input& in) {
    switch (kind) {
        case 40: {
            // Bits of `how`: Escape after the move (0), the release after it (1), keys held
            // for a press it starts (4-6), and whether the point may lie anywhere (7).
            const std::uint8_t how = in.Take<std::uint8_t>();
            const std::int16_t x = in.Take<std::int16_t>();
            const std::int16_t y = in.Take<std::int16_t>();
            Drag(s, &s == &all.Shown ? all.Recorded : all.Shown, how, x, y);
            break;
        }
        case 41:
            SelectionWrite(s, in.Take<std::uint8_t>(), in);
            break;
        case 42: {
            // Mostly near the range 1..12; any int when the top bit is set.
            const std::uint8_t choice = in.Take<std::uint8_t>();
            SetFirstMonth(s, (choice & 0x80) != 0 ? in.Take<std::int32_t>() : (choice & 0x0F) - 1);
            break;
        }
        default:
            return false;
    }
    return true;
}

// After every statement: the selection is the model's, and the days shown those of the
// period within the years 1 to 9999.
void CheckState(Subject& s) {
    CheckSelection(s);
    const TVkYearCal& c = s.C();
    const auto [first, last] = ShownDays(c.Year(), c.FirstMonth());
    const TVkYearCal::TDateRange shown = c.ShownDays();
    const TVkYearCal::TDateRange expected =
        first <= last
            ? TVkYearCal::TDateRange{static_cast<TDateTime>(first), static_cast<TDateTime>(last)}
            : TVkYearCal::TDateRange{};
    if (shown != expected) {
        Fail("ShownDays of %d from month %d is %.0f..%.0f, not %ld..%ld", c.Year(), c.FirstMonth(),
             shown.First, shown.Last, first <= last ? first : 0, first <= last ? last : 0);
    }
}

// Lets go of every button, so the next input starts with none held, and checks the
// errors reported.
void Finish(Calendars& all) {
    Subject& shown = all.Shown;
    ReleaseAll(shown);
    QCoreApplication::processEvents();
    CheckPainted(shown);
    // Errors are shown after the event that raised them has returned: let every report of
    // this input arrive before the checks, and none reach the next input.
    shown.Calendar.reset();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    for (const QString& message : *g_errors) {
        if (message != QString::fromUtf8(EConvertError::kInvalidDateMessage) ||
            !shown.HadInvalidYear) {
            Fail("reported: %s", qPrintable(message));
        }
    }
    g_errors->clear();
}

}  // namespace

void Run(Input& in) {
    // Every input starts as the program does, and no press of an earlier input is near
    // enough in time to make a double click.
    DaysPerMonth[2] = 28;
    g_clock = (g_clock > (1 << 29) ? 1 : g_clock) + 100000;

    Calendars all;
    Start(all, in);
    for (int step = 0; step < kMaxSteps && !in.Empty(); ++step) {
        const std::uint8_t op = in.Take<std::uint8_t>();
        Subject& s = (op & 0x80) != 0 ? all.Recorded : all.Shown;
        const int kind = (op & 0x7F) % kOperations;
        const int routing = s.Routing;
        const bool selecting = s.Sel.BeforeDrag.has_value();
        const bool done = LayoutStatement(all, s, kind, in) || ColourStatement(all, s, kind, in) ||
                          FontStatement(all, s, kind, in) || MouseStatement(all, s, kind, in) ||
                          OptionStatement(all, s, kind, in) || MarksStatement(all, s, kind, in) ||
                          OtherStatement(all, s, kind, in) || QueryStatement(all, s, kind, in) ||
                          SelectionStatement(all, s, kind, in);
        if (!done) {
            Fail("statement %d has no driver", kind);
        }
        if (selecting && s.Routing != routing) {
            // A calendar hidden or disabled under a held button cancels its press; one moved
            // may or may not be under the release.
            AdoptSelection(s);
        }
        CheckState(all.Shown);
        CheckState(all.Recorded);
        CheckPainted(all.Shown);
        if (PaintMustFail(all.Shown.C())) {
            all.Shown.HadInvalidYear = true;
        }
    }
    Finish(all);
}

}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt's teardown at exit runs after pieces it relies on are gone.
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    static std::vector<QString> errors;
    fuzz::g_errors = &errors;
    ErrorReporting::SetReceiver([](const QString& message) { fuzz::g_errors->push_back(message); });
    // A fixed today, so that a replay draws what the run that found it drew.
    const TDateTime today = static_cast<TDateTime>(fuzz::SystemToday());
    SetTodaySource([today] { return today; });
    // The independent arithmetic must agree with the calendar on known days first.
    if (fuzz::Weekday(fuzz::DayNumber(1997, 1, 1)) != 4 ||
        fuzz::Weekday(fuzz::DayNumber(2000, 2, 29)) != 3 || fuzz::DayNumber(1, 1, 1) != 1) {
        fuzz::Fail("the fuzz target's own calendar is wrong");
    }
    fuzz::g_window = new QWidget;
    fuzz::g_window->resize(fuzz::kWindowWidth, fuzz::kWindowHeight);
    fuzz::g_window->show();
    QCoreApplication::processEvents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    fuzz::Run(in);
    return 0;
}
