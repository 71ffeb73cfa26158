#include <gtest/gtest.h>

#include <QAccessible>
#include <QDate>
#include <QWindow>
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
    QAccessibleInterface* DayOf(int month, int day) const {
        return Tree()->child(month - 1)->child(day - 1);
    }
};

}  // namespace

TEST(YearCalAccessibility, TheTreeHoldsTwelveMonthsAndEveryDayWithItsNameStateAndCell) {
    AccessibleCalendar shown;
    QObject::connect(shown.calendar, &TVkYearCal::OnClick, [](TObject*, TDateTime) {});
    shown.calendar->PressDay(12, 25);
    QAccessibleInterface* tree = shown.Tree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->role(), QAccessible::Table);
    ASSERT_EQ(tree->childCount(), 12);

    const YearCalGeometry geometry = shown.calendar->Geometry();
    const int pitch = geometry.CellPitch();
    const int row = geometry.RowPitch();
    int days = 0;
    for (int month = 1; month <= 12; ++month) {
        QAccessibleInterface* block = tree->child(month - 1);
        EXPECT_EQ(block->text(QAccessible::Name), QString::fromUtf8(kMonths[month - 1]));
        EXPECT_EQ(block->parent(), tree);
        EXPECT_EQ(tree->indexOfChild(block), month - 1);
        const QDate first(1997, month, 1);
        ASSERT_EQ(block->childCount(), first.daysInMonth()) << month;
        // Where the layout puts the month's days, worked out from QDate's weekdays.
        const int firstColumn = first.dayOfWeek() % 7;  // Sunday first
        const int blockX = 10 / 2 + ((month - 1) % 4) * geometry.MonthWidth;
        const int blockY = 8 / 2 + ((month - 1) / 4) * geometry.MonthHeight;
        for (int d = 1; d <= first.daysInMonth(); ++d, ++days) {
            QAccessibleInterface* day = block->child(d - 1);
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
            EXPECT_EQ(shown.Tree()->child(month - 1)->indexOfChild(day), d - 1);
        }
    }
    EXPECT_EQ(days, 365);

    shown.calendar->SetYear(1996);
    EXPECT_EQ(tree->child(1)->childCount(), 29);
    EXPECT_EQ(tree->child(1)->child(28)->text(QAccessible::Name), "29 Fevereiro 1996");
}

TEST(YearCalAccessibility, PressDoesWhatARealClickOnTheCellsMiddleDoes) {
    const struct { int month, day; } days[] = {{1, 1}, {1, 15}, {2, 28}, {6, 1}, {8, 10}, {12, 31}};
    for (const auto& d : days) {
        AccessibleCalendar shown;
        QAccessibleInterface* day = shown.DayOf(d.month, d.day);
        ASSERT_NE(day->actionInterface(), nullptr);
        EXPECT_EQ(day->actionInterface()->actionNames(),
                  QStringList{QAccessibleActionInterface::pressAction()});
        const QImage painted = shown.calendar->Surface().copy();
        day->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        const std::vector<std::string> pressed = shown.log;
        EXPECT_EQ(shown.calendar->Surface(), painted);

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
    EXPECT_EQ(tree->child(0)->childCount(), 31);
    EXPECT_TRUE(tree->child(0)->child(14)->rect().isEmpty());
    EXPECT_TRUE(tree->child(0)->rect().isEmpty());
    EXPECT_EQ(orphan.DayRect(1, 15), QRect());

    AccessibleCalendar shown;
    shown.calendar->SetYear(10000);
    shown.Settle();
    shown.errors.clear();
    for (int month = 0; month < 12; ++month) {
        EXPECT_EQ(shown.Tree()->child(month)->childCount(), 0);
    }
    EXPECT_EQ(shown.Tree()->child(0)->child(0), nullptr);
}
