/*
 * Turns iCalendar and CSV files into the calendar's day marks. ReadEventFiles takes the paths in
 * order; for each, ReadEventFile picks the reader by suffix, reads the whole file and hands its
 * bytes to ReadICalendar or ReadCsvEvents, which keep only events touching the days shown. The
 * first error from any file ends the reading and empties the marks and warnings already gathered.
 * One EventMarker serves every file, so a name without a colour gets the same palette colour in
 * each file, and Held keeps every mark's dates within the calendar's years.
 */
#include "EventFiles.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <array>

#include "CalendarFile.h"
#include "CsvReader.h"
#include "ICalendarEvents.h"
#include "WrittenValues.h"

namespace {

// The header's column names in their order; a header may give only the first three, four or all
// five.
const std::array<QString, 5> kCsvColumns = {QStringLiteral("first"), QStringLiteral("last"),
                                            QStringLiteral("name"), QStringLiteral("color"),
                                            QStringLiteral("details")};

// A failure carries only the line and reason; its Events stay empty.
FileEvents Failed(int line, const QString& reason) {
    FileEvents read;
    read.ErrorLine = line;
    read.Error = reason;
    return read;
}

// The text of a UTF-8 file; its byte order mark, if any, is dropped.
std::optional<QString> Utf8Text(const QByteArray& contents, FileEvents& failure) {
    QByteArray bytes = contents;
    // The mark is dropped before the check, so the first line's number is unchanged.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    if (IsUtf8(bytes)) {
        return QString::fromUtf8(bytes);
    }
    // A line break never falls inside a UTF-8 sequence, so the lines find the bad one.
    const QList<QByteArray> lines = bytes.split('\n');
    const auto bad = std::find_if(lines.begin(), lines.end(),
                                  [](const QByteArray& line) { return !IsUtf8(line); });
    // The index of the first bad line, counted from 1: a bad third line gives 2 + 1 = 3.
    failure = Failed(static_cast<int>(bad - lines.begin()) + 1, QStringLiteral("not UTF-8 text"));
    return std::nullopt;
}

// Each field, trimmed and in any case, must name the column at its place: "First, LAST ,name" is a
// header, "name,first,last" is not.
bool IsHeader(const QStringList& fields) {
    if (fields.size() < 3 || fields.size() > static_cast<qsizetype>(kCsvColumns.size())) {
        return false;
    }
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].trimmed().compare(kCsvColumns[static_cast<size_t>(i)], Qt::CaseInsensitive) !=
            0) {
            return false;
        }
    }
    return true;
}

FileEvents ReadCsvEvents(const QByteArray& contents, DateSpan shown) {
    FileEvents failure;
    const std::optional<QString> text = Utf8Text(contents, failure);
    if (!text) {
        return failure;
    }
    const CsvRecords csv = ReadCsv(*text);
    if (!csv.Error.isEmpty()) {
        return Failed(csv.ErrorLine, csv.Error);
    }
    FileEvents read;
    for (const CsvRecord& record : csv.Records) {
        const QStringList& fields = record.Fields;
        // Only the first record may be a header; a header row further down is read as data and
        // fails on its dates.
        if (&record == &csv.Records.front() && IsHeader(fields)) {
            continue;
        }
        // Checked before any field is read, so the indexes 0 to 2 below are always present.
        if (fields.size() < 3 || fields.size() > 5) {
            return Failed(record.Line,
                          QStringLiteral("%1 fields where first,last,name[,color[,details]] has "
                                         "3 to 5")
                              .arg(fields.size()));
        }
        FileEvent event;
        // Two passes, first then last, share one parse and one refusal; last picks field 1 and the
        // Last date.
        for (const bool last : {false, true}) {
            const QString written = fields[last ? 1 : 0].trimmed();
            const std::optional<QDate> date = IsoDate(written);
            if (!date) {
                return Failed(record.Line, QStringLiteral("%1 date %2 is not a date YYYY-MM-DD")
                                               .arg(last ? "last" : "first", written));
            }
            (last ? event.Last : event.First) = *date;
        }
        // A one-day event has the same first and last date.
        if (event.Last < event.First) {
            return Failed(record.Line, QStringLiteral("the last date is before the first"));
        }
        event.Name = fields[2].trimmed();
        // An empty colour field counts as no colour, so the event takes a palette colour later.
        if (fields.size() > 3 && !fields[3].trimmed().isEmpty()) {
            event.Color = CssColor(fields[3].trimmed());
            if (!event.Color) {
                return Failed(record.Line, ColorRefused(fields[3].trimmed()));
            }
        }
        // value(4) gives an empty text for records of three or four fields; details are not
        // trimmed.
        event.Details = fields.value(4);
        // Events outside the days shown are dropped without a warning.
        if (shown.Touches(event.First, event.Last)) {
            read.Events.push_back(event);
        }
    }
    return read;
}

// One file's marks, or the error naming it.
FileEvents ReadEventFile(const QString& path, DateSpan shown, const QTimeZone& local,
                         QString& error) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix is compared in lower case, so "EVENTS.ICS" is read too.
    if (suffix != QLatin1String("ics") && suffix != QLatin1String("csv")) {
        error = QStringLiteral("%1: unknown events file type; the name must end in .ics or .csv")
                    .arg(path);
        // The empty result goes with the error text set above; callers test the error, not the
        // events.
        return {};
    }
    // Only a regular file, read without waiting on a FIFO or device, of a calendar's size.
    const FileContents file = ReadWholeFile(path);
    if (!file.Reason.isEmpty()) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.Reason);
        return {};
    }
    FileEvents read = suffix == QLatin1String("ics") ? ReadICalendar(file.Contents, shown, local)
                                                     : ReadCsvEvents(file.Contents, shown);
    if (!read.Error.isEmpty()) {
        // Written "path:line: reason", the form ReadEventFiles passes on unchanged.
        error = QStringLiteral("%1:%2: %3").arg(path).arg(read.ErrorLine).arg(read.Error);
    }
    return read;
}

// The calendar holds the years 1 to 9999; a mark reaching beyond them stops at their end.
TDateTime Held(const QDate& date) {
    // A date past 9999-12-31 becomes 9999-12-31; one before 0001-01-01 becomes that day.
    return FromQDate(std::clamp(date, QDate(1, 1, 1), QDate(9999, 12, 31)));
}

}  // namespace

const std::vector<TColor>& MarkPalette() {
    using yearcal::RgbColor;
    // Built once, on the first call.
    static const std::vector<TColor> palette = {
        RgbColor(0xFF, 0xE0, 0x8A),  // light yellow
        RgbColor(0xA8, 0xE6, 0xA3),  // light green
        RgbColor(0x9F, 0xD4, 0xFF),  // light blue
        RgbColor(0xFF, 0xB8, 0xA8),  // light red
        RgbColor(0xD9, 0xC2, 0xFF),  // lavender
        RgbColor(0x8F, 0xEB, 0xE0),  // aquamarine
        RgbColor(0xFF, 0xC9, 0xE6),  // pink
        RgbColor(0xE3, 0xF0, 0x8C),  // lime
        RgbColor(0xFF, 0xCF, 0x8F),  // apricot
        RgbColor(0xB8, 0xC7, 0xFF),  // periwinkle
    };
    return palette;
}

TVkYearCal::TDayMark EventMarker::Mark(const FileEvent& event) {
    // A name is registered only by an event without its own colour; an explicit colour neither
    // takes nor reserves a palette entry.
    auto named = byName_.constFind(event.Name);
    if (!event.Color && named == byName_.cend()) {
        named = byName_.insert(
            event.Name, MarkPalette()[static_cast<size_t>(byName_.size()) % MarkPalette().size()]);
    }
    // named is read only when the event has no colour, and it was found or inserted just above in
    // that case.
    const TColor color = event.Color ? *event.Color : named.value();
    return {Held(event.First), Held(event.Last), color, event.Name, event.Details};
}

EventMarks ReadEventFiles(const QStringList& paths, DateSpan shown, const QTimeZone& local) {
    EventMarks result;
    EventMarker marker;
    for (const QString& path : paths) {
        // The error is written straight into the result; a set error means this file failed.
        const FileEvents read = ReadEventFile(path, shown, local, result.Error);
        if (!result.Error.isEmpty()) {
            // A failed file voids what the earlier files gave.
            result.Marks.clear();
            result.Warnings.clear();
            return result;
        }
        for (const CalendarProblem& warning : read.Warnings) {
            // A warning without a line number is named by the path alone.
            result.Warnings << (warning.Line > 0
                                    ? QStringLiteral("%1:%2: %3")
                                          .arg(path)
                                          .arg(warning.Line)
                                          .arg(warning.Reason)
                                    : QStringLiteral("%1: %2").arg(path, warning.Reason));
        }
        for (const FileEvent& event : read.Events) {
            // Marks keep the order of files, then of events within each file.
            result.Marks.push_back(marker.Mark(event));
        }
    }
    return result;
}
