#include "EventValues.h"

#include <QDateTime>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <set>
#include <tuple>

namespace {

// A rule that takes more steps than this before the days shown end (every second since
// 1970, say) gives up rather than work for seconds: libical takes about a microsecond a
// step.
constexpr int kMostRuleSteps = 200'000;
// An event with more occurrences than this touching the days shown (every minute, say)
// shows these and gives up: the calendar shows days, not minutes.
constexpr size_t kMostShownOccurrences = 20'000;
// libical expands no rule past this year.
constexpr int kLastExpandedYear = 2582;
// The Gregorian calendar repeats itself, weekdays included, every 400 years.
constexpr int kCycleYears = 400;

struct IteratorFree {
    void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};
using IteratorPtr = std::unique_ptr<icalrecur_iterator, IteratorFree>;

QDate DateOf(const icaltimetype& time) {
    return QDate(time.year, time.month, time.day);
}

icaltimetype ShiftedYears(icaltimetype time, int years) {
    time.year += years;
    return time;
}

// The time moved on by whole days and seconds of its own clock. QDate and QDateTime do it
// at once; libical's icaltime_add walks the months one by one, which for an event of
// centuries takes milliseconds at every occurrence.
icaltimetype Plus(icaltimetype time, qint64 days, qint64 seconds) {
    if (time.is_date) {
        const QDate date = DateOf(time).addDays(days);
        time.year = date.year();
        time.month = date.month();
        time.day = date.day();
        return time;
    }
    const QDateTime moved =
        QDateTime(DateOf(time), QTime(time.hour, time.minute, std::min(time.second, 59)),
                  QTimeZone::utc())
            .addDays(days)
            .addSecs(seconds);
    time.year = moved.date().year();
    time.month = moved.date().month();
    time.day = moved.date().day();
    time.hour = moved.time().hour();
    time.minute = moved.time().minute();
    time.second = moved.time().second();
    return time;
}

// A nominal duration's whole days and seconds.
std::pair<qint64, qint64> DaysAndSeconds(const icaldurationtype& duration) {
    const qint64 sign = duration.is_neg ? -1 : 1;
    return {sign * (static_cast<qint64>(duration.weeks) * 7 + duration.days),
            sign * (static_cast<qint64>(duration.hours) * 3600 +
                    static_cast<qint64>(duration.minutes) * 60 + duration.seconds)};
}

// The seconds a time's fields name, read as UTC: how floating times compare.
qint64 WallSeconds(icaltimetype time) {
    time.zone = nullptr;
    return static_cast<qint64>(icaltime_as_timet(time));
}

// A year from 2010 to 2037 with the same calendar: leap or not, starting on the same
// weekday. Its dates fall on the same weekdays, so a zone's yearly rules give the same
// changes on them.
int YearLike(int year) {
    const QDate first(year, 1, 1);
    for (int alike = 2010; alike <= 2037; ++alike) {
        if (QDate::isLeapYear(alike) == QDate::isLeapYear(year) &&
            QDate(alike, 1, 1).dayOfWeek() == first.dayOfWeek()) {
            return alike;
        }
    }
    return 2027;
}

// The time's seconds since 1970 in absolute time. libical works out a zone's changes up to
// 2037 only, and for a later time again at every call, at milliseconds each: a later time
// takes the offset its zone has at the same date and hour of a year alike before 2038.
qint64 AbsoluteSeconds(const icaltimetype& time) {
    if (time.zone == nullptr || time.is_date) {
        return WallSeconds(time);
    }
    if (time.year <= 2037) {
        return static_cast<qint64>(icaltime_as_timet_with_zone(time, time.zone));
    }
    icaltimetype alike = time;
    alike.year = YearLike(time.year);
    const qint64 offset =
        WallSeconds(alike) - static_cast<qint64>(icaltime_as_timet_with_zone(alike, time.zone));
    return WallSeconds(time) - offset;
}

// Whether `time` comes after `limit` (an UNTIL): by date where either is a date, in
// absolute time where both have a zone (UTC is one), else by their fields.
bool After(const icaltimetype& time, const icaltimetype& limit) {
    if (time.is_date || limit.is_date) {
        return DateOf(time) > DateOf(limit);
    }
    if (time.zone != nullptr && limit.zone != nullptr) {
        return AbsoluteSeconds(time) > AbsoluteSeconds(limit);
    }
    return WallSeconds(time) > WallSeconds(limit);
}

qint64 TotalSeconds(const icaldurationtype& duration) {
    const qint64 total = (static_cast<qint64>(duration.weeks) * 7 + duration.days) * 86400 +
                         static_cast<qint64>(duration.hours) * 3600 +
                         static_cast<qint64>(duration.minutes) * 60 + duration.seconds;
    return duration.is_neg ? -total : total;
}

// A time the calendar can place: a real date in the years 1 to 9999.
bool Placeable(const icaltimetype& time) {
    return !icaltime_is_null_time(time) && time.year >= 1 && time.year <= 9999 &&
           DateOf(time).isValid() &&
           (time.is_date || (time.hour < 24 && time.minute < 60 && time.second <= 60));
}

// The years after which a rule's occurrences repeat with the calendar, or 0 where that
// is more than three cycles (a rule's INTERVAL must divide the cycle in its units).
int RuleCycleYears(const icalrecurrencetype& rule) {
    qint64 units = 0;
    switch (rule.freq) {
        case ICAL_YEARLY_RECURRENCE:
            units = 400;
            break;
        case ICAL_MONTHLY_RECURRENCE:
            units = 4800;
            break;
        case ICAL_WEEKLY_RECURRENCE:
            units = 20871;
            break;
        case ICAL_DAILY_RECURRENCE:
            units = 146097;
            break;
        case ICAL_HOURLY_RECURRENCE:
            units = 146097LL * 24;
            break;
        case ICAL_MINUTELY_RECURRENCE:
            units = 146097LL * 1440;
            break;
        case ICAL_SECONDLY_RECURRENCE:
            units = 146097LL * 86400;
            break;
        default:
            return 0;
    }
    const qint64 interval = std::max<qint64>(1, rule.interval);
    const qint64 cycles = interval / std::gcd(interval, units);
    return cycles <= 3 ? static_cast<int>(cycles) * kCycleYears : 0;
}

// How long one period of a rule's frequency is, at the least, in seconds.
qint64 PeriodSeconds(const icalrecurrencetype& rule) {
    switch (rule.freq) {
        case ICAL_SECONDLY_RECURRENCE:
            return 1;
        case ICAL_MINUTELY_RECURRENCE:
            return 60;
        case ICAL_HOURLY_RECURRENCE:
            return 3600;
        case ICAL_DAILY_RECURRENCE:
            return 86400;
        case ICAL_WEEKLY_RECURRENCE:
            return 7 * 86400;
        case ICAL_MONTHLY_RECURRENCE:
            return 28 * 86400;
        default:
            return 365 * 86400;
    }
}

bool Listed(const short* values) {
    return values[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

// Whether a rule limits the days it falls on.
bool LimitsDays(const icalrecurrencetype& rule) {
    return Listed(rule.by_month) || Listed(rule.by_month_day) || Listed(rule.by_year_day) ||
           Listed(rule.by_week_no) || Listed(rule.by_day);
}

template <size_t N>
bool AnyOf(const short (&values)[N], const std::function<bool(short)>& matches) {
    for (size_t i = 0; i < N && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        if (matches(values[i])) {
            return true;
        }
    }
    return false;
}

// Whether a day passes a rule's limits on days (month, day of the month or year, weekday);
// nothing where the rule limits them in a way not weighed here (week numbers, a weekday's
// place in the month).
std::optional<bool> DayAllowed(const icalrecurrencetype& rule, const QDate& day) {
    if (Listed(rule.by_week_no) ||
        AnyOf(rule.by_day, [](short v) { return icalrecurrencetype_day_position(v) != 0; })) {
        return std::nullopt;
    }
    const auto counted = [](int value, int index, int count) {
        return value > 0 ? index == value : index == count + value + 1;
    };
    return (!Listed(rule.by_month) ||
            AnyOf(rule.by_month, [&](short v) { return v == day.month(); })) &&
           (!Listed(rule.by_month_day) ||
            AnyOf(rule.by_month_day,
                  [&](short v) { return counted(v, day.day(), day.daysInMonth()); })) &&
           (!Listed(rule.by_year_day) ||
            AnyOf(rule.by_year_day,
                  [&](short v) { return counted(v, day.dayOfYear(), day.daysInYear()); })) &&
           (!Listed(rule.by_day) || AnyOf(rule.by_day, [&](short v) {
               // libical counts weekdays from Sunday (1), Qt from Monday.
               return static_cast<int>(icalrecurrencetype_day_day_of_week(v)) ==
                      day.dayOfWeek() % 7 + 1;
           }));
}

struct ErrorSettings {
    std::mutex Lock;
    int Holders = 0;
    int Fatal = 0;
    icalerrorstate Malformed = ICAL_ERROR_DEFAULT;
};

ErrorSettings& Settings() {
    static ErrorSettings settings;
    return settings;
}

// Reads one event's values.
class ValueReader {
public:
    ValueReader(icalcomponent* event, const std::vector<PropertyLine>& lines, int begin,
                EventValues& values)
        : event_(event), lines_(lines), begin_(begin), values_(values) {}

    void Read() {
        values_.Name = Text(icalcomponent_get_summary(event_));
        values_.Details = Text(icalcomponent_get_description(event_));
        if (icalproperty* color = First(ICAL_COLOR_PROPERTY)) {
            values_.Color = Text(icalproperty_get_color(color));
        }
        values_.Uid = QByteArray(icalcomponent_get_uid(event_));
        values_.Cancelled = icalcomponent_get_status(event_) == ICAL_STATUS_CANCELLED;
        values_.Recurs =
            First(ICAL_RRULE_PROPERTY) != nullptr || First(ICAL_RDATE_PROPERTY) != nullptr;
        // A value libical cannot read is dropped from its tree: the line is still there.
        static const std::pair<const char*, icalproperty_kind> kTimes[] = {
            {"DTSTART", ICAL_DTSTART_PROPERTY},
            {"DTEND", ICAL_DTEND_PROPERTY},
            {"DURATION", ICAL_DURATION_PROPERTY},
            {"RRULE", ICAL_RRULE_PROPERTY},
            {"RDATE", ICAL_RDATE_PROPERTY},
            {"EXDATE", ICAL_EXDATE_PROPERTY},
            {"RECURRENCE-ID", ICAL_RECURRENCEID_PROPERTY}};
        for (const auto& [name, kind] : kTimes) {
            if (Written(name) > icalcomponent_count_properties(event_, kind)) {
                Unshown(name, QStringLiteral("its %1 cannot be read").arg(QLatin1String(name)));
                return;
            }
        }
        if (icalproperty* id = First(ICAL_RECURRENCEID_PROPERTY)) {
            const icaltimetype time = Zoned(icalproperty_get_recurrenceid(id), id, "RECURRENCE-ID");
            if (!Placeable(time)) {
                Unshown("RECURRENCE-ID", QStringLiteral("its RECURRENCE-ID is not a date"));
                return;
            }
            values_.RecurrenceId = time;
        }
        icalproperty* dtstart = First(ICAL_DTSTART_PROPERTY);
        if (dtstart == nullptr) {
            Unshown("BEGIN", QStringLiteral("it has no start (DTSTART)"));
            return;
        }
        values_.Start = Zoned(icalproperty_get_dtstart(dtstart), dtstart, "DTSTART");
        if (!Placeable(values_.Start)) {
            Unshown("DTSTART", QStringLiteral("its start is not a date of the years 1 to 9999"));
            return;
        }
        if (!Length() || !Repeats()) {
            return;
        }
    }

private:
    static QString Text(const char* text) { return QString::fromUtf8(text); }

    icalproperty* First(icalproperty_kind kind) const {
        return icalcomponent_get_first_property(event_, kind);
    }
    icalproperty* Next(icalproperty_kind kind) const {
        return icalcomponent_get_next_property(event_, kind);
    }

    int LineOf(const char* name) const {
        for (const PropertyLine& line : lines_) {
            if (line.Name == name) {
                return line.Line;
            }
        }
        return begin_;
    }

    // The event's own lines of that name that have a value.
    int Written(const char* name) const {
        return static_cast<int>(std::count_if(
            lines_.begin(), lines_.end(),
            [name](const PropertyLine& line) { return line.Name == name && line.HasValue; }));
    }

    bool Unshown(const char* name, const QString& reason) {
        values_.Unshown = reason;
        values_.UnshownLine = LineOf(name);
        return false;
    }

    void Warn(const char* name, const QString& reason) {
        const CalendarProblem problem{LineOf(name), reason};
        if (std::find(values_.Warnings.begin(), values_.Warnings.end(), problem) ==
            values_.Warnings.end()) {
            values_.Warnings.push_back(problem);
        }
    }

    // The time in the zone its TZID names; a zone that cannot be found leaves it floating.
    icaltimetype Zoned(icaltimetype time, icalproperty* property, const char* name) {
        const icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
        if (time.is_date || icaltime_is_utc(time) || tzid == nullptr) {
            return time;
        }
        const QByteArray zoneName(icalparameter_get_tzid(tzid));
        icaltimezone* zone = values_.Zones->Find(zoneName);
        if (zone == nullptr) {
            Warn(name, QStringLiteral("the time zone \"%1\" is not known: its times are shown "
                                      "as local times")
                           .arg(QString::fromUtf8(zoneName)));
            return time;
        }
        return icaltime_set_timezone(&time, zone);
    }

    // Each occurrence lasts as long as the first: DTEND - DTSTART in absolute time (the two
    // may be in different zones), or DURATION, or one day for a date and none for a time.
    bool Length() {
        const icaltimetype& start = values_.Start;
        icalproperty* dtend = First(ICAL_DTEND_PROPERTY);
        icalproperty* duration = First(ICAL_DURATION_PROPERTY);
        if (dtend != nullptr && duration != nullptr) {
            Warn("DURATION",
                 QStringLiteral("an event with both DTEND and DURATION: DTEND is used"));
        }
        if (dtend == nullptr && duration != nullptr) {
            const icaldurationtype length = icalproperty_get_duration(duration);
            const qint64 seconds = TotalSeconds(length);
            if (seconds < 0) {
                return Unshown("DURATION", QStringLiteral("its DURATION is negative"));
            }
            // No occurrence outlasts the calendar's ten thousand years; libical wraps
            // longer ones round to other numbers.
            if (seconds > 10'000LL * 366 * 86400) {
                return Unshown("DURATION", QStringLiteral("its DURATION is longer than the "
                                                          "calendar's years"));
            }
            if (start.is_date) {
                values_.LengthDays = static_cast<int>((seconds + 86399) / 86400);
            } else {
                values_.UseDuration = true;
                values_.Duration = length;
            }
            return true;
        }
        if (dtend == nullptr) {
            values_.LengthDays = start.is_date ? 1 : 0;
            return true;
        }
        const icaltimetype end = Zoned(icalproperty_get_dtend(dtend), dtend, "DTEND");
        if (!Placeable(end)) {
            return Unshown("DTEND", QStringLiteral("its end is not a date of the years 1 to 9999"));
        }
        if (end.is_date != start.is_date) {
            return Unshown("DTEND", QStringLiteral("its start and end differ: one is a date, "
                                                   "the other a date and time"));
        }
        if (start.is_date) {
            values_.LengthDays = static_cast<int>(DateOf(start).daysTo(DateOf(end)));
            return values_.LengthDays >= 0 ||
                   Unshown("DTEND", QStringLiteral("it ends before it starts"));
        }
        values_.LengthSeconds = AbsoluteSeconds(end) - AbsoluteSeconds(start);
        return values_.LengthSeconds >= 0 ||
               Unshown("DTEND", QStringLiteral("it ends before it starts"));
    }

    bool Repeats() {
        for (icalproperty* exdate = First(ICAL_EXDATE_PROPERTY); exdate != nullptr;
             exdate = Next(ICAL_EXDATE_PROPERTY)) {
            values_.Excluded.push_back(Zoned(icalproperty_get_exdate(exdate), exdate, "EXDATE"));
        }
        for (icalproperty* rrule = First(ICAL_RRULE_PROPERTY); rrule != nullptr;
             rrule = Next(ICAL_RRULE_PROPERTY)) {
            RepeatRule rule{icalproperty_get_rrule(rrule), {}};
            if (rule.Rule.freq == ICAL_NO_RECURRENCE) {
                return Unshown("RRULE", QStringLiteral("its repeat rule (RRULE) cannot be read"));
            }
            if (rule.Rule.rscale != nullptr) {
                rule.Scale = QByteArray(rule.Rule.rscale);
                rule.Rule.rscale = nullptr;
            }
            values_.Rules.push_back(std::move(rule));
        }
        for (icalproperty* rdate = First(ICAL_RDATE_PROPERTY); rdate != nullptr;
             rdate = Next(ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype value = icalproperty_get_rdate(rdate);
            ExtraDate extra;
            if (!icaltime_is_null_time(value.time)) {
                extra.Start = Zoned(value.time, rdate, "RDATE");
            } else {
                extra.Start = Zoned(value.period.start, rdate, "RDATE");
                extra.End = icaltime_is_null_time(value.period.end)
                                ? std::apply(
                                      [&](qint64 days, qint64 seconds) {
                                          return Plus(extra.Start, days, seconds);
                                      },
                                      DaysAndSeconds(value.period.duration))
                                : Zoned(value.period.end, rdate, "RDATE");
            }
            if (!Placeable(extra.Start) || (extra.End && !Placeable(*extra.End))) {
                Warn("RDATE", QStringLiteral("an RDATE that is not a date is left out"));
                continue;
            }
            values_.Dates.push_back(extra);
        }
        return true;
    }

    icalcomponent* event_;
    const std::vector<PropertyLine>& lines_;
    int begin_;
    EventValues& values_;
};

// One event's occurrences touching the days shown.
class Expander {
public:
    Expander(const EventValues& event, const std::vector<icaltimetype>& moved, DateSpan shown,
             ExpansionBudget& budget)
        : event_(event), shown_(shown), budget_(budget) {
        excluded_ = event.Excluded;
        excluded_.insert(excluded_.end(), moved.begin(), moved.end());
        // Occurrences starting a day after the last day shown touch the days shown in no
        // zone, nor do those ending long before them.
        after_ = shown.Last.addDays(2);
        const qint64 lengthDays =
            event.LengthDays +
            (event.UseDuration ? TotalSeconds(event.Duration) : event.LengthSeconds) / 86400;
        before_ = shown.First.addDays(-(lengthDays + 2));
    }

    std::optional<CalendarProblem> Expand(std::vector<ExpandedOccurrence>& all) {
        Add(event_.Start, all);
        for (const RepeatRule& rule : event_.Rules) {
            Repeat(rule, all);
        }
        for (const ExtraDate& extra : event_.Dates) {
            Add(extra.Start, all, extra.End);
        }
        return problem_;
    }

private:
    icaltimetype EndOf(const icaltimetype& start) const {
        if (start.is_date) {
            return Plus(start, event_.LengthDays, 0);
        }
        if (event_.UseDuration) {
            const auto [days, seconds] = DaysAndSeconds(event_.Duration);
            return Plus(start, days, seconds);
        }
        if (start.zone == nullptr) {
            return Plus(start, 0, event_.LengthSeconds);
        }
        return icaltime_from_timet_with_zone(
            static_cast<time_t>(AbsoluteSeconds(start) + event_.LengthSeconds), 0,
            icaltimezone_get_utc_timezone());
    }

    void Add(const icaltimetype& start, std::vector<ExpandedOccurrence>& all,
             std::optional<icaltimetype> end = std::nullopt) {
        if (--budget_.Shown < 0) {
            GiveUp(
                QStringLiteral("the file's events have more occurrences on the days shown "
                               "than a calendar shows"));
            return;
        }
        if (std::none_of(excluded_.begin(), excluded_.end(),
                         [&](const icaltimetype& time) { return SameOccurrence(start, time); })) {
            all.push_back({{}, {}, start, end.value_or(EndOf(start))});
        }
    }

    void GiveUp(const QString& reason) {
        if (!problem_) {
            problem_ = CalendarProblem{0, reason};
        }
    }

    // The rule's occurrences from `from` to `to` (dates, both included), walked from
    // `anchor` as DTSTART and moved on by `shift` years; UNTIL (taken out of the rule) is
    // checked here, against the occurrences where they really fall.
    void Walk(icalrecurrencetype rule, icaltimetype anchor, QDate from, QDate to, int shift,
              const std::optional<icaltimetype>& until, std::vector<ExpandedOccurrence>& all) {
        if (!Affordable(rule, anchor, until ? std::min(to, DateOf(*until).addDays(1)) : to)) {
            return;
        }
        // libical repeats a rule in the wall-clock time of DTSTART's zone; given the zone it
        // would also convert every step, which past 2037 costs milliseconds each.
        const icaltimezone* zone = anchor.zone;
        anchor.zone = nullptr;
        const IteratorPtr iterator(icalrecur_iterator_new(rule, anchor));
        if (!iterator) {
            GiveUp(QStringLiteral("libical cannot expand its repeat rule (RRULE)"));
            return;
        }
        for (int step = 0; budget_.Shown >= 0; ++step) {
            const icaltimetype next = icalrecur_iterator_next(iterator.get());
            if (icaltime_is_null_time(next) || DateOf(next) > to) {
                return;
            }
            if (step == kMostRuleSteps) {
                TooManySteps();
                return;
            }
            if (--budget_.Steps < 0) {
                GiveUp(QStringLiteral("the file's repeat rules together take more steps "
                                      "before %1 ends than a calendar takes")
                           .arg(shown_.Last.year()));
                return;
            }
            icaltimetype start = ShiftedYears(next, shift);
            start.zone = zone;
            if (until && After(start, *until)) {
                return;
            }
            if (DateOf(next) >= from) {
                if (all.size() >= kMostShownOccurrences) {
                    GiveUp(QStringLiteral("more than %1 of its occurrences touch the days shown")
                               .arg(kMostShownOccurrences));
                    return;
                }
                Add(start, all);
            }
        }
    }

    void TooManySteps() {
        GiveUp(QStringLiteral("its repeat rule takes more than %1 steps before %2 ends")
                   .arg(kMostRuleSteps)
                   .arg(shown_.Last.year()));
    }

    // Whether walking the rule from `anchor` to `to` is worth starting: libical steps
    // through every period of the rule's frequency, and through every second, minute,
    // hour or day of the days its limits leave out, unseen. Such work is weighed first, so
    // that a rule that never or rarely matches gives up at once (with a problem) or ends at
    // once (nothing to show) instead of working for minutes.
    bool Affordable(const icalrecurrencetype& rule, const icaltimetype& anchor, const QDate& to) {
        const qint64 interval = std::max<qint64>(1, rule.interval);
        const qint64 seconds = QDateTime(DateOf(anchor), QTime(0, 0), QTimeZone::utc())
                                   .secsTo(QDateTime(to.addDays(1), QTime(0, 0), QTimeZone::utc()));
        qint64 periods = seconds / (PeriodSeconds(rule) * interval);
        if (rule.count > 0) {
            periods = std::min<qint64>(periods, rule.count);
        }
        if (periods > kMostRuleSteps) {
            TooManySteps();
            return false;
        }
        if (PeriodSeconds(rule) > 86400 || !LimitsDays(rule) ||
            !DayAllowed(rule, DateOf(anchor)).has_value()) {
            return true;
        }
        const qint64 perDay = 86400 / PeriodSeconds(rule);
        const auto affordable = [&](qint64 skipped) { return skipped * perDay <= kMostRuleSteps; };
        qint64 allowed = 0;
        qint64 skipped = 0;
        QDate day = DateOf(anchor);
        for (; day <= to && affordable(skipped); day = day.addDays(1)) {
            if (*DayAllowed(rule, day)) {
                ++allowed;
            } else {
                ++skipped;
            }
        }
        if (allowed == 0 && affordable(skipped)) {
            return false;
        }
        // Past the last day shown libical walks on to the next day allowed.
        for (; affordable(skipped) && !*DayAllowed(rule, day); day = day.addDays(1)) {
            ++skipped;
        }
        if (!affordable(skipped)) {
            TooManySteps();
            return false;
        }
        return true;
    }

    void Repeat(const RepeatRule& repeat, std::vector<ExpandedOccurrence>& all) {
        icalrecurrencetype rule = repeat.Rule;
        rule.rscale = repeat.Scale.isEmpty() ? nullptr : const_cast<char*>(repeat.Scale.data());
        std::optional<icaltimetype> until;
        if (!icaltime_is_null_time(rule.until)) {
            until = rule.until;
            rule.until = icaltime_null_time();
        }
        const icaltimetype start = event_.Start;
        const QDate lastExpanded(kLastExpandedYear, 12, 31);
        if (before_ <= lastExpanded && DateOf(start) <= lastExpanded) {
            Walk(rule, start, before_, std::min(after_, lastExpanded), 0, until, all);
        }
        if (after_ <= lastExpanded) {
            return;
        }
        // Past libical's last year the occurrences are those of a year a whole number of
        // the rule's cycles earlier: the window moves back while it stays after DTSTART
        // (that is what the set repeats from; a COUNT counts from DTSTART, so not with one),
        // and DTSTART moves back with it where the window is still too late.
        const int cycle = RuleCycleYears(rule);
        if (cycle == 0) {
            GiveUp(QStringLiteral("its repeat rule cannot be expanded past %1")
                       .arg(kLastExpandedYear));
            return;
        }
        const QDate from = std::max(before_, QDate(kLastExpandedYear + 1, 1, 1));
        int back = 0;
        while (rule.count == 0 && from.addYears(-(back + cycle)) > DateOf(start)) {
            back += cycle;
        }
        int anchorBack = 0;
        while (after_.addYears(-(back + anchorBack)) > lastExpanded) {
            anchorBack += cycle;
        }
        if (start.year - anchorBack < 1) {
            GiveUp(QStringLiteral("its repeat rule cannot be expanded past %1")
                       .arg(kLastExpandedYear));
            return;
        }
        const int shift = back + anchorBack;
        Walk(rule, ShiftedYears(start, -anchorBack), from.addYears(-shift), after_.addYears(-shift),
             shift, until, all);
    }

    const EventValues& event_;
    DateSpan shown_;
    ExpansionBudget& budget_;
    std::vector<icaltimetype> excluded_;
    QDate after_;
    QDate before_;
    std::optional<CalendarProblem> problem_;
};

// The local dates an occurrence covers: an end exactly at local midnight, after the start,
// belongs to the day before, so 22:00 to 00:00 is one day.
std::pair<QDate, QDate> LocalDates(const icaltimetype& start, const icaltimetype& end,
                                   const QTimeZone& local) {
    if (start.is_date) {
        const QDate first = DateOf(start);
        return {first, std::max(first, DateOf(end).addDays(-1))};
    }
    const QDateTime from = LocalTime(start, local);
    const QDateTime to = LocalTime(end, local);
    QDate last = to.date();
    if (to > from && to.time() == QTime(0, 0)) {
        last = last.addDays(-1);
    }
    return {from.date(), std::max(from.date(), last)};
}

}  // namespace

NonFatalErrors::NonFatalErrors() {
    ErrorSettings& settings = Settings();
    const std::lock_guard<std::mutex> lock(settings.Lock);
    if (settings.Holders++ == 0) {
        settings.Fatal = icalerror_get_errors_are_fatal();
        settings.Malformed = icalerror_get_error_state(ICAL_MALFORMEDDATA_ERROR);
        icalerror_set_errors_are_fatal(0);
        icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, ICAL_ERROR_NONFATAL);
    }
}

NonFatalErrors::~NonFatalErrors() {
    ErrorSettings& settings = Settings();
    const std::lock_guard<std::mutex> lock(settings.Lock);
    if (--settings.Holders == 0) {
        icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, settings.Malformed);
        icalerror_set_errors_are_fatal(settings.Fatal);
    }
}

ComponentPtr ParseComponent(const QByteArray& unfoldedLines) {
    ComponentPtr component(icalparser_parse_string(unfoldedLines.constData()));
    // libical wraps several top-level components in an XROOT; one component is expected.
    return component;
}

CalendarZones::CalendarZones(const QByteArray& vtimezones)
    : calendar_(vtimezones.isEmpty()
                    ? nullptr
                    : ParseComponent("BEGIN:VCALENDAR\n" + vtimezones + "END:VCALENDAR\n")) {}

std::shared_ptr<const CalendarZones> CalendarZones::Shared(const QByteArray& vtimezones) {
    // The few texts read last; a file's zones rarely change between its reads.
    constexpr size_t kKept = 8;
    static std::mutex lock;
    static std::vector<std::pair<QByteArray, std::shared_ptr<const CalendarZones>>> kept;
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = std::find_if(kept.begin(), kept.end(),
                                    [&](const auto& entry) { return entry.first == vtimezones; });
    if (found != kept.end()) {
        std::rotate(kept.begin(), found, found + 1);
        return kept.front().second;
    }
    auto zones = std::make_shared<const CalendarZones>(vtimezones);
    kept.insert(kept.begin(), {vtimezones, zones});
    if (kept.size() > kKept) {
        kept.pop_back();
    }
    return zones;
}

icaltimezone* CalendarZones::Find(const QByteArray& tzid) const {
    const std::lock_guard<std::mutex> lock(lock_);
    const auto known = found_.constFind(tzid);
    if (known != found_.constEnd()) {
        return *known;
    }
    icaltimezone* zone = nullptr;
    if (calendar_ && icalcomponent_isa(calendar_.get()) == ICAL_VCALENDAR_COMPONENT) {
        zone = icalcomponent_get_timezone(calendar_.get(), tzid.constData());
    }
    const auto builtin = [](const QByteArray& name) {
        return name.isEmpty() ? nullptr : icaltimezone_get_builtin_timezone(name.constData());
    };
    if (zone == nullptr) {
        zone = builtin(tzid.trimmed());
    }
    if (zone == nullptr) {
        zone = builtin(QTimeZone::windowsIdToDefaultIanaId(tzid.trimmed()));
    }
    // "/freeassociation.sourceforge.net/Tzfile/Europe/Berlin", "/mozilla.org/.../Europe/Paris".
    for (qsizetype slash = tzid.indexOf('/'); zone == nullptr && slash >= 0;
         slash = tzid.indexOf('/', slash + 1)) {
        zone = builtin(tzid.mid(slash + 1));
    }
    found_.insert(tzid, zone);
    return zone;
}

EventValues ReadEventValues(icalcomponent* event, const std::vector<PropertyLine>& lines, int begin,
                            const std::shared_ptr<const CalendarZones>& zones) {
    EventValues values;
    values.Zones = zones;
    ValueReader(event, lines, begin, values).Read();
    return values;
}

std::optional<CalendarProblem> ExpandEvent(const EventValues& event,
                                           const std::vector<icaltimetype>& moved, DateSpan shown,
                                           const QTimeZone& local,
                                           std::vector<ExpandedOccurrence>& occurrences,
                                           ExpansionBudget* budget) {
    if (event.Cancelled || !event.Unshown.isEmpty()) {
        return std::nullopt;
    }
    ExpansionBudget own;
    std::vector<ExpandedOccurrence> all;
    std::optional<CalendarProblem> problem =
        Expander(event, moved, shown, budget != nullptr ? *budget : own).Expand(all);
    // A start named twice (DTSTART again as an RDATE) is one occurrence.
    std::set<std::tuple<int, int, int, int, int, int, int, const void*>> starts;
    for (ExpandedOccurrence& occurrence : all) {
        std::tie(occurrence.First, occurrence.Last) =
            LocalDates(occurrence.Start, occurrence.End, local);
        const icaltimetype& start = occurrence.Start;
        if (shown.Touches(occurrence.First, occurrence.Last) &&
            starts
                .emplace(start.year, start.month, start.day, start.hour, start.minute, start.second,
                         start.is_date, start.zone)
                .second) {
            occurrences.push_back(occurrence);
        }
    }
    return problem;
}

bool SameOccurrence(const icaltimetype& a, const icaltimetype& b) {
    return !After(a, b) && !After(b, a);
}

QDateTime LocalTime(const icaltimetype& time, const QTimeZone& local) {
    if (time.zone == nullptr) {
        // A leap second is shown as the second before it.
        return QDateTime(DateOf(time), QTime(time.hour, time.minute, std::min(time.second, 59)),
                         local);
    }
    return QDateTime::fromSecsSinceEpoch(AbsoluteSeconds(time), local);
}
