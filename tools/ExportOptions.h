#pragma once

#include <QByteArrayList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <optional>

#include "DateTime.h"

class TVkYearCal;

enum class ExportFormat { Png, Svg, Pdf };

// What to write besides the calendar's own properties.
struct ExportJob {
    // The file's name as text, for messages and its suffix, and as the bytes given, which
    // name it on disk (they need not be valid text).
    QString Output;
    QByteArray OutputPath;
    ExportFormat Format = ExportFormat::Png;
    // Unset: the system date. 0: no day is today, so none is marked.
    std::optional<TDateTime> Today;
    // The heading above the calendar. Unset: the year on a PDF page, none on a PNG or an
    // SVG; empty: none.
    std::optional<QString> Title;
    // The events files whose marks the calendar shows (--events), in the order given.
    QStringList EventFiles;
    // A legend of the marks under the calendar.
    bool Legend = false;
    // PNG only: the device pixel ratio.
    qreal Scale = 1;
    // PDF only.
    QPageSize::PageSizeId Page = QPageSize::A4;
    QPageLayout::Orientation Orientation = QPageLayout::Landscape;
};

struct ParsedArguments {
    enum class Action { Export, Help, Error };
    Action What = Action::Error;
    ExportJob Job;
    // For Action::Error: one line naming the option, the value and what is accepted.
    QString Error;
    // What the events files hold and the calendar leaves out, a line each.
    QStringList Warnings;
};

// The look of the demonstration window's stored calendar, showing the given year.
void ApplyStoredLook(TVkYearCal& calendar, int year);

// Reads the command line (without the program's name) into the calendar and the job.
// Every calendar value passes through the calendar's own accessor; one that the accessor
// refuses is an error here, where the calendar would drop it silently. The calendar
// should hold its defaults (ApplyStoredLook) beforehand. Once every option is read, the
// events files' marks for the calendar's year go to the calendar with one SetMarks, under
// those of --mark; times in them are shown in the system's time zone.
ParsedArguments ParseExportArguments(const QStringList& arguments, TVkYearCal& calendar);
// The same for the arguments as the system passed them.
ParsedArguments ParseExportArguments(const QByteArrayList& arguments, TVkYearCal& calendar);

// The text of --help: usage and every option with its default, for the year shown when no
// --year is given.
QString ExportUsage(int defaultYear);
