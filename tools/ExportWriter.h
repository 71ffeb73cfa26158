#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "ExportOptions.h"

class TVkYearCal;

// The file's contents: the calendar painted as a PNG image, or as SVG or PDF with its
// texts as texts and its lines as lines. Sets today from the job for the paint (and
// leaves the system date in charge afterwards when the job sets one). Nothing and the
// reason when there is nothing that can be written.
struct RenderedExport {
    QByteArray Contents;
    QString Error;
};
RenderedExport RenderExport(TVkYearCal& calendar, const ExportJob& job);

// Writes the file through a temporary file beside it, renamed over it only once complete:
// on any failure no file is left behind and an existing one stays as it was. Returns the
// reason of a failure, empty on success.
QString WriteFileAtomically(const QString& path, const QByteArray& contents);

// Both of the above; the reason of a failure, empty on success.
QString WriteExport(TVkYearCal& calendar, const ExportJob& job);
