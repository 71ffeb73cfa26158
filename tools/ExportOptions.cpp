#include "ExportOptions.h"

#include <QColor>
#include <QCommandLineParser>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QTimeZone>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "Colors.h"
#include "EventFiles.h"
#include "WrittenValues.h"
#include "YearCal.h"

namespace {

// ---------------------------------------------------------------------------------------
// Colours: the TColor constants by name, then what QColor reads, then TColor numbers.

struct NamedColor {
    const char* name;
    TColor color;
};

// The first name of a colour is the one --help shows; the two grey aliases follow the
// colours they repeat.
constexpr NamedColor kNamedColors[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clLtGray", clLtGray},
    {"clDkGray", clDkGray},
    {"clWhite", clWhite},
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clBtnHighlight", clBtnHighlight},
};

const QString kColorsAccepted = QStringLiteral(
    "accepted values are colour names such as clSilver or silver, #rrggbb and "
    "TColor numbers");

// A colour as written on the command line, or why it is refused (after "OPTION VALUE: ").
// A constant's name may drop its "cl" ("silver", "btnface"); where such a name is also an
// SVG name the two agree.
std::optional<TColor> ParseColor(const QString& text, QString* refused) {
    for (const NamedColor& named : kNamedColors) {
        const QString name = QString::fromLatin1(named.name);
        if (text.compare(name, Qt::CaseInsensitive) == 0 ||
            text.compare(name.mid(2), Qt::CaseInsensitive) == 0) {
            return named.color;
        }
    }
    // A half-transparent colour cannot be drawn as asked ("transparent" is refused too).
    bool opaqueOnly = false;
    if (const std::optional<TColor> color = CssColor(text, &opaqueOnly)) {
        return color;
    }
    if (opaqueOnly) {
        *refused = QStringLiteral("colours are opaque: #aarrggbb is accepted with aa = ff");
        return std::nullopt;
    }
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    if (ok) {
        return number;
    }
    // Hexadecimal is the bit pattern, so 0xFFFFFFFA is the system colour -6.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const uint bits = text.toUInt(&ok, 16);
        if (ok) {
            return static_cast<TColor>(bits);
        }
    }
    *refused = kColorsAccepted;
    return std::nullopt;
}

// The colour as ParseColor reads it back.
QString ColorName(TColor color) {
    for (const NamedColor& named : kNamedColors) {
        if (named.color == color) {
            return QString::fromLatin1(named.name);
        }
    }
    if (color < 0) {
        return QString::number(color);
    }
    if ((color & 0xFF000000) != 0) {
        return QStringLiteral("0x%1").arg(static_cast<std::uint32_t>(color), 8, 16,
                                          QLatin1Char('0'));
    }
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF).name();
}

// ---------------------------------------------------------------------------------------
// The options.

struct Context {
    TVkYearCal& calendar;
    ExportJob& job;
};

// What an option does with its value: nothing when it took it, otherwise the reason it
// refused it, which follows "OPTION VALUE: " in the message.
using Apply = std::function<std::optional<QString>(Context&, const QString& value)>;
// The option's default as --help shows it, read from a calendar holding its defaults;
// nothing for the half of a flag pair that is not the default, an empty text for the half
// that is.
using Shown = std::function<std::optional<QString>(const TVkYearCal&, const ExportJob&)>;

struct Option {
    QCommandLineOption qt;
    Shown shown;
    Apply apply;
    std::optional<ExportFormat> only;

    QString Name() const { return QStringLiteral("--") + qt.names().constLast(); }
    bool TakesValue() const { return !qt.valueName().isEmpty(); }
};

QCommandLineOption QtOption(const QString& name, const QString& help,
                            const QString& valueName = {}) {
    return QCommandLineOption(name, help, valueName);
}

QString Accepted(const QString& what) {
    return QStringLiteral("accepted values are %1").arg(what);
}

// Properties that say nothing about the picture, or have options of their own (Font;
// SelectionMode, which --selection sets).
constexpr const char* kNotOptions[] = {
    "Enabled", "Visible",       "ShowHint", "KeyboardNavigation",
    "Name",    "Tag",           "Left",     "Top",
    "Width",   "Height",        "Cursor",   "Hint",
    "Font",    "SelectionMode",
};

// What a property's option says: its help (for a boolean, of the flag that sets it, then
// of its "--no-" half) and the values the calendar takes, for a refusal. A property
// without an entry still gets its option, with a plain text.
struct PropertyText {
    const char* property;
    const char* help;
    const char* noHelp;
    const char* accepted;
};

constexpr PropertyText kPropertyTexts[] = {
    {"Color", "the background, also behind every text", nullptr, nullptr},
    {"DisplayYear", "each month title shows the year at its right end",
     "month titles show the month's name only", nullptr},
    {"MonthColor", "month titles", nullptr, nullptr},
    {"SundayColor", "the day numbers in the Sunday column", nullptr, nullptr},
    {"WeekColor", "the weekday letters", nullptr, nullptr},
    {"CurDayColor", "today's date", nullptr, nullptr},
    {"LineColor", "the lines between month blocks", nullptr, nullptr},
    {"NumColumns", "month blocks per row: 1, 2, 3, 4 or 6", nullptr, "1, 2, 3, 4 and 6"},
    {"Year", "the year shown, 1 to 9999; below 100, 1900 is added", nullptr,
     "the years 1 to 9999 (below 100, 1900 is added)"},
    {"VertDayGap", "extra pixels in every text row, 0 to 50", nullptr, "0 to 50"},
    {"HorzDayGap", "extra pixels in every day column, 1 to 255", nullptr, "1 to 255"},
    {"VertMonthGap", "pixels between month block rows, 1 to 255", nullptr, "1 to 255"},
    {"HorzMonthGap", "pixels between month block columns, 1 to 255", nullptr, "1 to 255"},
    {"Lines", "draw lines between the month blocks", "no lines between the month blocks", nullptr},
    {"Locale", "month and weekday names of a locale such as en_US; empty: Portuguese", nullptr,
     "locale names such as en_US, de_DE or ja_JP"},
    {"FirstDayOfWeek", "the weekday of the first day column, 1 (Sunday) to 7 (Saturday)", nullptr,
     "1 (Sunday) to 7 (Saturday)"},
    {"WeekNumbers", "ISO 8601 week numbers left of each month's days", "no week numbers", nullptr},
    {"WeekNumberColor", "the week numbers", nullptr, nullptr},
    {"MarkStyle",
     "how marks show: fill (the day on the colour), stripes (a band per mark) or underline (a "
     "bar per mark)",
     nullptr, nullptr},
    {"MinDate", "days before it are drawn in the disabled colour, as days that cannot be picked",
     nullptr, nullptr},
    {"MaxDate", "days after it are drawn in the disabled colour, as days that cannot be picked",
     nullptr, nullptr},
    {"DisabledColor", "the day numbers outside --min-date..--max-date", nullptr, nullptr},
    {"SelectionColor", "the background of the days of --selection", nullptr, nullptr},
    {"SelectionTextColor", "the day numbers of --selection", nullptr, nullptr},
    {"FirstMonth",
     "the month of the first block, 1 to 12: the twelve months from it in --year on, a school "
     "year from 9",
     nullptr, "1 to 12"},
};

const PropertyText* TextOf(const char* property) {
    for (const PropertyText& text : kPropertyTexts) {
        if (qstrcmp(text.property, property) == 0) {
            return &text;
        }
    }
    return nullptr;
}

// "NumColumns" -> "num-columns"; a run of capitals is one word ("ISOWeek" -> "iso-week").
QString KebabCase(const QString& name) {
    QString kebab;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c.isUpper() && i > 0 &&
            (!name[i - 1].isUpper() || (i + 1 < name.size() && name[i + 1].isLower()))) {
            kebab += QLatin1Char('-');
        }
        kebab += c.toLower();
    }
    return kebab;
}

// A TColor is published as an int; its name says it is a colour.
bool IsColor(const QMetaProperty& property) {
    return property.userType() == QMetaType::Int && QByteArray(property.name()).endsWith("Color");
}

// A TDateTime is published as a double; its name says it is a date.
bool IsDate(const QMetaProperty& property) {
    return property.userType() == QMetaType::Double && QByteArray(property.name()).endsWith("Date");
}

// ---------------------------------------------------------------------------------------
// Dates: YYYY-MM-DD, the form people write, rather than the calendar's day numbers.

const QString kDatesAccepted =
    QStringLiteral("a date YYYY-MM-DD of the years 0001 to 9999, and none");

// Only YYYY-MM-DD of the years the calendar knows.
std::optional<TDateTime> ParseDate(const QString& text) {
    const std::optional<QDate> date = IsoDate(text);
    const TDateTime day = date ? FromQDate(*date) : 0;
    return day != 0 ? std::optional<TDateTime>(day) : std::nullopt;
}

// A date, or none (0), which asks for no day.
std::optional<TDateTime> ParseDateOrNone(const QString& text) {
    if (text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        return 0;
    }
    return ParseDate(text);
}

// The date as ParseDateOrNone reads it back.
QString DateName(TDateTime day) {
    return day == 0 ? QStringLiteral("none") : ToQDate(day).toString(Qt::ISODate);
}

// Writes the value through the property's accessor and reads it back: the calendar drops a
// value it refuses, so an unequal reading is the refusal. A refused write leaves the old
// value, also where the accessor kept only the value's low bits.
bool WriteChecked(QObject& object, const QMetaProperty& property, const QVariant& value) {
    const QVariant old = property.read(&object);
    property.write(&object, value);
    if (property.read(&object) == value) {
        return true;
    }
    property.write(&object, old);
    return false;
}

// A property without a text of what it takes.
QString NotTaken(const QMetaProperty& property) {
    return QStringLiteral("the calendar's %1 does not take this value")
        .arg(QLatin1String(property.name()));
}

// The value the accessor stores, whatever it is: a colour, a number, a text or anything
// QVariant converts a text into (an enumeration's key, say).
std::optional<QString> ApplyValue(QObject& object, const QMetaProperty& property,
                                  const QString& value, const QString& accepted) {
    if (IsColor(property)) {
        QString refused;
        const std::optional<TColor> color = ParseColor(value, &refused);
        if (!color) {
            return refused;
        }
        return WriteChecked(object, property, *color)
                   ? std::nullopt
                   : std::optional<QString>(accepted.isEmpty() ? kColorsAccepted : accepted);
    }
    // QVariant reads the text as the property's type, a number, a date or an enumeration's
    // key.
    QVariant typed(value);
    if (typed.convert(property.metaType()) && WriteChecked(object, property, typed)) {
        return std::nullopt;
    }
    return accepted.isEmpty() ? NotTaken(property) : Accepted(accepted);
}

// "A, B and C".
QString ListedWithAnd(QStringList items) {
    const QString last = items.takeLast();
    return items.isEmpty() ? last : items.join(QLatin1String(", ")) + QLatin1String(" and ") + last;
}

// An enumeration's keys as its option takes them, in lower case ("fill", "stripes").
QStringList EnumKeys(const QMetaProperty& property) {
    const QMetaEnum enumeration = property.enumerator();
    QStringList keys;
    for (int i = 0; i < enumeration.keyCount(); ++i) {
        keys << QString::fromLatin1(enumeration.key(i)).toLower();
    }
    return keys;
}

// An enumeration's key in any case.
std::optional<QString> ApplyEnum(QObject& object, const QMetaProperty& property,
                                 const QString& value, const QString& accepted) {
    const QMetaEnum enumeration = property.enumerator();
    for (int i = 0; i < enumeration.keyCount(); ++i) {
        const QString key = QString::fromLatin1(enumeration.key(i));
        if (value.compare(key, Qt::CaseInsensitive) == 0) {
            return ApplyValue(object, property, key, accepted);
        }
    }
    return Accepted(accepted);
}

QString Shows(const QVariant& value, const QMetaProperty& property) {
    if (IsColor(property)) {
        return ColorName(value.toInt());
    }
    if (IsDate(property)) {
        return DateName(value.toDouble());
    }
    const QString text = value.toString();
    if (property.isEnumType()) {
        return text.toLower();
    }
    return text.isEmpty() ? QStringLiteral("empty") : text;
}

std::optional<QString> ApplyYear(Context& context, const QMetaProperty& property,
                                 const QString& value) {
    bool ok = false;
    const int number = value.toInt(&ok, 10);
    // The accessor maps 0 and negative years into the 1900s; no one means that on a
    // command line.
    if (!ok || number < 1) {
        return Accepted(QString::fromLatin1(TextOf("Year")->accepted));
    }
    // Beyond the accessor's 16 bits no year, mapped or not, lies in 1..9999.
    int year = 0;
    if (number <= std::numeric_limits<std::int16_t>::max()) {
        property.write(&context.calendar, number);
        year = property.read(&context.calendar).toInt();
    }
    // The calendar takes any year, but its paint stops with this error outside 1..9999.
    try {
        EncodeDate(year, 1, 1);
    } catch (const EConvertError& error) {
        return QStringLiteral("the calendar draws the years 1 to 9999 (\"%1\")")
            .arg(QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

std::optional<QString> ApplyLocale(Context& context, const QMetaProperty& property,
                                   const QString& value) {
    // The calendar keeps any name and falls back to its built-in names for one it does not
    // know; on the command line an unknown name is more likely a slip. Empty asks for the
    // built-in names.
    if (!value.isEmpty() && !TVkYearCal::IsKnownLocale(value)) {
        return Accepted(QString::fromLatin1(TextOf("Locale")->accepted));
    }
    return ApplyValue(context.calendar, property, value, {});
}

// A date property (MinDate, MaxDate): a date or none. Where it passes another date property
// the calendar moves that one along; on a command line that is more likely a slip than a
// wish, and refused.
std::optional<QString> ApplyDate(Context& context, const QMetaProperty& property,
                                 const QString& value) {
    const std::optional<TDateTime> day = ParseDateOrNone(value);
    if (!day) {
        return Accepted(kDatesAccepted);
    }
    QObject& calendar = context.calendar;
    const QMetaObject& meta = *calendar.metaObject();
    std::vector<std::pair<QMetaProperty, QVariant>> others;
    for (int i = 0; i < meta.propertyCount(); ++i) {
        const QMetaProperty other = meta.property(i);
        if (IsDate(other) && i != property.propertyIndex()) {
            others.emplace_back(other, other.read(&calendar));
        }
    }
    const QVariant old = property.read(&calendar);
    if (!WriteChecked(calendar, property, *day)) {
        return Accepted(kDatesAccepted);
    }
    for (const auto& [other, was] : others) {
        if (other.read(&calendar) != was) {
            // The property first: the other one, written back next, then moves nothing.
            property.write(&calendar, old);
            other.write(&calendar, was);
            return QStringLiteral("lies %1 --%2 %3")
                .arg(*day < was.toDouble() ? QStringLiteral("before") : QStringLiteral("after"),
                     KebabCase(QString::fromLatin1(other.name())), DateName(was.toDouble()));
        }
    }
    return std::nullopt;
}

// The options of the calendar's published properties, in their published order: a flag
// pair for a boolean, an option with a value for the others. Properties of the
// calendar's base classes below the library (QWidget's) are not published.
void AddPropertyOptions(const QMetaObject& meta, std::vector<Option>& options,
                        const std::function<void()>& fontOptions) {
    for (int i = QWidget::staticMetaObject.propertyCount(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        const char* name = property.name();
        if (qstrcmp(name, "Font") == 0) {
            fontOptions();
        }
        if (!property.isWritable() ||
            std::any_of(std::begin(kNotOptions), std::end(kNotOptions),
                        [name](const char* excluded) { return qstrcmp(name, excluded) == 0; })) {
            continue;
        }
        const PropertyText* text = TextOf(name);
        const QString help =
            text != nullptr ? QString::fromLatin1(text->help)
                            : QStringLiteral("the calendar's %1").arg(QString::fromLatin1(name));
        const bool enumeration = property.isEnumType() && !property.isFlagType();
        const QString accepted = text != nullptr && text->accepted != nullptr
                                     ? QString::fromLatin1(text->accepted)
                                 : enumeration ? ListedWithAnd(EnumKeys(property))
                                               : QString();
        const QString option = KebabCase(QString::fromLatin1(name));
        if (property.userType() == QMetaType::Bool) {
            const QString noHelp = text != nullptr && text->noHelp != nullptr
                                       ? QString::fromLatin1(text->noHelp)
                                       : QStringLiteral("not ") + help;
            for (const bool on : {true, false}) {
                options.push_back(
                    {QtOption(on ? option : QStringLiteral("no-") + option, on ? help : noHelp),
                     [property, on](const TVkYearCal& c,
                                    const ExportJob&) -> std::optional<QString> {
                         if (property.read(&c).toBool() == on) {
                             return QString();
                         }
                         return std::nullopt;
                     },
                     [property, on](Context& context, const QString&) -> std::optional<QString> {
                         if (WriteChecked(context.calendar, property, on)) {
                             return std::nullopt;
                         }
                         return NotTaken(property);
                     },
                     std::nullopt});
            }
            continue;
        }
        const QString valueName = IsColor(property)  ? "COLOR"
                                  : IsDate(property) ? "YYYY-MM-DD|none"
                                  : enumeration      ? EnumKeys(property).join(QLatin1Char('|'))
                                  : property.userType() == QMetaType::Int ? "N"
                                  : qstrcmp(name, "Locale") == 0          ? "NAME"
                                                                          : "TEXT";
        Shown shown = [property](const TVkYearCal& c, const ExportJob&) -> std::optional<QString> {
            return Shows(property.read(&c), property);
        };
        Apply apply = [property, accepted](Context& context, const QString& value) {
            return ApplyValue(context.calendar, property, value, accepted);
        };
        if (qstrcmp(name, "Year") == 0) {
            shown = [property](const TVkYearCal& c, const ExportJob&) -> std::optional<QString> {
                return QStringLiteral("%1, the current year").arg(property.read(&c).toInt());
            };
            apply = [property](Context& context, const QString& value) {
                return ApplyYear(context, property, value);
            };
        } else if (qstrcmp(name, "Locale") == 0) {
            apply = [property](Context& context, const QString& value) {
                return ApplyLocale(context, property, value);
            };
        } else if (enumeration) {
            apply = [property, accepted](Context& context, const QString& value) {
                return ApplyEnum(context.calendar, property, value, accepted);
            };
        } else if (IsDate(property)) {
            apply = [property](Context& context, const QString& value) {
                return ApplyDate(context, property, value);
            };
        }
        options.push_back({QtOption(option, help, valueName), shown, apply, std::nullopt});
    }
}

std::optional<QString> ApplyFontSize(Context& context, const QString& value) {
    // The font takes sizes of 0 and below as the window's "DecSize" hands them over, but
    // on a command line they only make the texts unreadable.
    bool ok = false;
    const int points = value.toInt(&ok, 10);
    if (ok && points >= 1) {
        TFont* font = context.calendar.Font();
        font->SetSize(points);
        // A size whose pixel height does not fit the font saturates; it is not the size asked.
        if (font->Size() == points) {
            return std::nullopt;
        }
    }
    return Accepted(QStringLiteral("whole numbers of points from 1"));
}

std::optional<QString> ApplyToday(Context& context, const QString& value) {
    if (const std::optional<TDateTime> today = ParseDateOrNone(value)) {
        context.job.Today = *today;
        return std::nullopt;
    }
    return Accepted(kDatesAccepted);
}

// FIRST[..LAST]=COLOR; may be given again for more marks, the later winning.
std::optional<QString> ApplyMark(Context& context, const QString& value) {
    const qsizetype equals = value.lastIndexOf(QLatin1Char('='));
    const QString range = equals < 0 ? QString() : value.left(equals);
    const qsizetype dots = range.indexOf(QLatin1String(".."));
    const std::optional<TDateTime> first = ParseDate(dots < 0 ? range : range.left(dots));
    const std::optional<TDateTime> last = dots < 0 ? first : ParseDate(range.mid(dots + 2));
    QString refused;
    const std::optional<TColor> color =
        equals < 0 ? std::nullopt : ParseColor(value.mid(equals + 1), &refused);
    // A colour refused for its own reason says so; anything else is the form.
    if (first && last && !color && refused != kColorsAccepted) {
        return refused;
    }
    if (!first || !last || !color || !context.calendar.MarkDays(*first, *last, *color)) {
        return Accepted(
            QStringLiteral("YYYY-MM-DD[..YYYY-MM-DD]=COLOR with dates of the years 0001 to 9999"));
    }
    return std::nullopt;
}

// FIRST[..LAST], drawn as the calendar draws a selection; none for no selection.
std::optional<QString> ApplySelection(Context& context, const QString& value) {
    TVkYearCal& calendar = context.calendar;
    if (value.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        calendar.ClearSelection();
        return std::nullopt;
    }
    const qsizetype dots = value.indexOf(QLatin1String(".."));
    const std::optional<TDateTime> first = ParseDate(dots < 0 ? value : value.left(dots));
    const std::optional<TDateTime> last = dots < 0 ? first : ParseDate(value.mid(dots + 2));
    if (!first || !last) {
        return Accepted(
            QStringLiteral("YYYY-MM-DD[..YYYY-MM-DD] with dates of the years 0001 to 9999, and "
                           "none"));
    }
    calendar.SetSelectionMode(TVkYearCal::TSelectionMode::Range);
    calendar.SetSelectedRange(*first, *last);
    return std::nullopt;
}

// Below a quarter even the smallest calendar's picture may round to no pixels at all.
constexpr qreal kSmallestScale = 0.25;
constexpr qreal kLargestScale = 16;

std::optional<QString> ApplyScale(Context& context, const QString& value) {
    bool ok = false;
    const qreal scale = value.toDouble(&ok);
    if (!ok || !(scale >= kSmallestScale && scale <= kLargestScale)) {
        return Accepted(
            QStringLiteral("numbers from %1 to %2").arg(kSmallestScale).arg(kLargestScale));
    }
    context.job.Scale = scale;
    return std::nullopt;
}

// The paper sizes offered, by QPageSize's keys.
constexpr QPageSize::PageSizeId kPages[] = {QPageSize::A4, QPageSize::A3, QPageSize::Letter,
                                            QPageSize::Legal};

QStringList PageKeys() {
    QStringList keys;
    for (const QPageSize::PageSizeId page : kPages) {
        keys << QPageSize::key(page);
    }
    return keys;
}

std::optional<QString> ApplyPage(Context& context, const QString& value) {
    for (const QPageSize::PageSizeId page : kPages) {
        if (value.compare(QPageSize::key(page), Qt::CaseInsensitive) == 0) {
            context.job.Page = page;
            return std::nullopt;
        }
    }
    return Accepted(ListedWithAnd(PageKeys()));
}

std::optional<QString> Taken(const std::function<void()>& action) {
    action();
    return std::nullopt;
}

Shown Always(const QString& text) {
    return [text](const TVkYearCal&, const ExportJob&) -> std::optional<QString> { return text; };
}

// Every option: the calendar's properties (the font's parts where the font stands), then
// the job's.
std::vector<Option> OptionsFor(const QMetaObject& meta) {
    std::vector<Option> options;
    const auto fontOptions = [&options] {
        options.push_back(
            {QtOption(QStringLiteral("font-name"),
                      QStringLiteral("the font of every text; a missing one falls back as on "
                                     "screen"),
                      QStringLiteral("NAME")),
             [](const TVkYearCal& c, const ExportJob&) -> std::optional<QString> {
                 return c.Font()->Name();
             },
             [](Context& context, const QString& value) {
                 return Taken([&] { context.calendar.Font()->SetName(value); });
             },
             std::nullopt});
        options.push_back(
            {QtOption(QStringLiteral("font-size"),
                      QStringLiteral("the font size from 1, at 96 pixels per inch; its \"8\" "
                                     "sets the layout"),
                      QStringLiteral("POINTS")),
             [](const TVkYearCal& c, const ExportJob&) -> std::optional<QString> {
                 return QString::number(c.Font()->Size());
             },
             ApplyFontSize, std::nullopt});
        options.push_back({QtOption(QStringLiteral("font-color"),
                                    QStringLiteral("day numbers other than Sundays and today"),
                                    QStringLiteral("COLOR")),
                           [](const TVkYearCal& c, const ExportJob&) -> std::optional<QString> {
                               return ColorName(c.Font()->Color());
                           },
                           [](Context& context, const QString& value) -> std::optional<QString> {
                               QString refused;
                               const std::optional<TColor> color = ParseColor(value, &refused);
                               if (!color) {
                                   return refused;
                               }
                               return Taken([&] { context.calendar.Font()->SetColor(*color); });
                           },
                           std::nullopt});
    };
    AddPropertyOptions(meta, options, fontOptions);

    const auto flag = [](const char* name, const char* help, bool isDefault,
                         std::function<void(ExportJob&)> set,
                         std::optional<ExportFormat> only = {}) {
        Shown shown;
        if (isDefault) {
            shown = Always(QString());
        }
        return Option{
            QtOption(QString::fromLatin1(name), QString::fromLatin1(help)), shown,
            [set](Context& context, const QString&) { return Taken([&] { set(context.job); }); },
            only};
    };
    options.push_back(
        {QtOption(QStringLiteral("mark"),
                  QStringLiteral("draw these days on the colour; again for more, the later "
                                 "winning"),
                  QStringLiteral("YYYY-MM-DD[..YYYY-MM-DD]=COLOR")),
         Always(QStringLiteral("none")), ApplyMark, std::nullopt});
    options.push_back(
        {QtOption(QStringLiteral("events"),
                  QStringLiteral("mark the events of an iCalendar (.ics) or CSV (.csv) file; "
                                 "again for more files"),
                  QStringLiteral("FILE")),
         Always(QStringLiteral("none")),
         [](Context& context, const QString& value) {
             return Taken([&] { context.job.EventFiles << value; });
         },
         std::nullopt});
    options.push_back(flag("legend",
                           "under the calendar, a legend of the marks touching the months shown: "
                           "colour, name and dates",
                           false, [](ExportJob& job) { job.Legend = true; }));
    options.push_back(
        {QtOption(QStringLiteral("selection"),
                  QStringLiteral("draw these days as selected, in the selection colours"),
                  QStringLiteral("YYYY-MM-DD[..YYYY-MM-DD]|none")),
         Always(QStringLiteral("none")), ApplySelection, std::nullopt});
    options.push_back({QtOption(QStringLiteral("today"),
                                QStringLiteral("the day marked in the current-day colour, or none"),
                                QStringLiteral("YYYY-MM-DD|none")),
                       Always(QStringLiteral("the system date")), ApplyToday, std::nullopt});
    options.push_back(
        {QtOption(QStringLiteral("scale"),
                  QStringLiteral("PNG: the device pixel ratio, 0.25 to 16; R times the pixels "
                                 "each way"),
                  QStringLiteral("R")),
         [](const TVkYearCal&, const ExportJob& job) -> std::optional<QString> {
             return QString::number(job.Scale);
         },
         ApplyScale, ExportFormat::Png});
    options.push_back(
        {QtOption(QStringLiteral("page"),
                  QStringLiteral("PDF: the paper size; the calendar is centred and fills the "
                                 "margins"),
                  PageKeys().join(QLatin1Char('|'))),
         [](const TVkYearCal&, const ExportJob& job) -> std::optional<QString> {
             return QPageSize::key(job.Page);
         },
         ApplyPage, ExportFormat::Pdf});
    options.push_back(
        {QtOption(QStringLiteral("title"), QStringLiteral("a heading above the calendar"),
                  QStringLiteral("TEXT")),
         Always(QStringLiteral("the year on a PDF page, none on PNG and SVG")),
         [](Context& context, const QString& value) {
             return Taken([&] { context.job.Title = value; });
         },
         std::nullopt});
    options.push_back(flag("no-title", "no heading, on a PDF page either", false,
                           [](ExportJob& job) { job.Title = QString(); }));
    options.push_back(flag(
        "portrait", "PDF: the page upright; three columns unless --num-columns is given", false,
        [](ExportJob& job) { job.Orientation = QPageLayout::Portrait; }, ExportFormat::Pdf));
    options.push_back(flag(
        "landscape", "PDF: the page on its side", true,
        [](ExportJob& job) { job.Orientation = QPageLayout::Landscape; }, ExportFormat::Pdf));
    return options;
}

const QCommandLineOption& HelpOption() {
    static const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                         QStringLiteral("this text"));
    return help;
}

std::optional<ExportFormat> FormatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png")) {
        return ExportFormat::Png;
    }
    if (suffix == QLatin1String("svg")) {
        return ExportFormat::Svg;
    }
    if (suffix == QLatin1String("pdf")) {
        return ExportFormat::Pdf;
    }
    return std::nullopt;
}

QString FormatName(ExportFormat format) {
    switch (format) {
        case ExportFormat::Png:
            return QStringLiteral("PNG");
        case ExportFormat::Svg:
            return QStringLiteral("SVG");
        case ExportFormat::Pdf:
            return QStringLiteral("PDF");
    }
    return {};
}

ParsedArguments Failed(const QString& error) {
    ParsedArguments parsed;
    parsed.What = ParsedArguments::Action::Error;
    parsed.Error = error;
    return parsed;
}

// The command line as the parser holds it.
struct ReadLine {
    std::vector<Option> options;
    QCommandLineParser parser;
    QHash<QString, const Option*> byName;
    bool ok = false;
};

void Read(ReadLine& line, const QStringList& arguments, const QMetaObject& meta) {
    line.options = OptionsFor(meta);
    line.parser.addOption(HelpOption());
    for (const Option& option : line.options) {
        line.parser.addOption(option.qt);
        for (const QString& name : option.qt.names()) {
            line.byName.insert(name, &option);
        }
    }
    // The parser skips the first argument, the program's name.
    line.ok = line.parser.parse(QStringList(QStringLiteral("yearcal-export")) + arguments);
}

// Why the parser stopped, as this program words it.
QString ParseError(const ReadLine& line, const QStringList& arguments) {
    const QCommandLineParser& parser = line.parser;
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().constFirst();
        // The parser drops the dashes; a single-letter name came with one unless given
        // with two.
        const QString longForm = QStringLiteral("--") + name;
        const bool twoDashes =
            name.size() > 1 ||
            std::any_of(arguments.begin(), arguments.end(), [&](const QString& argument) {
                return argument == longForm || argument.startsWith(longForm + '=');
            });
        return QStringLiteral("unknown option %1 (see --help)")
            .arg(twoDashes ? longForm : QStringLiteral("-") + name);
    }
    // A value is missing only at the end, where an option found lacks one of its values.
    QHash<const Option*, qsizetype> found;
    for (const QString& name : parser.optionNames()) {
        if (const Option* option = line.byName.value(name)) {
            ++found[option];
        }
    }
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        const Option& option = *it.key();
        if (option.TakesValue() && parser.values(option.qt).size() < it.value()) {
            return QStringLiteral("%1: missing value (%2)")
                .arg(option.Name(), option.qt.valueName());
        }
    }
    // Otherwise a flag was given a value; the parser's text quotes the flag as given.
    for (const Option& option : line.options) {
        for (const QString& name : option.qt.names()) {
            const QString given =
                (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
            if (!option.TakesValue() && parser.errorText().contains('\'' + given + '\'')) {
                return QStringLiteral("%1 takes no value").arg(given);
            }
        }
    }
    return parser.errorText();
}

// The one output file's name as the bytes given. Qt reads the arguments as text, in which
// every byte that is not UTF-8 reads as U+FFFD; the file's place among the arguments is
// found by reading them once more with each that may be a file replaced by its index.
QByteArray FileBytes(const QString& file, const QStringList& arguments, const QByteArrayList& bytes,
                     const QMetaObject& meta) {
    const QByteArray encoded = QFile::encodeName(file);
    if (bytes.count(encoded) > 0 && arguments.count(file) == 1) {
        return encoded;
    }
    // Arguments without a leading dash are values or files wherever they stand, so the
    // markers leave the reading as it was.
    QStringList marked = arguments;
    for (qsizetype i = 0; i < marked.size(); ++i) {
        if (!marked[i].startsWith(QLatin1Char('-'))) {
            marked[i] = QStringLiteral("#%1").arg(i);
        }
    }
    ReadLine line;
    Read(line, marked, meta);
    const QStringList files = line.parser.positionalArguments();
    if (files.size() == 1 && files.front().startsWith(QLatin1Char('#'))) {
        return bytes.at(files.front().mid(1).toLongLong());
    }
    // After "--", where the one file is the last argument.
    return bytes.constLast();
}

}  // namespace

void ApplyStoredLook(TVkYearCal& calendar, int year) {
    TFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetHeight(-11);
    font.SetColor(clWindowText);
    font.SetStyle(0);
    calendar.SetFont(&font);
    calendar.SetColor(clSilver);
    calendar.SetDisplayYear(false);
    calendar.SetMonthColor(clNavy);
    calendar.SetSundayColor(clRed);
    calendar.SetWeekColor(clMaroon);
    calendar.SetCurDayColor(clBlue);
    calendar.SetLineColor(clBlack);
    calendar.SetNumColumns(4);
    calendar.SetYear(static_cast<std::int16_t>(year));
    calendar.SetVertDayGap(0);
    calendar.SetHorzDayGap(8);
    calendar.SetVertMonthGap(8);
    calendar.SetHorzMonthGap(10);
    calendar.SetLines(true);
}

namespace {

// The bytes of each argument, when known, name the file.
ParsedArguments Parse(const QStringList& arguments, const QByteArrayList* bytes,
                      TVkYearCal& calendar) {
    const QMetaObject& meta = *calendar.metaObject();
    ReadLine line;
    Read(line, arguments, meta);
    const QCommandLineParser& parser = line.parser;
    ParsedArguments parsed;
    if (parser.isSet(HelpOption())) {
        parsed.What = ParsedArguments::Action::Help;
        return parsed;
    }
    if (!line.ok) {
        return Failed(ParseError(line, arguments));
    }
    // In the order given, so a later option wins over an earlier one.
    Context context{calendar, parsed.Job};
    QHash<const Option*, qsizetype> taken;
    bool columnsGiven = false;
    // The format-bound options given, with their values, checked once the file is known.
    std::vector<std::pair<const Option*, QString>> bound;
    for (const QString& name : parser.optionNames()) {
        const Option* option = line.byName.value(name);
        const QString value =
            option->TakesValue() ? parser.values(option->qt).at(taken[option]++) : QString();
        if (const std::optional<QString> refused = option->apply(context, value)) {
            const QString given =
                option->TakesValue() ? option->Name() + ' ' + value : option->Name();
            return Failed(QStringLiteral("%1: %2").arg(given, *refused));
        }
        columnsGiven = columnsGiven || option->Name() == QLatin1String("--num-columns");
        if (option->only) {
            bound.emplace_back(option, value);
        }
    }
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) {
        return Failed(QStringLiteral("missing output FILE (see --help)"));
    }
    if (files.size() > 1) {
        return Failed(
            QStringLiteral("one output FILE only, not %1").arg(files.join(QLatin1String(", "))));
    }
    parsed.Job.Output = files.front();
    parsed.Job.OutputPath = bytes != nullptr ? FileBytes(parsed.Job.Output, arguments, *bytes, meta)
                                             : QFile::encodeName(parsed.Job.Output);
    const std::optional<ExportFormat> format = FormatOf(parsed.Job.Output);
    if (!format) {
        return Failed(
            QStringLiteral("%1: unknown file type; the name must end in .png, .svg or .pdf")
                .arg(parsed.Job.Output));
    }
    parsed.Job.Format = *format;
    for (const auto& [option, value] : bound) {
        if (*option->only != *format) {
            const QString given = value.isEmpty() ? option->Name() : option->Name() + ' ' + value;
            return Failed(QStringLiteral("%1: only for %2 output, not for %3")
                              .arg(given, FormatName(*option->only), parsed.Job.Output));
        }
    }
    if (!parsed.Job.EventFiles.isEmpty()) {
        // Read once the days shown are known, whichever option came first; --mark's marks stay
        // on top.
        const TVkYearCal::TDateRange shown = calendar.ShownDays();
        EventMarks events =
            ReadEventFiles(parsed.Job.EventFiles, {ToQDate(shown.First), ToQDate(shown.Last)},
                           QTimeZone::systemTimeZone());
        if (!events.Error.isEmpty()) {
            return Failed(events.Error);
        }
        parsed.Warnings = std::move(events.Warnings);
        events.Marks.insert(events.Marks.end(), calendar.Marks().begin(), calendar.Marks().end());
        calendar.SetMarks(std::move(events.Marks));
    }
    // Three columns suit an upright page better than four.
    if (*format == ExportFormat::Pdf && parsed.Job.Orientation == QPageLayout::Portrait &&
        !columnsGiven) {
        calendar.SetNumColumns(3);
    }
    parsed.What = ParsedArguments::Action::Export;
    return parsed;
}

}  // namespace

ParsedArguments ParseExportArguments(const QStringList& arguments, TVkYearCal& calendar) {
    return Parse(arguments, nullptr, calendar);
}

ParsedArguments ParseExportArguments(const QByteArrayList& arguments, TVkYearCal& calendar) {
    QStringList texts;
    for (const QByteArray& argument : arguments) {
        texts << QFile::decodeName(argument);
    }
    return Parse(texts, &arguments, calendar);
}

QString ExportUsage(int defaultYear) {
    TVkYearCal defaults;
    ApplyStoredLook(defaults, defaultYear);
    const ExportJob job;
    QString text = QStringLiteral(
        "Usage: yearcal-export [options] FILE\n"
        "Writes the calendar of one year to FILE; its suffix chooses the format: .png, .svg "
        "or .pdf.\n"
        "Colours: a name (clSilver or silver, any SVG colour name such as orange), #rgb, "
        "#rrggbb,\n"
        "#aarrggbb with aa = ff, or a TColor number (negative: system colours).\n\n"
        "Options:\n");
    const auto line = [](const QCommandLineOption& option) {
        const QString name = QStringLiteral("--") + option.names().constLast();
        const QString left = option.valueName().isEmpty() ? name : name + ' ' + option.valueName();
        return QStringLiteral("  %1  %2").arg(left, -34).arg(option.description());
    };
    for (const Option& option : OptionsFor(*defaults.metaObject())) {
        QString entry = line(option.qt);
        if (const std::optional<QString> shown =
                option.shown ? option.shown(defaults, job) : std::nullopt) {
            entry += shown->isEmpty() ? QStringLiteral(" (default)")
                                      : QStringLiteral(" (default %1)").arg(*shown);
        }
        text += entry + '\n';
    }
    return text + line(HelpOption()) + '\n';
}
