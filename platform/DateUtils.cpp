/*
 * Counts days with std::chrono, offset so that kDayOne is day 1. EncodeDate checks the parts and
 * counts from kDayOne. DecodeDate reverses this for whole days 1 to kLastEncodableDay, and ToQDate
 * and FromQDate go through these two. DayOfWeek and IsoWeekNumber work on the floor of the day
 * number. Date reads the source kept by TodaySource when one is set, or the system clock
 * otherwise.
 */
#include "DateUtils.h"

#include <QDate>
#include <array>
#include <chrono>
#include <cmath>

namespace {

using namespace std::chrono;

constexpr sys_days kDayOne = sys_days{year{1} / January / 1};
// 31 December 9999 is day 3652059.
constexpr TDateTime kLastEncodableDay =
    (sys_days{year{9999} / December / 31} - kDayOne).count() + 1;

// A function-local static exists before its first use. An empty function means the system clock is
// used.
std::function<TDateTime()>& TodaySource() {
    static std::function<TDateTime()> source;
    return source;
}

}  // namespace

const char* const EConvertError::kInvalidDateMessage =
    "Argumento inválido para decodificação de data";

EConvertError::EConvertError() : std::runtime_error(kInvalidDateMessage) {}

// 1900 is not a leap year and 2000 is.
bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kLengths = {31, 28, 31, 30, 31, 30,
                                                     31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year)) {
        return 29;
    }
    return kLengths[static_cast<size_t>(month - 1)];
}

TDateTime EncodeDate(int y, int m, int d) {
    // The month is checked before DaysInMonth runs, because DaysInMonth indexes its table by month
    // and || stops at the first failing check.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) {
        throw EConvertError();
    }
    const sys_days date{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}};
    // EncodeDate(1, 1, 2) is 1 day past kDayOne, plus 1, which gives day 2.
    return static_cast<TDateTime>((date - kDayOne).count() + 1);
}

void DecodeDate(TDateTime date, std::uint16_t& y, std::uint16_t& m, std::uint16_t& d) {
    y = m = d = 0;
    // Beyond the last encodable day the parts would not fit the library's 16-bit words.
    if (!(date >= 1 && date <= kLastEncodableDay)) {
        return;
    }
    // floor drops any fraction of a day. Day 1 is kDayOne plus 0 days.
    const year_month_day ymd{kDayOne + days{static_cast<int>(std::floor(date)) - 1}};
    y = static_cast<std::uint16_t>(static_cast<int>(ymd.year()));
    m = static_cast<std::uint16_t>(static_cast<unsigned>(ymd.month()));
    d = static_cast<std::uint16_t>(static_cast<unsigned>(ymd.day()));
}

QDate ToQDate(TDateTime date) {
    std::uint16_t y, m, d;
    DecodeDate(date, y, m, d);
    return y == 0 ? QDate() : QDate(y, m, d);
}

TDateTime FromQDate(const QDate& date) {
    // A QDate can lie outside the years 1 to 9999. Such a date returns 0 here instead of making
    // EncodeDate throw.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) {
        return 0;
    }
    return EncodeDate(date.year(), date.month(), date.day());
}

int DayOfWeek(TDateTime date) {
    // Day 1, 1 January of the year 1, was a Monday.
    const std::int64_t whole = static_cast<std::int64_t>(std::floor(date));
    // In C++ % keeps the sign of a negative day, so 7 is added before the second %. Day 1 gives 1
    // + 1 = 2 (Monday), and day -1 gives (-1 + 7) % 7 + 1 = 7 (Saturday).
    return static_cast<int>(((whole % 7) + 7) % 7) + 1;
}

int IsoWeekNumber(TDateTime date) {
    // Far enough for any week a calendar shows, and within the calendar types' years.
    if (!(date > -kLastEncodableDay && date < 2 * kLastEncodableDay)) {
        return 0;
    }
    const int mondayFirst = (DayOfWeek(date) + 5) % 7;  // Monday 0 ... Sunday 6
    // The week belongs to the year of its Thursday, which may lie past 31 December 9999
    // (or before the year 1): counted on the calendar types, which reach further than
    // the encodable dates.
    const sys_days thursday =
        kDayOne + days{static_cast<std::int64_t>(std::floor(date)) - 1 - mondayFirst + 3};
    const sys_days newYear{year_month_day{thursday}.year() / January / 1};
    return static_cast<int>((thursday - newYear).count() / 7 + 1);
}

TDateTime Date() {
    if (TodaySource()) {
        // A set source wins over the clock.
        return TodaySource()();
    }
    const QDate today = QDate::currentDate();
    return EncodeDate(today.year(), today.month(), today.day());
}

void SetTodaySource(std::function<TDateTime()> source) {
    TodaySource() = std::move(source);
}

QString IntToStr(std::int64_t value) {
    return QString::number(value);
}

const QString& LongMonthName(int month) {
    static const std::array<QString, 12> kNames = {
        QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
        QStringLiteral("Abril"),   QStringLiteral("Maio"),      QStringLiteral("Junho"),
        QStringLiteral("Julho"),   QStringLiteral("Agosto"),    QStringLiteral("Setembro"),
        QStringLiteral("Outubro"), QStringLiteral("Novembro"),  QStringLiteral("Dezembro"),
    };
    return kNames[static_cast<size_t>(month - 1)];
}
