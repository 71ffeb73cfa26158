#include <gtest/gtest.h>

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QDate>
#include <QWindow>
#include <algorithm>
#include <string>

#include "CalendarTesting.h"

namespace {

const char* const kMonths[] = {"Janeiro",  "Fevereiro", "Março",    "Abril",
                               "Maio",     "Junho",     "Julho",    "Agosto",
                               "Setembro", "Outubro",   "Novembro", "Dezembro"};

std::string Text(TDateTime date) {
    std::uint16_t y, m, d;
    DecodeDate(date, y, m, d);
    return std::to_string(d) + "/" + std::to_string(m) + "/" + std::to_string(y);
}

// The stored calendar with a fixed today, its events written down as they fire.
struct AccessibleCalendar : ShownCalendar {
    std::vector<std::string> log;

    AccessibleCalendar() {
        SetTodaySource([] { return EncodeDate(1997, 3, 15); });
        UseStoredLook();
        calendar->Repaint();
        QObject::connect(calendar, &TVkYearCal::OnMouseDown,
                         [this](TObject*, TMouseButton button, TShiftState shift, std::int16_t x,
                                std::int16_t y, TDateTime date) {
                             log.push_back("down " + std::to_string(button) + " " +
                                           std::to_string(shift) + " " + std::to_string(x) + "," +
                                           std::to_string(y) + " " + Text(date));
                         });
        QObject::connect(calendar, &TVkYearCal::OnClick, [this](TObject*, TDateTime date) {
            log.push_back("click " + Text(date));
        });
        QObject::connect(calendar, &TVkYearCal::OnMouseUp,
                         [this](TObject*, TMouseButton button, TShiftState shift, std::int16_t x,
                                std::int16_t y, TDateTime date) {
                             log.push_back("up " + std::to_string(button) + " " +
                                           std::to_string(shift) + " " + std::to_string(x) + "," +
                                           std::to_string(y) + " " + Text(date));
                         });
    }
    ~AccessibleCalendar() { SetTodaySource(nullptr); }

    QAccessibleInterface* Tree() const { return QAccessible::queryAccessibleInterface(calendar); }
    // A month's children are its seven column headers, then its days.
    QAccessibleInterface* DayOf(int month, int day) const {
        return Tree()->child(month - 1)->child(6 + day);
    }
};

// Every focus, state-change and name-change event sent while it lives, as "focus <name>",
// "state <name> focused|unfocused" and "name <name>", heard as a screen reader's bridge
// hears them.
class HeardEvents {
public:
    HeardEvents() : previous_(QAccessible::installUpdateHandler(&Hear)) {
        heard_ = &events;
        Platform()->setActive(true);
    }
    ~HeardEvents() {
        Platform()->setActive(false);
        QAccessible::installUpdateHandler(previous_);
        heard_ = nullptr;
    }

    std::vector<std::string> events;

private:
    // Qt hands events to the handler only while the platform's accessibility is active.
    static QPlatformAccessibility* Platform() {
        return QGuiApplicationPrivate::platformIntegration()->accessibility();
    }
    static void Hear(QAccessibleEvent* event) {
        QAccessibleInterface* about = event->accessibleInterface();
        const std::string name =
            about != nullptr ? about->text(QAccessible::Name).toStdString() : "";
        if (event->type() == QAccessible::Focus) {
            heard_->push_back("focus " + name);
        } else if (event->type() == QAccessible::NameChanged) {
            heard_->push_back("name " + name);
        } else if (event->type() == QAccessible::StateChanged &&
                   static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().focused) {
            heard_->push_back(
                "state " + name +
                (about != nullptr && about->state().focused ? " focused" : " unfocused"));
        }
    }

    static inline std::vector<std::string>* heard_ = nullptr;
    QAccessible::UpdateHandler previous_;
};

const char* const kWeekdays[] = {"Domingo",      "Segunda-feira", "Terça-feira", "Quarta-feira",
                                 "Quinta-feira", "Sexta-feira",   "Sábado"};
const char* const kGermanWeekdays[] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                       "Donnerstag", "Freitag", "Samstag"};

}  // namespace

TEST(YearCalAccessibility, TheTreeHoldsTwelveMonthsAndEveryDayWithItsNameStateAndCell) {
    AccessibleCalendar shown;
    QObject::connect(shown.calendar, &TVkYearCal::OnClick, [](TObject*, TDateTime) {});
    Private(shown.calendar).PressDay(12, 25);
    QAccessibleInterface* tree = shown.Tree();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->childCount(), 12);

    const YearCalGeometry geometry = Private(shown.calendar).Geometry();
    const int pitch = geometry.CellPitch();
    const int row = geometry.RowPitch();
    int days = 0;
    for (int month = 1; month <= 12; ++month) {
        QAccessibleInterface* block = tree->child(month - 1);
        EXPECT_EQ(block->text(QAccessible::Name), QString::fromUtf8(kMonths[month - 1]));
        EXPECT_EQ(block->parent(), tree);
        EXPECT_EQ(tree->indexOfChild(block), month - 1);
        const QDate first(1997, month, 1);
        ASSERT_EQ(block->childCount(), 7 + first.daysInMonth()) << month;
        // Where the layout puts the month's days, worked out from QDate's weekdays.
        const int firstColumn = first.dayOfWeek() % 7;  // Sunday first
        const int blockX = 10 / 2 + ((month - 1) % 4) * geometry.MonthWidth;
        const int blockY = 8 / 2 + ((month - 1) / 4) * geometry.MonthHeight;
        for (int d = 1; d <= first.daysInMonth(); ++d, ++days) {
            QAccessibleInterface* day = block->child(6 + d);
            EXPECT_EQ(day->text(QAccessible::Name),
                      QString("%1 %2 1997").arg(d).arg(QString::fromUtf8(kMonths[month - 1])));
            EXPECT_EQ(day->role(), QAccessible::Cell);
            const int slot = firstColumn + d - 1;
            const QRect cell(blockX + (slot % 7) * pitch - 8 / 2, blockY + (slot / 7 + 2) * row,
                             pitch, row);
            EXPECT_EQ(day->rect(), QRect(shown.calendar->mapToGlobal(cell.topLeft()), cell.size()))
                << month << "/" << d;
            EXPECT_EQ(day->state().active, month == 3 && d == 15) << month << "/" << d;
            EXPECT_EQ(day->state().selected, month == 12 && d == 25) << month << "/" << d;
            EXPECT_EQ(shown.Tree()->child(month - 1)->indexOfChild(day), 6 + d);
        }
    }
    EXPECT_EQ(days, 365);

    shown.calendar->SetYear(1996);
    EXPECT_EQ(tree->child(1)->childCount(), 7 + 29);
    EXPECT_EQ(tree->child(1)->child(35)->text(QAccessible::Name), "29 Fevereiro 1996");
}

TEST(YearCalAccessibility, PressDoesWhatARealClickOnTheCellsMiddleDoes) {
    const struct { int month, day; } days[] = {{1, 1}, {1, 15}, {2, 28}, {6, 1}, {8, 10}, {12, 31}};
    for (const auto& d : days) {
        AccessibleCalendar shown;
        QAccessibleInterface* day = shown.DayOf(d.month, d.day);
        ASSERT_NE(day->actionInterface(), nullptr);
        EXPECT_EQ(day->actionInterface()->actionNames(),
                  QStringList{QAccessibleActionInterface::pressAction()});
        const QImage painted = ControlPrivate(shown.calendar).Surface().copy();
        day->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        const std::vector<std::string> pressed = shown.log;
        EXPECT_EQ(ControlPrivate(shown.calendar).Surface(), painted);

        shown.log.clear();
        const QRect cell = shown.calendar->DayRect(d.month, d.day);
        QTest::mouseClick(shown.window->windowHandle(), Qt::LeftButton, {},
                          shown.calendar->mapTo(shown.window.get(), cell.center()));
        EXPECT_EQ(pressed, shown.log) << d.month << "/" << d.day;
        ASSERT_EQ(pressed.size(), 3u);
        EXPECT_EQ(pressed[1],
                  "click " + std::to_string(d.day) + "/" + std::to_string(d.month) + "/1997");
    }
}

// The update events themselves reach a real screen reader only: the end-to-end test
// reads the tree again through AT-SPI after the year changes.
TEST(YearCalAccessibility, TheTreeFollowsChanges) {
    AccessibleCalendar shown;
    QAccessibleInterface* day = shown.DayOf(1, 15);
    const QRect before = day->rect();

    shown.calendar->SetYear(2001);
    EXPECT_EQ(day->text(QAccessible::Name), "15 Janeiro 2001");
    shown.calendar->SetNumColumns(1);
    EXPECT_NE(shown.DayOf(5, 1)->rect().top(), shown.DayOf(1, 1)->rect().top());
    shown.calendar->SetHorzDayGap(20);
    EXPECT_GT(shown.DayOf(1, 15)->rect().width(), before.width());

    shown.calendar->SetDisplayYear(true);
    EXPECT_EQ(shown.Tree()->child(0)->text(QAccessible::Name), "Janeiro 2001");

    shown.calendar->SetVisible(false);
    EXPECT_TRUE(shown.DayOf(1, 15)->state().invisible);
    EXPECT_TRUE(shown.DayOf(1, 15)->rect().isEmpty());
    EXPECT_TRUE(shown.Tree()->child(0)->rect().isEmpty());
}

TEST(YearCalAccessibility, AYearWithoutDaysOrACalendarNeverPaintedAnswersSafely) {
    TVkYearCal orphan;
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&orphan);
    ASSERT_EQ(tree->childCount(), 12);
    EXPECT_EQ(tree->child(0)->childCount(), 7 + 31);
    EXPECT_TRUE(tree->child(0)->child(21)->rect().isEmpty());
    EXPECT_TRUE(tree->child(0)->rect().isEmpty());
    EXPECT_EQ(orphan.DayRect(1, 15), QRect());

    AccessibleCalendar shown;
    shown.calendar->SetYear(10000);
    shown.Settle();
    shown.errors.clear();
    for (int month = 0; month < 12; ++month) {
        EXPECT_EQ(shown.Tree()->child(month)->childCount(), 0);
        EXPECT_EQ(shown.Tree()->child(month)->tableInterface()->rowCount(), 0);
        EXPECT_EQ(shown.Tree()->child(month)->tableInterface()->cellAt(0, 0), nullptr);
    }
    EXPECT_EQ(shown.Tree()->child(0)->child(0), nullptr);
    EXPECT_EQ(shown.Tree()->focusChild(), nullptr);
}

// A locale names a day in its own date form, where many languages decline the month; the
// month's own name stays the title as drawn.
TEST(YearCalAccessibility, DaysAreNamedInTheLocalesDateForm) {
    const struct {
        const char* locale;
        int month, day;
        const char* dayName;
        const char* monthName;
    } cases[] = {
        {"ru_RU", 1, 15, "15 января 1997", "январь"},
        {"pl_PL", 1, 15, "15 stycznia 1997", "styczeń"},
        {"el_GR", 1, 15, "15 Ιανουαρίου 1997", "Ιανουάριος"},
        {"de_DE", 3, 1, "1 März 1997", "März"},
        // No locale, or one Qt does not know, keeps the built-in names.
        {"", 1, 15, "15 Janeiro 1997", "Janeiro"},
        {"xx_YY", 12, 31, "31 Dezembro 1997", "Dezembro"},
        {"not a locale", 2, 1, "1 Fevereiro 1997", "Fevereiro"},
    };
    AccessibleCalendar shown;
    for (const auto& c : cases) {
        shown.calendar->SetLocale(c.locale);
        EXPECT_EQ(shown.DayOf(c.month, c.day)->text(QAccessible::Name).toStdString(), c.dayName)
            << c.locale;
        EXPECT_EQ(shown.Tree()->child(c.month - 1)->text(QAccessible::Name).toStdString(),
                  c.monthName)
            << c.locale;
    }
}

// A screen reader follows the keyboard by the focus and state events of the day it moves to,
// as it follows the current cell of Qt's item views.
TEST(YearCalAccessibility, AKeyboardMoveAnnouncesTheDayThatGainsFocus) {
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* gains;
    } cases[] = {
        {Qt::Key_Right, {}, "16 Março 1997"},
        {Qt::Key_Up, {}, "8 Março 1997"},
        {Qt::Key_PageDown, {}, "15 Abril 1997"},
        {Qt::Key_End, Qt::ControlModifier, "31 Dezembro 1997"},
    };
    for (const auto& c : cases) {
        AccessibleCalendar shown;  // the keyboard starts on today, 15 March
        shown.calendar->SetKeyboardNavigation(true);
        shown.window->activateWindow();
        shown.calendar->setFocus();
        shown.Settle();
        ASSERT_TRUE(shown.calendar->hasFocus());
        HeardEvents heard;
        QTest::keyClick(shown.calendar, static_cast<Qt::Key>(c.key), c.modifiers);
        const std::string gains = c.gains;
        EXPECT_EQ(heard.events,
                  (std::vector<std::string>{"state 15 Março 1997 unfocused", "focus " + gains,
                                            "state " + gains + " focused"}))
            << c.gains;
        EXPECT_EQ(shown.Tree()->focusChild()->text(QAccessible::Name).toStdString(), gains);
    }

    // A key that cannot move (the year's first day going back) says nothing; nor does a
    // move while the calendar has no focus.
    AccessibleCalendar shown;
    shown.calendar->SetKeyboardNavigation(true);
    shown.window->activateWindow();
    shown.calendar->setFocus();
    shown.Settle();
    QTest::keyClick(shown.calendar, Qt::Key_Home, Qt::ControlModifier);
    HeardEvents heard;
    QTest::keyClick(shown.calendar, Qt::Key_Left);
    EXPECT_EQ(heard.events, std::vector<std::string>{});
    shown.calendar->clearFocus();
    heard.events.clear();  // the calendar's own loss of focus
    QObject::connect(shown.calendar, &TVkYearCal::OnClick, [](TObject*, TDateTime) {});
    Private(shown.calendar).PressDay(6, 1);
    EXPECT_EQ(heard.events, std::vector<std::string>{});
    EXPECT_EQ(shown.Tree()->focusChild(), nullptr);
}

// Each month is a table of its days in week rows and day columns, the first column the
// FirstDayOfWeek; a slot before the first day or after the last holds no cell. The column
// headers are the full weekday names. The calendar, a group of twelve tables, claims no
// table of its own.
TEST(YearCalAccessibility, EachMonthIsATableOfDaysUnderWeekdayHeaders) {
    const struct {
        int year, firstDayOfWeek;
        const char* locale;
        int month, rows;
        const char* const* weekdays;
    } cases[] = {
        {1997, 1, "", 1, 5, kWeekdays},             // from Wednesday: empty slots first
        {1997, 1, "", 3, 6, kWeekdays},             // from Saturday: six rows
        {2015, 1, "", 2, 4, kWeekdays},             // from Sunday, 28 days: four full rows
        {1997, 2, "", 3, 6, kWeekdays},             // Monday first
        {1997, 2, "de_DE", 6, 6, kGermanWeekdays},  // from Sunday, the last column
    };
    for (const auto& c : cases) {
        AccessibleCalendar shown;
        shown.calendar->SetYear(static_cast<std::int16_t>(c.year));
        shown.calendar->SetFirstDayOfWeek(c.firstDayOfWeek);
        shown.calendar->SetLocale(c.locale);
        shown.Settle();
        const std::string where = std::to_string(c.month) + "/" + std::to_string(c.year);
        QAccessibleInterface* tree = shown.Tree();
        EXPECT_NE(tree->role(), QAccessible::Table);
        EXPECT_EQ(tree->tableInterface(), nullptr);
        QAccessibleInterface* month = tree->child(c.month - 1);
        EXPECT_EQ(month->role(), QAccessible::Table);
        QAccessibleTableInterface* table = month->tableInterface();
        ASSERT_NE(table, nullptr) << where;
        EXPECT_EQ(table->rowCount(), c.rows) << where;
        ASSERT_EQ(table->columnCount(), 7);

        const QDate first(c.year, c.month, 1);
        int cells = 0;
        for (int column = 0; column < 7; ++column) {
            const int weekday = (c.firstDayOfWeek - 1 + column) % 7;  // 0 = Sunday
            const std::string header = c.weekdays[weekday];
            EXPECT_EQ(table->columnDescription(column).toStdString(), header) << where;
            for (int row = 0; row < c.rows; ++row) {
                QAccessibleInterface* cell = table->cellAt(row, column);
                if (cell == nullptr) {
                    continue;
                }
                ++cells;
                // The date the cell names stands in this column's weekday.
                bool named = false;
                for (int d = 1; d <= first.daysInMonth(); ++d) {
                    if (cell == shown.DayOf(c.month, d)) {
                        named = true;
                        EXPECT_EQ(QDate(c.year, c.month, d).dayOfWeek() % 7, weekday) << where;
                        // Week rows count from the row of the first day.
                        const int firstColumn =
                            (first.dayOfWeek() % 7 - (c.firstDayOfWeek - 1) + 7) % 7;
                        EXPECT_EQ(row * 7 + column, firstColumn + d - 1) << where;
                    }
                }
                EXPECT_TRUE(named) << where << " " << row << "," << column;
                QAccessibleTableCellInterface* place = cell->tableCellInterface();
                ASSERT_NE(place, nullptr);
                EXPECT_EQ(place->rowIndex(), row);
                EXPECT_EQ(place->columnIndex(), column);
                EXPECT_EQ(place->rowExtent(), 1);
                EXPECT_EQ(place->columnExtent(), 1);
                EXPECT_EQ(place->table(), month);
                const QList<QAccessibleInterface*> headers = place->columnHeaderCells();
                ASSERT_EQ(headers.size(), 1);
                EXPECT_EQ(headers[0]->role(), QAccessible::ColumnHeader);
                EXPECT_EQ(headers[0]->text(QAccessible::Name).toStdString(), header) << where;
                EXPECT_EQ(headers[0]->parent(), month);
                // The header stands on the weekday row, above its column.
                EXPECT_EQ(headers[0]->rect().left(), cell->rect().left());
                EXPECT_EQ(headers[0]->rect().width(), cell->rect().width());
                EXPECT_EQ(headers[0]->rect().bottom() + 1 + row * cell->rect().height(),
                          cell->rect().top());
            }
        }
        EXPECT_EQ(cells, first.daysInMonth()) << where;
        EXPECT_EQ(table->cellAt(-1, 0), nullptr);
        EXPECT_EQ(table->cellAt(0, 7), nullptr);
        EXPECT_EQ(table->cellAt(c.rows, 0), nullptr);
    }
}

// The headers take other names when the week starts on another day: a screen reader that
// holds the old ones is told.
TEST(YearCalAccessibility, AnotherFirstDayOfWeekAnnouncesTheHeadersNewNames) {
    AccessibleCalendar shown;
    HeardEvents heard;
    shown.calendar->SetFirstDayOfWeek(2);
    const auto told = [&](const std::string& name) {
        return std::count(heard.events.begin(), heard.events.end(), "name " + name);
    };
    // Once in each of the twelve months.
    EXPECT_EQ(told("Segunda-feira"), 12);
    EXPECT_EQ(told("Domingo"), 12);
    EXPECT_EQ(shown.Tree()->child(0)->child(0)->text(QAccessible::Name).toStdString(),
              "Segunda-feira");
}

TEST(YearCalAccessibility, TheSelectedDayIsTheSelectedCellOfItsMonthOnly) {
    AccessibleCalendar shown;
    QObject::connect(shown.calendar, &TVkYearCal::OnClick, [](TObject*, TDateTime) {});
    QAccessibleTableInterface* december = shown.Tree()->child(11)->tableInterface();
    EXPECT_EQ(december->selectedCellCount(), 0);
    Private(shown.calendar).PressDay(12, 25);
    EXPECT_EQ(december->selectedCells(), QList<QAccessibleInterface*>{shown.DayOf(12, 25)});
    EXPECT_EQ(december->selectedCellCount(), 1);
    EXPECT_TRUE(shown.DayOf(12, 25)->tableCellInterface()->isSelected());
    EXPECT_EQ(shown.Tree()->child(0)->tableInterface()->selectedCellCount(), 0);
    // The same day of another year is not selected.
    shown.calendar->SetYear(1998);
    EXPECT_EQ(december->selectedCellCount(), 0);
}

// A cell kept across a change of year answers for its day of the new year, or, when that
// year has no such day, is invalid and no longer in its table.
TEST(YearCalAccessibility, ACellKeptAcrossAYearChangeNeverNamesAWrongDate) {
    AccessibleCalendar shown;
    shown.calendar->SetYear(1996);
    QAccessibleInterface* leapDay = shown.DayOf(2, 29);
    QAccessibleInterface* first = shown.DayOf(2, 1);
    EXPECT_EQ(first->tableCellInterface()->columnIndex(), 4);  // Thursday
    shown.calendar->SetYear(1997);
    EXPECT_FALSE(leapDay->isValid());
    EXPECT_EQ(leapDay->text(QAccessible::Name).toStdString(), "");
    EXPECT_EQ(leapDay->tableCellInterface()->rowIndex(), -1);
    QAccessibleTableInterface* february = shown.Tree()->child(1)->tableInterface();
    for (int row = 0; row < february->rowCount(); ++row) {
        for (int column = 0; column < 7; ++column) {
            EXPECT_NE(february->cellAt(row, column), leapDay);
        }
    }
    EXPECT_EQ(first->text(QAccessible::Name).toStdString(), "1 Fevereiro 1997");
    EXPECT_EQ(first->tableCellInterface()->columnIndex(), 6);  // Saturday
    EXPECT_EQ(february->cellAt(0, 6), first);
}

TEST(YearCalAccessibility, RightToLeftMonthsAndDaysStandWhereTheyAreDrawn) {
    AccessibleCalendar shown;
    shown.calendar->SetLocale("ar_EG");
    shown.Settle();
    const QPoint origin = shown.calendar->mapToGlobal(QPoint(0, 0));
    const int width = shown.calendar->Width();
    // January is the top right block; its 1st (a Wednesday) stands right of its 2nd.
    const QRect january = shown.Tree()->child(0)->rect().translated(-origin);
    EXPECT_GT(january.left(), width / 2);
    EXPECT_LT(january.right(), width);
    const QRect first = shown.DayOf(1, 1)->rect().translated(-origin);
    const QRect second = shown.DayOf(1, 2)->rect().translated(-origin);
    EXPECT_TRUE(january.contains(first) && january.contains(second));
    EXPECT_GT(first.left(), second.left());
    // What stands there answers for the point.
    EXPECT_EQ(
        shown.Tree()->childAt(origin.x() + first.center().x(), origin.y() + first.center().y()),
        shown.Tree()->child(0));
}
