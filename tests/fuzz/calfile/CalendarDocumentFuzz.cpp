// Opens any bytes as a calendar file, and a file that opens is saved, opened again, edited
// and saved again. Nothing may crash or trip a sanitizer, and:
// - a file opened and saved unchanged is the same bytes;
// - whatever is saved opens again, and saving that gives the same bytes;
// - adding an event writes the file's bytes with one component put in among them;
// - deleting one occurrence of an event that repeats only puts a line in;
// - an edit or deletion changes what it names: the event edited shows its new name, the
//   event deleted no longer shows.
//
// The first byte chooses the year shown, the occurrence changed and the scope of the edit;
// the rest is the file.
#include <QTimeZone>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "CalendarDocument.h"

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "calendar document: %s\n", what);
    std::abort();
}

void Check(bool holds, const char* what) {
    if (!holds) {
        Fail(what);
    }
}

// Saved, the document opens again and saves the same bytes.
QByteArray SavedTwice(const CalendarDocument& document) {
    const QByteArray saved = document.ToICalendar();
    CalendarProblem refusal;
    const std::optional<CalendarDocument> again = CalendarDocument::Read(saved, refusal);
    Check(again.has_value(), "a saved file does not open again");
    Check(again->ToICalendar() == saved, "saving twice gives other bytes");
    return saved;
}

// Whether `longer` is `shorter` with bytes put in at one place.
bool OnlyInserted(const QByteArray& shorter, const QByteArray& longer) {
    if (longer.size() < shorter.size()) {
        return false;
    }
    qsizetype prefix = 0;
    while (prefix < shorter.size() && shorter[prefix] == longer[prefix]) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < shorter.size() - prefix &&
           shorter[shorter.size() - 1 - suffix] == longer[longer.size() - 1 - suffix]) {
        ++suffix;
    }
    return prefix + suffix == shorter.size();
}

bool Shows(const CalendarDocument& document, DateSpan span, quint64 event,
           const QString& name = {}) {
    for (const EventOccurrence& occurrence : document.Occurrences(span, QTimeZone::utc())) {
        if (occurrence.Event == event && (name.isEmpty() || occurrence.Name == name)) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const int choice = data[0];
    const QByteArray text(reinterpret_cast<const char*>(data) + 1,
                          static_cast<qsizetype>(size - 1));
    CalendarProblem refusal;
    const std::optional<CalendarDocument> document = CalendarDocument::Read(text, refusal);
    if (!document) {
        Check(!refusal.Reason.isEmpty(), "a refusal without a reason");
        return 0;
    }
    Check(SavedTwice(*document) == text, "a file saved unchanged is other bytes");

    // One change an input, chosen by its first byte.
    const EventFields fields{QStringLiteral("Fuzz, name; \\ new"), QStringLiteral("line\nline"),
                             QStringLiteral("teal")};
    const int change = choice % 4;
    if (change == 0) {
        CalendarDocument added = *document;
        const quint64 place = added.Add(QDate(2027, 3, 1), QDate(2027, 3, 2), fields);
        Check(place != 0, "an event cannot be added");
        Check(OnlyInserted(text, SavedTwice(added)), "adding changed the file's bytes");
        Check(Shows(added, DateSpan::OfYear(2027), place, fields.Name),
              "the event added does not show");
        return 0;
    }
    // Mostly a year of today; one input in eight a year anywhere from 1 to 9999, which costs
    // more (a zone's changes are worked out up to the year shown).
    const DateSpan shown =
        choice % 8 == 7 ? DateSpan::OfYear(1 + choice * 39 % 9999) : DateSpan::OfYear(2027);
    std::vector<CalendarProblem> skipped;
    const std::vector<EventOccurrence> occurrences =
        document->Occurrences(shown, QTimeZone::utc(), &skipped);
    if (occurrences.empty()) {
        return 0;
    }
    const EventOccurrence& chosen =
        occurrences[static_cast<size_t>(choice / 4) % occurrences.size()];
    CalendarDocument changed = *document;
    if (change == 1) {
        Check(changed.Delete(chosen, EditScope::Series), "an event shown cannot be deleted");
        SavedTwice(changed);
        Check(!Shows(changed, shown, chosen.Event), "the event deleted still shows");
    } else if (change == 2) {
        const EditScope scope = choice % 8 < 4 ? EditScope::Series : EditScope::Occurrence;
        Check(changed.Edit(chosen, fields, scope), "an occurrence shown cannot be edited");
        SavedTwice(changed);
        Check(scope == EditScope::Occurrence || Shows(changed, shown, chosen.Event, fields.Name),
              "the event edited does not show its new name");
    } else if (changed.Delete(chosen, EditScope::Occurrence) && chosen.Recurring &&
               changed.EventCount() == document->EventCount()) {
        // An EXDATE put in, nothing taken out.
        Check(OnlyInserted(text, SavedTwice(changed)),
              "deleting one occurrence changed other bytes");
    } else {
        SavedTwice(changed);
    }
    return 0;
}
