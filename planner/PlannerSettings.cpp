/*
 * Stores the planner's view options and recent-file list in QSettings under fixed keys, and reads
 * them back with checks. ViewOptions::Load starts from the struct's defaults and replaces a field
 * only when the stored value converts and lies in range, so a missing or hand-edited entry keeps
 * its default. Save writes the mark style by its enum key name, which Load maps back through
 * QMetaEnum. RecentFiles keeps absolute paths, newest first; Add and Remove both start from Load's
 * cleaned list before writing it back.
 */
#include "PlannerSettings.h"

#include <QFileInfo>
#include <QMetaEnum>
#include <QSettings>

namespace {

// Load and Save must use these same strings; the view/ keys hold ViewOptions and recentFiles holds
// the path list.
const QString kColumns = QStringLiteral("view/columns");
const QString kFirstDayOfWeek = QStringLiteral("view/firstDayOfWeek");
const QString kWeekNumbers = QStringLiteral("view/weekNumbers");
const QString kMarkStyle = QStringLiteral("view/markStyle");
const QString kLocale = QStringLiteral("view/locale");
const QString kRecentFiles = QStringLiteral("recentFiles");

void SaveRecent(const QStringList& files) {
    QSettings().setValue(kRecentFiles, files);
}

}  // namespace

ViewOptions ViewOptions::Load() {
    const QSettings settings;
    ViewOptions options;
    bool ok = false;
    // One `ok` serves every conversion and is read right after its own call; a stored "0" or "abc"
    // for columns leaves the default 4.
    const int columns = settings.value(kColumns).toInt(&ok);
    if (ok && columns >= 1 && columns <= 12) {
        options.Columns = columns;
    }
    const int weekday = settings.value(kFirstDayOfWeek).toInt(&ok);
    // The range 1 to 7 is the calendar's weekday numbering, in which the default 2 is Monday.
    if (ok && weekday >= 1 && weekday <= 7) {
        options.FirstDayOfWeek = weekday;
    }
    options.WeekNumbers = settings.value(kWeekNumbers, false).toBool();
    const QMetaEnum styles = QMetaEnum::fromType<TVkYearCal::TMarkStyle>();
    // An unknown key name sets ok to false, so the style stays Fill.
    const int style = styles.keyToValue(settings.value(kMarkStyle).toString().toLatin1(), &ok);
    if (ok) {
        options.MarkStyle = static_cast<TVkYearCal::TMarkStyle>(style);
    }
    const QString locale = settings.value(kLocale).toString();
    if (TVkYearCal::IsKnownLocale(locale)) {
        options.Locale = locale;
    }
    return options;
}

void ViewOptions::Save() const {
    QSettings settings;
    settings.setValue(kColumns, Columns);
    settings.setValue(kFirstDayOfWeek, FirstDayOfWeek);
    settings.setValue(kWeekNumbers, WeekNumbers);
    // Written as key text, such as "Stripes", not as a number, so that Load's keyToValue can read
    // it back.
    settings.setValue(kMarkStyle,
                      QString::fromLatin1(QMetaEnum::fromType<TVkYearCal::TMarkStyle>().valueToKey(
                          static_cast<int>(MarkStyle))));
    settings.setValue(kLocale, Locale);
}

void ViewOptions::ApplyTo(TVkYearCal& calendar) const {
    // The narrowing to uint8 is safe for every value Load accepts, since those lie between 1 and
    // 12.
    calendar.SetNumColumns(static_cast<std::uint8_t>(Columns));
    calendar.SetFirstDayOfWeek(FirstDayOfWeek);
    calendar.SetWeekNumbers(WeekNumbers);
    calendar.SetMarkStyle(MarkStyle);
    calendar.SetLocale(Locale);
}

// removeDuplicates keeps the first, newest, entry: a stored list [a, "", b, a] loads as [a, b].
QStringList RecentFiles::Load() {
    QStringList files = QSettings().value(kRecentFiles).toStringList();
    files.removeAll(QString());
    files.removeDuplicates();
    return files.mid(0, kMostRecentFiles);
}

QStringList RecentFiles::Add(const QString& path) {
    // Made absolute so that one file reached by different relative paths is one entry. The
    // removeAll before prepend moves an existing entry to the front: with [b, a, c], Add(a) gives
    // [a, b, c].
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = Load();
    files.removeAll(absolute);
    files.prepend(absolute);
    files = files.mid(0, kMostRecentFiles);
    SaveRecent(files);
    return files;
}

QStringList RecentFiles::Remove(const QString& path) {
    QStringList files = Load();
    // The path is compared as given, not made absolute; the window passes a path taken from the
    // list itself.
    files.removeAll(path);
    SaveRecent(files);
    return files;
}
