#pragma once
// The fuzz target's oracle: the calendar's dates, texts and layout worked out afresh,
// without the date routines or the geometry under test, and what the recording device
// shows of a paint.
#include <QImage>
#include <QPoint>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "RecordingDevice.h"
#include "YearCal.h"
#include "YearCal_p.h"

namespace fuzz {

[[noreturn]] __attribute__((format(printf, 1, 2))) void Fail(const char* format, ...);

// ---- The calendar, independently of the date routines under test ----

bool Encodable(int year);
bool IsLeap(int year);
int MonthLength(int year, int month);
// 1 is 1 January of the year 1, a Monday.
long DayNumber(int year, int month, int day);
// 1 = Sunday ... 7 = Saturday.
int Weekday(long dayNumber);
// Monday 1 ... Sunday 7.
int IsoWeekday(long dayNumber);
// The year the day falls in; any year, 10000 included.
int YearOf(long dayNumber);
// ISO 8601: weeks start on Monday, and week 1 holds the year's first Thursday.
int IsoWeek(long dayNumber);

// The day number of 31 December 9999, the last day a date can hold.
constexpr long kLastDay = 3652059;

struct Date {
    int Year;
    int Month;
    int Day;
};
Date DateOf(long dayNumber);

// MinDate and MaxDate as whole days, 0 for no bound.
struct Bounds {
    long Min = 0;
    long Max = 0;
    bool Allows(long day) const { return (Min == 0 || day >= Min) && (Max == 0 || day <= Max); }
};
// The day a write of MinDate or MaxDate keeps: 0 (or -0) for none, else the whole day of a
// date of 1..9999; nothing for a value that is dropped.
std::optional<long> BoundDay(TDateTime value);
// The year a month of the twelve from `firstMonth` of `year` stands in: the next one for
// the months before `firstMonth`.
inline int YearOfMonth(int year, int firstMonth, int month) {
    return month >= firstMonth ? year : year + 1;
}
// The first and last day of the twelve months from `firstMonth` of `year` that lie within
// the years 1 to 9999; first after last where none does.
std::pair<long, long> ShownDays(int year, int firstMonth);
// The shown days that the bounds let be picked; first after last where they leave none.
std::pair<long, long> PickableDays(int year, int firstMonth, const Bounds& bounds);

// A run of whole days, {0, 0} for none.
struct DayRange {
    long First = 0;
    long Last = 0;
    bool Holds(long day) const { return First != 0 && day >= First && day <= Last; }
    friend bool operator==(const DayRange&, const DayRange&) = default;
};
inline DayRange Between(long a, long b) {
    return {std::min(a, b), std::max(a, b)};
}

// The day the target gives the calendar as the system's date, so a replay draws what the
// run that found it drew.
long SystemToday();
// The day a paint shows as today; 0 for none.
long PaintedToday(const TVkYearCal& c);

// A paint fails where a month of the period lies in a year that cannot be encoded, and on
// nothing else; it draws the months before that one.
bool PaintMustFail(const TVkYearCal& c);
bool PaintFailedRight(const TVkYearCal& c, bool failed);

// ---- The locale's texts, from Qt's own locale data ----

// A known locale written right to left draws the calendar mirrored.
bool RightToLeft(const TVkYearCal& c);
// Day and week numbers in the locale's digits; an unknown name keeps Western ones.
QString Number(const TVkYearCal& c, int n);
// The offsets of the grapheme clusters' ends in a text.
std::vector<qsizetype> GraphemeEnds(const QString& text);
// A known locale's weekday headers, 1 = Sunday.
std::array<QString, 7> WeekdayHeaders(const QString& localeName);

// ---- The layout arithmetic, written out afresh ----

// The original machine's 16-bit arithmetic wraps.
inline std::int16_t W16(long value) {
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
    int FirstMonth = 1;   // the month of the first block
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
                c.FirstMonth(),
                RightToLeft(c),
                RightToLeft(c) ? W16(c.Width()) : std::int16_t{0}};
    }
    // The left-to-right column a pixel column shows, and back: x and W-1-x.
    std::int16_t Unmirrored(std::int16_t x) const { return Mirrored ? W16(Width - 1 - x) : x; }
    std::int16_t CellPitch() const { return W16(2 * DigitWidth + HorzDayGap); }
    std::int16_t RowPitch() const { return W16(RowHeight + VertDayGap); }
    // Blocks run round the year from FirstMonth, each month in its own year.
    int BlockOf(int month) const { return (month - FirstMonth + 12) % 12; }
    int MonthOfBlock(int block) const { return (block + FirstMonth - 1) % 12 + 1; }
    int MonthYear(int month) const { return YearOfMonth(Year, FirstMonth, month); }
    bool PeriodEncodable() const {
        return Encodable(Year) && (FirstMonth == 1 || Encodable(Year + 1));
    }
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

using Outline = std::array<TPoint, 4>;

struct Picture {
    // In the order drawn, from FirstMonth on.
    struct Block {
        int Month = 0;
        int Year = 0;
        int Top = 0;                   // of the title row
        int RowPitch = 0;              // from one text row to the next
        std::array<int, 7> Columns{};  // left edges (left to right), first weekday first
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
    QString Name;
    QString Details;
};

// The model's marks that cover a date, in the order given: none for a date no mark can
// hold (not a number, before the year 1, after 9999).
std::vector<Mark> MarksCovering(const std::vector<Mark>& marks, TDateTime date);
// A mark as MarkDays and SetMarks take it: whole days in order, or nothing when a date is
// refused.
std::optional<Mark> Accepted(const TVkYearCal::TDayMark& mark);

// A press meets a zero divisor before the first paint or with a font that measures
// nothing; the calendar ignores it.
bool Placeable(const PressState& s);
// The month whose block answers for a placeable press at (x, y).
int MonthByArithmetic(const PressState& s, std::int16_t x, std::int16_t y);
// The day a press at (x, y) names, for a placeable press on a month whose year can be
// encoded.
Pick PickByArithmetic(const PressState& s, std::int16_t x, std::int16_t y);
// Right to left the outline's points are mirrored.
Outline Mirror(const PressState& s, Outline outline);
// The bracket around a day's cell, open to the left (to the right when mirrored).
Outline OutlineByArithmetic(const PressState& s, int year, Pick pick);
// The layout of the last paint is that of the current properties and fits in 16 bits, so
// a day's cell lies inside the control and its middle names it.
bool LaidOut(const TVkYearCal& c, const PressState& state);
// The layout a pick by key or screen reader on the shown calendar meets: where the font
// measures otherwise than at the last paint, the pick lays the days out anew first.
// Nothing where the last paint's layout holds.
std::optional<PressState> RelaidForPick(const TVkYearCal& c, const PressState& state);
// The day whose two-digit number box holds the point of a laid-out calendar, else 0.
long DateByArithmetic(const PressState& s, std::int16_t x, std::int16_t y);

// ---- What the recording device saw of the last paint ----

// Reads the paint's texts month by month and checks them against the arithmetic; the
// days of `selected` show as selected while SelectionMode is not None.
Picture ReadPicture(const RecordingDevice& device, const TVkYearCal& c,
                    const std::vector<Mark>& marks, const Bounds& bounds, DayRange selected);
// The day drawn under a point inside the control, as the picture shows it.
Pick PickFromPicture(const Picture& p, int x, int y);
Outline OutlineFromPicture(const Picture& p, Pick pick);

// ---- The surface ----

// Whether the surface after a press differs from the one before exactly by the outline.
bool DiffersByOutline(const QImage& before, const QImage& after, QPoint origin,
                      const std::optional<Outline>& outline);

// ---- The keyboard ----

bool PicksByKey(int key);
// Where a key moves the keyboard's day among the days that may be picked (`within`, of
// the days `shown`), or nothing where that is left open.
std::optional<long> KeyMoves(int key, bool ctrl, bool mirrored, long from,
                             std::pair<long, long> shown, std::pair<long, long> within);

}  // namespace fuzz
