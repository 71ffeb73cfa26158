/*
 * Runs the planner's main window: a year calendar in the middle, menus and a toolbar around it,
 * and a bar naming what the opened file holds but cannot show. The document is replaced whole on
 * each change: an edit copies document_, changes the copy and pushes a DocumentChange holding both
 * copies, and its undo and redo go through SetDocument, which redraws the marks through
 * ShowEvents. Files come in through Load or Adopt, which reset the undo stack, path, warnings and
 * file watch. SaveTo compares the stored stamp with the disk before writing, and a watcher and a
 * 200 ms timer lead to CheckFileOnDisk, which reloads a clean window or asks when there are
 * unsaved changes.
 */
#include "PlannerWindow.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTimeZone>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoCommand>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "AtomicSave.h"
#include "EventDialog.h"
#include "EventFiles.h"
#include "ExportWriter.h"
#include "WrittenValues.h"
#include "YearCal.h"

namespace {

// Used as the title of every message box and after the file name in the window title.
const QString kProgram = QStringLiteral("yearcal-planner");

// One change of the calendar held, undone by putting back the calendar as it was: copies
// of the document share what they do not change.
class DocumentChange : public QUndoCommand {
public:
    // QUndoStack::push calls redo at once, so pushing a command also puts `after` in place.
    DocumentChange(PlannerWindow& window, const QString& text, CalendarDocument before,
                   CalendarDocument after)
        : QUndoCommand(text),
          window_(window),
          before_(std::move(before)),
          after_(std::move(after)) {}
    // Both directions go through SetDocument, so the marks and the hover text follow the restored
    // document.
    void undo() override { window_.SetDocument(before_); }
    void redo() override { window_.SetDocument(after_); }

private:
    // A plain reference is enough because the window's destructor clears the stack before the
    // window goes.
    PlannerWindow& window_;
    const CalendarDocument before_;
    const CalendarDocument after_;
};

bool IsCalendarFile(const QString& path) {
    // Only the suffix is checked, without regard to case: "a.ICS" passes, and the contents are
    // read only when the file is opened.
    return path.endsWith(QStringLiteral(".ics"), Qt::CaseInsensitive);
}

// The locales the Language menu offers besides the built-in Portuguese names.
const QStringList kLocales = {
    QStringLiteral("en_GB"), QStringLiteral("en_US"), QStringLiteral("de_DE"),
    QStringLiteral("fr_FR"), QStringLiteral("es_ES"), QStringLiteral("it_IT"),
    QStringLiteral("pt_BR"), QStringLiteral("nl_NL"), QStringLiteral("pl_PL"),
    QStringLiteral("sv_SE"), QStringLiteral("ru_RU"), QStringLiteral("ja_JP"),
};

QString LocaleTitle(const QString& name) {
    const QLocale locale(name);
    // Names the language and territory in their own language, as the menu shows them to a reader
    // of that language.
    return QStringLiteral("%1 (%2)").arg(locale.nativeLanguageName(), locale.nativeTerritoryName());
}

// Which of an event's occurrences a change is for: the whole of an event that does not
// recur; for one that does, as the user answers. Nothing when cancelled.
std::optional<EditScope> AskScope(QWidget* parent, const EventOccurrence& occurrence,
                                  const QString& doing) {
    // An event that does not recur always changes whole, with no question asked.
    if (!occurrence.Recurring) {
        return EditScope::Series;
    }
    QMessageBox box(QMessageBox::Question, kProgram,
                    PlannerWindow::tr("“%1” repeats. %2 only this occurrence or the whole series?")
                        .arg(occurrence.Name, doing),
                    QMessageBox::Cancel, parent);
    // Both answers take AcceptRole, so they are told apart by clickedButton and not by exec's
    // result; Cancel or closing the box falls through to nullopt.
    QPushButton* one =
        box.addButton(PlannerWindow::tr("Only This &Occurrence"), QMessageBox::AcceptRole);
    QPushButton* all = box.addButton(PlannerWindow::tr("All Occurrences"), QMessageBox::AcceptRole);
    box.setDefaultButton(one);
    box.exec();
    if (box.clickedButton() == one) {
        return EditScope::Occurrence;
    }
    if (box.clickedButton() == all) {
        return EditScope::Series;
    }
    return std::nullopt;
}

// An occurrence's name, with its times where it has them: "Sleep (22:00–06:00)".
QString OccurrenceTitle(const EventOccurrence& occurrence) {
    // An all-day event, or one without a valid start, shows its name alone; otherwise times use
    // the locale's short format.
    if (occurrence.AllDay || !occurrence.Start.isValid()) {
        return occurrence.Name;
    }
    const QLocale locale;
    return QStringLiteral("%1 (%2–%3)")
        .arg(occurrence.Name, locale.toString(occurrence.Start.time(), QLocale::ShortFormat),
             locale.toString(occurrence.End.time(), QLocale::ShortFormat));
}

}  // namespace

PlannerWindow::PlannerWindow(QWidget* parent)
    : QMainWindow(parent),
      calendar_(new TVkYearCal),
      hovered_(new QLabel),
      warningsBar_(new QFrame),
      warningsText_(new QLabel),
      options_(ViewOptions::Load()) {
    // The window opens on the current year.
    calendar_->SetYear(static_cast<std::int16_t>(QDate::currentDate().year()));
    calendar_->SetDisplayYear(true);
    calendar_->SetKeyboardNavigation(true);
    calendar_->SetDayHints(true);
    // Range selection lets a drag pick several days for a new event.
    calendar_->SetSelectionMode(TVkYearCal::TSelectionMode::Range);
    // The window is not visible yet, so ApplyViewOptions only sets up the calendar without
    // resizing.
    ApplyViewOptions();
    // Lets eventFilter take the calendar's context-menu events and open the day menu.
    calendar_->installEventFilter(this);

    // The calendar keeps its own size; the window centres it.
    auto* middle = new QWidget;
    auto* layout = new QGridLayout(middle);
    // Cell (1,1) keeps the calendar at its own size while the empty rows and columns 0 and 2 take
    // up the spare room.
    layout->addWidget(calendar_, 1, 1);
    layout->setRowStretch(0, 1);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
    // Over the calendar, a bar that names once what the file holds and cannot be shown.
    warningsBar_->setFrameShape(QFrame::StyledPanel);
    warningsBar_->setAutoFillBackground(true);
    // The tooltip colours set the bar apart from the calendar below it.
    warningsBar_->setBackgroundRole(QPalette::ToolTipBase);
    warningsText_->setForegroundRole(QPalette::ToolTipText);
    warningsText_->setWordWrap(true);
    auto* bar = new QHBoxLayout(warningsBar_);
    bar->addWidget(warningsText_, 1);
    auto* details = new QPushButton(tr("&Details…"));
    connect(details, &QPushButton::clicked, this, &PlannerWindow::ListWarnings);
    bar->addWidget(details);
    auto* dismiss = new QToolButton;
    dismiss->setText(QStringLiteral("×"));
    dismiss->setAccessibleName(tr("Close"));
    // Closing only hides the bar; warnings_ is kept, and ShowWarnings shows the bar again for the
    // next file.
    connect(dismiss, &QToolButton::clicked, warningsBar_, &QWidget::hide);
    bar->addWidget(dismiss);
    warningsBar_->hide();
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(warningsBar_);
    column->addWidget(middle, 1);
    setCentralWidget(central);
    // Another program's change of the file is noticed once it has finished writing.
    auto* settle = new QTimer(this);
    settle->setSingleShot(true);
    settle->setInterval(200);
    // Each fileChanged restarts the single-shot timer, so a burst of change signals leads to one
    // check 200 ms after the last.
    connect(&watcher_, &QFileSystemWatcher::fileChanged, settle, qOverload<>(&QTimer::start));
    connect(settle, &QTimer::timeout, this, &PlannerWindow::CheckFileOnDisk);
    statusBar()->addWidget(hovered_, 1);

    // A finished drag opens the dialog after the calendar has handled the release.
    connect(
        calendar_, &TVkYearCal::OnSelectRange, this,
        [this](TObject*, TDateTime first, TDateTime last) {
            // A single click gives first equal to last and is left to the double-click handler;
            // only a drag over days opens the dialog here.
            if (first != last) {
                NewEvent(ToQDate(first), ToQDate(last));
            }
        },
        Qt::QueuedConnection);
    connect(
        calendar_, &TVkYearCal::OnDblClick, this,
        [this](TObject*, TDateTime day) {
            // A zero date is taken as no day under the pointer.
            if (day != 0) {
                NewEvent(ToQDate(day), ToQDate(day));
            }
        },
        Qt::QueuedConnection);
    connect(calendar_, &TVkYearCal::OnDayHover, this,
            [this](TObject*, TDateTime day) { ShowHovered(day != 0 ? ToQDate(day) : QDate()); });
    // Changing the year or first month changes the shown days, so the occurrences are worked out
    // again.
    connect(calendar_, &TVkYearCal::YearChanged, this, [this] { ShowEvents(); });
    connect(calendar_, &TVkYearCal::FirstMonthChanged, this, [this] { ShowEvents(); });
    // Keeps the title's modified mark in step with the undo stack.
    connect(&undo_, &QUndoStack::cleanChanged, this, &PlannerWindow::UpdateTitle);

    CreateActions();
    setAcceptDrops(true);
    UpdateTitle();
    calendar_->setFocus();
}

// std::exchange empties recentToSave_, so the queued call and the destructor write the entry at
// most once between them.
void PlannerWindow::SaveRecent() {
    if (!recentToSave_.isEmpty()) {
        UpdateRecentMenu(RecentFiles::Add(std::exchange(recentToSave_, QString())));
    }
}

PlannerWindow::~PlannerWindow() {
    // Writes the entry if the queued call never ran.
    SaveRecent();
    // The commands refer to the window; they go before it does.
    undo_.clear();
}

void PlannerWindow::CreateActions() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QToolBar* tools = addToolBar(tr("Main"));
    tools->setObjectName(QStringLiteral("main"));
    // Words, not the style's pictures: those are read from image files at start-up.
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);

    QAction* newFile = file->addAction(tr("&New"), this, [this] {
        // A cancelled save question keeps the current calendar.
        if (MaybeSave()) {
            NewCalendar();
        }
    });
    newFile->setShortcut(QKeySequence::New);
    QAction* open = file->addAction(tr("&Open…"), this, &PlannerWindow::OpenChosen);
    open->setShortcut(QKeySequence::Open);
    recentMenu_ = file->addMenu(tr("Open &Recent"));
    UpdateRecentMenu(RecentFiles::Load());
    QAction* save = file->addAction(tr("&Save"), this, &PlannerWindow::Save);
    save->setShortcut(QKeySequence::Save);
    file->addAction(tr("Save &As…"), QKeySequence(tr("Ctrl+Shift+S")), this,
                    &PlannerWindow::SaveAs);
    file->addSeparator();
    file->addAction(tr("&Export…"), this, &PlannerWindow::Export);
    QAction* print = file->addAction(tr("&Print…"), this, &PlannerWindow::Print);
    print->setShortcut(QKeySequence::Print);
    file->addSeparator();
    file->addAction(tr("&Quit"), QKeySequence(tr("Ctrl+Q")), this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    QAction* undo = undo_.createUndoAction(this, tr("&Undo"));
    undo->setShortcut(QKeySequence(tr("Ctrl+Z")));
    QAction* redo = undo_.createRedoAction(this, tr("&Redo"));
    redo->setShortcut(QKeySequence(tr("Ctrl+Shift+Z")));
    edit->addAction(undo);
    edit->addAction(redo);
    edit->addSeparator();
    edit->addAction(tr("&New Event…"), QKeySequence(tr("Ctrl+E")), this,
                    &PlannerWindow::NewEventFromSelection);
    // The keyboard's way to a day's events, where a mouse would right-click.
    QAction* dayMenu =
        edit->addAction(tr("Events of the &Day…"), this, &PlannerWindow::ShowFocusedDayMenu);
    // Shift+F10 and the Menu key are the usual keyboard ways to a context menu.
    dayMenu->setShortcuts({QKeySequence(tr("Shift+F10")), QKeySequence(Qt::Key_Menu)});

    QMenu* go = menuBar()->addMenu(tr("&Go"));
    QAction* previous =
        go->addAction(tr("◀ &Previous Year"), this, [this] { ShowYear(calendar_->Year() - 1); });
    previous->setShortcut(QKeySequence(tr("Ctrl+PgUp")));
    QAction* next =
        go->addAction(tr("&Next Year ▶"), this, [this] { ShowYear(calendar_->Year() + 1); });
    next->setShortcut(QKeySequence(tr("Ctrl+PgDown")));
    QAction* today =
        go->addAction(tr("&Today"), this, [this] { ShowYear(QDate::currentDate().year()); });
    today->setShortcut(QKeySequence(tr("Ctrl+T")));

    CreateViewMenu(menuBar()->addMenu(tr("&View")));

    // The toolbar reuses the menu's QAction objects, so shortcuts and enabled state are shared.
    for (QAction* action : {newFile, open, save}) {
        tools->addAction(action);
    }
    tools->addSeparator();
    tools->addAction(undo);
    tools->addAction(redo);
    tools->addSeparator();
    tools->addAction(previous);
    tools->addAction(today);
    tools->addAction(next);
}

void PlannerWindow::CreateViewMenu(QMenu* view) {
    // A group of choices in a submenu, the current one checked; choosing one applies it and
    // keeps it for the next run.
    const auto choices = [this, view](const QString& title,
                                      const std::vector<std::pair<QString, QVariant>>& items,
                                      const QVariant& current, auto apply) {
        // QActionGroup is exclusive by default, so one item is checked at a time. The current
        // value is compared as a QVariant: a stored column count of 5, which Load accepts, matches
        // no item, and none is checked.
        QMenu* menu = view->addMenu(title);
        auto* group = new QActionGroup(menu);
        for (const auto& item : items) {
            QAction* action = menu->addAction(item.first);
            action->setCheckable(true);
            action->setChecked(item.second == current);
            action->setData(item.second);
            group->addAction(action);
        }
        connect(group, &QActionGroup::triggered, this, [this, apply](QAction* action) {
            // The option is stored at once, then applied, so a crash after a choice keeps it.
            apply(action->data());
            options_.Save();
            ApplyViewOptions();
        });
    };

    std::vector<std::pair<QString, QVariant>> columns;
    // These are the counts offered; other values in range come only from the settings file.
    for (int count : {1, 2, 3, 4, 6, 12}) {
        columns.emplace_back(QString::number(count), count);
    }
    choices(tr("&Columns"), columns, options_.Columns,
            [this](const QVariant& value) { options_.Columns = value.toInt(); });

    std::vector<std::pair<QString, QVariant>> weekdays;
    const QLocale locale;
    for (int weekday = 1; weekday <= 7; ++weekday) {
        // The calendar counts from Sunday, Qt from Monday.
        weekdays.emplace_back(locale.dayName(weekday == 1 ? 7 : weekday - 1), weekday);
    }
    choices(tr("&First Day of the Week"), weekdays, options_.FirstDayOfWeek,
            [this](const QVariant& value) { options_.FirstDayOfWeek = value.toInt(); });

    QAction* weekNumbers = view->addAction(tr("&Week Numbers"));
    weekNumbers->setCheckable(true);
    // setChecked runs before the connection, so starting up does not save or apply the option
    // again.
    weekNumbers->setChecked(options_.WeekNumbers);
    connect(weekNumbers, &QAction::toggled, this, [this](bool on) {
        options_.WeekNumbers = on;
        options_.Save();
        ApplyViewOptions();
    });

    using Style = TVkYearCal::TMarkStyle;
    choices(tr("&Mark Style"),
            {{tr("Fill"), static_cast<int>(Style::Fill)},
             {tr("Stripes"), static_cast<int>(Style::Stripes)},
             {tr("Underline"), static_cast<int>(Style::Underline)}},
            static_cast<int>(options_.MarkStyle), [this](const QVariant& value) {
                // The QVariant holds the style as an int, matching the int given as current.
                options_.MarkStyle = static_cast<Style>(value.toInt());
            });

    // The built-in entry carries an empty locale, the same value the default Locale holds.
    std::vector<std::pair<QString, QVariant>> languages = {{tr("Português (built in)"), QString()}};
    for (const QString& name : kLocales) {
        languages.emplace_back(LocaleTitle(name), name);
    }
    choices(tr("&Language"), languages, options_.Locale,
            [this](const QVariant& value) { options_.Locale = value.toString(); });
}

void PlannerWindow::ApplyViewOptions() {
    // ApplyTo goes first so that adjustSize measures the calendar's new size.
    options_.ApplyTo(*calendar_);
    // The window follows the calendar's size, smaller as well as larger.
    if (isVisible()) {
        adjustSize();
    }
}

void PlannerWindow::ShowEvents(std::optional<OpenedFile::Shown> known) {
    // A zero first day means the calendar shows no days, and every mark is cleared.
    const TVkYearCal::TDateRange days = calendar_->ShownDays();
    const DateSpan span{ToQDate(days.First), ToQDate(days.Last)};
    std::vector<CalendarProblem> skipped;
    if (days.First == 0) {
        shown_.clear();
    } else if (known && known->Days.First == span.First && known->Days.Last == span.Last) {
        shown_ = std::move(known->Occurrences);
        skipped = std::move(known->Skipped);
    } else {
        shown_ = document_.Occurrences(span, QTimeZone::systemTimeZone(), &skipped);
    }
    EventMarker marker;
    std::vector<TVkYearCal::TDayMark> marks;
    marks.reserve(shown_.size());
    for (const EventOccurrence& event : shown_) {
        // Marks follow shown_'s order; CssColor turns the event's COLOR name into the mark's
        // colour.
        marks.push_back(marker.Mark(
            {event.First, event.Last, event.Name, event.Details, CssColor(event.Color)}));
    }
    calendar_->SetMarks(std::move(marks));
    if (!skipped.empty()) {
        QStringList lines;
        for (const CalendarProblem& problem : skipped) {
            lines << problem.Reason;
        }
        // The reasons for left-out events are joined with "; " and shown for 10 seconds.
        statusBar()->showMessage(lines.join(QStringLiteral("; ")), 10'000);
    }
}

std::vector<EventOccurrence> PlannerWindow::EventsOn(QDate day) const {
    std::vector<EventOccurrence> events;
    std::copy_if(
        shown_.begin(), shown_.end(), std::back_inserter(events),
        [day](const EventOccurrence& event) { return event.First <= day && day <= event.Last; });
    return events;
}

void PlannerWindow::SetDocument(const CalendarDocument& document) {
    // Leaves the undo stack alone; the undo commands call this.
    document_ = document;
    ShowEvents();
}

QString PlannerWindow::DisplayName() const {
    return path_.isEmpty() ? tr("Untitled") : QFileInfo(path_).fileName();
}

void PlannerWindow::UpdateTitle() {
    // Qt puts the modified mark in place of [*] when setWindowModified is true.
    setWindowTitle(QStringLiteral("%1[*] — %2").arg(DisplayName(), kProgram));
    setWindowModified(!undo_.isClean());
}

void PlannerWindow::UpdateRecentMenu(const QStringList& files) {
    recentMenu_->clear();
    for (const QString& path : files) {
        recentMenu_
            ->addAction(QFileInfo(path).fileName(), this,
                        [this, path] {
                            if (!QFileInfo::exists(path)) {
                                Warn(tr("%1 is no longer there.").arg(path));
                                UpdateRecentMenu(RecentFiles::Remove(path));
                                return;
                            }
                            OpenFile(path);
                        })
            ->setToolTip(path);
    }
    // An empty list leaves the submenu disabled.
    recentMenu_->setEnabled(!files.isEmpty());
}

void PlannerWindow::Warn(const QString& text) {
    QMessageBox::warning(this, kProgram, text);
}

bool PlannerWindow::MaybeSave() {
    // True when there is nothing to save, after a successful save, or on Discard; false on Cancel
    // or a failed save.
    if (undo_.isClean()) {
        return true;
    }
    const QMessageBox::StandardButton answer = QMessageBox::warning(
        this, kProgram, tr("Save the changes to %1?").arg(DisplayName()),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save) {
        return Save();
    }
    return answer == QMessageBox::Discard;
}

void PlannerWindow::NewCalendar() {
    // Empty warnings hide the bar, and an empty path and stamp end the watch.
    undo_.clear();
    path_.clear();
    SetDocument(CalendarDocument());
    ShowWarnings({});
    Watch({}, {});
    UpdateTitle();
}

void PlannerWindow::ShowWarnings(std::vector<CalendarProblem> warnings) {
    warnings_ = std::move(warnings);
    const int count = static_cast<int>(warnings_.size());
    warningsText_->setText(count == 1 ? tr("One part of %1 cannot be shown; it stays in the "
                                           "file as it is.")
                                            .arg(DisplayName())
                                      : tr("%1 parts of %2 cannot be shown; they stay in the "
                                           "file as they are.")
                                            .arg(count)
                                            .arg(DisplayName()));
    // The text is set even for no warnings; only the bar's visibility changes.
    warningsBar_->setVisible(count > 0);
}

bool PlannerWindow::WarningsShown() const {
    // isHidden answers for the bar alone, where isVisible would be false whenever the window is
    // hidden.
    return !warningsBar_->isHidden();
}

void PlannerWindow::ListWarnings() {
    QStringList lines;
    for (const CalendarProblem& warning : warnings_) {
        lines << Described(warning);
    }
    QMessageBox box(QMessageBox::Information, kProgram, warningsText_->text(), QMessageBox::Close,
                    this);
    // The details part lists each problem on its own line.
    box.setDetailedText(lines.join('\n'));
    box.exec();
}

void PlannerWindow::Watch(const QString& path, const FileStamp& stamp) {
    // stamp_ is what CheckFileOnDisk and SaveTo compare the disk with.
    stamp_ = stamp;
    if (!watcher_.files().isEmpty()) {
        watcher_.removePaths(watcher_.files());
    }
    // A save renames a new file over the old one, which ends the old one's watch.
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        watcher_.addPath(path);
    }
}

void PlannerWindow::CheckFileOnDisk() {
    // A negative size means no known stamp. checkingDisk_ keeps this from running again while its
    // dialogs spin the event loop, and tells SaveTo not to check again.
    if (path_.isEmpty() || stamp_.Size < 0 || checkingDisk_) {
        return;
    }
    checkingDisk_ = true;
    const FileStamp now = CurrentStamp(path_);
    // Watching again comes first, since a rename over the file ends the old watch.
    Watch(path_, stamp_);
    if (now.Size < 0 || (now.Size == stamp_.Size && now.Hash == stamp_.Hash)) {
        // Gone (a save elsewhere may bring it back) or as read: nothing to take in.
        checkingDisk_ = false;
        return;
    }
    if (undo_.isClean()) {
        const int year = calendar_->Year();
        // A clean window reloads without asking, and the shown year is put back after the load.
        if (Load(path_)) {
            calendar_->SetYear(static_cast<std::int16_t>(year));
            statusBar()->showMessage(tr("%1 was changed by another program and is shown "
                                        "as it is now.")
                                         .arg(DisplayName()),
                                     10'000);
        }
    } else if (ResolveConflict()) {
        // checkingDisk_ is still set, so SaveTo writes without asking again.
        SaveTo(path_);
    }
    checkingDisk_ = false;
}

// True only for overwrite; reloading and Save As are carried out here, and the caller then does
// nothing more.
bool PlannerWindow::ResolveConflict() {
    QMessageBox box(QMessageBox::Warning, kProgram,
                    tr("%1 was changed by another program, and this window has changes that "
                       "are not saved.")
                        .arg(DisplayName()),
                    QMessageBox::Cancel, this);
    box.setInformativeText(
        tr("Reload it and lose your changes, write your calendar over "
           "it, or save yours as another file?"));
    QPushButton* reload = box.addButton(tr("&Reload and Lose Mine"), QMessageBox::DestructiveRole);
    QPushButton* overwrite = box.addButton(tr("&Keep Mine and Overwrite"), QMessageBox::AcceptRole);
    QPushButton* saveAs = box.addButton(tr("Save Mine &As…"), QMessageBox::ActionRole);
    box.setDefaultButton(saveAs);
    box.exec();
    if (box.clickedButton() == reload) {
        const int year = calendar_->Year();
        // The reload keeps the year the user was looking at.
        Load(path_);
        calendar_->SetYear(static_cast<std::int16_t>(year));
        return false;
    }
    if (box.clickedButton() == saveAs) {
        SaveAs();
        return false;
    }
    // Cancel leaves both as they are; the question comes again at the next save.
    return box.clickedButton() == overwrite;
}

bool PlannerWindow::Load(const QString& path) {
    // The file is read here, on the calling thread.
    return Adopt(path, ReadCalendarFile(path));
}

bool PlannerWindow::Adopt(const QString& path, OpenedFile opened) {
    // A failed read leaves the document, path, undo stack and watch as they were.
    if (!opened.Document) {
        if (isVisible()) {
            Warn(opened.Error);
        } else {
            // A file given at start-up: the message comes over the window, once it is shown.
            QMetaObject::invokeMethod(
                this, [this, error = opened.Error] { Warn(error); }, Qt::QueuedConnection);
        }
        return false;
    }
    undo_.clear();
    path_ = path;
    document_ = *opened.Document;
    // The occurrences worked out with the file are used when they cover the calendar's shown days.
    ShowEvents(std::move(opened.Events));
    ShowWarnings(document_.Warnings());
    // The stamp taken when the file was read becomes the one later checks compare against.
    Watch(path, opened.Stamp);
    UpdateTitle();
    // Written once the window is up, or as it goes: the list is not needed before.
    recentToSave_ = path;
    QMetaObject::invokeMethod(this, &PlannerWindow::SaveRecent, Qt::QueuedConnection);
    return true;
}

bool PlannerWindow::OpenFile(const QString& path) {
    // A cancelled save question stops before anything is read.
    return MaybeSave() && Load(path);
}

void PlannerWindow::StartWith(const QString& path, OpenedFile opened) {
    // An OpenedFile with neither a document nor an error leaves the calendar empty but named by
    // the path, so Save writes there without asking for a name.
    if (opened.Document || !opened.Error.isEmpty()) {
        Adopt(path, std::move(opened));
        return;
    }
    path_ = path;
    UpdateTitle();
}

void PlannerWindow::OpenChosen() {
    if (!MaybeSave()) {
        return;
    }
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Open Calendar"), QFileInfo(path_).absolutePath(),
                                     tr("iCalendar files (*.ics);;All files (*)"));
    if (!path.isEmpty()) {
        Load(path);
    }
}

bool PlannerWindow::Save() {
    return path_.isEmpty() ? SaveAs() : SaveTo(path_);
}

bool PlannerWindow::SaveAs() {
    QString path = QFileDialog::getSaveFileName(this, tr("Save Calendar"),
                                                path_.isEmpty() ? tr("calendar.ics") : path_,
                                                tr("iCalendar files (*.ics)"));
    if (path.isEmpty()) {
        return false;
    }
    // A name without a suffix gets ".ics": "plans" becomes "plans.ics", while "plans.txt" stays as
    // it is.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".ics");
    }
    return SaveTo(path);
}

bool PlannerWindow::SaveTo(const QString& path) {
    // Never over another program's change unasked.
    if (path == path_ && stamp_.Size >= 0 && !checkingDisk_) {
        const FileStamp now = CurrentStamp(path);
        if (now.Size >= 0 && (now.Size != stamp_.Size || now.Hash != stamp_.Hash)) {
            // Set around the dialog so the watcher's check does not ask a second question
            // meanwhile.
            checkingDisk_ = true;
            const bool overwrite = ResolveConflict();
            checkingDisk_ = false;
            if (!overwrite) {
                return false;
            }
        }
    }
    const QString error = SaveFileAtomically(path, document_.ToICalendar());
    if (!error.isEmpty()) {
        // The changes stay in the window, unsaved, to be saved elsewhere.
        Warn(tr("The calendar was not saved: %1.").arg(error));
        return false;
    }
    path_ = path;
    // The stamp is taken after writing, so this window's own save is not taken for another
    // program's change.
    Watch(path, CurrentStamp(path));
    undo_.setClean();
    UpdateTitle();
    // Saving also puts the file first in the recent list.
    UpdateRecentMenu(RecentFiles::Add(path));
    statusBar()->showMessage(tr("Saved %1").arg(path), 5'000);
    return true;
}

void PlannerWindow::Export() {
    // The suggested name is the file's base and the year, "work-2027.png" for work.ics shown at
    // 2027.
    const QString base = QFileInfo(path_.isEmpty() ? tr("calendar") : path_).completeBaseName();
    QString filter;
    QString path = QFileDialog::getSaveFileName(
        this, tr("Export"), QStringLiteral("%1-%2.png").arg(base).arg(calendar_->Year()),
        tr("PNG image (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)"), &filter);
    if (path.isEmpty()) {
        return;
    }
    ExportJob job;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix decides the format, then the chosen filter when there is no suffix; otherwise the
    // job keeps its own default format.
    if (suffix == QStringLiteral("svg") || (suffix.isEmpty() && filter.contains("svg"))) {
        job.Format = ExportFormat::Svg;
    } else if (suffix == QStringLiteral("pdf") || (suffix.isEmpty() && filter.contains("pdf"))) {
        job.Format = ExportFormat::Pdf;
    }
    job.Output = path;
    // The path in the file system's own encoding, as the writer takes it.
    job.OutputPath = QFile::encodeName(path);
    job.Legend = true;
    // The selection is the window's, not the calendar's to print.
    calendar_->ClearSelection();
    const QString error = WriteExport(*calendar_, job);
    if (!error.isEmpty()) {
        Warn(tr("The calendar was not exported: %1.").arg(error));
        return;
    }
    statusBar()->showMessage(tr("Exported %1").arg(path), 5'000);
}

void PlannerWindow::PrintTo(QPrinter& printer) {
    calendar_->ClearSelection();
    ExportJob job;
    job.Format = ExportFormat::Pdf;
    job.Legend = true;
    QPainter painter(&printer);
    // The page is painted at the size of the printer's paintable area in device pixels.
    PaintExportPage(*calendar_, job, painter,
                    printer.pageLayout().paintRectPixels(printer.resolution()).size());
}

void PlannerWindow::Print() {
    QPrinter printer(QPrinter::HighResolution);
    // Landscape is only the dialog's starting choice; the user may change it.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(DisplayName());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) {
        PrintTo(printer);
    }
}

void PlannerWindow::ShowYear(int year) {
    // Clamped to years 1 to 9999.
    calendar_->SetYear(static_cast<std::int16_t>(std::clamp(year, 1, 9999)));
}

void PlannerWindow::Change(const QString& what, const CalendarDocument& after) {
    // The command starts from document_ as it is now; the push then puts `after` in place.
    undo_.push(new DocumentChange(*this, what, document_, after));
}

void PlannerWindow::NewEvent(QDate first, QDate last) {
    EventDialog dialog(tr("New Event"), first, last, {}, this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The selection is cleared whether the dialog was accepted or not.
    calendar_->ClearSelection();
    if (!accepted) {
        return;
    }
    const EventFields fields = dialog.Fields();
    // Changes go to a copy, so document_ stays as it was until the push.
    CalendarDocument after = document_;
    // A change the document refuses leaves no undo step behind.
    if (after.Add(first, last, fields) != 0) {
        Change(tr("Add “%1”").arg(fields.Name), after);
    }
}

void PlannerWindow::NewEventFromSelection() {
    const TVkYearCal::TDateRange selected = calendar_->SelectedRange();
    // The selection comes first, then the focused day; with neither, nothing happens.
    if (selected.First != 0) {
        NewEvent(ToQDate(selected.First), ToQDate(selected.Last));
    } else if (calendar_->FocusedDate() != 0) {
        NewEvent(ToQDate(calendar_->FocusedDate()), ToQDate(calendar_->FocusedDate()));
    }
}

void PlannerWindow::EditEvent(const EventOccurrence& occurrence) {
    const std::optional<EditScope> scope = AskScope(this, occurrence, tr("Change"));
    if (!scope) {
        return;
    }
    // An unchanged dialog leaves no undo step.
    const EventFields before{occurrence.Name, occurrence.Details, occurrence.Color};
    EventDialog dialog(tr("Edit Event"), occurrence.First, occurrence.Last, before, this);
    if (dialog.exec() != QDialog::Accepted || dialog.Fields() == before) {
        return;
    }
    CalendarDocument after = document_;
    if (after.Edit(occurrence, dialog.Fields(), *scope)) {
        Change(tr("Edit “%1”").arg(occurrence.Name), after);
    }
}

void PlannerWindow::DeleteEvent(const EventOccurrence& occurrence) {
    const std::optional<EditScope> scope = AskScope(this, occurrence, tr("Delete"));
    if (!scope) {
        return;
    }
    CalendarDocument after = document_;
    if (after.Delete(occurrence, *scope)) {
        Change(tr("Delete “%1”").arg(occurrence.Name), after);
    }
}

void PlannerWindow::ShowDayMenu(QDate day, const QPoint& globalPosition) {
    if (!day.isValid()) {
        return;
    }
    QMenu menu(this);
    menu.addSection(QLocale().toString(day, QLocale::LongFormat));
    const std::vector<EventOccurrence> events = EventsOn(day);
    for (const EventOccurrence& event : events) {
        // Occurrences of one name on one day are told apart by their times.
        const QString title = OccurrenceTitle(event);
        // A single event gets its actions straight in the menu with its title in quotes; several
        // each get a submenu named by their title.
        QMenu* actions = events.size() == 1 ? &menu : menu.addMenu(title);
        const QString suffix = events.size() == 1 ? QStringLiteral(" “%1”").arg(title) : QString();
        actions->addAction(tr("&Edit%1…").arg(suffix), this, [this, event] { EditEvent(event); });
        actions->addAction(tr("&Delete%1").arg(suffix), this,
                           [this, event] { DeleteEvent(event); });
    }
    if (!events.empty()) {
        menu.addSeparator();
    }
    // A new event for the day is offered whether or not the day has events.
    menu.addAction(tr("&New Event…"), this, [this, day] { NewEvent(day, day); });
    menu.exec(globalPosition);
}

void PlannerWindow::ShowFocusedDayMenu() {
    const TDateTime day = calendar_->FocusedDate();
    if (day != 0) {
        // The menu opens at the centre of the focused day's cell.
        ShowDayMenu(ToQDate(day), calendar_->mapToGlobal(calendar_->DayRect(day).center()));
    }
}

void PlannerWindow::ShowHovered(QDate day) {
    if (!day.isValid()) {
        hovered_->clear();
        return;
    }
    QStringList names;
    for (const EventOccurrence& event : EventsOn(day)) {
        names += OccurrenceTitle(event);
    }
    const QString date = QLocale().toString(day, QLocale::LongFormat);
    // The date alone, or the date, ": " and the titles joined by ", ".
    hovered_->setText(names.isEmpty() ? date : date + QStringLiteral(": ") + names.join(", "));
}

bool PlannerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == calendar_ && event->type() == QEvent::ContextMenu) {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        // The keyboard's menu uses the focused day. For the mouse, a point on no day gives an
        // invalid date, and ShowDayMenu then shows nothing.
        if (menu->reason() == QContextMenuEvent::Keyboard) {
            ShowFocusedDayMenu();
        } else {
            const TDateTime day = calendar_->DateAt(menu->pos());
            ShowDayMenu(day != 0 ? ToQDate(day) : QDate(), menu->globalPos());
        }
        // The event is taken here, so the calendar does not handle it as well.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void PlannerWindow::closeEvent(QCloseEvent* event) {
    // The close is refused when the user cancels or the save fails.
    if (MaybeSave()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void PlannerWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only a drag of exactly one local .ics file is accepted; anything else cannot be dropped.
    if (urls.size() == 1 && urls.front().isLocalFile() &&
        IsCalendarFile(urls.front().toLocalFile())) {
        event->acceptProposedAction();
    }
}

void PlannerWindow::dropEvent(QDropEvent* event) {
    // value(0) gives an empty URL when the list is empty.
    const QString path = event->mimeData()->urls().value(0).toLocalFile();
    event->acceptProposedAction();
    // Opened once the drop has finished: the prompt and messages are dialogs of their own.
    QMetaObject::invokeMethod(
        this, [this, path] { OpenFile(path); }, Qt::QueuedConnection);
}
