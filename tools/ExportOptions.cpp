#include "ExportOptions.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <limits>
#include <vector>

#include "ColorNames.h"
#include "YearCal.h"

namespace {

struct Context {
    TVkYearCal& calendar;
    ExportJob& job;
};

// What an option does with its value: nothing when it took it, otherwise the reason it
// refused it, which follows "OPTION VALUE: " in the message.
using Apply = std::function<std::optional<QString>(Context&, const QString& value)>;
// The option's default as --help shows it, read from a calendar holding its defaults.
using Shown = std::function<QString(const TVkYearCal&, const ExportJob&)>;

struct Option {
    QString name;
    QString value;  // empty for a flag
    QString help;
    // Nothing for the half of a flag pair that is not the default; an empty text for the
    // half that is.
    Shown shown;
    Apply apply;
    std::optional<ExportFormat> only;
};

std::optional<qlonglong> WholeNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    if (!number.match(text).hasMatch()) {
        return std::nullopt;
    }
    return text.toLongLong();
}

QString Accepted(const QString& what) {
    return QStringLiteral("accepted values are %1").arg(what);
}

// A byte-wide property: the value must fit the accessor's parameter, and the accessor
// must keep it.
Option ByteOption(const char* name, const char* help, const char* accepted,
                  void (TVkYearCal::*set)(std::uint8_t), std::uint8_t (TVkYearCal::*get)() const) {
    return {QString::fromLatin1(name),
            QStringLiteral("N"),
            QString::fromLatin1(help),
            [get](const TVkYearCal& c, const ExportJob&) { return QString::number((c.*get)()); },
            [=](Context& context, const QString& value) -> std::optional<QString> {
                const std::optional<qlonglong> number = WholeNumber(value);
                if (number && *number >= 0 && *number <= 255) {
                    (context.calendar.*set)(static_cast<std::uint8_t>(*number));
                    if ((context.calendar.*get)() == *number) {
                        return std::nullopt;
                    }
                }
                return Accepted(QString::fromLatin1(accepted));
            },
            std::nullopt};
}

Option ColorOption(const char* name, const char* help, std::function<void(TVkYearCal&, TColor)> set,
                   std::function<TColor(const TVkYearCal&)> get) {
    return {QString::fromLatin1(name),
            QStringLiteral("COLOR"),
            QString::fromLatin1(help),
            [get](const TVkYearCal& c, const ExportJob&) { return ColorName(get(c)); },
            [set](Context& context, const QString& value) -> std::optional<QString> {
                const std::optional<TColor> color = ParseColor(value);
                if (!color) {
                    return Accepted(QStringLiteral(
                        "colour names such as clSilver or silver, #rrggbb and TColor numbers"));
                }
                set(context.calendar, *color);
                return std::nullopt;
            },
            std::nullopt};
}

Option FlagOption(const char* name, const char* help, bool isDefault,
                  std::function<void(Context&)> set, std::optional<ExportFormat> only = {}) {
    Shown shown;
    if (isDefault) {
        shown = [](const TVkYearCal&, const ExportJob&) { return QString(); };
    }
    return {QString::fromLatin1(name),
            QString(),
            QString::fromLatin1(help),
            shown,
            [set](Context& context, const QString&) -> std::optional<QString> {
                set(context);
                return std::nullopt;
            },
            only};
}

std::optional<QString> ApplyYear(Context& context, const QString& value) {
    const std::optional<qlonglong> number = WholeNumber(value);
    // The accessor maps 0 and negative years into the 1900s; no one means that on a
    // command line.
    if (!number || *number < 1) {
        return Accepted(QStringLiteral("the years 1 to 9999 (below 100, 1900 is added)"));
    }
    // Beyond the accessor's 16 bits no year, mapped or not, lies in 1..9999.
    std::int16_t year = 0;
    if (*number <= std::numeric_limits<std::int16_t>::max()) {
        context.calendar.SetYear(static_cast<std::int16_t>(*number));
        year = context.calendar.Year();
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

std::optional<QString> ApplyFontSize(Context& context, const QString& value) {
    // The font takes sizes of 0 and below as the window's "DecSize" hands them over, but
    // on a command line they only make the texts unreadable.
    const std::optional<qlonglong> points = WholeNumber(value);
    if (points && *points >= 1 && *points <= std::numeric_limits<int>::max()) {
        TFont* font = context.calendar.Font();
        font->SetSize(static_cast<int>(*points));
        // A size whose pixel height does not fit the font saturates; it is not the size asked.
        if (font->Size() == *points) {
            return std::nullopt;
        }
    }
    return Accepted(QStringLiteral("whole numbers of points from 1"));
}

std::optional<TDateTime> ParseDate(const QString& text) {
    static const QRegularExpression date(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
    if (const QRegularExpressionMatch match = date.match(text); match.hasMatch()) {
        try {
            return EncodeDate(match.captured(1).toInt(), match.captured(2).toInt(),
                              match.captured(3).toInt());
        } catch (const EConvertError&) {
        }
    }
    return std::nullopt;
}

std::optional<QString> ApplyToday(Context& context, const QString& value) {
    if (value.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        context.job.Today = 0;
        return std::nullopt;
    }
    if (const std::optional<TDateTime> today = ParseDate(value)) {
        context.job.Today = *today;
        return std::nullopt;
    }
    return Accepted(QStringLiteral("a date YYYY-MM-DD of the years 0001 to 9999, and none"));
}

std::optional<QString> ApplyLocale(Context& context, const QString& value) {
    // The calendar keeps any name and falls back to its built-in names for one it does not
    // know; on the command line an unknown name is more likely a slip. Empty asks for the
    // built-in names.
    if (!value.isEmpty() && !TVkYearCal::IsKnownLocale(value)) {
        return Accepted(QStringLiteral("locale names such as en_US, de_DE or ja_JP"));
    }
    context.calendar.SetLocale(value);
    return std::nullopt;
}

std::optional<QString> ApplyFirstDayOfWeek(Context& context, const QString& value) {
    const std::optional<qlonglong> number = WholeNumber(value);
    if (number && *number >= 1 && *number <= 7) {
        context.calendar.SetFirstDayOfWeek(static_cast<int>(*number));
        if (context.calendar.FirstDayOfWeek() == *number) {
            return std::nullopt;
        }
    }
    return Accepted(QStringLiteral("1 (Sunday) to 7 (Saturday)"));
}

// FIRST[..LAST]=COLOR; may be given again for more marks, the later winning.
std::optional<QString> ApplyMark(Context& context, const QString& value) {
    const qsizetype equals = value.lastIndexOf(QLatin1Char('='));
    const QString range = equals < 0 ? QString() : value.left(equals);
    const qsizetype dots = range.indexOf(QLatin1String(".."));
    const std::optional<TDateTime> first = ParseDate(dots < 0 ? range : range.left(dots));
    const std::optional<TDateTime> last = dots < 0 ? first : ParseDate(range.mid(dots + 2));
    const std::optional<TColor> color =
        equals < 0 ? std::nullopt : ParseColor(value.mid(equals + 1));
    if (!first || !last || !color || !context.calendar.MarkDays(*first, *last, *color)) {
        return Accepted(
            QStringLiteral("YYYY-MM-DD[..YYYY-MM-DD]=COLOR with dates of the years 0001 to 9999"));
    }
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

struct PageName {
    const char* name;
    QPageSize::PageSizeId id;
};
constexpr PageName kPages[] = {
    {"A4", QPageSize::A4},
    {"A3", QPageSize::A3},
    {"Letter", QPageSize::Letter},
    {"Legal", QPageSize::Legal},
};

QString PageNameOf(QPageSize::PageSizeId id) {
    for (const PageName& page : kPages) {
        if (page.id == id) {
            return QString::fromLatin1(page.name);
        }
    }
    return QPageSize::name(id);
}

std::optional<QString> ApplyPage(Context& context, const QString& value) {
    for (const PageName& page : kPages) {
        if (value.compare(QLatin1String(page.name), Qt::CaseInsensitive) == 0) {
            context.job.Page = page.id;
            return std::nullopt;
        }
    }
    return Accepted(QStringLiteral("A4, A3, Letter and Legal"));
}

const std::vector<Option>& Options() {
    static const std::vector<Option> options = {
        {QStringLiteral("--year"), QStringLiteral("N"),
         QStringLiteral("the year shown, 1 to 9999; below 100, 1900 is added"),
         [](const TVkYearCal& c, const ExportJob&) {
             return QStringLiteral("%1, the current year").arg(c.Year());
         },
         ApplyYear, std::nullopt},
        ByteOption("--num-columns", "month blocks per row: 1, 2, 3, 4 or 6", "1, 2, 3, 4 and 6",
                   &TVkYearCal::SetNumColumns, &TVkYearCal::NumColumns),
        {QStringLiteral("--font-name"), QStringLiteral("NAME"),
         QStringLiteral("the font of every text; a missing one falls back as on screen"),
         [](const TVkYearCal& c, const ExportJob&) { return c.Font()->Name(); },
         [](Context& context, const QString& value) -> std::optional<QString> {
             context.calendar.Font()->SetName(value);
             return std::nullopt;
         },
         std::nullopt},
        {QStringLiteral("--font-size"), QStringLiteral("POINTS"),
         QStringLiteral("the font size from 1, at 96 pixels per inch; its \"8\" sets the layout"),
         [](const TVkYearCal& c, const ExportJob&) { return QString::number(c.Font()->Size()); },
         ApplyFontSize, std::nullopt},
        ColorOption(
            "--font-color", "day numbers other than Sundays and today",
            [](TVkYearCal& c, TColor color) { c.Font()->SetColor(color); },
            [](const TVkYearCal& c) { return c.Font()->Color(); }),
        ColorOption(
            "--color", "the background, also behind every text",
            [](TVkYearCal& c, TColor color) { c.SetColor(color); },
            [](const TVkYearCal& c) { return c.Color(); }),
        ColorOption(
            "--month-color", "month titles",
            [](TVkYearCal& c, TColor color) { c.SetMonthColor(color); },
            [](const TVkYearCal& c) { return c.MonthColor(); }),
        ColorOption(
            "--week-color", "the weekday letters",
            [](TVkYearCal& c, TColor color) { c.SetWeekColor(color); },
            [](const TVkYearCal& c) { return c.WeekColor(); }),
        ColorOption(
            "--sunday-color", "the day numbers in the Sunday column",
            [](TVkYearCal& c, TColor color) { c.SetSundayColor(color); },
            [](const TVkYearCal& c) { return c.SundayColor(); }),
        ColorOption(
            "--cur-day-color", "today's date",
            [](TVkYearCal& c, TColor color) { c.SetCurDayColor(color); },
            [](const TVkYearCal& c) { return c.CurDayColor(); }),
        ColorOption(
            "--line-color", "the lines between month blocks",
            [](TVkYearCal& c, TColor color) { c.SetLineColor(color); },
            [](const TVkYearCal& c) { return c.LineColor(); }),
        FlagOption("--lines", "draw lines between the month blocks", true,
                   [](Context& context) { context.calendar.SetLines(true); }),
        FlagOption("--no-lines", "no lines between the month blocks", false,
                   [](Context& context) { context.calendar.SetLines(false); }),
        FlagOption("--display-year", "each month title shows the year at its right end", false,
                   [](Context& context) { context.calendar.SetDisplayYear(true); }),
        FlagOption("--no-display-year", "month titles show the month's name only", true,
                   [](Context& context) { context.calendar.SetDisplayYear(false); }),
        ByteOption("--vert-day-gap", "extra pixels in every text row, 0 to 50", "0 to 50",
                   &TVkYearCal::SetVertDayGap, &TVkYearCal::VertDayGap),
        ByteOption("--horz-day-gap", "extra pixels in every day column, 1 to 255", "1 to 255",
                   &TVkYearCal::SetHorzDayGap, &TVkYearCal::HorzDayGap),
        ByteOption("--vert-month-gap", "pixels between month block rows, 1 to 255", "1 to 255",
                   &TVkYearCal::SetVertMonthGap, &TVkYearCal::VertMonthGap),
        ByteOption("--horz-month-gap", "pixels between month block columns, 1 to 255", "1 to 255",
                   &TVkYearCal::SetHorzMonthGap, &TVkYearCal::HorzMonthGap),
        {QStringLiteral("--locale"), QStringLiteral("NAME"),
         QStringLiteral("month and weekday names of a locale such as en_US; empty: Portuguese"),
         [](const TVkYearCal& c, const ExportJob&) {
             return c.Locale().isEmpty() ? QStringLiteral("empty") : c.Locale();
         },
         ApplyLocale, std::nullopt},
        {QStringLiteral("--first-day-of-week"), QStringLiteral("N"),
         QStringLiteral("the weekday of the first day column, 1 (Sunday) to 7 (Saturday)"),
         [](const TVkYearCal& c, const ExportJob&) { return QString::number(c.FirstDayOfWeek()); },
         ApplyFirstDayOfWeek, std::nullopt},
        FlagOption("--week-numbers", "ISO 8601 week numbers left of each month's days", false,
                   [](Context& context) { context.calendar.SetWeekNumbers(true); }),
        FlagOption("--no-week-numbers", "no week numbers", true,
                   [](Context& context) { context.calendar.SetWeekNumbers(false); }),
        ColorOption(
            "--week-number-color", "the week numbers",
            [](TVkYearCal& c, TColor color) { c.SetWeekNumberColor(color); },
            [](const TVkYearCal& c) { return c.WeekNumberColor(); }),
        {QStringLiteral("--mark"), QStringLiteral("YYYY-MM-DD[..YYYY-MM-DD]=COLOR"),
         QStringLiteral("draw these days on the colour; again for more, the later winning"),
         [](const TVkYearCal&, const ExportJob&) { return QStringLiteral("none"); }, ApplyMark,
         std::nullopt},
        {QStringLiteral("--today"), QStringLiteral("YYYY-MM-DD|none"),
         QStringLiteral("the day marked in the current-day colour, or none"),
         [](const TVkYearCal&, const ExportJob&) { return QStringLiteral("the system date"); },
         ApplyToday, std::nullopt},
        {QStringLiteral("--scale"), QStringLiteral("R"),
         QStringLiteral("PNG: the device pixel ratio, 0.25 to 16; R times the pixels each way"),
         [](const TVkYearCal&, const ExportJob& job) { return QString::number(job.Scale); },
         ApplyScale, ExportFormat::Png},
        {QStringLiteral("--page"), QStringLiteral("A4|A3|Letter|Legal"),
         QStringLiteral("PDF: the paper size; the calendar is centred and fills the margins"),
         [](const TVkYearCal&, const ExportJob& job) { return PageNameOf(job.Page); }, ApplyPage,
         ExportFormat::Pdf},
        {QStringLiteral("--title"), QStringLiteral("TEXT"),
         QStringLiteral("a heading above the calendar"),
         [](const TVkYearCal&, const ExportJob&) {
             return QStringLiteral("the year on a PDF page, none on PNG and SVG");
         },
         [](Context& context, const QString& value) -> std::optional<QString> {
             context.job.Title = value;
             return std::nullopt;
         },
         std::nullopt},
        FlagOption("--no-title", "no heading, on a PDF page either", false,
                   [](Context& context) { context.job.Title = QString(); }),
        FlagOption(
            "--portrait", "PDF: the page upright; three columns unless --num-columns is given",
            false, [](Context& context) { context.job.Orientation = QPageLayout::Portrait; },
            ExportFormat::Pdf),
        FlagOption(
            "--landscape", "PDF: the page on its side", true,
            [](Context& context) { context.job.Orientation = QPageLayout::Landscape; },
            ExportFormat::Pdf),
    };
    return options;
}

const Option* FindOption(const QString& name) {
    for (const Option& option : Options()) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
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
    ParsedArguments parsed;
    Context context{calendar, parsed.Job};
    QStringList files;
    qsizetype fileIndex = -1;
    bool columnsGiven = false;
    // The format-bound options given, with their values, checked once the file is known.
    std::vector<std::pair<const Option*, QString>> bound;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (optionsEnded || !argument.startsWith(QLatin1String("--"))) {
            if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
                if (argument == QLatin1String("-h")) {
                    parsed.What = ParsedArguments::Action::Help;
                    return parsed;
                }
                return Failed(QStringLiteral("unknown option %1 (see --help)").arg(argument));
            }
            files << argument;
            fileIndex = i;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (argument == QLatin1String("--help")) {
            parsed.What = ParsedArguments::Action::Help;
            return parsed;
        }
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? argument : argument.left(equals);
        const Option* option = FindOption(name);
        if (option == nullptr) {
            return Failed(QStringLiteral("unknown option %1 (see --help)").arg(name));
        }
        QString value;
        if (option->value.isEmpty()) {
            if (equals >= 0) {
                return Failed(QStringLiteral("%1 takes no value").arg(name));
            }
        } else if (equals >= 0) {
            value = argument.mid(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            return Failed(QStringLiteral("%1: missing value (%2)").arg(name, option->value));
        }
        if (const std::optional<QString> refused = option->apply(context, value)) {
            return Failed(QStringLiteral("%1 %2: %3").arg(name, value, *refused));
        }
        columnsGiven = columnsGiven || name == QLatin1String("--num-columns");
        if (option->only) {
            bound.emplace_back(option, value);
        }
    }
    if (files.isEmpty()) {
        return Failed(QStringLiteral("missing output FILE (see --help)"));
    }
    if (files.size() > 1) {
        return Failed(
            QStringLiteral("one output FILE only, not %1").arg(files.join(QLatin1String(", "))));
    }
    parsed.Job.Output = files.front();
    parsed.Job.OutputPath =
        bytes != nullptr ? bytes->at(fileIndex) : QFile::encodeName(parsed.Job.Output);
    const std::optional<ExportFormat> format = FormatOf(parsed.Job.Output);
    if (!format) {
        return Failed(
            QStringLiteral("%1: unknown file type; the name must end in .png, .svg or .pdf")
                .arg(parsed.Job.Output));
    }
    parsed.Job.Format = *format;
    for (const auto& [option, value] : bound) {
        if (*option->only != *format) {
            const QString given = value.isEmpty() ? option->name : option->name + ' ' + value;
            return Failed(QStringLiteral("%1: only for %2 output, not for %3")
                              .arg(given, FormatName(*option->only), parsed.Job.Output));
        }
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
        "Colours: a name (clSilver or silver), #rrggbb, or a TColor number (negative: system "
        "colours).\n\n"
        "Options:\n");
    for (const Option& option : Options()) {
        const QString left =
            option.value.isEmpty() ? option.name : option.name + ' ' + option.value;
        QString line = QStringLiteral("  %1  %2").arg(left, -34).arg(option.help);
        if (option.shown) {
            const QString shown = option.shown(defaults, job);
            line += shown.isEmpty() ? QStringLiteral(" (default)")
                                    : QStringLiteral(" (default %1)").arg(shown);
        }
        text += line + '\n';
    }
    text += QStringLiteral("  %1  %2\n")
                .arg(QStringLiteral("--help"), -34)
                .arg(QStringLiteral("this text"));
    return text;
}
