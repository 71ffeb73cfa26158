#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

#include "Colors.h"

// Values as people write them, on the command line and in event files alike.

// Whether the bytes are UTF-8 text (and so read back as they are written).
bool IsUtf8(const QByteArray& bytes);

// A date written exactly YYYY-MM-DD; Qt's ISO reading alone also takes other separators
// and a time after the date.
std::optional<QDate> IsoDate(const QString& text);

// A colour as QColor reads it (an SVG or CSS name such as orange, #rgb, #rrggbb or
// #aarrggbb), or nothing. The calendar draws every colour opaque, so a colour with any
// transparency is refused too; *opaqueOnly then tells it apart from an unknown text.
std::optional<TColor> CssColor(const QString& text, bool* opaqueOnly = nullptr);

// Why a colour of an events file is refused, naming it.
QString ColorRefused(const QString& text);
