/*
 * Drives a PlannerWindow through its user interface as a person would, with mouse, keys, menus and
 * drops, then checks the marks its calendar shows and the bytes its files hold. Modal dialogs and
 * menus block the call that opens them, so each test first registers an answer with WhenShown. Its
 * timer then polls from inside the dialog's own event loop and acts once a widget of the expected
 * class is visible. Settled waits for queued dialogs to finish, and TearDown fails the test for
 * any answer whose dialog never appeared. Each test runs on cleared settings and a temporary
 * directory set up by the fixture.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPrinter>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "EventDialog.h"
#include "PlannerWindow.h"
#include "ScratchFileSystem.h"
#include "YearCal.h"

namespace {

// Holds three components. The first is an all-day trip from 10 March 2027 whose DTEND of 13 March
// is exclusive. The second is a weekly class with COUNT=3 that falls on 4, 11 and 18 January 2027.
// The third is a to-do with no date. The save tests use the X-KEPT line with its parameter and the
// VTODO to check that parts the window does not show are written back.
const QByteArray kCalendar =
    "BEGIN:VCALENDAR\r\n"
    "VERSION:2.0\r\n"
    "PRODID:-//yearcal tests//EN\r\n"
    "BEGIN:VEVENT\r\n"
    "UID:trip@tests\r\n"
    "DTSTAMP:20260101T000000Z\r\n"
    "DTSTART;VALUE=DATE:20270310\r\n"
    "DTEND;VALUE=DATE:20270313\r\n"
    "SUMMARY:Trip\r\n"
    "X-KEPT;X-PART=1:as written\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\n"
    "UID:class@tests\r\n"
    "DTSTAMP:20260101T000000Z\r\n"
    "DTSTART;VALUE=DATE:20270104\r\n"
    "RRULE:FREQ=WEEKLY;COUNT=3\r\n"
    "SUMMARY:Class\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VTODO\r\n"
    "UID:todo@tests\r\n"
    "DTSTAMP:20260101T000000Z\r\n"
    "SUMMARY:Pack\r\n"
    "END:VTODO\r\n"
    "END:VCALENDAR\r\n";

// Collects the mark names the window's calendar holds for one day, casting to the 16-bit fields
// EncodeDate takes; an empty list means no event on that day.
QStringList NamesOn(const PlannerWindow& window, int year, int month, int day) {
    QStringList names;
    for (const TVkYearCal::TDayMark& mark : window.Calendar().MarksOn(
             EncodeDate(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                        static_cast<std::uint16_t>(day)))) {
        names += mark.Name;
    }
    return names;
}

// The answers still waiting for their dialog or menu.
std::vector<QPointer<QTimer>> waiting;

// Answers the next modal dialog or menu of that class from inside the event loop that
// shows it; others are left to their own answers.
template <class Shown>
void WhenShown(std::function<void(Shown*)> answer) {
    // The timer has no parent: deleteLater frees it once answered, or TearDown does if its widget
    // never opened. Polling every 10 ms lets it act while a modal exec or popup loop blocks the
    // test's own call, so it must be started before the action that opens the widget.
    auto* timer = new QTimer;
    waiting.emplace_back(timer);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        // Popups such as menus are looked for first, then modal dialogs; qobject_cast yields null
        // when the active widget is of another class, so that tick just waits.
        QWidget* active = QApplication::activePopupWidget();
        if (active == nullptr) {
            active = QApplication::activeModalWidget();
        }
        auto* shown = qobject_cast<Shown*>(active);
        if (shown != nullptr && shown->isVisible()) {
            // Stopping and dropping the timer before answering means the answer runs once, even if
            // it spins the event loop, and TearDown finds nothing left waiting.
            timer->stop();
            std::erase(waiting, QPointer<QTimer>(timer));
            timer->deleteLater();
            answer(shown);
        }
    });
    timer->start();
}

// Presses the message box's button of that role, noting the text it showed.
void Answer(QMessageBox::StandardButton button, QString* text = nullptr) {
    WhenShown<QMessageBox>([button, text](QMessageBox* box) {
        if (text != nullptr) {
            *text = box->text();
        }
        box->button(button)->click();
    });
}

// Presses the message box's button of that text, noting the text it showed.
void AnswerWith(const QString& choice, QString* text = nullptr) {
    WhenShown<QMessageBox>([choice, text](QMessageBox* box) {
        if (text != nullptr) {
            *text = box->text();
        }
        // Matches the exact button text, accelerator ampersand included; without a match the box
        // is rejected so the blocked call can return and the failure is reported.
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == choice) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no " << choice.toStdString() << " in " << box->text().toStdString();
        box->reject();
    });
}

// Types a name into the event dialog and takes it with Return.
void NameEvent(const QString& name) {
    WhenShown<EventDialog>([name](EventDialog* dialog) {
        QWidget* focused = dialog->focusWidget();
        // The dialog is expected to open with focus on a line edit for the name; the keys go to
        // that widget, and Return accepts the dialog.
        ASSERT_NE(qobject_cast<QLineEdit*>(focused), nullptr) << "the name is not focused";
        QTest::keyClicks(focused, name);
        QTest::keyClick(focused, Qt::Key_Return);
    });
}

// Waits until the posted work (a queued dialog) has run and its dialog has closed.
bool Settled(const std::function<bool()>& done) {
    // Polls until no modal widget is active and done holds, giving up with false after 5000 ms. A
    // done that is already true passes at once if the dialog has not opened yet, which is why the
    // Escape test waits briefly before calling it.
    return QTest::qWaitFor([&] { return QApplication::activeModalWidget() == nullptr && done(); },
                           5000);
}

// Chooses the menu's action of that text with the keyboard, as a person would.
void ChooseFromMenu(const QString& text) {
    WhenShown<QMenu>([text](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                // Makes the action current and presses Return, so the menu triggers it through its
                // keyboard path rather than through a direct trigger call.
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        QStringList texts;
        for (QAction* action : menu->actions()) {
            texts += action->text();
        }
        ADD_FAILURE() << "no " << text.toStdString()
                      << " in the day's menu: " << texts.join(" | ").toStdString();
        // Closing the menu lets the blocked popup loop end after the failure is recorded.
        menu->close();
    });
}

class PlannerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The names must be set before QSettings is constructed, since the default QSettings takes
        // them. Test mode moves settings and standard paths away from the user's own, and clearing
        // them stops view options and recent files from carrying over between tests.
        QCoreApplication::setOrganizationName(QStringLiteral("yearcal-tests"));
        QCoreApplication::setApplicationName(QStringLiteral("planner-window-tests"));
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override {
        // A QPointer turns null once its timer is deleted, so only answers that never found their
        // widget are still live here.
        for (const QPointer<QTimer>& timer : waiting) {
            if (timer) {
                ADD_FAILURE() << "a dialog or menu the test answers never opened";
                delete timer;
            }
        }
        waiting.clear();
    }

    // Creates or truncates the file in the temporary directory; tests also call it on an open
    // file's path to play another program changing it. The QFile closes when the function ends, so
    // the bytes are on disk before the caller uses the path.
    QString Write(const QString& name, const QByteArray& contents) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }

    QByteArray Read(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // A shown window on the file, showing 2027.
    void Open(PlannerWindow& window, const QString& path) {
        // The window is shown and active before the file opens, so that keys and any message box
        // go to it. SetYear comes after OpenFile, so the tests look at 2027 once the file is in.
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(window.OpenFile(path));
        window.Calendar().SetYear(2027);
        // The calendar lays out its days at its first paint.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Calendar().DayRect(1, 1).isEmpty(); }));
    }

    // A key as a person types it into the window, which is active again once a dialog has
    // closed.
    void Type(PlannerWindow& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Keys go to whichever widget has focus, as a person's keys would, not to a chosen widget.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    QPoint At(PlannerWindow& window, int month, int day) {
        // QTest mouse calls on the window handle take top-level window coordinates, so the centre
        // of the day's cell is mapped from the calendar to the window. The rect is only valid
        // after Open has waited for the first layout.
        return window.Calendar().mapTo(&window, window.Calendar().DayRect(month, day).center());
    }

    QTemporaryDir dir_;
};

TEST_F(PlannerWindowTest, ShowsTheFilesEventsOfTheYearAsNamedMarks) {
    PlannerWindow window;
    Open(window, Write("plans.ics", kCalendar));
    // windowTitle returns the title as set, with the [*] placeholder Qt shows as a mark while the
    // window is modified.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("plans.ics[*] — yearcal-planner"));
    EXPECT_FALSE(window.isWindowModified());
    EXPECT_EQ(NamesOn(window, 2027, 3, 10), QStringList{"Trip"});
    EXPECT_EQ(NamesOn(window, 2027, 3, 12), QStringList{"Trip"});
    EXPECT_TRUE(NamesOn(window, 2027, 3, 13).isEmpty()) << "DTEND is the day after the last";
    // Every occurrence of the weekly class, and no more.
    EXPECT_EQ(NamesOn(window, 2027, 1, 18), QStringList{"Class"});
    // 25 January would be a fourth weekly occurrence, beyond COUNT=3 counted from 4 January.
    EXPECT_TRUE(NamesOn(window, 2027, 1, 25).isEmpty());
    window.Calendar().SetYear(2028);
    // Nothing in the file falls in 2028, so switching years leaves no marks.
    EXPECT_TRUE(window.Calendar().Marks().empty());
}

TEST_F(PlannerWindowTest, ADragAddsANamedEventThatSaveWritesAndUndoTakesBack) {
    const QString path = Write("plans.ics", kCalendar);
    PlannerWindow window;
    Open(window, path);

    // The answer is registered before the drag, since the naming dialog opens from the event loop
    // after the release.
    NameEvent(QStringLiteral("Holidays"));
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, At(window, 8, 2));
    QTest::mouseMove(window.windowHandle(), At(window, 8, 6));
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, At(window, 8, 6));
    // Waits on 4 August, inside the range, for the queued dialog to close and the event to land.
    ASSERT_TRUE(Settled([&] { return !NamesOn(window, 2027, 8, 4).isEmpty(); }));
    EXPECT_EQ(NamesOn(window, 2027, 8, 2), QStringList{"Holidays"});
    EXPECT_EQ(NamesOn(window, 2027, 8, 6), QStringList{"Holidays"});
    EXPECT_TRUE(NamesOn(window, 2027, 8, 7).isEmpty());
    EXPECT_EQ(window.Calendar().SelectedRange(), TVkYearCal::TDateRange{})
        << "the selection that made the event is gone";
    EXPECT_TRUE(window.isWindowModified());

    Type(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(window.isWindowModified());
    const QByteArray saved = Read(path);
    EXPECT_TRUE(saved.contains("SUMMARY:Holidays")) << saved.constData();
    EXPECT_TRUE(saved.contains("DTSTART;VALUE=DATE:20270802"));
    // Dragging over 2 to 6 August stores the all-day end exclusively, as the day after: 7 August.
    EXPECT_TRUE(saved.contains("DTEND;VALUE=DATE:20270807"));
    // The unshown property with its parameter, and the to-do, are written back as they were read.
    EXPECT_TRUE(saved.contains("X-KEPT;X-PART=1:as written"));
    EXPECT_TRUE(saved.contains("BEGIN:VTODO"));

    // Undo after the save makes the window differ from the file again. Redo with Ctrl+Shift+Z
    // brings it back to the saved state, so the modified mark clears.
    Type(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(NamesOn(window, 2027, 8, 4).isEmpty());
    EXPECT_TRUE(window.isWindowModified()) << "the file still has the event";
    Type(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(NamesOn(window, 2027, 8, 4), QStringList{"Holidays"});
    EXPECT_FALSE(window.isWindowModified());
}

TEST_F(PlannerWindowTest, EscapeInTheDialogAddsNothing) {
    PlannerWindow window;
    Open(window, Write("plans.ics", kCalendar));
    // Escape rejects the dialog.
    WhenShown<EventDialog>([](EventDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, At(window, 8, 2));
    QTest::mouseMove(window.windowHandle(), At(window, 8, 3));
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, At(window, 8, 3));
    // The short wait lets the queued dialog open; otherwise Settled with an always-true check
    // could pass before it appears.
    QTest::qWait(50);
    ASSERT_TRUE(Settled([] { return true; }));
    EXPECT_TRUE(NamesOn(window, 2027, 8, 2).isEmpty());
    EXPECT_FALSE(window.isWindowModified());
    // A rejected dialog leaves no command on the undo stack.
    EXPECT_EQ(window.UndoStack().count(), 0);
}

TEST_F(PlannerWindowTest, TheKeyboardSelectsARangeAndOpensADaysMenu) {
    PlannerWindow window;
    Open(window, Write("plans.ics", kCalendar));
    window.Calendar().setFocus();
    QTest::keyClick(&window.Calendar(), Qt::Key_Home, Qt::ControlModifier);  // 1 January
    NameEvent(QStringLiteral("New Year"));
    // Two Shift+Right presses stretch the selection from 1 to 3 January, and Return creates the
    // event over it, asking its name.
    QTest::keyClick(&window.Calendar(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&window.Calendar(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&window.Calendar(), Qt::Key_Return);
    ASSERT_TRUE(Settled([&] { return !NamesOn(window, 2027, 1, 3).isEmpty(); }));
    EXPECT_EQ(NamesOn(window, 2027, 1, 1), QStringList{"New Year"});

    // Shift+F10 on the focused day offers its event; Delete removes it.
    ChooseFromMenu(QStringLiteral("&Delete “New Year”"));
    Type(window, Qt::Key_F10, Qt::ShiftModifier);
    // 3 January, the end of the range, being empty shows the whole event is gone.
    ASSERT_TRUE(Settled([&] { return NamesOn(window, 2027, 1, 3).isEmpty(); }));
    // One command for the add and one for the delete.
    EXPECT_EQ(window.UndoStack().count(), 2);
}

TEST_F(PlannerWindowTest, ARightClickOnAnOccurrenceDeletesOnlyItWhenAsked) {
    const QString path = Write("plans.ics", kCalendar);
    PlannerWindow window;
    Open(window, path);
    // Both answers are registered before the click. The menu answer acts on the popup, and the
    // message box answer acts on the question that follows Delete for a recurring event.
    ChooseFromMenu(QStringLiteral("&Delete “Class”"));
    WhenShown<QMessageBox>([](QMessageBox* box) {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QStringLiteral("Only This &Occurrence")) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no choice of the occurrence";
    });
    // 11 January is the second of the class's three occurrences.
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, At(window, 1, 11));
    ASSERT_TRUE(Settled([&] { return NamesOn(window, 2027, 1, 11).isEmpty(); }));
    EXPECT_EQ(NamesOn(window, 2027, 1, 4), QStringList{"Class"});
    EXPECT_EQ(NamesOn(window, 2027, 1, 18), QStringList{"Class"});
    ASSERT_TRUE(window.Save());
    // Deleting one occurrence is saved as an EXDATE on the recurring event, leaving 4 and 18
    // January.
    EXPECT_TRUE(Read(path).contains("EXDATE;VALUE=DATE:20270111")) << Read(path).constData();
}

TEST_F(PlannerWindowTest, UnsavedChangesAreAskedAboutOnClose) {
    PlannerWindow window;
    Open(window, Write("plans.ics", kCalendar));
    NameEvent(QStringLiteral("Trip two"));
    // A double-click on 9 September opens the naming dialog for a one-day event.
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, At(window, 9, 9));
    ASSERT_TRUE(Settled([&] { return window.isWindowModified(); }));

    QString asked;
    Answer(QMessageBox::Cancel, &asked);
    // close returns false when the save question is cancelled, and the window stays shown.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(asked, QStringLiteral("Save the changes to plans.ics?"));
    // Discard lets the window close without saving.
    Answer(QMessageBox::Discard);
    EXPECT_TRUE(window.close());
}

TEST_F(PlannerWindowTest, AFileThatCannotBeReadOpensNothingAndSaysWhere) {
    PlannerWindow window;
    const QString good = Write("plans.ics", kCalendar);
    Open(window, good);
    struct Case {
        const char* name;
        QByteArray contents;
        const char* message;
    };
    // The first file stops inside its calendar and event; the second has no calendar at all. Each
    // expected message names a line of the file.
    const Case cases[] = {
        {"broken.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\n",
         ": line 1: the file ends inside BEGIN:VCALENDAR of this line: it seems cut off."},
        {"notes.ics", "just some notes\r\n",
         ": line 1: there is no BEGIN:VCALENDAR: this is not a calendar file."},
    };
    for (const Case& test : cases) {
        QString message;
        Answer(QMessageBox::Ok, &message);
        // A failed open leaves the previously opened file and its marks in the window.
        EXPECT_FALSE(window.OpenFile(Write(test.name, test.contents))) << test.name;
        EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot open ") + dir_.filePath(test.name)))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(test.message))) << message.toStdString();
        EXPECT_EQ(window.FilePath(), good);
        EXPECT_EQ(NamesOn(window, 2027, 3, 10), QStringList{"Trip"});
    }
}

// A save onto a file system that is full or read-only: the old file stays as it was, the
// message gives the system's reason, and the change stays in the window, unsaved.
TEST_F(PlannerWindowTest, AFailedSaveKeepsTheOldFileAndTheChanges) {
    const struct {
        const char* name;
        std::function<void(ScratchFileSystem&)> spoil;
        const char* reason;
    } cases[] = {
        {"full", [](ScratchFileSystem& disk) { disk.Fill(); }, "No space left on device"},
        {"read-only", [](ScratchFileSystem& disk) { disk.MakeReadOnly(); },
         "Read-only file system"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ScratchFileSystem disk;
        // Mount returns a non-empty reason when no scratch file system can be set up here, and the
        // test is then skipped.
        if (const QString why = disk.Mount(); !why.isEmpty()) {
            GTEST_SKIP() << why.toStdString();
        }
        const QString path = disk.Path("plans.ics");
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(kCalendar);
        }
        PlannerWindow window;
        Open(window, path);
        NameEvent(QStringLiteral("Unsaved"));
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, At(window, 9, 9));
        ASSERT_TRUE(Settled([&] { return window.isWindowModified(); }));
        // The file system is spoiled only after the file is written and the change is made, so
        // only the save meets it.
        test.spoil(disk);

        QString message;
        Answer(QMessageBox::Ok, &message);
        EXPECT_FALSE(window.Save());
        EXPECT_TRUE(message.startsWith(QStringLiteral("The calendar was not saved: cannot write")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(test.reason))) << message.toStdString();
        // The file still holds exactly the bytes written before the save.
        EXPECT_EQ(Read(path), kCalendar);
        EXPECT_TRUE(window.isWindowModified());
        EXPECT_EQ(NamesOn(window, 2027, 9, 9), QStringList{"Unsaved"});
        // Closing it discards, as asked.
        Answer(QMessageBox::Discard);
        EXPECT_TRUE(window.close());
    }
}

TEST_F(PlannerWindowTest, ViewOptionsAndRecentFilesOutliveTheWindow) {
    const QString path = Write("plans.ics", kCalendar);
    {
        PlannerWindow window;
        Open(window, path);
        // Checks every action of the window by its text; the second window's checks show that "3"
        // sets the column count and "Stripes" the mark style.
        for (QAction* action : window.findChildren<QAction*>()) {
            if (action->text() == QStringLiteral("&Week Numbers")) {
                action->trigger();
            }
            if (action->text() == QStringLiteral("3") ||
                action->text() == QStringLiteral("Stripes")) {
                action->trigger();
            }
        }
        EXPECT_TRUE(window.Calendar().WeekNumbers());
    }
    // The first window is destroyed by now; a new one with no file reads the options back from the
    // settings.
    PlannerWindow again;
    EXPECT_TRUE(again.Calendar().WeekNumbers());
    EXPECT_EQ(again.Calendar().NumColumns(), 3);
    EXPECT_EQ(again.Calendar().MarkStyle(), TVkYearCal::TMarkStyle::Stripes);
    // Recent files hold the absolute path of the one file opened.
    EXPECT_EQ(RecentFiles::Load(), QStringList{QFileInfo(path).absoluteFilePath()});
}

TEST_F(PlannerWindowTest, PrintingPutsTheYearOnAPage) {
    PlannerWindow window;
    Open(window, Write("plans.ics", kCalendar));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir_.filePath("printed.pdf");
    printer.setOutputFileName(pdf);
    // A PDF printer writes to the file, so the printed output can be read back.
    window.PrintTo(printer);
    const QByteArray printed = Read(pdf);
    EXPECT_TRUE(printed.startsWith("%PDF"));
    EXPECT_GT(printed.size(), 2000);
}

TEST_F(PlannerWindowTest, DroppingACalendarFileOpensIt) {
    PlannerWindow window;
    Open(window, Write("plans.ics", kCalendar));
    const QString other = Write("other.ics",
                                "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\n"
                                "BEGIN:VEVENT\r\nUID:o@t\r\nDTSTAMP:20260101T000000Z\r\n"
                                "DTSTART;VALUE=DATE:20270505\r\nSUMMARY:Other\r\n"
                                "END:VEVENT\r\nEND:VCALENDAR\r\n");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(other)});
    // Events are sent straight to the window; an accepted drag enter means the window takes the
    // local .ics URL.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &drop);
    // The drop may open the file through posted work, so the test waits for the path to change.
    ASSERT_TRUE(Settled([&] { return window.FilePath() == other; }));
    EXPECT_EQ(NamesOn(window, 2027, 5, 5), QStringList{"Other"});

    // A picture's URL is refused already at drag enter.
    data.setUrls({QUrl::fromLocalFile(dir_.filePath("picture.png"))});
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

// A file with parts that cannot be shown opens with a bar naming them once, and saving it
// unchanged writes the bytes read.
TEST_F(PlannerWindowTest, WhatCannotBeShownIsNamedOnceAndKept) {
    QByteArray contents = kCalendar;
    contents.replace("BEGIN:VTODO",
                     "BEGIN:VEVENT\r\nUID:undated@tests\r\nSUMMARY:Someday\r\n"
                     "END:VEVENT\r\nBEGIN:VTODO");
    const QString path = Write("plans.ics", contents);
    PlannerWindow window;
    Open(window, path);
    EXPECT_TRUE(window.WarningsShown());
    ASSERT_EQ(window.FileWarnings().size(), 1u);
    EXPECT_EQ(window.FileWarnings()[0].Line, 19);
    EXPECT_EQ(NamesOn(window, 2027, 3, 10), QStringList{"Trip"});
    // Removing the file first makes the comparison test only the bytes SaveTo wrote.
    QFile::remove(path);
    ASSERT_TRUE(window.SaveTo(path));
    EXPECT_EQ(Read(path), contents);

    // Opening a file without such parts hides the bar again.
    ASSERT_TRUE(window.OpenFile(Write("clean.ics", kCalendar)));
    EXPECT_FALSE(window.WarningsShown());
}

// Another program's change of the file: taken in when nothing is unsaved, asked about when
// something is, and never written over unasked.
TEST_F(PlannerWindowTest, AChangeOnDiskIsReloadedOrAskedAbout) {
    const QString path = Write("plans.ics", kCalendar);
    PlannerWindow window;
    Open(window, path);
    QByteArray theirs = kCalendar;
    theirs.replace("SUMMARY:Trip", "SUMMARY:Their trip");
    Write("plans.ics", theirs);
    // With nothing unsaved, the check reloads their version without asking.
    window.CheckFileOnDisk();
    EXPECT_EQ(NamesOn(window, 2027, 3, 10), QStringList{"Their trip"});
    EXPECT_FALSE(window.isWindowModified());

    // Now with a change of ours: Save asks; Cancel writes nothing.
    NameEvent(QStringLiteral("Mine"));
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, At(window, 9, 9));
    ASSERT_TRUE(Settled([&] { return window.isWindowModified(); }));
    QByteArray again = theirs;
    again.replace("SUMMARY:Class", "SUMMARY:Their class");
    Write("plans.ics", again);
    QString asked;
    Answer(QMessageBox::Cancel, &asked);
    // Save looks at the file on disk first; Cancel leaves their bytes in place and our change
    // unsaved.
    EXPECT_FALSE(window.Save());
    EXPECT_EQ(asked, QStringLiteral("plans.ics was changed by another program, and this window "
                                    "has changes that are not saved."));
    EXPECT_EQ(Read(path), again);
    EXPECT_TRUE(window.isWindowModified());

    // Keeping mine writes it over theirs, once asked.
    AnswerWith(QStringLiteral("&Keep Mine and Overwrite"));
    EXPECT_TRUE(window.Save());
    EXPECT_TRUE(Read(path).contains("SUMMARY:Mine"));
    EXPECT_FALSE(Read(path).contains("Their class"));

    // Their next change, with one of ours unsaved, reloaded at their word: ours is gone.
    NameEvent(QStringLiteral("Lost"));
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, At(window, 10, 10));
    ASSERT_TRUE(Settled([&] { return window.isWindowModified(); }));
    Write("plans.ics", theirs);
    // This time the check itself asks, because a change of ours is unsaved; reloading drops the
    // event on 10 October.
    AnswerWith(QStringLiteral("&Reload and Lose Mine"));
    window.CheckFileOnDisk();
    EXPECT_EQ(NamesOn(window, 2027, 3, 10), QStringList{"Their trip"});
    EXPECT_TRUE(NamesOn(window, 2027, 10, 10).isEmpty());
    EXPECT_FALSE(window.isWindowModified());
    // Reloading keeps the year that is shown.
    EXPECT_EQ(window.Calendar().Year(), 2027);
}

// Occurrences of one event on one day are each offered, told apart by their times.
TEST_F(PlannerWindowTest, OccurrencesOnOneDayAreOfferedWithTheirTimes) {
    PlannerWindow window;
    // An hourly rule with interval 12 and COUNT=2 gives occurrences at 08:00 and 20:00 on 5
    // January, each lasting 30 minutes.
    Open(window, Write("pills.ics",
                       "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:p\r\n"
                       "DTSTART:20270105T080000\r\nDURATION:PT30M\r\n"
                       "RRULE:FREQ=HOURLY;INTERVAL=12;COUNT=2\r\nSUMMARY:Pill\r\n"
                       "END:VEVENT\r\nEND:VCALENDAR\r\n"));
    const std::vector<EventOccurrence> events = window.EventsOn(QDate(2027, 1, 5));
    ASSERT_EQ(events.size(), 2u);
    const QLocale locale;
    // The expected text uses the locale's short time format, so the check holds in any locale; the
    // en dash is part of it.
    const QString evening = QStringLiteral("Pill (%1–%2)")
                                .arg(locale.toString(QTime(20, 0), QLocale::ShortFormat),
                                     locale.toString(QTime(20, 30), QLocale::ShortFormat));
    WhenShown<QMenu>([evening](QMenu* menu) {
        QStringList titles;
        for (QAction* action : menu->actions()) {
            titles << action->text();
        }
        EXPECT_TRUE(titles.contains(evening)) << titles.join(" | ").toStdString();
        // Closing the menu without choosing leaves the calendar unchanged.
        menu->close();
    });
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, At(window, 1, 5));
    ASSERT_TRUE(Settled([] { return true; }));
}

}  // namespace
