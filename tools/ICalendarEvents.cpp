#include "ICalendarEvents.h"

#include "ICalendarParsing.h"

FileEvents ReadICalendar(const QByteArray& contents, DateSpan shown, const QTimeZone& local) {
    const NonFatalErrors nonFatal;
    FileEvents read;
    const auto failed = [&read](const LineError& error) {
        read.Error = error.Reason;
        read.ErrorLine = error.Line;
        return read;
    };
    ParsedICalendar parsed;
    std::vector<CalendarEvents> calendars;
    std::optional<LineError> error;
    if ((error = ParseICalendar(contents, parsed)) ||
        (error = Calendars(parsed, ErrorsOf::Events, calendars))) {
        return failed(*error);
    }
    for (const CalendarEvents& calendar : calendars) {
        MovedOccurrences moved;
        if ((error = Moved(calendar.Calendar, calendar.Events, moved))) {
            return failed(*error);
        }
        const EventContext context{calendar.Calendar, moved};
        for (const EventSource& event : calendar.Events) {
            if (Cancelled(event.Event)) {
                continue;
            }
            FileEvent mark;
            mark.Name = QString::fromUtf8(icalcomponent_get_summary(event.Event));
            mark.Details = QString::fromUtf8(icalcomponent_get_description(event.Event));
            std::vector<ExpandedOccurrence> occurrences;
            if ((error = EventColor(event, mark.Color)) ||
                (error = ExpandEvent(event, context, shown, local, occurrences))) {
                return failed(*error);
            }
            for (const ExpandedOccurrence& occurrence : occurrences) {
                mark.First = occurrence.First;
                mark.Last = occurrence.Last;
                read.Events.push_back(mark);
            }
        }
    }
    return read;
}
