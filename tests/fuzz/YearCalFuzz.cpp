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
#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QString>
#include <QTextBoundaryFinder>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "DateUtils.h"
#include "ErrorReporting_p.h"
#include "ImageDevice.h"
#include "RecordingDevice.h"
#include "YearCalTables.h"
#include "YearCal_p.h"

// Qt's entry for mouse input from the window system, exported by Qt GUI and declared the
// same way by QTest's mouse functions. Input given to it takes Qt's real path.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);
// The same for keys: delivered at once to the window's focus widget, as QTest does.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key,
                                    Qt::KeyboardModifiers mods, const QString& text, bool autorep,
                                    ushort count);

namespace {

constexpr int kWindowWidth = 480;
constexpr int kWindowHeight = 320;
// Enough for presses between property changes; more only slows every input down.
constexpr int kMaxSteps = 32;
constexpr int kOperations = 33;

class FuzzedCalendar : public TVkYearCal {
public:
    using TVkYearCal::Click;
    using TVkYearCal::DblClick;
    using TVkYearCal::MouseDown;
    using TVkYearCal::MouseUp;
    using TVkYearCal::TVkYearCal;
};

// Takes values from the front of the input, zeros once it runs out, so that hand-made
// seeds read as plain sequences of operations. Each value is taken in a statement of its
// own: the order in which function arguments are evaluated differs between compilers.
class Input {
public:
    Input(const std::uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return size_ == 0; }
    template <typename T>
    T Take() {
        T value{};
        const size_t n = std::min(sizeof(T), size_);
        std::memcpy(&value, data_, n);
        data_ += n;
        size_ -= n;
        return value;
    }

private:
    const std::uint8_t* data_;
    size_t size_;
};

[[noreturn]] __attribute__((format(printf, 1, 2))) void Fail(const char* format, ...) {
    std::fprintf(stderr, "yearcal-fuzz: ");
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fprintf(stderr, "\n");
    std::abort();
}

// Checks that fail today on faults being fixed now; each stays true, so a short run shows
// the fault until its fix lands.
// MarkDays must refuse a date that is NaN or infinite, in either place.
constexpr bool kCheckMarksRefuseNonFiniteDates = true;
// A hidden calendar that kept focus must take no key.
constexpr bool kCheckHiddenCalendarTakesNoKeys = true;
// Week numbers of December 9999 must paint when the week starts on Tuesday to Friday, whose
// last row's Monday is in the year 10000.
constexpr bool kCheckWeekNumbersOf9999 = true;

// ---- The calendar, independently of the date routines under test ----

bool Encodable(int year) {
    return year >= 1 && year <= 9999;
}

bool IsLeap(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int MonthLength(int year, int month) {
    static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kLengths[month - 1];
}

// 1 is 1 January of the year 1, a Monday.
long DayNumber(int year, int month, int day) {
    const long y = year - 1;
    long days = y * 365 + y / 4 - y / 100 + y / 400 + day;
    for (int m = 1; m < month; ++m) {
        days += MonthLength(year, m);
    }
    return days;
}

// 1 = Sunday ... 7 = Saturday.
int Weekday(long dayNumber) {
    return static_cast<int>(dayNumber % 7) + 1;
}

// Monday 1 ... Sunday 7.
int IsoWeekday(long dayNumber) {
    return (Weekday(dayNumber) + 5) % 7 + 1;
}

// The year the day falls in; any year, 10000 included.
int YearOf(long dayNumber) {
    int year = static_cast<int>(dayNumber / 366) + 1;
    while (DayNumber(year + 1, 1, 1) <= dayNumber) {
        ++year;
    }
    return year;
}

// ISO 8601: weeks start on Monday, and week 1 holds the year's first Thursday.
int IsoWeek(long dayNumber) {
    const long thursday = dayNumber - IsoWeekday(dayNumber) + 4;
    return static_cast<int>((thursday - DayNumber(YearOf(thursday), 1, 1)) / 7) + 1;
}

// A paint fails on a year that cannot be encoded, and on nothing else.
bool PaintMustFail(const TVkYearCal& c) {
    return !Encodable(c.Year());
}

// Whether a failure of the paint is let pass: only while the week number check is off.
bool PaintMayFail(const TVkYearCal& c) {
    return PaintMustFail(c) || (!kCheckWeekNumbersOf9999 && c.Year() == 9999 && c.WeekNumbers() &&
                                c.FirstDayOfWeek() >= 3 && c.FirstDayOfWeek() <= 6);
}

bool PaintFailedRight(const TVkYearCal& c, bool failed) {
    return failed ? PaintMayFail(c) : !PaintMustFail(c);
}

// ---- The locale's texts, from Qt's own locale data ----

// A known locale written right to left draws the calendar mirrored.
bool RightToLeft(const TVkYearCal& c) {
    return TVkYearCal::IsKnownLocale(c.Locale()) &&
           QLocale(c.Locale()).textDirection() == Qt::RightToLeft;
}

// Day and week numbers in the locale's digits; an unknown name keeps Western ones.
QString Number(const TVkYearCal& c, int n) {
    if (!TVkYearCal::IsKnownLocale(c.Locale())) {
        return QString::number(n);
    }
    QLocale locale(c.Locale());
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(n);
}

// The offsets of the grapheme clusters' ends in a text.
std::vector<qsizetype> GraphemeEnds(const QString& text) {
    std::vector<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        ends.push_back(at);
    }
    return ends;
}

// A known locale's weekday headers, 1 = Sunday: its narrow names when those seven tell the
// days apart, else the shortest equally long prefixes of its short names that do. A
// header stands alone above its column: the stand-alone forms ("C" numbers its days in
// the format form, "M T W T F S S" stand alone).
std::array<QString, 7> WeekdayHeaders(const QString& localeName) {
    const QLocale locale(localeName);
    const auto qtDay = [](int weekday) { return weekday == 1 ? 7 : weekday - 1; };
    const auto distinct = [](const std::array<QString, 7>& names) {
        for (size_t i = 0; i < names.size(); ++i) {
            for (size_t j = i + 1; j < names.size(); ++j) {
                if (names[i] == names[j]) {
                    return false;
                }
            }
        }
        return true;
    };
    std::array<QString, 7> headers;
    for (int weekday = 1; weekday <= 7; ++weekday) {
        headers[weekday - 1] = locale.standaloneDayName(qtDay(weekday), QLocale::NarrowFormat);
    }
    if (distinct(headers)) {
        return headers;
    }
    for (size_t length = 1;; ++length) {
        bool whole = true;
        for (int weekday = 1; weekday <= 7; ++weekday) {
            const QString name = locale.standaloneDayName(qtDay(weekday), QLocale::ShortFormat);
            const std::vector<qsizetype> ends = GraphemeEnds(name);
            whole = whole && ends.size() <= length;
            headers[weekday - 1] = ends.size() <= length ? name : name.left(ends[length - 1]);
        }
        if (distinct(headers) || whole) {
            return headers;
        }
    }
}

// ---- The layout arithmetic, written out afresh ----

// The original machine's 16-bit arithmetic wraps.
std::int16_t W16(long value) {
    return static_cast<std::int16_t>(value);
}

// What a press reads: the metrics of the last paint and the current properties.
struct PressState {
    std::int16_t RowHeight = 0;
    std::int16_t DigitWidth = 0;
    std::int16_t MonthWidth = 0;
    std::int16_t MonthHeight = 0;
    std::int16_t Year = 0;
    std::uint8_t Columns = 0;
    std::uint8_t VertDayGap = 0;
    std::uint8_t HorzDayGap = 0;
    std::uint8_t VertMonthGap = 0;
    std::uint8_t HorzMonthGap = 0;
    int FirstDay = 1;     // the weekday of the first day column, 1 = Sunday
    int WeekColumns = 0;  // 1 with a column of week numbers left of the days
    // A right-to-left locale mirrors the picture and the hit test across the control's
    // width, which matters only then.
    bool Mirrored = false;
    std::int16_t Width = 0;
    friend bool operator==(const PressState&, const PressState&) = default;

    static PressState Of(const TVkYearCal& c) {
        return {Private(c).RowHeight,
                Private(c).DigitWidth,
                Private(c).MonthWidth,
                Private(c).MonthHeight,
                c.Year(),
                c.NumColumns(),
                c.VertDayGap(),
                c.HorzDayGap(),
                c.VertMonthGap(),
                c.HorzMonthGap(),
                c.FirstDayOfWeek(),
                c.WeekNumbers() ? 1 : 0,
                RightToLeft(c),
                RightToLeft(c) ? W16(c.Width()) : std::int16_t{0}};
    }
    // The left-to-right column a pixel column shows, and back: x and W-1-x.
    std::int16_t Unmirrored(std::int16_t x) const { return Mirrored ? W16(Width - 1 - x) : x; }
    std::int16_t CellPitch() const { return W16(2 * DigitWidth + HorzDayGap); }
    std::int16_t RowPitch() const { return W16(RowHeight + VertDayGap); }
    // Where the month's 1st stands among the day columns.
    int FirstColumn(int year, int month) const {
        return (Weekday(DayNumber(year, month, 1)) - FirstDay + 7) % 7;
    }
    // The whole grid fits in 16 bits with positive pitches, and the block sizes are those
    // of the current properties: every day has a cell of its own and its middle names it.
    bool Plain() const {
        const long pitch = 2L * DigitWidth + HorzDayGap;
        const long rowPitch = static_cast<long>(RowHeight) + VertDayGap;
        const long width = (pitch * (7 + WeekColumns) + HorzMonthGap) * Columns;
        const long height = (rowPitch * 8 + VertMonthGap) * (12 / Columns);
        return DigitWidth >= 0 && RowHeight >= 0 && pitch > 0 && rowPitch > 0 &&
               width <= std::numeric_limits<std::int16_t>::max() &&
               height <= std::numeric_limits<std::int16_t>::max() &&
               MonthWidth == pitch * (7 + WeekColumns) + HorzMonthGap &&
               MonthHeight == rowPitch * 8 + VertMonthGap;
    }
};

struct Pick {
    int Month;
    int Day;
};

// A press meets a zero divisor before the first paint or with a font that measures
// nothing; the calendar ignores it.
bool Placeable(const PressState& s) {
    return s.MonthWidth != 0 && s.MonthHeight != 0 && s.CellPitch() != 0 && s.RowPitch() != 0;
}

// The day a press at (x, y) names, for a placeable press in a year that can be encoded.
Pick PickByArithmetic(const PressState& s, std::int16_t x, std::int16_t y) {
    x = s.Unmirrored(x);
    const std::int16_t pitch = s.CellPitch();
    const std::int16_t rowPitch = s.RowPitch();
    const std::int16_t a = W16(x + s.HorzDayGap / 2);
    const std::int16_t monthColumn = W16(a / s.MonthWidth);
    // A point on a week number counts for the first day column of its row.
    const std::int16_t dayColumn =
        W16(W16(W16(W16(a % s.MonthWidth) - s.HorzMonthGap / 2) / pitch) - s.WeekColumns);
    const std::int16_t b = W16(y + s.VertDayGap / 2);
    const std::int16_t monthRow = W16(b / s.MonthHeight);
    const std::int16_t weekRow =
        W16(W16(W16(W16(b % s.MonthHeight) - s.VertMonthGap / 2) / rowPitch) - 2);
    const int month = std::clamp<int>(W16(monthRow * s.Columns + monthColumn + 1), 1, 12);
    const int day =
        std::clamp<int>(std::clamp<int>(weekRow, 0, 5) * 7 + std::clamp<int>(dayColumn, 0, 6) + 1 -
                            s.FirstColumn(s.Year, month),
                        1, MonthLength(s.Year, month));
    return Pick{month, day};
}

using Outline = std::array<TPoint, 4>;

// Right to left the outline's points are mirrored.
Outline Mirror(const PressState& s, Outline outline) {
    for (TPoint& point : outline) {
        point.X = s.Unmirrored(point.X);
    }
    return outline;
}

// The bracket around a day's cell, open to the left (to the right when mirrored).
Outline OutlineByArithmetic(const PressState& s, int year, Pick pick) {
    const int slot = s.FirstColumn(year, pick.Month) + pick.Day - 1;
    const std::int16_t left = W16(s.HorzMonthGap / 2 + (pick.Month - 1) % s.Columns * s.MonthWidth +
                                  (s.WeekColumns + slot % 7) * s.CellPitch());
    const std::int16_t top = W16(s.VertMonthGap / 2 + (pick.Month - 1) / s.Columns * s.MonthHeight +
                                 (slot / 7 + 2) * s.RowPitch());
    const std::int16_t right = W16(left + 2 * s.DigitWidth + 1);
    const std::int16_t bottom = W16(top + s.RowHeight);
    return Mirror(s,
                  {{{W16(left - 1), top}, {right, top}, {right, bottom}, {W16(left - 1), bottom}}});
}

// ---- What the recording device saw of the last paint ----

struct Picture {
    struct Block {
        int Top = 0;                   // of the title row
        int RowPitch = 0;              // from one text row to the next
        std::array<int, 7> Columns{};  // left edge of each day column, Sunday first
        int FirstSlot = 0;             // week row * 7 + day column of the 1st
        int Days = 0;
    };
    // Positions can be read off only while nothing wrapped past 16 bits.
    bool Readable = false;
    PressState PaintedWith;
    int Width = 0;
    int Height = 0;
    std::array<Block, 12> Blocks;
};

// A mark as MarkDays took it: whole days, in order.
struct Mark {
    long First;
    long Last;
    TColor Color;
};

// The background a day's number stands on: the last mark that covers it wins.
TColor DayBackground(const std::vector<Mark>& marks, long dayNumber, TColor plain) {
    for (auto mark = marks.rbegin(); mark != marks.rend(); ++mark) {
        if (mark->First <= dayNumber && dayNumber <= mark->Last) {
            return mark->Color;
        }
    }
    return plain;
}

// Reads the paint's texts month by month: title, the seven weekday letters, the days and,
// before or after them, the week numbers.
Picture ReadPicture(const RecordingDevice& device, const TVkYearCal& c,
                    const std::vector<Mark>& marks) {
    Picture picture;
    const PressState s = PressState::Of(c);
    picture.PaintedWith = s;
    picture.Width = c.Width();
    picture.Height = c.Height();
    const std::vector<RecordingDevice::Call> texts = device.CallsOf(RecordingDevice::Kind::TextOut);
    const size_t titles = c.DisplayYear() ? 2 : 1;
    const long pitch = 2L * s.DigitWidth + s.HorzDayGap;
    const long rowPitch = static_cast<long>(s.RowHeight) + s.VertDayGap;
    const long width =
        (pitch * (7 + s.WeekColumns) + s.HorzMonthGap) * s.Columns + s.HorzMonthGap + s.HorzDayGap;
    const long height =
        (rowPitch * 8 + s.VertMonthGap) * (12 / s.Columns) + s.VertMonthGap + s.VertDayGap;
    picture.Readable = s.DigitWidth >= 0 && s.RowHeight >= 0 && pitch > 0 && rowPitch > 0 &&
                       width <= std::numeric_limits<std::int16_t>::max() &&
                       height <= std::numeric_limits<std::int16_t>::max();
    // An unknown locale name keeps the built-in letters.
    const bool builtInNames = !TVkYearCal::IsKnownLocale(c.Locale());
    const std::array<QString, 7> headers =
        builtInNames ? std::array<QString, 7>{} : WeekdayHeaders(c.Locale());
    // The left-to-right left edge of the two-digit box a text was drawn in: a text of one
    // grapheme (one-digit numbers among them) stands at the box's middle, a longer one ends
    // at its right edge, and right to left the box is mirrored.
    const auto boxOf = [&](const RecordingDevice::Call& text) {
        const int x = text.Points.front().X;
        const int box =
            GraphemeEnds(text.Text).size() == 1
                ? x - s.DigitWidth
                : x + s.DigitWidth * static_cast<int>(text.Text.size()) - 2 * s.DigitWidth;
        return s.Mirrored ? s.Width - box - 2 * s.DigitWidth : box;
    };
    size_t at = 0;
    for (int month = 1; month <= 12; ++month) {
        Picture::Block& block = picture.Blocks[static_cast<size_t>(month - 1)];
        if (at + titles + 7 > texts.size()) {
            Fail("month %d of %d was not drawn whole", month, s.Year);
        }
        block.Top = texts[at].Points.front().Y;
        at += titles;
        const int header = texts[at].Points.front().Y;
        for (size_t k = 0; k < 7; ++k) {
            const RecordingDevice::Call& letter = texts[at + k];
            const int weekday = (s.FirstDay - 1 + static_cast<int>(k)) % 7 + 1;
            const QString expected = builtInNames
                                         ? QString(QLatin1Char(WeekDayLetters[weekday - 1]))
                                         : headers[static_cast<size_t>(weekday - 1)];
            if (letter.Text != expected || letter.Text.isEmpty() ||
                letter.Text != c.WeekdayLetter(weekday)) {
                Fail("month %d: the header of weekday %d in \"%s\" reads \"%s\", not \"%s\"", month,
                     weekday, qPrintable(c.Locale()), qPrintable(letter.Text),
                     qPrintable(expected));
            }
            block.Columns[k] = boxOf(letter);
        }
        at += 7;
        block.RowPitch = header - block.Top;
        block.Days = MonthLength(s.Year, month);
        const int firstColumn = s.FirstColumn(s.Year, month);
        const long first = DayNumber(s.Year, month, 1);

        // Each week row's number: the ISO week of the row's one Monday.
        const int rows = s.WeekColumns != 0 ? (firstColumn + block.Days + 6) / 7 : 0;
        std::vector<int> weeks;
        for (int row = 0; row < rows; ++row) {
            const long start = first - firstColumn + 7L * row;
            weeks.push_back(IsoWeek(start + (8 - IsoWeekday(start)) % 7));
        }
        const auto readsAsWeeks = [&](size_t from) {
            for (size_t r = 0; r < weeks.size(); ++r) {
                if (from + r >= texts.size() || texts[from + r].Text != Number(c, weeks[r])) {
                    return false;
                }
            }
            return true;
        };
        const auto readsAsDays = [&](size_t from) {
            for (int day = 1; day <= block.Days; ++day) {
                const size_t i = from + static_cast<size_t>(day - 1);
                if (i >= texts.size() || texts[i].Text != Number(c, day)) {
                    return false;
                }
            }
            return true;
        };
        size_t weeksAt = at + static_cast<size_t>(block.Days);
        size_t daysAt = at;
        if (!(readsAsDays(daysAt) && readsAsWeeks(weeksAt))) {
            weeksAt = at;
            daysAt = at + weeks.size();
            if (!(readsAsWeeks(weeksAt) && readsAsDays(daysAt))) {
                Fail("month %d of %d was not drawn with its days 1 to %d and %zu week numbers",
                     month, s.Year, block.Days, weeks.size());
            }
        }
        at += static_cast<size_t>(block.Days) + weeks.size();

        for (int day = 1; day <= block.Days; ++day) {
            const RecordingDevice::Call& text = texts[daysAt + static_cast<size_t>(day - 1)];
            const TColor background = DayBackground(marks, first + day - 1, c.Color());
            if (text.Background != background) {
                Fail("%d/%d/%d stands on colour %d, not %d", day, month, s.Year, text.Background,
                     background);
            }
            if (!picture.Readable) {
                continue;
            }
            const TPoint corner = text.Points.front();
            const int left = boxOf(text);
            const auto column = std::find(block.Columns.begin(), block.Columns.end(), left);
            const int below = corner.Y - header;
            if (column == block.Columns.end() || block.RowPitch <= 0 ||
                below % block.RowPitch != 0 || below / block.RowPitch < 1 ||
                below / block.RowPitch > 6) {
                Fail("day %d of month %d is drawn at (%d, %d), in no cell of its month", day, month,
                     corner.X, corner.Y);
            }
            const int slot =
                (below / block.RowPitch - 1) * 7 + static_cast<int>(column - block.Columns.begin());
            if (day == 1) {
                block.FirstSlot = slot;
                if (slot != firstColumn) {
                    Fail("the 1st of month %d of %d is drawn under the wrong weekday", month,
                         s.Year);
                }
            } else if (slot != block.FirstSlot + day - 1) {
                Fail("day %d of month %d does not follow day %d", day, month, day - 1);
            }
        }
        if (!picture.Readable) {
            continue;
        }
        // Week numbers stand in the column left of the first day column, on their rows.
        for (size_t r = 0; r < weeks.size(); ++r) {
            const TPoint corner = texts[weeksAt + r].Points.front();
            const int left = static_cast<int>(block.Columns[0] - pitch);
            if (boxOf(texts[weeksAt + r]) != left ||
                corner.Y != header + static_cast<int>(r + 1) * block.RowPitch) {
                Fail("week number %d of month %d is drawn at (%d, %d), not beside its row",
                     weeks[r], month, corner.X, corner.Y);
            }
        }
    }
    if (at != texts.size()) {
        Fail("texts drawn after December's last day");
    }
    return picture;
}

// The day drawn under a point inside the control, as the picture shows it: each day cell
// answers for its own rectangle widened by half the day gaps around it, a block's month
// gaps are shared half and half with its neighbours, the title and weekday rows count as
// the first week row, and cells before the 1st or after the last day give those days.
Pick PickFromPicture(const Picture& p, int x, int y) {
    const PressState& s = p.PaintedWith;
    x = s.Unmirrored(W16(x));
    const int columns = s.Columns;
    const int rows = 12 / columns;
    int blockColumn = 0;
    for (int k = 1; k < columns; ++k) {
        if (x >= p.Blocks[static_cast<size_t>(k)].Columns[0] - s.WeekColumns * s.CellPitch() -
                     s.HorzMonthGap / 2 - s.HorzDayGap / 2) {
            blockColumn = k;
        }
    }
    int blockRow = 0;
    for (int k = 1; k < rows; ++k) {
        if (y >= p.Blocks[static_cast<size_t>(k * columns)].Top - s.VertMonthGap / 2 -
                     s.VertDayGap / 2) {
            blockRow = k;
        }
    }
    const int month = blockRow * columns + blockColumn + 1;
    const Picture::Block& block = p.Blocks[static_cast<size_t>(month - 1)];
    int dayColumn = 0;
    for (int k = 1; k < 7; ++k) {
        if (x >= block.Columns[static_cast<size_t>(k)] - s.HorzDayGap / 2) {
            dayColumn = k;
        }
    }
    int textRow = 0;
    for (int k = 1; k < 8; ++k) {
        if (y >= block.Top + k * block.RowPitch - s.VertDayGap / 2) {
            textRow = k;
        }
    }
    const int slot = std::clamp(textRow - 2, 0, 5) * 7 + dayColumn;
    return {month, std::clamp(slot - block.FirstSlot + 1, 1, block.Days)};
}

Outline OutlineFromPicture(const Picture& p, Pick pick) {
    const Picture::Block& block = p.Blocks[static_cast<size_t>(pick.Month - 1)];
    const int slot = block.FirstSlot + pick.Day - 1;
    const int left = block.Columns[static_cast<size_t>(slot % 7)];
    const int top = block.Top + (slot / 7 + 2) * block.RowPitch;
    const int right = left + 2 * p.PaintedWith.DigitWidth + 1;
    const int bottom = top + p.PaintedWith.RowHeight;
    return Mirror(p.PaintedWith, {{{W16(left - 1), W16(top)},
                                   {W16(right), W16(top)},
                                   {W16(right), W16(bottom)},
                                   {W16(left - 1), W16(bottom)}}});
}

// ---- The surface ----

// Pixels an exclusive-or polyline flips: each segment without its end point, and a pixel
// drawn twice flipped back. Only those on the surface.
std::map<std::pair<int, int>, bool> FlippedPixels(const Outline& outline, const QRect& surface) {
    std::map<std::pair<int, int>, bool> flipped;
    for (size_t i = 1; i < outline.size(); ++i) {
        const TPoint from = outline[i - 1];
        const TPoint to = outline[i];
        if (from == to || (from.X != to.X && from.Y != to.Y)) {
            continue;
        }
        const bool horizontal = from.Y == to.Y;
        const int a = horizontal ? from.X : from.Y;
        const int b = horizontal ? to.X : to.Y;
        int first = a < b ? a : b + 1;
        int last = a < b ? b - 1 : a;
        first = std::max(first, horizontal ? surface.left() : surface.top());
        last = std::min(last, horizontal ? surface.right() : surface.bottom());
        const int fixed = horizontal ? from.Y : from.X;
        if (fixed < (horizontal ? surface.top() : surface.left()) ||
            fixed > (horizontal ? surface.bottom() : surface.right())) {
            continue;
        }
        for (int v = first; v <= last; ++v) {
            const auto pixel = horizontal ? std::make_pair(v, fixed) : std::make_pair(fixed, v);
            flipped[pixel] = !flipped[pixel];
        }
    }
    return flipped;
}

// The surface after a press differs from the one before exactly on the outline's pixels,
// each flipped by the same colour (the pen's, which may be black and flip nothing), or not
// at all.
bool DiffersByOutline(const QImage& before, const QImage& after, QPoint origin,
                      const std::optional<Outline>& outline) {
    if (before.size() != after.size()) {
        return false;
    }
    std::map<std::pair<int, int>, bool> flipped;
    if (outline) {
        flipped = FlippedPixels(*outline, QRect(origin, after.size()));
    }
    std::optional<QRgb> flip;
    for (const auto& [pixel, odd] : flipped) {
        const QPoint at(pixel.first - origin.x(), pixel.second - origin.y());
        const QRgb change = (before.pixel(at) ^ after.pixel(at)) & 0xFFFFFF;
        if (!odd) {
            continue;
        }
        if (flip && *flip != change) {
            return false;
        }
        flip = change;
    }
    const size_t bytes = static_cast<size_t>(after.width()) * 4;
    for (int y = 0; y < after.height(); ++y) {
        if (std::memcmp(before.constScanLine(y), after.constScanLine(y), bytes) == 0) {
            continue;
        }
        for (int x = 0; x < after.width(); ++x) {
            const QRgb change = (before.pixel(x, y) ^ after.pixel(x, y)) & 0xFFFFFF;
            const auto found = flipped.find({x + origin.x(), y + origin.y()});
            const QRgb expected = found != flipped.end() && found->second ? flip.value_or(0) : 0;
            if (change != expected) {
                return false;
            }
        }
    }
    return true;
}

// ---- The calendars under test ----

enum Assigned : std::uint8_t {
    kOnMouseDown = 1,
    kOnClick = 2,
    kOnDblClick = 4,
    kOnMouseUp = 8,
    // An OnClick handler that changes the layout between a press and its release.
    kClickSetsColumns = 16,
};

// What the calendar's events reported since the last reset.
struct Events {
    int Downs = 0;
    TMouseButton DownButton = mbLeft;
    TShiftState DownShift = 0;
    std::int16_t DownX = 0;
    std::int16_t DownY = 0;
    TDateTime DownDate = 0;
    int Clicks = 0;
    TDateTime ClickDate = 0;
    int DblClicks = 0;
    TDateTime DblClickDate = 0;
    int Ups = 0;
    TMouseButton UpButton = mbLeft;
    std::int16_t UpX = 0;
    std::int16_t UpY = 0;
    TDateTime UpDate = 0;
};

struct Subject {
    std::unique_ptr<FuzzedCalendar> Calendar;
    bool OnSurface = false;
    std::uint8_t Handlers = 0;
    Events Seen;
    int PaintsSeen = 0;
    bool HadInvalidYear = false;
    // What MarkDays accepted since the last ClearMarks.
    std::vector<Mark> Marks;

    // The recorded calendar: its device, the last readable paint, and the platform's
    // press state, kept here because its presses are made by direct calls.
    std::unique_ptr<RecordingDevice> Recording;
    std::optional<Picture> LastPicture;
    bool LeftHeld = false;
    bool Captured = false;
    bool ClickMark = false;
    // The day SelectedDate holds, and whether a left press outlined it: its release draws
    // the outline of SelectedDate again, which a press of another button may have moved.
    struct Selection {
        int Year;
        Pick Day;
    };
    std::optional<Selection> Selected;
    bool OutlinePending = false;

    // The shown calendar: the buttons held, and the surface before the last left press.
    Qt::MouseButtons Held;
    struct Snapshot {
        QImage Surface;
        QPoint Origin;
        int Paints;
        int Routing;
        TDateTime Selected;
    };
    std::optional<Snapshot> BeforeLeftPress;
    // Counts changes of visibility, enabled state, place and size (see ForgetRouting).
    int Routing = 0;
    bool ClickDue = false;
    // Whether the last left press is known to have been the second press of a double click,
    // which leaves no click mark.
    bool SecondPress = false;

    // Where the last press was, for the second press of a double click, and whether it is
    // known to have named a day, which a double click then reports.
    QPoint LastPress;
    std::optional<bool> LastPlaced;

    bool PicksDates() const { return (Handlers & (kOnMouseDown | kOnClick | kOnDblClick)) != 0; }
    FuzzedCalendar& C() { return *Calendar; }
};

QWidget* g_window = nullptr;
std::vector<QString>* g_errors = nullptr;
int g_clock = 1;

void Connect(Subject& s, std::uint8_t handlers, std::uint8_t columns) {
    s.Handlers = handlers;
    FuzzedCalendar* c = s.Calendar.get();
    Events* seen = &s.Seen;
    if (handlers & kOnMouseDown) {
        QObject::connect(c, &TVkYearCal::OnMouseDown,
                         [seen](TObject*, TMouseButton button, TShiftState shift, std::int16_t x,
                                std::int16_t y, TDateTime date) {
                             ++seen->Downs;
                             seen->DownButton = button;
                             seen->DownShift = shift;
                             seen->DownX = x;
                             seen->DownY = y;
                             seen->DownDate = date;
                         });
    }
    if (handlers & (kOnClick | kClickSetsColumns)) {
        const bool sets = (handlers & kClickSetsColumns) != 0;
        QObject::connect(c, &TVkYearCal::OnClick,
                         [seen, c, sets, columns](TObject*, TDateTime date) {
                             ++seen->Clicks;
                             seen->ClickDate = date;
                             if (sets) {
                                 c->SetNumColumns(columns);
                             }
                         });
        s.Handlers |= kOnClick;
    }
    if (handlers & kOnDblClick) {
        QObject::connect(c, &TVkYearCal::OnDblClick, [seen](TObject*, TDateTime date) {
            ++seen->DblClicks;
            seen->DblClickDate = date;
        });
    }
    if (handlers & kOnMouseUp) {
        QObject::connect(c, &TVkYearCal::OnMouseUp,
                         [seen](TObject*, TMouseButton button, TShiftState, std::int16_t x,
                                std::int16_t y, TDateTime date) {
                             ++seen->Ups;
                             seen->UpButton = button;
                             seen->UpX = x;
                             seen->UpY = y;
                             seen->UpDate = date;
                         });
    }
}

// After anything that may have painted: a paint sizes the control to its grid from the
// metrics it measured in the control's font, and leaves February's length for its year
// in the shared table.
void CheckPainted(Subject& s) {
    TVkYearCal& c = s.C();
    const int paints = ControlPrivate(c).PaintCount();
    if (paints == s.PaintsSeen) {
        return;
    }
    s.PaintsSeen = paints;
    if (s.OnSurface) {
        const QFontMetrics metrics(ImageDevice::QtFont(c.Font()->Description()));
        if (Private(c).RowHeight != W16(metrics.height()) ||
            Private(c).DigitWidth != W16(metrics.horizontalAdvance(QStringLiteral("8")))) {
            Fail("the paint measured %d by %d, not the \"8\" of the calendar's font",
                 Private(c).DigitWidth, Private(c).RowHeight);
        }
    }
    const PressState m = PressState::Of(c);
    if (m.MonthWidth !=
            W16((2 * m.DigitWidth + m.HorzDayGap) * (7 + m.WeekColumns) + m.HorzMonthGap) ||
        m.MonthHeight != W16((m.VertDayGap + m.RowHeight) * 8 + m.VertMonthGap)) {
        Fail("months of %d by %d from digits of %d by %d", m.MonthWidth, m.MonthHeight,
             m.DigitWidth, m.RowHeight);
    }
    const int rows = 12 / m.Columns;
    const std::int16_t height =
        W16(rows * m.MonthHeight + 2 * (m.VertMonthGap / 2) - m.VertMonthGap - m.VertDayGap);
    const std::int16_t width =
        W16(m.Columns * m.MonthWidth + 2 * (m.HorzMonthGap / 2) - m.HorzMonthGap - m.HorzDayGap);
    if (c.Width() != width || c.Height() != height) {
        Fail("painted at %d by %d, sized %d by %d", width, height, c.Width(), c.Height());
    }
    if (DaysPerMonth[2] != (IsLeap(c.Year()) ? 29 : 28)) {
        Fail("after a paint of %d February has %d days", c.Year(), DaysPerMonth[2]);
    }
}

// An accessor write: a value it accepts repaints a shown calendar once before the write
// returns; anything else paints nothing.
template <typename Write>
void Accessor(Subject& s, bool accepted, Write write) {
    TVkYearCal& c = s.C();
    const int before = ControlPrivate(c).PaintCount();
    const bool hadFocus = c.hasFocus();
    if (s.Recording) {
        s.Recording->Clear();
    }
    write(c);
    const int expected = accepted && s.OnSurface && c.isVisible() ? 1 : 0;
    // Taking or losing focus (setFocus, a hide, a disable, the end of keyboard use)
    // repaints for the focus frame, and may come on top of the write's own paint.
    const int painted = ControlPrivate(c).PaintCount() - before;
    if (painted != expected && !(hadFocus != c.hasFocus() && painted == expected + 1)) {
        Fail("a write painted %d times, not %d", painted, expected);
    }
    if (s.Recording && !s.Recording->Calls().empty()) {
        Fail("a calendar without a parent drew on its device");
    }
    if (PaintMayFail(c)) {
        s.HadInvalidYear = true;
    }
}

// Invalidation only: the next paint comes from the event loop.
template <typename Change>
void Invalidating(Subject& s, Change change) {
    Accessor(s, false, change);
}

// What a press must have done once it is known to have reached MouseDown and its year can
// be encoded; gives the outline a left press draws.
std::optional<Outline> CheckReachedPress(Subject& s, const PressState& state, TDateTime before,
                                         TMouseButton button, std::int16_t x, std::int16_t y) {
    TVkYearCal& c = s.C();
    if (!s.PicksDates() || !Placeable(state)) {
        if (c.SelectedDate() != before || s.Seen.Downs != 0) {
            Fail("a press at (%d, %d) was placed although nothing asks for it or it cannot be", x,
                 y);
        }
        return std::nullopt;
    }
    const Pick pick = PickByArithmetic(state, x, y);
    const auto expected = static_cast<TDateTime>(DayNumber(state.Year, pick.Month, pick.Day));
    if (c.SelectedDate() != expected) {
        Fail("a press at (%d, %d) gave day number %.0f, not %d/%d/%d", x, y, c.SelectedDate(),
             pick.Day, pick.Month, state.Year);
    }
    if ((s.Handlers & kOnMouseDown) != 0 &&
        (s.Seen.Downs != 1 || s.Seen.DownDate != expected || s.Seen.DownButton != button ||
         s.Seen.DownX != x || s.Seen.DownY != y)) {
        Fail("OnMouseDown did not report the press at (%d, %d) with its date", x, y);
    }
    std::optional<Outline> outline;
    if (button == mbLeft) {
        outline = OutlineByArithmetic(state, state.Year, pick);
    }
    // Where the recording shows the days, the press names the day drawn there.
    const std::optional<Picture>& picture = s.LastPicture;
    if (picture && picture->Readable && picture->PaintedWith == state && x >= 0 &&
        x < picture->Width && y >= 0 && y < picture->Height) {
        const Pick drawn = PickFromPicture(*picture, x, y);
        if (drawn.Month != pick.Month || drawn.Day != pick.Day) {
            Fail("a press at (%d, %d) named %d/%d where %d/%d is drawn", x, y, pick.Day, pick.Month,
                 drawn.Day, drawn.Month);
        }
        if (outline && *outline != OutlineFromPicture(*picture, drawn)) {
            Fail("the outline of %d/%d does not frame the cell where it is drawn", drawn.Day,
                 drawn.Month);
        }
    }
    return outline;
}

// A press in a year that cannot be encoded fails wherever the metrics can place it, and the
// platform cancels a failed left press at once.
bool PressMustFail(const Subject& s, const PressState& state) {
    return s.PicksDates() && Placeable(state) && !Encodable(state.Year);
}

// ---- The recorded calendar: the platform's calls made directly ----

void CheckRecordedOutline(Subject& s, const std::optional<Outline>& expected, const char* when) {
    const std::vector<RecordingDevice::Call> drawn =
        s.Recording->CallsOf(RecordingDevice::Kind::Polyline);
    if (!expected) {
        if (!drawn.empty()) {
            Fail("%s drew an outline", when);
        }
        return;
    }
    if (drawn.size() != 1 || drawn[0].Mode != pmXor ||
        !std::equal(drawn[0].Points.begin(), drawn[0].Points.end(), expected->begin(),
                    expected->end())) {
        Fail("%s did not draw the day's outline with exclusive-or", when);
    }
}

void RecordedRelease(Subject& s, TMouseButton button, std::int16_t x, std::int16_t y);

void RecordedPress(Subject& s, TMouseButton button, std::int16_t x, std::int16_t y, bool second) {
    FuzzedCalendar& c = s.C();
    if (button == mbLeft && s.LeftHeld) {
        RecordedRelease(s, mbLeft, x, y);
    }
    s.LastPress = QPoint(x, y);
    const PressState state = PressState::Of(c);
    const TDateTime before = c.SelectedDate();
    TShiftState shift = button == mbLeft ? ssLeft : button == mbRight ? ssRight : ssMiddle;
    s.Recording->Clear();
    s.Seen = {};
    if (button == mbLeft) {
        s.LeftHeld = true;
        s.Captured = true;
        s.ClickMark = !second;
    }
    if (second) {
        shift |= ssDouble;
        c.DblClick();
        const int expected = (s.Handlers & kOnDblClick) != 0 && s.LastPlaced.value_or(false);
        if (s.Seen.DblClicks != expected || (expected && s.Seen.DblClickDate != before)) {
            Fail(
                "a double click gave %d OnDblClick for %d, or with another date than the first "
                "press's",
                s.Seen.DblClicks, expected);
        }
    }
    bool failed = false;
    try {
        c.MouseDown(button, shift, x, y);
    } catch (const EConvertError&) {
        failed = true;
    }
    if (failed != PressMustFail(s, state)) {
        Fail("a press at (%d, %d) in year %d %s", x, y, state.Year,
             failed ? "failed" : "did not fail");
    }
    // A press that names no day gives no click events either.
    s.LastPlaced = !failed && s.PicksDates() && Placeable(state);
    if (failed) {
        if (c.SelectedDate() != before || s.Seen.Downs != 0) {
            Fail("a failed press changed SelectedDate or reached OnMouseDown");
        }
        CheckRecordedOutline(s, std::nullopt, "a failed press");
        if (button == mbLeft) {
            s.Captured = false;
            s.ClickMark = false;
            s.OutlinePending = false;
            c.MouseUp(mbLeft, 0, -1, -1);
            CheckRecordedOutline(s, std::nullopt, "the cancel of a failed press");
        }
        return;
    }
    const std::optional<Outline> outline =
        Encodable(state.Year) ? CheckReachedPress(s, state, before, button, x, y) : std::nullopt;
    CheckRecordedOutline(s, outline, "a press");
    if (*s.LastPlaced) {
        s.Selected = Subject::Selection{state.Year, PickByArithmetic(state, x, y)};
    }
    if (button == mbLeft) {
        s.OutlinePending = outline.has_value();
    }
}

void RecordedRelease(Subject& s, TMouseButton button, std::int16_t x, std::int16_t y) {
    FuzzedCalendar& c = s.C();
    const bool inside = x >= 0 && x < c.Width() && y >= 0 && y < c.Height();
    if (!s.Captured && !inside) {
        return;  // it goes to whatever is under the mouse
    }
    s.Recording->Clear();
    s.Seen = {};
    const bool click = button == mbLeft && s.ClickMark && inside;
    if (button == mbLeft) {
        s.LeftHeld = false;
        s.Captured = false;
        s.ClickMark = false;
    }
    if (click) {
        c.Click();
    }
    const int clicks = click && (s.Handlers & kOnClick) != 0 && s.LastPlaced.value_or(false);
    if (s.Seen.Clicks != clicks || (clicks && s.Seen.ClickDate != c.SelectedDate())) {
        Fail("a release gave %d OnClick for %d, or with another date", s.Seen.Clicks, clicks);
    }
    c.MouseUp(button, 0, x, y);
    std::optional<Outline> expected;
    if (button == mbLeft && s.OutlinePending) {
        // Where the press drew it, unless the layout or SelectedDate changed in between.
        expected = OutlineByArithmetic(PressState::Of(c), s.Selected->Year, s.Selected->Day);
        s.OutlinePending = false;
    }
    CheckRecordedOutline(s, expected, "a release");
    if (s.Seen.Ups > 0 && (s.Seen.UpDate != c.SelectedDate() || s.Seen.UpButton != button ||
                           s.Seen.UpX != x || s.Seen.UpY != y)) {
        Fail("OnMouseUp did not report the release as it came");
    }
}

void RecordedPaint(Subject& s, std::int16_t charWidth, std::int16_t charHeight) {
    FuzzedCalendar& c = s.C();
    s.Recording->Clear();
    bool failed = false;
    try {
        ControlPrivate(c).PaintTo(*s.Recording);
    } catch (const EConvertError&) {
        failed = true;
    }
    if (!PaintFailedRight(c, failed)) {
        Fail("a paint of %d %s", c.Year(), failed ? "failed" : "did not fail");
    }
    if (Private(c).DigitWidth != charWidth || Private(c).RowHeight != charHeight) {
        Fail("the paint measured %d by %d on a device whose \"8\" is %d by %d",
             Private(c).DigitWidth, Private(c).RowHeight, charWidth, charHeight);
    }
    CheckPainted(s);
    s.LastPicture.reset();
    if (!failed) {
        s.LastPicture = ReadPicture(*s.Recording, c, s.Marks);
    }
}

// ---- The shown calendar: input through the window ----

void SendMouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at,
               Qt::KeyboardModifiers keys) {
    QWindow* window = g_window->windowHandle();
    qt_handleMouseEvent(window, QPointF(at), window->mapToGlobal(QPointF(at)), held, button, type,
                        keys, g_clock);
}

// The point moved into the area by whole widths and heights, when the area has any.
QPoint Within(int x, int y, QSize area) {
    const auto wrap = [](int v, int size) { return size > 0 ? ((v % size) + size) % size : v; };
    return QPoint(wrap(x, area.width()), wrap(y, area.height()));
}

Qt::MouseButton QtButton(TMouseButton button) {
    switch (button) {
        case mbRight:
            return Qt::RightButton;
        case mbMiddle:
            return Qt::MiddleButton;
        default:
            return Qt::LeftButton;
    }
}

TShiftState ShiftOf(Qt::KeyboardModifiers keys, Qt::MouseButtons held) {
    const std::pair<bool, TShiftStateMember> members[] = {
        {keys.testFlag(Qt::ShiftModifier), ssShift},  {keys.testFlag(Qt::AltModifier), ssAlt},
        {keys.testFlag(Qt::ControlModifier), ssCtrl}, {held.testFlag(Qt::LeftButton), ssLeft},
        {held.testFlag(Qt::RightButton), ssRight},    {held.testFlag(Qt::MiddleButton), ssMiddle}};
    TShiftState shift = 0;
    for (const auto& [on, member] : members) {
        if (on) {
            shift |= member;
        }
    }
    return shift;
}

void ShownRelease(Subject& s, TMouseButton button, QPoint at, Qt::KeyboardModifiers keys);

// A press through the window. A quick one follows the last press closely enough for Qt to
// make it the second press of a double click when it is near and of the same button.
void ShownPress(Subject& s, TMouseButton button, QPoint at, Qt::KeyboardModifiers keys,
                bool quick) {
    FuzzedCalendar& c = s.C();
    const Qt::MouseButton qtButton = QtButton(button);
    if (s.Held & qtButton) {
        ShownRelease(s, button, at, keys);
    }
    const bool initial = s.Held == Qt::NoButton;
    if (initial) {
        // Outside a grab the mouse is somewhere on the window.
        at = Within(at.x(), at.y(), g_window->size());
    }
    const std::int16_t x = W16(at.x() - c.x());
    const std::int16_t y = W16(at.y() - c.y());
    const bool takesInput = c.isVisible() && c.isEnabled();
    const bool over = c.geometry().contains(at);
    PressState state = PressState::Of(c);
    const TDateTime before = c.SelectedDate();
    const QImage surface = ControlPrivate(c).Surface();
    const QPoint origin = ControlPrivate(c).SurfaceOrigin();
    const int paints = ControlPrivate(c).PaintCount();
    s.Seen = {};

    s.LastPress = at;
    s.Held |= qtButton;
    g_clock += quick ? 1 : 10000;
    SendMouse(QEvent::MouseButtonPress, qtButton, s.Held, at, keys);
    if (ControlPrivate(c).PaintCount() != paints) {
        // A press that gives a calendar for keys focus repaints it before the press is
        // handled: a font changed since the last paint then measures anew, and the press
        // names the day of that layout.
        state = PressState::Of(c);
    }

    // Outside a grab Qt gives the press to the widget under the mouse; within one, to the
    // widget that took the first press, which only OnMouseDown or a new date can tell.
    const bool mustReach = initial && takesInput && over;
    const bool mustMiss = initial && !mustReach;
    if (mustMiss && (s.Seen.Downs != 0 || s.Seen.Ups != 0 || c.SelectedDate() != before)) {
        Fail("a press at (%d, %d) reached a calendar that is hidden, disabled or elsewhere", at.x(),
             at.y());
    }
    const bool reached = mustReach || s.Seen.Downs > 0 || c.SelectedDate() != before;
    if (s.Seen.Downs > 0) {
        const TShiftState expected = ShiftOf(keys, s.Held);
        const bool twice = (s.Seen.DownShift & ssDouble) != 0;
        if ((s.Seen.DownShift & ~ssDouble) != expected || (twice && !quick)) {
            Fail("OnMouseDown reported keys and buttons %#x for %#x", s.Seen.DownShift, expected);
        }
        const int dblClicks = (s.Handlers & kOnDblClick) != 0 && s.LastPlaced.value_or(false);
        if (twice && s.LastPlaced &&
            (s.Seen.DblClicks != dblClicks || (dblClicks && s.Seen.DblClickDate != before))) {
            Fail(
                "a double click gave %d OnDblClick for %d, or with another date than the first "
                "press's",
                s.Seen.DblClicks, dblClicks);
        }
    }
    std::optional<Outline> outline;
    if (reached && PressMustFail(s, state)) {
        if (c.SelectedDate() != before || s.Seen.Downs != 0) {
            Fail("a press in year %d named a day", state.Year);
        }
        if (mustReach && button == mbLeft && (s.Handlers & kOnMouseUp) != 0 &&
            (s.Seen.Ups != 1 || s.Seen.UpX != -1 || s.Seen.UpY != -1 || s.Seen.UpDate != before)) {
            Fail("a failed left press was not cancelled with a release at (-1, -1)");
        }
    } else if (reached && Encodable(state.Year)) {
        outline = CheckReachedPress(s, state, before, button, x, y);
    }
    s.LastPlaced.reset();
    if (reached) {
        s.LastPlaced = s.PicksDates() && Placeable(state) && Encodable(state.Year);
    }
    // The surface changes by the outline of a placed left press, and by nothing else.
    if (ControlPrivate(c).PaintCount() == paints && (mustReach || mustMiss || s.Seen.Downs > 0) &&
        !DiffersByOutline(surface, ControlPrivate(c).Surface(), origin, outline)) {
        Fail("a press at (%d, %d) changed the surface other than by its outline", at.x(), at.y());
    }
    if (button == mbLeft) {
        s.BeforeLeftPress = Subject::Snapshot{surface, origin, paints, s.Routing, c.SelectedDate()};
        s.ClickDue = mustReach && outline && (s.Handlers & kOnClick) != 0 && !quick;
        s.SecondPress = (s.Seen.DownShift & ssDouble) != 0 || s.Seen.DblClicks > 0;
    } else {
        // A later press decides whether the release clicks.
        s.ClickDue = false;
    }
}

void ShownRelease(Subject& s, TMouseButton button, QPoint at, Qt::KeyboardModifiers keys) {
    FuzzedCalendar& c = s.C();
    const Qt::MouseButton qtButton = QtButton(button);
    if (!(s.Held & qtButton)) {
        return;
    }
    const std::int16_t x = W16(at.x() - c.x());
    const std::int16_t y = W16(at.y() - c.y());
    const bool inside = x >= 0 && x < c.Width() && y >= 0 && y < c.Height();
    const bool clickDue = button == mbLeft && s.ClickDue && inside && s.BeforeLeftPress &&
                          s.BeforeLeftPress->Routing == s.Routing;
    s.Seen = {};
    s.Held &= ~qtButton;
    ++g_clock;
    SendMouse(QEvent::MouseButtonRelease, qtButton, s.Held, at, keys);
    if (s.Seen.Clicks > 0 &&
        (button != mbLeft || !inside || s.SecondPress || s.Seen.ClickDate != c.SelectedDate())) {
        Fail("OnClick fired for a release of button %d at (%d, %d)%s, or with another date", button,
             x, y, s.SecondPress ? " after a double click" : "");
    }
    if (clickDue && s.Seen.Clicks != 1) {
        Fail("a left press and its release inside the calendar gave %d OnClick", s.Seen.Clicks);
    }
    if (s.Seen.Ups > 0 && (s.Seen.UpDate != c.SelectedDate() || s.Seen.UpButton != button ||
                           s.Seen.UpX != x || s.Seen.UpY != y)) {
        Fail("OnMouseUp did not report the release as it came");
    }
    if (button == mbLeft && s.BeforeLeftPress) {
        const Subject::Snapshot& before = *s.BeforeLeftPress;
        if (before.Paints == ControlPrivate(c).PaintCount() && before.Routing == s.Routing &&
            before.Selected == c.SelectedDate() &&
            (before.Origin != ControlPrivate(c).SurfaceOrigin() ||
             before.Surface != ControlPrivate(c).Surface())) {
            Fail("a press and its release left the surface changed");
        }
        s.BeforeLeftPress.reset();
        s.ClickDue = false;
        s.SecondPress = false;
    }
}

// Once the calendar is hidden, disabled, moved or resized, a later press or release may go
// elsewhere, and what was known of where the last one went no longer holds.
void ForgetRouting(Subject& s) {
    ++s.Routing;
    if (s.OnSurface) {
        s.LastPlaced.reset();
    }
}

Qt::KeyboardModifiers KeysOf(std::uint8_t how) {
    Qt::KeyboardModifiers keys;
    keys.setFlag(Qt::ShiftModifier, (how & 0x10) != 0);
    keys.setFlag(Qt::ControlModifier, (how & 0x20) != 0);
    keys.setFlag(Qt::AltModifier, (how & 0x40) != 0);
    return keys;
}

// ---- The features beyond the mouse: keyboard, accessibility, marks, other devices ----

// The day number of 31 December 9999, the last day a date can hold.
constexpr long kLastDay = 3652059;

// Lets go of every mouse button held on the shown calendar.
void ReleaseAll(Subject& s) {
    for (const TMouseButton button : {mbLeft, mbRight, mbMiddle}) {
        ShownRelease(s, button, QPoint(0, 0), Qt::NoModifier);
    }
}

// The layout of the last paint is that of the current properties and fits in 16 bits, so
// a day's cell lies inside the control and its middle names it.
bool LaidOut(const TVkYearCal& c, const PressState& state) {
    if (!state.Plain() || !Encodable(state.Year)) {
        return false;
    }
    const long width = state.Columns * static_cast<long>(state.MonthWidth) +
                       2 * (state.HorzMonthGap / 2) - state.HorzMonthGap - state.HorzDayGap;
    const long height = 12 / state.Columns * static_cast<long>(state.MonthHeight) +
                        2 * (state.VertMonthGap / 2) - state.VertMonthGap - state.VertDayGap;
    return c.Width() == width && c.Height() == height && c.size() == QSize(c.Width(), c.Height());
}

struct Date {
    int Year;
    int Month;
    int Day;
};

Date DateOf(long dayNumber) {
    Date date{YearOf(dayNumber), 1, 1};
    long rest = dayNumber - DayNumber(date.Year, 1, 1);
    while (rest >= MonthLength(date.Year, date.Month)) {
        rest -= MonthLength(date.Year, date.Month);
        ++date.Month;
    }
    date.Day = static_cast<int>(rest) + 1;
    return date;
}

constexpr int kKeys[] = {Qt::Key_Left,   Qt::Key_Right,  Qt::Key_Up,     Qt::Key_Down,
                         Qt::Key_Home,   Qt::Key_End,    Qt::Key_PageUp, Qt::Key_PageDown,
                         Qt::Key_Space,  Qt::Key_Return, Qt::Key_Enter,  Qt::Key_Tab,
                         Qt::Key_Escape, Qt::Key_A};

bool PicksByKey(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Where a key moves the keyboard's day of a year: by a day or a week, to the month's or
// the year's first or last day, or to the same day of the month before or after (its last
// day where that month is shorter); never out of the year. Nothing for a key that does not
// move it, or whose meaning with these modifiers is left open.
std::optional<long> KeyMoves(int key, bool ctrl, bool shift, bool mirrored, long from) {
    const Date d = DateOf(from);
    const long first = DayNumber(d.Year, 1, 1);
    const long last = DayNumber(d.Year, 12, 31);
    const auto sameDayOf = [&](int month) {
        month = std::clamp(month, 1, 12);
        return DayNumber(d.Year, month, std::min(d.Day, MonthLength(d.Year, month)));
    };
    if (shift) {
        return std::nullopt;
    }
    long to = 0;
    switch (key) {
        case Qt::Key_Home:
            to = ctrl ? first : DayNumber(d.Year, d.Month, 1);
            break;
        case Qt::Key_End:
            to = ctrl ? last : DayNumber(d.Year, d.Month, MonthLength(d.Year, d.Month));
            break;
        default:
            if (ctrl) {
                return std::nullopt;
            }
            switch (key) {
                // Left and Right go to the day drawn on that side.
                case Qt::Key_Left:
                    to = mirrored ? from + 1 : from - 1;
                    break;
                case Qt::Key_Right:
                    to = mirrored ? from - 1 : from + 1;
                    break;
                case Qt::Key_Up:
                    to = from - 7;
                    break;
                case Qt::Key_Down:
                    to = from + 7;
                    break;
                case Qt::Key_PageUp:
                    to = sameDayOf(d.Month - 1);
                    break;
                case Qt::Key_PageDown:
                    to = sameDayOf(d.Month + 1);
                    break;
                default:
                    return std::nullopt;
            }
    }
    return std::clamp(to, first, last);
}

// A key through the window to its focus widget, as the window system gives it, or sent
// straight to the application's focus widget. Checked on the shown calendar when it is
// the one that receives it.
void Key(Subject& s, std::uint8_t how) {
    FuzzedCalendar& c = s.C();
    ReleaseAll(s);
    const int key = kKeys[(how & 0x0F) % std::size(kKeys)];
    Qt::KeyboardModifiers mods;
    mods.setFlag(Qt::ControlModifier, (how & 0x10) != 0);
    mods.setFlag(Qt::ShiftModifier, (how & 0x20) != 0);
    const bool throughWindow = (how & 0x40) == 0;
    QWidget* receiver = throughWindow ? g_window->focusWidget() : QApplication::focusWidget();
    const bool ours = receiver == &c;
    const PressState state = PressState::Of(c);
    const bool laidOut = LaidOut(c, state);
    const auto focused = static_cast<long>(c.FocusedDate());
    const TDateTime selected = c.SelectedDate();
    s.Seen = {};
    if (throughWindow) {
        qt_handleKeyEvent(g_window->windowHandle(), QEvent::KeyPress, key, mods, QString(), false,
                          1);
        qt_handleKeyEvent(g_window->windowHandle(), QEvent::KeyRelease, key, mods, QString(), false,
                          1);
    } else if (receiver != nullptr) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(receiver, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(receiver, &release);
    }
    if (!Encodable(c.Year())) {
        s.HadInvalidYear = true;
    }
    if (s.Seen.Clicks > 1 || s.Seen.DblClicks != 0) {
        Fail("a key gave %d OnClick and %d OnDblClick", s.Seen.Clicks, s.Seen.DblClicks);
    }
    if (s.Seen.Clicks != 0 || c.SelectedDate() != selected) {
        // A pick presses the day: what was known of the last press no longer holds.
        ForgetRouting(s);
    }
    const bool hidden = !c.isVisible() && kCheckHiddenCalendarTakesNoKeys;
    if (!ours || !c.KeyboardNavigation() || !c.isEnabled() || hidden) {
        if (s.Seen.Clicks != 0 || static_cast<long>(c.FocusedDate()) != focused) {
            Fail("a key reached a calendar that %s", !ours                     ? "has no focus"
                                                     : !c.KeyboardNavigation() ? "is not for keys"
                                                     : !c.isEnabled()          ? "is disabled"
                                                                               : "is hidden");
        }
        return;
    }
    if (!Encodable(c.Year())) {
        if (c.FocusedDate() != 0 || s.Seen.Clicks != 0) {
            Fail("a key in year %d focused or picked a day", c.Year());
        }
        return;
    }
    const long year0 = DayNumber(c.Year(), 1, 1);
    if (focused < year0 || focused > DayNumber(c.Year(), 12, 31)) {
        Fail("the keyboard's day %ld is outside %d", focused, c.Year());
    }
    if (PicksByKey(key)) {
        // The keyboard's day is pressed as a click on its cell.
        const bool due = (s.Handlers & kOnClick) != 0 && laidOut;
        if ((due && s.Seen.Clicks != 1) ||
            (laidOut && s.Seen.Clicks == 1 && s.Seen.ClickDate != focused)) {
            Fail("picking %ld by key gave %d OnClick with %.0f", focused, s.Seen.Clicks,
                 s.Seen.ClickDate);
        }
        if (laidOut && c.FocusedDate() != focused) {
            Fail("picking %ld by key moved the keyboard to %.0f", focused, c.FocusedDate());
        }
        return;
    }
    if (s.Seen.Clicks != 0) {
        Fail("key %#x picked a day", key);
    }
    const std::optional<long> to =
        KeyMoves(key, (mods & Qt::ControlModifier) != 0, (mods & Qt::ShiftModifier) != 0,
                 RightToLeft(c), focused);
    if (to && static_cast<long>(c.FocusedDate()) != *to) {
        Fail("key %#x (modifiers %#x) moved the keyboard from %ld to %.0f, not %ld", key,
             static_cast<unsigned>(mods.toInt()), focused, c.FocusedDate(), *to);
    }
}

// Focus by setFocus, taken away, or held while the calendar is hidden or disabled.
void Focus(Subject& s, std::uint8_t what) {
    ReleaseAll(s);
    if ((what & 3) == 1) {
        Invalidating(s, [](TVkYearCal& t) { t.clearFocus(); });
        return;
    }
    Invalidating(s, [](TVkYearCal& t) { t.setFocus(Qt::OtherFocusReason); });
    const bool value = (what & 4) != 0;
    if ((what & 3) == 2) {
        ForgetRouting(s);
        Invalidating(s, [&](TVkYearCal& t) { t.SetVisible(value); });
    } else if ((what & 3) == 3) {
        ForgetRouting(s);
        Invalidating(s, [&](TVkYearCal& t) { t.SetEnabled(value); });
    }
}

QString LocaleName(Input& in) {
    static const char* const kNames[] = {"",      "en_US", "de_DE", "ru_RU", "ar_EG", "he_IL",
                                         "hi_IN", "th_TH", "ja_JP", "POSIX", "C",     "xx_YY"};
    const std::uint8_t choice = in.Take<std::uint8_t>();
    if (choice < std::size(kNames) * 16) {
        return QString::fromLatin1(kNames[choice % std::size(kNames)]);
    }
    // Anything else: a few bytes as they come, NUL, separators and Latin-1 included.
    QString name;
    for (int i = 0; i < (choice & 7); ++i) {
        name += QChar(in.Take<std::uint8_t>());
    }
    return name;
}

// A date for MarkDays: near the calendar's year, one of the edges, or any double.
TDateTime MarkDate(Input& in, int year) {
    const std::uint8_t choice = in.Take<std::uint8_t>();
    if (choice >= 0x80) {
        return in.Take<double>();
    }
    if (choice >= 0x40) {
        static const TDateTime kEdges[] = {0,
                                           -0.0,
                                           -1,
                                           0.5,
                                           1,
                                           std::numeric_limits<double>::quiet_NaN(),
                                           std::numeric_limits<double>::infinity(),
                                           -std::numeric_limits<double>::infinity(),
                                           kLastDay,
                                           kLastDay + 0.999,
                                           kLastDay + 1,
                                           1e300,
                                           -1e300,
                                           std::numeric_limits<double>::denorm_min(),
                                           -std::numeric_limits<double>::quiet_NaN()};
        return kEdges[(choice & 0x3F) % std::size(kEdges)];
    }
    const long first = DayNumber(std::clamp(year, 1, 9999), 1, 1);
    return static_cast<TDateTime>(first + (choice - 8) * 6) + ((choice & 1) != 0 ? 0.75 : 0);
}

void CheckMarks(Subject& s) {
    const std::vector<TVkYearCal::TDayMark>& marks = s.C().Marks();
    bool same = marks.size() == s.Marks.size();
    for (size_t i = 0; same && i < marks.size(); ++i) {
        same = marks[i].First == s.Marks[i].First && marks[i].Last == s.Marks[i].Last &&
               marks[i].Color == s.Marks[i].Color;
    }
    if (!same) {
        Fail("Marks holds %zu marks, not the %zu accepted", marks.size(), s.Marks.size());
    }
}

void MarkDays(Subject& s, TDateTime first, TDateTime last, TColor color) {
    FuzzedCalendar& c = s.C();
    const bool finite = std::isfinite(first) && std::isfinite(last);
    const double from = std::floor(std::min(first, last));
    const double to = std::floor(std::max(first, last));
    const bool valid = finite && from >= 1 && to <= kLastDay;
    const int paints = ControlPrivate(c).PaintCount();
    if (s.Recording) {
        s.Recording->Clear();
    }
    const bool accepted = c.MarkDays(first, last, color);
    if (accepted != valid && (finite || kCheckMarksRefuseNonFiniteDates)) {
        Fail("MarkDays(%g, %g) %s", first, last, accepted ? "was accepted" : "was refused");
    }
    const int expected = accepted && s.OnSurface && c.isVisible() ? 1 : 0;
    if (ControlPrivate(c).PaintCount() - paints != expected) {
        Fail("MarkDays painted %d times, not %d", ControlPrivate(c).PaintCount() - paints,
             expected);
    }
    if (s.Recording && !s.Recording->Calls().empty()) {
        Fail("a calendar without a parent drew on its device");
    }
    if (accepted) {
        if (valid) {
            s.Marks.push_back({static_cast<long>(from), static_cast<long>(to), color});
        } else {
            // Only while non-finite dates are let through: keep the model in step, without
            // converting a value no long holds.
            const TVkYearCal::TDayMark& mark = c.Marks().back();
            const auto day = [](TDateTime d) {
                return std::isfinite(d) ? static_cast<long>(std::clamp(d, -1e15, 1e15)) : 0L;
            };
            s.Marks.push_back({day(mark.First), day(mark.Last), mark.Color});
        }
    }
    CheckMarks(s);
}

// The accessible tree, walked down by the input's choices: each child knows its parent
// and its place, has a name, and is invisible while the calendar is. On the shown
// calendar a day's place is its cell, which a hit test of the tree and the layout
// arithmetic both find, and pressing it is a click on that day.
void Accessibility(Subject& s, std::uint8_t what, std::uint8_t first, std::uint8_t second) {
    FuzzedCalendar& c = s.C();
    if (s.OnSurface) {
        ReleaseAll(s);
    }
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&c);
    if (root == nullptr || !root->isValid() || root->object() != &c) {
        Fail("the calendar has no accessible interface of its own");
    }
    if (root->text(QAccessible::Name).isEmpty()) {
        Fail("the calendar's accessible name is empty");
    }
    QAccessibleInterface* node = root;
    for (const std::uint8_t choice : {first, second, static_cast<std::uint8_t>(what >> 2)}) {
        const int count = node->childCount();
        if (count <= 0) {
            break;
        }
        const int index = choice % count;
        QAccessibleInterface* child = node->child(index);
        if (child == nullptr || child->parent() != node || node->indexOfChild(child) != index) {
            Fail("accessible child %d of %d does not know its parent or its place", index, count);
        }
        if (child->isValid() && child->text(QAccessible::Name).isEmpty()) {
            Fail("accessible child %d of %d has no name", index, count);
        }
        const QAccessible::State state = child->state();
        if (!c.isVisible() && !state.invisible) {
            Fail("a hidden calendar's accessible child is not invisible");
        }
        if (state.focused && !c.hasFocus()) {
            Fail("an accessible child is focused while the calendar is not");
        }
        node = child;
    }
    QAccessibleActionInterface* actions = node->actionInterface();
    const bool pressable =
        node != root && node->childCount() == 0 && actions != nullptr &&
        actions->actionNames().contains(QAccessibleActionInterface::pressAction());
    if (!pressable || !s.OnSurface) {
        return;
    }
    // A day: where it stands and what a click there names.
    const PressState state = PressState::Of(c);
    const bool laidOut = LaidOut(c, state) && c.isVisible();
    std::optional<Pick> named;
    if (laidOut) {
        const QRect place = node->rect();
        if (place.isEmpty()) {
            Fail("a day of a shown calendar has no place");
        }
        QAccessibleInterface* hit = root;
        while (hit->childCount() > 0) {
            QAccessibleInterface* next = hit->childAt(place.center().x(), place.center().y());
            if (next == nullptr) {
                break;
            }
            hit = next;
        }
        if (hit != node) {
            Fail("the accessible hit test at the middle of a day finds another object");
        }
        const QPoint local = c.mapFromGlobal(place.center());
        if (!c.rect().contains(local)) {
            Fail("a day's accessible place lies outside the calendar");
        }
        named = PickByArithmetic(state, W16(local.x()), W16(local.y()));
    }
    if ((what & 1) == 0) {
        return;
    }
    const TDateTime before = c.SelectedDate();
    s.Seen = {};
    actions->doAction(QAccessibleActionInterface::pressAction());
    ForgetRouting(s);
    if (!c.isEnabled()) {
        if (s.Seen.Clicks != 0 || s.Seen.Downs != 0 || c.SelectedDate() != before) {
            Fail("pressing a day of a disabled calendar reached it");
        }
        return;
    }
    if (named && s.PicksDates()) {
        const auto expected =
            static_cast<TDateTime>(DayNumber(state.Year, named->Month, named->Day));
        if (c.SelectedDate() != expected) {
            Fail("pressing the day placed at %d/%d picked %.0f", named->Day, named->Month,
                 c.SelectedDate());
        }
        if ((s.Handlers & kOnClick) != 0 && (s.Seen.Clicks != 1 || s.Seen.ClickDate != expected)) {
            Fail("pressing a day gave %d OnClick", s.Seen.Clicks);
        }
        if (!node->state().selected) {
            Fail("the day pressed is not selected");
        }
    }
}

// Painting through a QPainter onto an image: the year decides alone whether it fails.
void PaintThroughPainter(Subject& s, std::uint8_t how) {
    FuzzedCalendar& c = s.C();
    QImage image(96, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if ((how & 1) != 0) {
        painter.scale(0.125, 0.125);
    }
    if ((how & 2) != 0) {
        painter.translate(-100, -40);
    }
    bool failed = false;
    try {
        c.PaintTo(painter);
    } catch (const EConvertError&) {
        failed = true;
    }
    if (!PaintFailedRight(c, failed)) {
        Fail("a paint of %d through a painter %s", c.Year(), failed ? "failed" : "did not fail");
    }
    // The recorded calendar's last picture no longer tells where its days are.
    s.LastPicture.reset();
}

// sizeHint is the size the next paint gives; the picture at a device pixel ratio holds
// that many more pixels each way, and at ratio 1 it is what the screen shows.
void PaintToImage(Subject& s, std::uint8_t how) {
    FuzzedCalendar& c = s.C();
    if (s.OnSurface) {
        ReleaseAll(s);
    }
    const QSize hint = c.sizeHint();
    if (s.OnSurface) {
        const int paints = ControlPrivate(c).PaintCount();
        c.Repaint();
        if (ControlPrivate(c).PaintCount() != paints &&
            QSize(std::max(0, c.Width()), std::max(0, c.Height())) != hint) {
            Fail("sizeHint is %d by %d, the paint sized the calendar %d by %d", hint.width(),
                 hint.height(), c.Width(), c.Height());
        }
        CheckPainted(s);
    }
    static constexpr qreal kRatios[] = {1, 1.5, 2};
    const qreal ratio = kRatios[how % std::size(kRatios)];
    // Bounded so a huge font makes no huge image.
    if (hint.width() * ratio * hint.height() * ratio > 3e6) {
        return;
    }
    QImage image;
    bool failed = false;
    try {
        image = c.PaintToImage(ratio);
    } catch (const EConvertError&) {
        failed = true;
    }
    s.LastPicture.reset();
    if (!PaintFailedRight(c, failed)) {
        Fail("an image of %d %s", c.Year(), failed ? "failed" : "did not fail");
    }
    if (failed) {
        return;
    }
    if (QSize(std::max(0, c.Width()), std::max(0, c.Height())) != hint) {
        Fail("sizeHint is %d by %d, PaintToImage settled on %d by %d", hint.width(), hint.height(),
             c.Width(), c.Height());
    }
    if (hint.isEmpty() != image.isNull() ||
        (!image.isNull() && (std::abs(image.width() - hint.width() * ratio) > 1 ||
                             std::abs(image.height() - hint.height() * ratio) > 1))) {
        Fail("an image at ratio %g of a calendar of %d by %d is %d by %d", ratio, hint.width(),
             hint.height(), image.width(), image.height());
    }
    if (s.OnSurface && ratio == 1 && !image.isNull() && c.isVisible() &&
        ControlPrivate(c).SurfaceOrigin() == QPoint(0, 0) &&
        ControlPrivate(c).Surface().size() == image.size() &&
        ControlPrivate(c).Surface().devicePixelRatio() == 1) {
        c.Repaint();
        if (ControlPrivate(c).Surface().convertToFormat(QImage::Format_RGB32) !=
            image.convertToFormat(QImage::Format_RGB32)) {
            Fail("the image at ratio 1 differs from what the screen shows");
        }
    }
}

// ---- Font values ----

QString FontName(std::uint8_t choice) {
    static const char* const kNames[] = {"Arial",
                                         "Liberation Sans",
                                         "Liberation Serif",
                                         "Liberation Mono",
                                         "DejaVu Sans",
                                         "System",
                                         "",
                                         "MS Sans Serif",
                                         "No Such Font",
                                         "a",
                                         "Z",
                                         "8",
                                         " ",
                                         "\xe9",
                                         "-",
                                         "Arial Bold Italic Narrow"};
    return QString::fromLatin1(kNames[choice % std::size(kNames)]);
}

// 0 (the default), small and ordinary sizes of either sign, and sizes no screen shows: Qt
// is asked for at most 2048 pixels, and draws above 128 without the device's glyph runs.
// A small set, since every new font costs its texts' shaping.
int FontValue(std::uint8_t choice) {
    static constexpr int kValues[] = {0,
                                      -1,
                                      1,
                                      -8,
                                      8,
                                      -13,
                                      13,
                                      -20,
                                      20,
                                      200,
                                      -300,
                                      2048,
                                      32767,
                                      -32768,
                                      std::numeric_limits<int>::max(),
                                      std::numeric_limits<int>::min()};
    return kValues[choice % std::size(kValues)];
}

// ---- One input ----

void Run(Input& in) {
    // Every input starts as the program does, and no press of an earlier input is near
    // enough in time to make a double click.
    DaysPerMonth[2] = 28;
    g_clock = (g_clock > (1 << 29) ? 1 : g_clock) + 100000;

    Subject shown;
    shown.OnSurface = true;
    Subject recorded;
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
    const std::int16_t charWidth = (metrics & 1) != 0 ? rawWidth : W16(rawWidth % 24);
    const std::int16_t charHeight = (metrics & 2) != 0 ? rawHeight : W16(rawHeight % 40);

    shown.Calendar = std::make_unique<FuzzedCalendar>(g_window);
    if (!shown.C().isVisible()) {
        Fail("a calendar created on a shown window is not shown");
    }
    recorded.Calendar = std::make_unique<FuzzedCalendar>();
    recorded.Recording = std::make_unique<RecordingDevice>(charWidth, charHeight);
    ControlPrivate(recorded.C()).SetDeviceOverride(recorded.Recording.get());
    Connect(shown, shownHandlers, columnsOnClick);
    Connect(recorded, recordedHandlers, columnsOnClick);

    Accessor(shown, shownYear != shown.C().Year(), [&](TVkYearCal& c) { c.SetYear(shownYear); });
    Accessor(recorded, false, [&](TVkYearCal& c) { c.SetYear(recordedYear); });
    if (recorded.C().Year() == shown.C().Year()) {
        // Two calendars of the same year would not tell their Februaries apart.
        const std::int16_t other = shown.C().Year() == 2000 ? 1999 : 2000;
        Accessor(recorded, false, [&](TVkYearCal& c) { c.SetYear(other); });
    }
    CheckPainted(shown);

    for (int step = 0; step < kMaxSteps && !in.Empty(); ++step) {
        const std::uint8_t op = in.Take<std::uint8_t>();
        Subject& s = (op & 0x80) != 0 ? recorded : shown;
        FuzzedCalendar& c = s.C();
        switch ((op & 0x7F) % kOperations) {
            case 0: {
                const std::int16_t value = in.Take<std::int16_t>();
                Accessor(s, value != c.Year(), [&](TVkYearCal& t) { t.SetYear(value); });
                break;
            }
            case 1: {
                const std::uint8_t value = in.Take<std::uint8_t>();
                const bool accepted =
                    value != c.NumColumns() &&
                    (value == 1 || value == 2 || value == 3 || value == 4 || value == 6);
                Accessor(s, accepted, [&](TVkYearCal& t) { t.SetNumColumns(value); });
                break;
            }
            case 2: {
                const std::uint8_t value = in.Take<std::uint8_t>();
                Accessor(s, value != c.VertDayGap() && value <= 50,
                         [&](TVkYearCal& t) { t.SetVertDayGap(value); });
                break;
            }
            case 3: {
                const std::uint8_t value = in.Take<std::uint8_t>();
                Accessor(s, value != c.HorzDayGap() && value >= 1,
                         [&](TVkYearCal& t) { t.SetHorzDayGap(value); });
                break;
            }
            case 4: {
                const std::uint8_t value = in.Take<std::uint8_t>();
                Accessor(s, value != c.VertMonthGap() && value >= 1,
                         [&](TVkYearCal& t) { t.SetVertMonthGap(value); });
                break;
            }
            case 5: {
                const std::uint8_t value = in.Take<std::uint8_t>();
                Accessor(s, value != c.HorzMonthGap() && value >= 1,
                         [&](TVkYearCal& t) { t.SetHorzMonthGap(value); });
                break;
            }
            case 6: {
                const std::uint8_t which = in.Take<std::uint8_t>();
                const TColor color = in.Take<std::int32_t>();
                switch (which % 6) {
                    case 0:
                        Accessor(s, color != c.MonthColor(),
                                 [&](TVkYearCal& t) { t.SetMonthColor(color); });
                        break;
                    case 1:
                        Accessor(s, color != c.SundayColor(),
                                 [&](TVkYearCal& t) { t.SetSundayColor(color); });
                        break;
                    case 2:
                        Accessor(s, color != c.WeekColor(),
                                 [&](TVkYearCal& t) { t.SetWeekColor(color); });
                        break;
                    case 3:
                        Accessor(s, color != c.CurDayColor(),
                                 [&](TVkYearCal& t) { t.SetCurDayColor(color); });
                        break;
                    case 4:
                        Accessor(s, color != c.LineColor(),
                                 [&](TVkYearCal& t) { t.SetLineColor(color); });
                        break;
                    default:
                        Invalidating(s, [&](TVkYearCal& t) { t.SetColor(color); });
                        break;
                }
                break;
            }
            case 7: {
                const bool value = (in.Take<std::uint8_t>() & 1) != 0;
                Accessor(s, value != c.Lines(), [&](TVkYearCal& t) { t.SetLines(value); });
                break;
            }
            case 8: {
                const bool value = (in.Take<std::uint8_t>() & 1) != 0;
                Accessor(s, value != c.DisplayYear(),
                         [&](TVkYearCal& t) { t.SetDisplayYear(value); });
                break;
            }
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
                const bool press = (op & 0x7F) % kOperations == 14;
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
            case 17:
                QCoreApplication::processEvents();
                break;
            case 18: {
                const std::uint8_t what = in.Take<std::uint8_t>();
                const bool value = (what & 2) != 0;
                ForgetRouting(s);
                if (what & 1) {
                    Invalidating(s, [&](TVkYearCal& t) { t.SetEnabled(value); });
                } else {
                    Invalidating(s, [&](TVkYearCal& t) { t.SetVisible(value); });
                }
                break;
            }
            case 19: {
                const TColor color = in.Take<std::int32_t>();
                Invalidating(s, [&](TVkYearCal& t) { t.Font()->SetColor(color); });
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
                    Invalidating(
                        s, [&](TVkYearCal& t) { t.resize(std::abs(a) * 8, std::abs(b) * 8); });
                } else {
                    Invalidating(s, [&](TVkYearCal& t) {
                        t.SetLeft(a * 4);
                        t.SetTop(b * 4);
                    });
                }
                break;
            }
            case 21: {
                const bool value = (in.Take<std::uint8_t>() & 1) != 0;
                const bool ends = c.KeyboardNavigation() && !value;
                Accessor(s, value != c.KeyboardNavigation(),
                         [&](TVkYearCal& t) { t.SetKeyboardNavigation(value); });
                // setFocus gives focus whatever the policy; ending keyboard use takes it away.
                if (c.KeyboardNavigation() != value || (ends && c.hasFocus())) {
                    Fail("KeyboardNavigation %d did not take, or left the calendar focused", value);
                }
                break;
            }
            case 22: {
                const QString name = LocaleName(in);
                Accessor(s, name != c.Locale(), [&](TVkYearCal& t) { t.SetLocale(name); });
                if (c.Locale() != name) {
                    Fail("Locale reads \"%s\" after a write of \"%s\"", qPrintable(c.Locale()),
                         qPrintable(name));
                }
                break;
            }
            case 23: {
                // Mostly near the range 1..7; any int when the top bit is set.
                const std::uint8_t choice = in.Take<std::uint8_t>();
                const int value =
                    (choice & 0x80) != 0 ? in.Take<std::int32_t>() : (choice & 0x0F) - 3;
                Accessor(s, value != c.FirstDayOfWeek() && value >= 1 && value <= 7,
                         [&](TVkYearCal& t) { t.SetFirstDayOfWeek(value); });
                break;
            }
            case 24: {
                const bool value = (in.Take<std::uint8_t>() & 1) != 0;
                Accessor(s, value != c.WeekNumbers(),
                         [&](TVkYearCal& t) { t.SetWeekNumbers(value); });
                break;
            }
            case 25: {
                const TColor color = in.Take<std::int32_t>();
                Accessor(s, color != c.WeekNumberColor(),
                         [&](TVkYearCal& t) { t.SetWeekNumberColor(color); });
                break;
            }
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
            case 28:
                Key(shown, in.Take<std::uint8_t>());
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
            default:
                PaintToImage(s, in.Take<std::uint8_t>());
                break;
        }
        CheckPainted(shown);
        if (PaintMayFail(shown.C())) {
            shown.HadInvalidYear = true;
        }
    }

    // Let go of every button, so the next input starts with none held.
    for (const TMouseButton button : {mbLeft, mbRight, mbMiddle}) {
        ShownRelease(shown, button, QPoint(0, 0), Qt::NoModifier);
    }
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

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt's teardown at exit runs after pieces it relies on are gone.
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    static std::vector<QString> errors;
    g_errors = &errors;
    ErrorReporting::SetReceiver([](const QString& message) { g_errors->push_back(message); });
    // A fixed today, so that a replay draws what the run that found it drew.
    const TDateTime today = static_cast<TDateTime>(DayNumber(2000, 2, 29));
    SetTodaySource([today] { return today; });
    // The independent arithmetic must agree with the calendar on known days first.
    if (Weekday(DayNumber(1997, 1, 1)) != 4 || Weekday(DayNumber(2000, 2, 29)) != 3 ||
        DayNumber(1, 1, 1) != 1) {
        Fail("the fuzz target's own calendar is wrong");
    }
    g_window = new QWidget;
    g_window->resize(kWindowWidth, kWindowHeight);
    g_window->show();
    QCoreApplication::processEvents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    Input in(data, size);
    Run(in);
    return 0;
}
