#pragma once

#include <QByteArray>
#include <QString>

#include "ExportOptions.h"

class TVkYearCal;

// The file's contents: the calendar painted as a PNG image, or as SVG or PDF with its
// texts as texts and its lines as lines. Today is the job's for the paint; when the job
// sets one, the system date is today again afterwards. On failure the contents are empty
// and Error says why.
struct RenderedExport {
    QByteArray Contents;
    QString Error;
};
RenderedExport RenderExport(TVkYearCal& calendar, const ExportJob& job);

// Renders the export and saves it as the job's file (SaveFileAtomically); the reason of a
// failure, empty on success.
QString WriteExport(TVkYearCal& calendar, const ExportJob& job);
