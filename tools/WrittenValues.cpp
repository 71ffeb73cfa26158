/*
 * Checks and converts the values people write: UTF-8 byte round trips, strict ISO dates, opaque
 * colours and the message for a refused colour.
 */
#include "WrittenValues.h"

#include <QColor>

bool IsUtf8(const QByteArray& bytes) {
    // Anything else reads as U+FFFD, which writes back as other bytes.
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

std::optional<QDate> IsoDate(const QString& text) {
    const QDate date = QDate::fromString(text, Qt::ISODate);
    // The round trip rejects any text Qt reads but does not print back the same way.
    if (!date.isValid() || date.toString(Qt::ISODate) != text) {
        return std::nullopt;
    }
    return date;
}

std::optional<TColor> CssColor(const QString& text, bool* opaqueOnly) {
    const QColor color = QColor::fromString(text);
    // A valid but transparent colour such as "#80ff0000" (alpha 128) sets this to true; unknown
    // text sets it to false.
    if (opaqueOnly != nullptr) {
        *opaqueOnly = color.isValid() && color.alpha() != 255;
    }
    if (!color.isValid() || color.alpha() != 255) {
        return std::nullopt;
    }
    return yearcal::RgbColor(color.red(), color.green(), color.blue());
}

QString ColorRefused(const QString& text) {
    return QStringLiteral(
               "unknown colour %1 (opaque CSS colours only: a name such as orange, or "
               "#rrggbb)")
        .arg(text);
}
