#pragma once

#include <QString>
#include <optional>

#include "Colors.h"

// A colour written on a command line: a constant's name ("clSilver", also "silver", in any
// case), "#rrggbb", or a TColor number (decimal, or hexadecimal after "0x"; negative
// numbers are system colours). Nothing when the text is none of these.
std::optional<TColor> ParseColor(const QString& text);

// The colour as ParseColor reads it back: its constant's name when it has one, otherwise
// "#rrggbb", or the number for a system colour without a name.
QString ColorName(TColor color);
