// The fuzz target's oracle: independent date arithmetic, the locale's texts, the layout
// arithmetic and the reading of the recorded picture.
#include "FuzzOracle.h"

#include <QFontMetrics>
#include <QLocale>
#include <QRect>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <utility>

#include "ImageDevice.h"
#include "YearCalTables.h"

namespace fuzz {

[[noreturn]] __attribute__((format(printf, 1, 2))) void Fail(const char* format, ...) {
    std::fprintf(stderr, "yearcal-fuzz: ");
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fprintf(stderr, "\n");
    std::abort();
}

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

std::optional<long> BoundDay(TDateTime value) {
    if (value == 0) {
        return 0;
    }
    if (!std::isfinite(value) || value < 1 || value >= kLastDay + 1) {
        return std::nullopt;
    }
    return static_cast<long>(std::floor(value));
}

std::pair<long, long> ShownDays(int year, int firstMonth) {
    long first = 1;
    long last = 0;
    for (int block = 0; block < 12; ++block) {
        const int month = (firstMonth - 1 + block) % 12 + 1;
        const int monthYear = YearOfMonth(year, firstMonth, month);
        if (!Encodable(monthYear)) {
            continue;
        }
        if (first > last) {
            first = DayNumber(monthYear, month, 1);
        }
        last = DayNumber(monthYear, month, MonthLength(monthYear, month));
    }
    return {first, last};
}

std::pair<long, long> PickableDays(int year, int firstMonth, const Bounds& bounds) {
    const auto [first, last] = ShownDays(year, firstMonth);
    if (first > last) {
        return {1, 0};
    }
    return {bounds.Min == 0 ? first : std::max(first, bounds.Min),
            bounds.Max == 0 ? last : std::min(last, bounds.Max)};
}

long SystemToday() {
    return DayNumber(2000, 2, 29);
}

long PaintedToday(const TVkYearCal& c) {
    if (c.Today() == TVkYearCal::NoToday) {
        return 0;
    }
    return c.Today() == 0 ? SystemToday() : static_cast<long>(c.Today());
}

bool PaintMustFail(const TVkYearCal& c) {
    return !Encodable(c.Year()) || (c.FirstMonth() != 1 && !Encodable(c.Year() + 1));
}

bool PaintFailedRight(const TVkYearCal& c, bool failed) {
    return failed == PaintMustFail(c);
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

// A press meets a zero divisor before the first paint or with a font that measures
// nothing; the calendar ignores it.
bool Placeable(const PressState& s) {
    return s.MonthWidth != 0 && s.MonthHeight != 0 && s.CellPitch() != 0 && s.RowPitch() != 0;
}

int MonthByArithmetic(const PressState& s, std::int16_t x, std::int16_t y) {
    const std::int16_t a = W16(s.Unmirrored(x) + s.HorzDayGap / 2);
    const std::int16_t b = W16(y + s.VertDayGap / 2);
    const std::int16_t block = W16(W16(b / s.MonthHeight) * s.Columns + W16(a / s.MonthWidth));
    return s.MonthOfBlock(std::clamp<int>(block, 0, 11));
}

Pick PickByArithmetic(const PressState& s, std::int16_t x, std::int16_t y) {
    const int month = MonthByArithmetic(s, x, y);
    const int year = s.MonthYear(month);
    x = s.Unmirrored(x);
    const std::int16_t pitch = s.CellPitch();
    const std::int16_t rowPitch = s.RowPitch();
    const std::int16_t a = W16(x + s.HorzDayGap / 2);
    // A point on a week number counts for the first day column of its row.
    const std::int16_t dayColumn =
        W16(W16(W16(W16(a % s.MonthWidth) - s.HorzMonthGap / 2) / pitch) - s.WeekColumns);
    const std::int16_t b = W16(y + s.VertDayGap / 2);
    const std::int16_t weekRow =
        W16(W16(W16(W16(b % s.MonthHeight) - s.VertMonthGap / 2) / rowPitch) - 2);
    const int day =
        std::clamp<int>(std::clamp<int>(weekRow, 0, 5) * 7 + std::clamp<int>(dayColumn, 0, 6) + 1 -
                            s.FirstColumn(year, month),
                        1, MonthLength(year, month));
    return Pick{month, day};
}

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
    const int block = s.BlockOf(pick.Month);
    const std::int16_t left = W16(s.HorzMonthGap / 2 + block % s.Columns * s.MonthWidth +
                                  (s.WeekColumns + slot % 7) * s.CellPitch());
    const std::int16_t top =
        W16(s.VertMonthGap / 2 + block / s.Columns * s.MonthHeight + (slot / 7 + 2) * s.RowPitch());
    const std::int16_t right = W16(left + 2 * s.DigitWidth + 1);
    const std::int16_t bottom = W16(top + s.RowHeight);
    return Mirror(s,
                  {{{W16(left - 1), top}, {right, top}, {right, bottom}, {W16(left - 1), bottom}}});
}

std::vector<Mark> MarksCovering(const std::vector<Mark>& marks, TDateTime date) {
    std::vector<Mark> covering;
    if (!std::isfinite(date) || date < 1 || date >= kLastDay + 1) {
        return covering;
    }
    const auto day = static_cast<long>(std::floor(date));
    for (const Mark& mark : marks) {
        if (mark.First <= day && day <= mark.Last) {
            covering.push_back(mark);
        }
    }
    return covering;
}

std::optional<Mark> Accepted(const TVkYearCal::TDayMark& mark) {
    const bool finite = std::isfinite(mark.First) && std::isfinite(mark.Last);
    const double from = std::floor(std::min(mark.First, mark.Last));
    const double to = std::floor(std::max(mark.First, mark.Last));
    if (!finite || from < 1 || to > kLastDay) {
        return std::nullopt;
    }
    return Mark{static_cast<long>(from), static_cast<long>(to), mark.Color, mark.Name,
                mark.Details};
}

// The background a day's number stands on: the last mark that covers it wins.
namespace {

// Reads a paint's texts month by month: title, the seven weekday headers, the days and,
// before or after them, the week numbers; each checked against the arithmetic.
class PictureReader {
public:
    PictureReader(const RecordingDevice& device, const TVkYearCal& c,
                  const std::vector<Mark>& marks, const Bounds& bounds, DayRange selected)
        : c_(c),
          s_(PressState::Of(c)),
          marks_(marks),
          bounds_(bounds),
          selected_(c.SelectionMode() != TVkYearCal::TSelectionMode::None ? selected : DayRange{}),
          today_(PaintedToday(c)),
          texts_(device.CallsOf(RecordingDevice::Kind::TextOut)),
          fills_(device.CallsOf(RecordingDevice::Kind::FillRect)),
          headers_(TVkYearCal::IsKnownLocale(c.Locale()) ? WeekdayHeaders(c.Locale())
                                                         : BuiltInHeaders()) {}

    Picture Read() {
        picture_.PaintedWith = s_;
        picture_.Width = c_.Width();
        picture_.Height = c_.Height();
        const long pitch = 2L * s_.DigitWidth + s_.HorzDayGap;
        const long rowPitch = static_cast<long>(s_.RowHeight) + s_.VertDayGap;
        const long width = (pitch * (7 + s_.WeekColumns) + s_.HorzMonthGap) * s_.Columns +
                           s_.HorzMonthGap + s_.HorzDayGap;
        const long height =
            (rowPitch * 8 + s_.VertMonthGap) * (12 / s_.Columns) + s_.VertMonthGap + s_.VertDayGap;
        picture_.Readable = s_.DigitWidth >= 0 && s_.RowHeight >= 0 && pitch > 0 && rowPitch > 0 &&
                            width <= std::numeric_limits<std::int16_t>::max() &&
                            height <= std::numeric_limits<std::int16_t>::max();
        // A paint stops at the first month whose year cannot be encoded, after its title
        // and weekday headers.
        for (int block = 0; block < 12 && Encodable(year_); ++block) {
            ReadMonth(block);
        }
        if (at_ != texts_.size()) {
            Fail("texts drawn after the last block that could be drawn (of %d)", year_);
        }
        // The background first, then the bands or bars of the marked days in their order.
        if (fills_.size() != markFills_.size() + 1) {
            Fail("%zu rectangles filled, not %zu", fills_.size(), markFills_.size() + 1);
        }
        for (size_t i = 0; i < markFills_.size(); ++i) {
            const RecordingDevice::Call& fill = fills_[i + 1];
            if (!(fill.Rect == markFills_[i].Rect) || fill.Color != markFills_[i].Color) {
                Fail("fill %zu of the marks is [%d,%d,%d,%d] in %d, not [%d,%d,%d,%d] in %d", i,
                     fill.Rect.Left, fill.Rect.Top, fill.Rect.Right, fill.Rect.Bottom, fill.Color,
                     markFills_[i].Rect.Left, markFills_[i].Rect.Top, markFills_[i].Rect.Right,
                     markFills_[i].Rect.Bottom, markFills_[i].Color);
            }
        }
        return picture_;
    }

private:
    // An unknown locale name keeps the built-in letters.
    static std::array<QString, 7> BuiltInHeaders() {
        std::array<QString, 7> headers;
        for (size_t k = 0; k < headers.size(); ++k) {
            headers[k] = QString(QLatin1Char(WeekDayLetters[k]));
        }
        return headers;
    }

    // The left-to-right left edge of the two-digit box a text was drawn in: a text of one
    // grapheme (one-digit numbers among them) stands at the box's middle, a longer one ends
    // at its right edge, and right to left the box is mirrored.
    int BoxOf(const RecordingDevice::Call& text) const {
        const int x = text.Points.front().X;
        const int box =
            GraphemeEnds(text.Text).size() == 1
                ? x - s_.DigitWidth
                : x + s_.DigitWidth * static_cast<int>(text.Text.size()) - 2 * s_.DigitWidth;
        return s_.Mirrored ? s_.Width - box - 2 * s_.DigitWidth : box;
    }

    // Block b shows month FirstMonth + b round the year, in that month's own year, which
    // the title names with DisplayYear.
    void ReadMonth(int index) {
        Picture::Block& block = picture_.Blocks[static_cast<size_t>(index)];
        const int month = s_.MonthOfBlock(index);
        block.Month = month;
        block.Year = s_.MonthYear(month);
        year_ = block.Year;
        const size_t titles = c_.DisplayYear() ? 2 : 1;
        if (at_ + titles + 7 > texts_.size()) {
            Fail("month %d of %d was not drawn whole", month, year_);
        }
        const QString& title = texts_[at_ + titles - 1].Text;
        if (title != c_.MonthTitle(month) ||
            (c_.DisplayYear() && texts_[at_].Text != QString::number(year_))) {
            Fail("block %d is titled \"%s\" \"%s\", not month %d of %d", index,
                 qPrintable(texts_[at_].Text), qPrintable(title), month, year_);
        }
        block.Top = texts_[at_].Points.front().Y;
        at_ += titles;
        header_ = texts_[at_].Points.front().Y;
        ReadHeaders(month, block);
        if (!Encodable(year_)) {
            return;
        }
        block.RowPitch = header_ - block.Top;
        block.Days = MonthLength(year_, month);
        const std::vector<int> weeks = WeeksOf(month, block.Days);
        const auto [daysAt, weeksAt] = FindNumbers(month, block.Days, weeks);
        at_ += static_cast<size_t>(block.Days) + weeks.size();
        CheckDays(month, block, daysAt);
        if (picture_.Readable) {
            CheckWeeks(month, block, weeks, weeksAt);
        }
    }

    void ReadHeaders(int month, Picture::Block& block) {
        for (size_t k = 0; k < 7; ++k) {
            const RecordingDevice::Call& header = texts_[at_ + k];
            const int weekday = (s_.FirstDay - 1 + static_cast<int>(k)) % 7 + 1;
            const QString& expected = headers_[static_cast<size_t>(weekday - 1)];
            if (header.Text != expected || header.Text.isEmpty() ||
                header.Text != c_.WeekdayLetter(weekday)) {
                Fail("month %d: the header of weekday %d in \"%s\" reads \"%s\", not \"%s\"", month,
                     weekday, qPrintable(c_.Locale()), qPrintable(header.Text),
                     qPrintable(expected));
            }
            block.Columns[k] = BoxOf(header);
        }
        at_ += 7;
    }

    // Each week row's number: the ISO week of the row's one Monday.
    std::vector<int> WeeksOf(int month, int days) const {
        const int firstColumn = s_.FirstColumn(year_, month);
        const long first = DayNumber(year_, month, 1);
        const int rows = s_.WeekColumns != 0 ? (firstColumn + days + 6) / 7 : 0;
        std::vector<int> weeks;
        for (int row = 0; row < rows; ++row) {
            const long start = first - firstColumn + 7L * row;
            weeks.push_back(IsoWeek(start + (8 - IsoWeekday(start)) % 7));
        }
        return weeks;
    }

    bool ReadsAs(size_t from, const std::vector<int>& numbers) const {
        for (size_t i = 0; i < numbers.size(); ++i) {
            if (from + i >= texts_.size() || texts_[from + i].Text != Number(c_, numbers[i])) {
                return false;
            }
        }
        return true;
    }

    // Where the days and the week numbers start: days first, or weeks first.
    std::pair<size_t, size_t> FindNumbers(int month, int days, const std::vector<int>& weeks) {
        std::vector<int> numbers(static_cast<size_t>(days));
        for (int day = 1; day <= days; ++day) {
            numbers[static_cast<size_t>(day - 1)] = day;
        }
        if (ReadsAs(at_, numbers) && ReadsAs(at_ + numbers.size(), weeks)) {
            return {at_, at_ + numbers.size()};
        }
        if (!(ReadsAs(at_, weeks) && ReadsAs(at_ + weeks.size(), numbers))) {
            Fail("month %d of %d was not drawn with its days 1 to %d and %zu week numbers", month,
                 year_, days, weeks.size());
        }
        return {at_ + weeks.size(), at_};
    }

    // What a marked day shows besides its number in the mark style: a band per mark down
    // the number's box (at most four) under a number without background, or a bar of two
    // pixels per mark at the box's bottom (at most three); beyond those the last shows the
    // last mark. A selected day's box is filled in SelectionColor over its marks, and only
    // underlines still show on it. Gives the background the number stands on.
    std::optional<TColor> ExpectMarkFills(const RecordingDevice::Call& text, int day,
                                          const std::vector<Mark>& on, bool selected) {
        // As drawn: a one-digit number stands in the right half of the box, whose left edge
        // wraps in 16 bits as every coordinate of the picture does.
        const int left =
            day <= 9 ? W16(text.Points.front().X - s_.DigitWidth) : text.Points.front().X;
        const int right = left + 2 * s_.DigitWidth;
        const int top = text.Points.front().Y;
        const int height = s_.RowHeight;
        const TVkYearCal::TMarkStyle style = c_.MarkStyle();
        if (selected) {
            RecordingDevice::Call fill;
            fill.Color = c_.SelectionColor();
            fill.Rect = TRect{left, top, right, top + height};
            markFills_.push_back(fill);
            if (on.empty() || style != TVkYearCal::TMarkStyle::Underline) {
                return std::nullopt;
            }
        }
        if (on.empty()) {
            return c_.Color();
        }
        if (style == TVkYearCal::TMarkStyle::Fill) {
            return on.back().Color;
        }
        const bool stripes = style == TVkYearCal::TMarkStyle::Stripes;
        const int shown = std::min<int>(static_cast<int>(on.size()), stripes ? 4 : 3);
        for (int i = 0; i < shown; ++i) {
            RecordingDevice::Call fill;
            fill.Color = on[i + 1 == shown ? on.size() - 1 : static_cast<size_t>(i)].Color;
            fill.Rect = stripes ? TRect{left, top + height * i / shown, right,
                                        top + height * (i + 1) / shown}
                                : TRect{left, top + height - 2 * (shown - i), right,
                                        top + height - 2 * (shown - i) + 2};
            markFills_.push_back(fill);
        }
        return stripes || selected ? std::nullopt : std::optional(c_.Color());
    }

    // A day's number: in SelectionTextColor where selected, then in DisabledColor outside
    // the bounds, whatever else the day is, then today's colour, then the Sundays' wherever
    // their column stands.
    TColor NumberColour(long date) const {
        if (selected_.Holds(date)) {
            return c_.SelectionTextColor();
        }
        if (!bounds_.Allows(date)) {
            return c_.DisabledColor();
        }
        if (date == today_) {
            return c_.CurDayColor();
        }
        return Weekday(date) == 1 ? c_.SundayColor() : c_.Font()->Color();
    }

    // Each day is drawn in its colour on its marks' colour, in its weekday's column, after
    // the day before.
    void CheckDays(int month, Picture::Block& block, size_t daysAt) {
        const long first = DayNumber(year_, month, 1);
        for (int day = 1; day <= block.Days; ++day) {
            const RecordingDevice::Call& text = texts_[daysAt + static_cast<size_t>(day - 1)];
            const std::optional<TColor> background =
                ExpectMarkFills(text, day, MarksCovering(marks_, first + day - 1),
                                selected_.Holds(first + day - 1));
            if (text.Background != background) {
                Fail("%d/%d/%d stands on colour %d, not %d (selected %ld..%ld)", day, month, year_,
                     text.Background.value_or(-1), background.value_or(-1), selected_.First,
                     selected_.Last);
            }
            if (text.Color != NumberColour(first + day - 1)) {
                Fail("%d/%d/%d is drawn in colour %d, not %d (bounds %ld..%ld, selected %ld..%ld)",
                     day, month, year_, text.Color, NumberColour(first + day - 1), bounds_.Min,
                     bounds_.Max, selected_.First, selected_.Last);
            }
            if (!picture_.Readable) {
                continue;
            }
            const TPoint corner = text.Points.front();
            const auto column = std::find(block.Columns.begin(), block.Columns.end(), BoxOf(text));
            const int below = corner.Y - header_;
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
                if (slot != s_.FirstColumn(year_, month)) {
                    Fail("the 1st of month %d of %d is drawn under the wrong weekday", month,
                         year_);
                }
            } else if (slot != block.FirstSlot + day - 1) {
                Fail("day %d of month %d does not follow day %d", day, month, day - 1);
            }
        }
    }

    // Week numbers stand in the column before the first day column, on their rows.
    void CheckWeeks(int month, const Picture::Block& block, const std::vector<int>& weeks,
                    size_t weeksAt) const {
        const int left = block.Columns[0] - (2 * s_.DigitWidth + s_.HorzDayGap);
        for (size_t r = 0; r < weeks.size(); ++r) {
            const TPoint corner = texts_[weeksAt + r].Points.front();
            if (BoxOf(texts_[weeksAt + r]) != left ||
                corner.Y != header_ + static_cast<int>(r + 1) * block.RowPitch) {
                Fail("week number %d of month %d is drawn at (%d, %d), not beside its row",
                     weeks[r], month, corner.X, corner.Y);
            }
        }
    }

    const TVkYearCal& c_;
    const PressState s_;
    const std::vector<Mark>& marks_;
    const Bounds bounds_;
    const DayRange selected_;
    const long today_;
    const std::vector<RecordingDevice::Call> texts_;
    const std::vector<RecordingDevice::Call> fills_;
    std::vector<RecordingDevice::Call> markFills_;  // as the days read so far ask for them
    const std::array<QString, 7> headers_;
    Picture picture_;
    size_t at_ = 0;   // the next text to read
    int header_ = 0;  // the top of the current month's header row
    int year_ = 1;    // the current month's year
};

}  // namespace

Picture ReadPicture(const RecordingDevice& device, const TVkYearCal& c,
                    const std::vector<Mark>& marks, const Bounds& bounds, DayRange selected) {
    return PictureReader(device, c, marks, bounds, selected).Read();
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
    const Picture::Block& block = p.Blocks[static_cast<size_t>(blockRow * columns + blockColumn)];
    const int month = block.Month;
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
    const Picture::Block& block = p.Blocks[static_cast<size_t>(p.PaintedWith.BlockOf(pick.Month))];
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
static std::map<std::pair<int, int>, bool> FlippedPixels(const Outline& outline,
                                                         const QRect& surface) {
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

// The layout of the last paint is that of the current properties and fits in 16 bits, so
// a day's cell lies inside the control and its middle names it.
bool LaidOut(const TVkYearCal& c, const PressState& state) {
    if (!state.Plain() || !state.PeriodEncodable()) {
        return false;
    }
    const long width = state.Columns * static_cast<long>(state.MonthWidth) +
                       2 * (state.HorzMonthGap / 2) - state.HorzMonthGap - state.HorzDayGap;
    const long height = 12 / state.Columns * static_cast<long>(state.MonthHeight) +
                        2 * (state.VertMonthGap / 2) - state.VertMonthGap - state.VertDayGap;
    return c.Width() == width && c.Height() == height && c.size() == QSize(c.Width(), c.Height());
}

std::optional<PressState> RelaidForPick(const TVkYearCal& c, const PressState& state) {
    const QFontMetrics metrics(ImageDevice::QtFont(c.Font()->Description()));
    const std::int16_t rowHeight = W16(metrics.height());
    const std::int16_t digitWidth = W16(metrics.horizontalAdvance(QStringLiteral("8")));
    if (rowHeight == state.RowHeight && digitWidth == state.DigitWidth) {
        return std::nullopt;
    }
    PressState relaid = state;
    relaid.RowHeight = rowHeight;
    relaid.DigitWidth = digitWidth;
    relaid.MonthWidth =
        W16((2 * digitWidth + state.HorzDayGap) * (7 + state.WeekColumns) + state.HorzMonthGap);
    relaid.MonthHeight = W16((state.VertDayGap + rowHeight) * 8 + state.VertMonthGap);
    return relaid;
}

long DateByArithmetic(const PressState& s, std::int16_t x, std::int16_t y) {
    // A month whose year cannot be encoded has no days.
    const int year = s.MonthYear(MonthByArithmetic(s, x, y));
    if (!Encodable(year)) {
        return 0;
    }
    const Pick pick = PickByArithmetic(s, x, y);
    const int slot = s.FirstColumn(year, pick.Month) + pick.Day - 1;
    const int block = s.BlockOf(pick.Month);
    const long left = s.HorzMonthGap / 2 + block % s.Columns * s.MonthWidth +
                      (s.WeekColumns + slot % 7) * s.CellPitch();
    const long top =
        s.VertMonthGap / 2 + block / s.Columns * s.MonthHeight + (slot / 7 + 2) * s.RowPitch();
    const long at = s.Unmirrored(x);
    const bool inside =
        at >= left && at < left + 2 * s.DigitWidth && y >= top && y < top + s.RowHeight;
    return inside ? DayNumber(year, pick.Month, pick.Day) : 0;
}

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

bool PicksByKey(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Where a key moves the keyboard's day: by a day or a week, to the month's or the shown
// days' first or last day, or to the same day of the month before or after (its last day
// where that month is shorter, and no move where that month is not shown); never past the
// first or last day that may be picked. Nothing for a key that does not move it, or whose
// meaning with these modifiers is left open.
std::optional<long> KeyMoves(int key, bool ctrl, bool mirrored, long from,
                             std::pair<long, long> shown, std::pair<long, long> within) {
    const Date d = DateOf(from);
    const auto [first, last] = within;
    // Across the turn of the year, but not off the days shown: there it stays.
    const auto sameDayOf = [&](int step) {
        const int month = (d.Month + step + 11) % 12 + 1;
        const int year = d.Year + (d.Month + step < 1 ? -1 : d.Month + step > 12 ? 1 : 0);
        if (!Encodable(year)) {
            return from;
        }
        const long to = DayNumber(year, month, std::min(d.Day, MonthLength(year, month)));
        return to >= shown.first && to <= shown.second ? to : from;
    };
    long to = 0;
    switch (key) {
        case Qt::Key_Home:
            to = ctrl ? shown.first : DayNumber(d.Year, d.Month, 1);
            break;
        case Qt::Key_End:
            to = ctrl ? shown.second : DayNumber(d.Year, d.Month, MonthLength(d.Year, d.Month));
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
                    to = sameDayOf(-1);
                    break;
                case Qt::Key_PageDown:
                    to = sameDayOf(1);
                    break;
                default:
                    return std::nullopt;
            }
    }
    return std::clamp(to, first, last);
}

}  // namespace fuzz
