#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include "ExportOptions.h"

class QImage;
class QPainter;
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

// The image as a PNG file: with a palette where it has at most 256 colours, as Qt writes
// it otherwise; either way the pixels read back are those Qt's writer alone gives (the
// image's ARGB values, transparency included). Empty when it cannot be encoded.
QByteArray EncodePng(const QImage& image);

// Renders the export and saves it as the job's file (SaveFileAtomically); the reason of a
// failure, empty on success.
QString WriteExport(TVkYearCal& calendar, const ExportJob& job);

// Paints the calendar as a PDF page of the job shows it (its heading, the calendar and the
// legend), centred and scaled to fill `area` from the painter's origin in one direction:
// for printers, whose pages the program sets up. Today is the job's, as for a file.
void PaintExportPage(TVkYearCal& calendar, const ExportJob& job, QPainter& painter,
                     const QSizeF& area);
