#pragma once

#include <QDate>
#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QUndoStack>
#include <vector>

#include "CalendarFile.h"
#include "PlannerSettings.h"

class QAction;
class QFrame;
class QActionGroup;
class QLabel;
class QMenu;
class QPrinter;
class TVkYearCal;

// The year planner's window: the calendar of one year with the events of an iCalendar file
// as its marks. Dragging over days adds an event, a day's context menu edits or deletes
// one, every change can be undone, and the file is saved whole or not at all.
class PlannerWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit PlannerWindow(QWidget* parent = nullptr);
    ~PlannerWindow() override;

    // Opens the file in place of the current calendar, asking first about unsaved changes.
    // False when nothing was opened: cancelled, or the file could not be read (a message
    // names the file, the line and why, and the current calendar stays).
    bool OpenFile(const QString& path);
    // Starts on a file given on the command line, read beforehand (ReadCalendarFile), on
    // another thread while the window was made: opened when it was read, its message shown
    // when it could not be; for a file that does not exist (nothing read), an empty
    // calendar that Save writes there.
    void StartWith(const QString& path, OpenedFile opened);
    // Saves to the current file (asking for a name when there is none); false when the save
    // failed or was cancelled, with the changes kept.
    bool Save();
    bool SaveTo(const QString& path);
    // Prints the year with its legend on the printer's page.
    void PrintTo(QPrinter& printer);

    TVkYearCal& Calendar() const { return *calendar_; }
    const CalendarDocument& Document() const { return document_; }
    QUndoStack& UndoStack() { return undo_; }
    const QString& FilePath() const { return path_; }
    // The events shown, as the calendar's marks have them.
    const std::vector<EventOccurrence>& ShownEvents() const { return shown_; }
    std::vector<EventOccurrence> EventsOn(QDate day) const;

    // Replaces the calendar held, as undo and redo do.
    void SetDocument(const CalendarDocument& document);
    // What the file opened holds and the calendar cannot show, listed under the bar above
    // the calendar.
    const std::vector<CalendarProblem>& FileWarnings() const { return warnings_; }
    bool WarningsShown() const;
    // Looks at the file on disk: where another program changed it since it was read or
    // saved, a calendar without unsaved changes is read again, and one with them asks
    // (reload, overwrite, save elsewhere). Runs by itself when the file changes.
    void CheckFileOnDisk();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateViewMenu(QMenu* view);
    void ApplyViewOptions();
    // The marks of the events on the days shown; worked out here unless `known` holds them
    // for these days.
    void ShowEvents(std::optional<OpenedFile::Shown> known = std::nullopt);
    void UpdateTitle();
    void UpdateRecentMenu(const QStringList& files);
    void SaveRecent();
    // Asks Save / Discard / Cancel while there are unsaved changes; true to go on.
    bool MaybeSave();
    bool Load(const QString& path);
    bool Adopt(const QString& path, OpenedFile opened);
    void NewCalendar();
    void OpenChosen();
    bool SaveAs();
    void Export();
    void Print();
    void ShowYear(int year);
    void NewEvent(QDate first, QDate last);
    void NewEventFromSelection();
    void EditEvent(const EventOccurrence& occurrence);
    void DeleteEvent(const EventOccurrence& occurrence);
    void ShowDayMenu(QDate day, const QPoint& globalPosition);
    void ShowFocusedDayMenu();
    void ShowHovered(QDate day);
    void Change(const QString& what, const CalendarDocument& after);
    QString DisplayName() const;
    void Warn(const QString& text);
    void ShowWarnings(std::vector<CalendarProblem> warnings);
    void ListWarnings();
    void Watch(const QString& path, const FileStamp& stamp);
    // Asks what to do with a file another program changed while this one has unsaved
    // changes. True when the window's calendar is to be written over it.
    bool ResolveConflict();

    TVkYearCal* calendar_;
    QLabel* hovered_;
    QFrame* warningsBar_;
    QLabel* warningsText_;
    std::vector<CalendarProblem> warnings_;
    // The file as last read or saved, to tell another program's change from ours.
    QFileSystemWatcher watcher_;
    FileStamp stamp_;
    bool checkingDisk_ = false;
    QMenu* recentMenu_ = nullptr;
    QUndoStack undo_;
    CalendarDocument document_;
    std::vector<EventOccurrence> shown_;
    QString path_;
    // A file opened whose place in the recent files is still to be saved.
    QString recentToSave_;
    ViewOptions options_;
};
