/*
 * Reads an iCalendar file's bytes into the marks a calendar shows. The document is parsed once,
 * then its occurrences inside the shown span are expanded in the given time zone, each becoming a
 * FileEvent with its dates, name, details and colour. A refused document gives only the reason and
 * its line. Otherwise the document's own warnings come first, then those raised while expanding
 * and those for refused colours.
 */
#include "ICalendarEvents.h"

#include <QHash>

#include "CalendarDocument.h"
#include "WrittenValues.h"

FileEvents ReadICalendar(const QByteArray& contents, DateSpan shown, const QTimeZone& local) {
    FileEvents read;
    CalendarProblem refusal;
    const std::optional<CalendarDocument> document = CalendarDocument::Read(contents, refusal);
    if (!document) {
        read.Error = refusal.Reason;
        read.ErrorLine = refusal.Line;
        return read;
    }
    read.Warnings = document->Warnings();
    // One warning for each event whose colour is refused, however often it occurs.
    QHash<quint64, std::optional<TColor>> colors;
    for (const EventOccurrence& occurrence : document->Occurrences(shown, local, &read.Warnings)) {
        // Keyed by the occurrence's event, so a repeating event's colour is parsed and warned
        // about only at its first occurrence, and every later one reuses that result.
        auto color = colors.constFind(occurrence.Event);
        if (color == colors.constEnd()) {
            std::optional<TColor> given;
            if (!occurrence.Color.isEmpty()) {
                given = CssColor(occurrence.Color);
                if (!given) {
                    const QString named = occurrence.Name.isEmpty()
                                              ? QStringLiteral("an event")
                                              : QStringLiteral("\"%1\"").arg(occurrence.Name);
                    read.Warnings.push_back({0, QStringLiteral("%1: %2; a colour of the palette "
                                                               "is used")
                                                    .arg(named, ColorRefused(occurrence.Color))});
                }
            }
            // An unset value is cached too, so a missing or refused colour is not looked at again.
            color = colors.insert(occurrence.Event, given);
        }
        read.Events.push_back(
            {occurrence.First, occurrence.Last, occurrence.Name, occurrence.Details, *color});
    }
    return read;
}
