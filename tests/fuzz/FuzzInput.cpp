// Decodes the fuzzer's bytes into the values of statements.
#include "FuzzInput.h"

#include <iterator>
#include <limits>

#include "FuzzOracle.h"

namespace fuzz {

Qt::KeyboardModifiers KeysOf(std::uint8_t how) {
    Qt::KeyboardModifiers keys;
    keys.setFlag(Qt::ShiftModifier, (how & 0x10) != 0);
    keys.setFlag(Qt::ControlModifier, (how & 0x20) != 0);
    keys.setFlag(Qt::AltModifier, (how & 0x40) != 0);
    return keys;
}

QString LocaleName(Input& in) {
    static const char* const kNames[] = {"",      "en_US", "de_DE", "ru_RU", "ar_EG", "he_IL",
                                         "hi_IN", "th_TH", "ja_JP", "POSIX", "C",     "xx_YY"};
    const std::uint8_t choice = in.Take<std::uint8_t>();
    if (choice < std::size(kNames) * 16) {
        return QString::fromLatin1(kNames[choice % std::size(kNames)]);
    }
    // Anything else: a few bytes as they come, NUL, separators and Latin-1 included.
    QString name;
    for (int i = 0; i < (choice & 7); ++i) {
        name += QChar(in.Take<std::uint8_t>());
    }
    return name;
}

// A date for MarkDays, SetToday and the bounds: near the calendar's year, one of the edges,
// or any double.
TDateTime MarkDate(Input& in, int year) {
    const std::uint8_t choice = in.Take<std::uint8_t>();
    if (choice >= 0x80) {
        return in.Take<double>();
    }
    if (choice >= 0x40) {
        static const TDateTime kEdges[] = {0,
                                           -0.0,
                                           -1,
                                           0.5,
                                           1,
                                           std::numeric_limits<double>::quiet_NaN(),
                                           std::numeric_limits<double>::infinity(),
                                           -std::numeric_limits<double>::infinity(),
                                           kLastDay,
                                           kLastDay + 0.999,
                                           kLastDay + 1,
                                           1e300,
                                           -1e300,
                                           std::numeric_limits<double>::denorm_min(),
                                           -std::numeric_limits<double>::quiet_NaN()};
        return kEdges[(choice & 0x3F) % std::size(kEdges)];
    }
    const long first = DayNumber(std::clamp(year, 1, 9999), 1, 1);
    return static_cast<TDateTime>(first + (choice - 8) * 6) + ((choice & 1) != 0 ? 0.75 : 0);
}

// ---- Font values ----

QString MarkText(std::uint8_t choice) {
    // Empty, plain, with a line break, beyond Latin-1, with markup, long.
    static const char* const kTexts[] = {
        "",
        "Holiday",
        "Trip\nto Lisbon",
        "\u00dcber \u65e5",
        "<b>&amp;</b>",
        "A mark whose name runs on and on, longer than any tooltip line would hold"};
    return QString::fromUtf8(kTexts[(choice & 0x0F) % std::size(kTexts)]);
}

QString FontName(std::uint8_t choice) {
    static const char* const kNames[] = {"Arial",
                                         "Liberation Sans",
                                         "Liberation Serif",
                                         "Liberation Mono",
                                         "DejaVu Sans",
                                         "System",
                                         "",
                                         "MS Sans Serif",
                                         "No Such Font",
                                         "a",
                                         "Z",
                                         "8",
                                         " ",
                                         "\xe9",
                                         "-",
                                         "Arial Bold Italic Narrow"};
    return QString::fromLatin1(kNames[choice % std::size(kNames)]);
}

// 0 (the default), small and ordinary sizes of either sign, and sizes no screen shows: Qt
// is asked for at most 2048 pixels, and draws above 128 without the device's glyph runs.
// A small set, since every new font costs its texts' shaping.
int FontValue(std::uint8_t choice) {
    static constexpr int kValues[] = {0,
                                      -1,
                                      1,
                                      -8,
                                      8,
                                      -13,
                                      13,
                                      -20,
                                      20,
                                      200,
                                      -300,
                                      2048,
                                      32767,
                                      -32768,
                                      std::numeric_limits<int>::max(),
                                      std::numeric_limits<int>::min()};
    return kValues[choice % std::size(kValues)];
}

}  // namespace fuzz
