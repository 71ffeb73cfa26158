/*
 * Builds the screen-reader view of the year calendar as a tree: one grouping for the control,
 * twelve month tables in the order drawn from FirstMonth, and in each table seven weekday headers
 * followed by one cell per day. Months, headers and days are created on first request, registered
 * with QAccessible and cached. Each parent deletes its cached children in its own destructor.
 * Every node keeps only a month number (and a column or day) plus a QPointer to the calendar, so
 * names, years, rectangles and states are recomputed from the calendar at each query, and nodes
 * turn invalid once the widget is gone. AnnounceFocusMove is the hook that reports keyboard moves
 * between days to assistive technology.
 */
#include "YearCalAccessible.h"

#include <QDate>
#include <QLocale>
#include <QPointer>
#include <algorithm>

#include "YearCal.h"
#include "YearCal_p.h"

namespace {

// Seven day columns per week row; also the number of header children that come before the day
// children in each month's child list.
constexpr int kColumns = 7;

// Maps a rectangle in the control's pixels to global screen coordinates, as accessibility clients
// expect; an empty one, such as a day before the first paint, becomes a null QRect.
QRect OnScreen(const TVkYearCal& calendar, const QRect& rect) {
    return rect.isEmpty() ? QRect() : QRect(calendar.mapToGlobal(rect.topLeft()), rect.size());
}

// Where the month's first day stands among the day columns; the month must have days.
int FirstColumn(const TVkYearCal& calendar, int month) {
    const int year = Private(calendar).YearOfMonth(month);
    // QDate counts 1 = Monday to 7 = Sunday, so `% 7 + 1` shifts it to 1 = Sunday: Monday 1
    // becomes 2 and Sunday 7 becomes 1. A month starting on Wednesday (4) with FirstDayOfWeek 2
    // then lands in column (4 - 2 + 7) % 7 = 2.
    const int weekday = QDate(year, month, 1).dayOfWeek() % 7 + 1;  // 1 = Sunday
    return (weekday - calendar.FirstDayOfWeek() + kColumns) % kColumns;
}

// The week rows the month uses: four to six, none when its year has no days.
int RowsOf(const TVkYearCal& calendar, int month) {
    const int days = Private(calendar).DaysInMonthOfYear(month);
    // Rounds (leading empty columns + days) up to whole weeks: 31 days starting in column 5 give
    // (5 + 31 + 6) / 7 = 6 rows, and 28 days starting in column 0 give 34 / 7 = 4.
    return days == 0 ? 0 : (FirstColumn(calendar, month) + days + kColumns - 1) / kColumns;
}

// The full name of the weekday in a day column, in the calendar's language.
QString ColumnName(const TVkYearCal& calendar, int column) {
    // The inverse of FirstColumn's shift, because column 0 is FirstDayOfWeek. With FirstDayOfWeek
    // 2, column 6 gives (1 + 6) % 7 + 1 = 1, Sunday.
    const int weekday = (calendar.FirstDayOfWeek() - 1 + column) % kColumns + 1;  // 1 = Sunday
    return LongWeekdayName(calendar.Locale(), weekday);
}

// A locale writes the date in its own form, where many languages decline the month
// ("15 января 1997"); the built-in names keep the title as drawn.
QString DayName(const TVkYearCal& calendar, int month, int day) {
    const int year = Private(calendar).YearOfMonth(month);
    // Only a locale IsKnownLocale accepts is used for formatting; any other value falls through to
    // the built-in title, with the day and year as plain numbers around it.
    if (TVkYearCal::IsKnownLocale(calendar.Locale())) {
        return QLocale(calendar.Locale())
            .toString(QDate(year, month, day), QStringLiteral("d MMMM yyyy"));
    }
    return IntToStr(day) + " " + calendar.MonthTitle(month) + " " + IntToStr(year);
}

}  // namespace

// What a month table's headers and days share: a guarded calendar, their month (their
// table is their parent), and no children.
class YearCalAccessible::MonthLeaf : public QAccessibleInterface {
public:
    // Only the month is stored. Its year is asked of the calendar on every query, so a later
    // change of Year or FirstMonth needs no new node.
    MonthLeaf(TVkYearCal* calendar, int month) : calendar_(calendar), month_(month) {}

    // Leaves are virtual items with no QObject behind them.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        QAccessibleInterface* table = parent();
        return table != nullptr ? table->window() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(calendar_);
        // The months stand in the order drawn, from FirstMonth on.
        return tree != nullptr && calendar_ != nullptr
                   ? tree->child((month_ - calendar_->FirstMonth() + 12) % 12)
                   : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

protected:
    QPointer<TVkYearCal> calendar_;
    int month_;
};

// A weekday header of a month table: named with the full weekday name, placed on the
// weekday row above its column.
class YearCalAccessible::Header : public MonthLeaf {
public:
    Header(TVkYearCal* calendar, int month, int column)
        : MonthLeaf(calendar, month), column_(column) {}

    bool isValid() const override {
        // A header exists only while the calendar lives and its month's year has days; otherwise
        // the table has no children at all.
        return calendar_ != nullptr && Private(*calendar_).DaysInMonthOfYear(month_) != 0;
    }

    QString text(QAccessible::Text type) const override {
        return type == QAccessible::Name && isValid() ? ColumnName(*calendar_, column_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid() || !calendar_->isVisible()) {
            return {};
        }
        // The column's first day, moved up to the weekday row: the header follows the
        // day cells wherever they are laid out.
        const int first = FirstColumn(*calendar_, month_);
        // Picks the day drawn in this header's column in the first week. With the first day in
        // column 3, column 1 holds day (1 - 3 + 7) % 7 + 1 = 6.
        const int day = (column_ - first + kColumns) % kColumns + 1;
        // The row count to move up is that day's row plus one more for the weekday row. Day 6 at
        // slot 8 is in row 1, so rowsAbove = 8 / 7 + 1 = 2 row pitches.
        const int rowsAbove = (first + day - 1) / kColumns + 1;
        const QRect cell = calendar_->DayRect(month_, day);
        return OnScreen(*calendar_,
                        cell.translated(0, -rowsAbove * Private(*calendar_).Geometry().RowPitch()));
    }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invalid = !isValid();
        // An invalid header also reports itself invisible, so a client skips it.
        state.invisible = state.invalid || !calendar_->isVisible();
        return state;
    }

private:
    int column_;
};

// One day of a month table: named "15 Janeiro 1997", placed on its cell band, pressed as a
// left click on it.
class YearCalAccessible::Day : public MonthLeaf,
                               public QAccessibleActionInterface,
                               public QAccessibleTableCellInterface {
public:
    Day(TVkYearCal* calendar, int month, int day) : MonthLeaf(calendar, month), day_(day) {}

    bool isValid() const override {
        // Checked on every query, because Year or FirstMonth can change after the cell was made: a
        // cached day 29 of February turns invalid in a non-leap year, and every day does when
        // DaysInMonthOfYear gives 0.
        return calendar_ != nullptr && day_ <= Private(*calendar_).DaysInMonthOfYear(month_);
    }

    QString text(QAccessible::Text type) const override {
        if (!isValid()) {
            return {};
        }
        if (type == QAccessible::Name) {
            return DayName(*calendar_, month_, day_);
        }
        if (type == QAccessible::Description) {
            // What the day's colours mean: the names of its marks.
            QStringList names;
            // Marks without a name add nothing to the description; named ones are joined with ";
            // ", in the order MarksOn gives them.
            for (const TVkYearCal::TDayMark& mark : calendar_->MarksOn(Date())) {
                if (!mark.Name.isEmpty()) {
                    names << mark.Name;
                }
            }
            return names.join(QStringLiteral("; "));
        }
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid() || !calendar_->isVisible()) {
            return {};
        }
        return OnScreen(*calendar_, calendar_->DayRect(month_, day_));
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.invisible = !calendar_->isVisible();
        // A day reports disabled when the whole widget is disabled or when it lies outside
        // MinDate..MaxDate; only the second case also clears selectable.
        state.disabled = !calendar_->isEnabled() || !Pickable();
        state.selectable = Pickable();
        state.selected = Selected();
        // The day painted in CurDayColor.
        state.active = Private(*calendar_).IsToday(month_, day_);
        state.focusable = calendar_->KeyboardNavigation();
        // Focus is reported only with keyboard navigation on, the widget holding focus, and this
        // day being FocusedDate.
        state.focused = state.focusable && calendar_->hasFocus() && Is(calendar_->FocusedDate());
        return state;
    }

    // Exposes the action and table-cell interfaces this class implements; every other interface
    // type gets nullptr.
    void* interface_cast(QAccessible::InterfaceType type) override {
        switch (type) {
            case QAccessible::ActionInterface:
                return static_cast<QAccessibleActionInterface*>(this);
            case QAccessible::TableCellInterface:
                return static_cast<QAccessibleTableCellInterface*>(this);
            default:
                return nullptr;
        }
    }

    // A day outside MinDate..MaxDate cannot be pressed.
    QStringList actionNames() const override {
        return Pickable() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        // Pickable is tested again, because a client may call with a name it read before MinDate
        // or MaxDate changed.
        if (name == pressAction() && Pickable()) {
            Private(*calendar_).PressDay(month_, day_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    bool isSelected() const override { return isValid() && Selected(); }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        QAccessibleInterface* table = parent();
        // The header is looked up as the table's child at this cell's column, since headers take
        // child indices 0 to 6.
        QAccessibleInterface* header =
            table != nullptr && isValid() ? table->child(columnIndex()) : nullptr;
        return header != nullptr ? QList<QAccessibleInterface*>{header}
                                 : QList<QAccessibleInterface*>{};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    // Slot counts cells from the table's top-left corner. With the first day in column 3, day 10
    // has slot 12: row 1, column 5.
    int columnIndex() const override { return isValid() ? Slot() % kColumns : -1; }
    int rowIndex() const override { return isValid() ? Slot() / kColumns : -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    int Slot() const { return FirstColumn(*calendar_, month_) + day_ - 1; }
    TDateTime Date() const {
        return EncodeDate(Private(*calendar_).YearOfMonth(month_), month_, day_);
    }
    // Whether the date is this day, in its month's year.
    bool Is(TDateTime date) const {
        std::uint16_t year, month, day;
        DecodeDate(date, year, month, day);
        // The year must match the year of this month's block. The same month of another year,
        // which the calendar does not show here, never counts as this day.
        return year == Private(*calendar_).YearOfMonth(month_) && month == month_ && day == day_;
    }
    // In a selection mode the days of the selection, else the day last picked.
    bool Selected() const {
        const TVkYearCalPrivate& d = Private(*calendar_);
        // Without a selection mode only the last picked day reads as selected; otherwise the
        // calendar's selection range decides.
        return d.SelectionMode == TVkYearCal::TSelectionMode::None ? Is(calendar_->SelectedDate())
                                                                   : d.IsSelected(Date());
    }
    // A shown day that lies within MinDate..MaxDate.
    bool Pickable() const { return isValid() && Private(*calendar_).Allows(Date()); }

    int day_;
};

// A month block as a table of its days, named with its title as drawn.
class YearCalAccessible::Month : public QAccessibleInterface, public QAccessibleTableInterface {
public:
    Month(TVkYearCal* calendar, int month) : calendar_(calendar), month_(month) {}
    // The headers and days this table registered through Registered belong to it and are released
    // by their unique ids here.
    ~Month() override {
        for (Header* header : headers_) {
            if (header != nullptr) {
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(header));
            }
        }
        for (Day* day : days_) {
            if (day != nullptr) {
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(day));
            }
        }
    }

    bool isValid() const override { return calendar_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        QAccessibleInterface* tree = parent();
        return tree != nullptr ? tree->window() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(calendar_);
    }
    // Seven headers and then the days; a month whose year has no days drops its headers too.
    int childCount() const override { return Days() == 0 ? 0 : kColumns + Days(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        if (index < kColumns) {
            return Registered(headers_[static_cast<size_t>(index)], month_, index);
        }
        // Child index 7 is day 1, so the offset is `- kColumns + 1`.
        return DayChild(index - kColumns + 1);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        int index = -1;
        if (const auto header = std::find(headers_.begin(), headers_.end(), child);
            header != headers_.end()) {
            index = static_cast<int>(header - headers_.begin());
        } else if (const auto day = std::find(days_.begin(), days_.end(), child);
                   day != days_.end()) {
            index = kColumns + static_cast<int>(day - days_.begin());
        }
        // A null child would match an unused array slot, hence the null test. The childCount test
        // drops a cached day past the month's current length, such as day 29 after a change to a
        // non-leap year.
        return child != nullptr && index < childCount() ? index : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* item = child(i);
            // Every index below childCount yields a child here, so `item` is never null.
            if (item->rect().contains(x, y)) {
                return item;
            }
        }
        return nullptr;
    }

    QString text(QAccessible::Text type) const override {
        if (type != QAccessible::Name || calendar_ == nullptr) {
            return {};
        }
        const QString& name = calendar_->MonthTitle(month_);
        // With DisplayYear the name carries the month's own year, which can be Year + 1 for months
        // before FirstMonth.
        return calendar_->DisplayYear()
                   ? name + " " + IntToStr(Private(*calendar_).YearOfMonth(month_))
                   : name;
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (calendar_ == nullptr || !calendar_->isVisible()) {
            return {};
        }
        const YearCalGeometry geometry = Private(*calendar_).Geometry();
        const TPoint origin = geometry.BlockOrigin(month_);
        // The width runs from the block's origin to the left edge of its day columns, plus the
        // width of the day content.
        const int width = geometry.DaysLeft(origin) - origin.X + geometry.ContentWidth();
        // Mirrored with the picture for a right-to-left locale.
        const QRect block(geometry.MirroredLeft(origin.X, Wrap16(width)), origin.Y, width,
                          8 * geometry.RowPitch());
        return OnScreen(*calendar_, block.isValid() ? block : QRect());
    }
    QAccessible::Role role() const override { return QAccessible::Table; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invalid = calendar_ == nullptr;
        state.invisible = state.invalid || !calendar_->isVisible();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this)
                                                   : nullptr;
    }

    // The day's cell, created on first use; nothing for a day the month lacks.
    QAccessibleInterface* DayChild(int day) const {
        // Days outside 1..month length, including negative ones computed by cellAt for leading
        // empty cells, get no cell.
        if (day < 1 || day > Days()) {
            return nullptr;
        }
        return Registered(days_[static_cast<size_t>(day - 1)], month_, day);
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        if (row < 0 || row >= rowCount() || column < 0 || column >= kColumns) {
            return nullptr;
        }
        // The inverse of Slot: with the first day in column 3, row 0 column 0 gives day -2 and so
        // nullptr, since empty cells have no interface.
        return DayChild(row * kColumns + column - FirstColumn(*calendar_, month_) + 1);
    }
    int selectedCellCount() const override { return static_cast<int>(selectedCells().size()); }
    QList<QAccessibleInterface*> selectedCells() const override {
        if (calendar_ == nullptr) {
            return {};
        }
        QList<QAccessibleInterface*> selected;
        // Each cell's own state is read, so the table's selection follows exactly the rule
        // Day::Selected applies.
        for (int day = 1; day <= Private(*calendar_).DaysInMonthOfYear(month_); ++day) {
            QAccessibleInterface* cell = DayChild(day);
            if (cell != nullptr && cell->state().selected) {
                selected.push_back(cell);
            }
        }
        return selected;
    }
    QString columnDescription(int column) const override {
        QAccessibleInterface* header = column >= 0 && column < kColumns ? child(column) : nullptr;
        return header != nullptr ? header->text(QAccessible::Name) : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return Days() == 0 ? 0 : kColumns; }
    int rowCount() const override { return calendar_ != nullptr ? RowsOf(*calendar_, month_) : 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    // Days are picked one at a time, by pressing them.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    int Days() const {
        return calendar_ != nullptr ? Private(*calendar_).DaysInMonthOfYear(month_) : 0;
    }

    // Shared by headers (index = column) and days (index = day). The first call creates and
    // registers the interface and caches it in the mutable slot; later calls return the same
    // pointer, so ids stay stable.
    template <typename Item>
    Item* Registered(Item*& slot, int month, int index) const {
        if (slot == nullptr) {
            slot = new Item(calendar_, month, index);
            QAccessible::registerAccessibleInterface(slot);
        }
        return slot;
    }

    QPointer<TVkYearCal> calendar_;
    int month_;
    // Indexed by column for headers and by day - 1 for days; 31 covers the longest month.
    mutable std::array<Header*, kColumns> headers_{};
    mutable std::array<Day*, 31> days_{};
};

// The control is presented as a grouping of its twelve month tables.
YearCalAccessible::YearCalAccessible(TVkYearCal* calendar)
    : QAccessibleWidget(calendar, QAccessible::Grouping) {}

// Deleting each month also runs its destructor, which releases that month's headers and days.
YearCalAccessible::~YearCalAccessible() {
    for (Month* month : months_) {
        if (month != nullptr) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(month));
        }
    }
}

QAccessibleInterface* YearCalAccessible::Create(const QString& className, QObject* object) {
    // Only a widget whose class name is TVkYearCal gets this interface; the static_cast relies on
    // that name check.
    if (className == QLatin1String("TVkYearCal") && object != nullptr && object->isWidgetType()) {
        return new YearCalAccessible(static_cast<TVkYearCal*>(object));
    }
    return nullptr;
}

void YearCalAccessible::AnnounceFocusMove(TVkYearCal* calendar, TDateTime previous) {
    // Without assistive technology no interface is made for the events.
    if (!QAccessible::isActive() || !calendar->hasFocus() || previous == calendar->FocusedDate()) {
        return;
    }
    // The interface for the calendar is assumed to be the one Create made, hence the static_cast.
    auto* tree = static_cast<YearCalAccessible*>(QAccessible::queryAccessibleInterface(calendar));
    if (tree == nullptr) {
        return;
    }
    QAccessible::State focus;
    focus.focused = true;
    // The previous day may not be shown, or may be 0; DayAt then returns nullptr, and no
    // lost-focus event is sent.
    if (QAccessibleInterface* left = tree->DayAt(previous)) {
        QAccessibleStateChangeEvent lost(left, focus);
        QAccessible::updateAccessibility(&lost);
    }
    // The new day gets a Focus event and a focused-state change; focusChild returns nothing when
    // navigation is off or focus is gone.
    if (QAccessibleInterface* gained = tree->focusChild()) {
        QAccessibleEvent moved(gained, QAccessible::Focus);
        QAccessible::updateAccessibility(&moved);
        QAccessibleStateChangeEvent changed(gained, focus);
        QAccessible::updateAccessibility(&changed);
    }
}

TVkYearCal* YearCalAccessible::Calendar() const {
    return static_cast<TVkYearCal*>(object());
}

QString YearCalAccessible::text(QAccessible::Text type) const {
    QString text = QAccessibleWidget::text(type);
    // The year text is used only when the widget has no accessible name of its own.
    if (type == QAccessible::Name && text.isEmpty() && Calendar() != nullptr) {
        // A period that runs into the next year is named by both years.
        const TVkYearCal& calendar = *Calendar();
        text = IntToStr(calendar.Year());
        if (calendar.FirstMonth() != 1) {
            // A period starting after January is named with an en dash, e.g. Year 1996 with
            // FirstMonth 7 reads "1996–1997".
            text += QChar(0x2013) + IntToStr(calendar.Year() + 1);
        }
    }
    return text;
}

int YearCalAccessible::childCount() const {
    return 12;
}

QAccessibleInterface* YearCalAccessible::child(int index) const {
    if (index < 0 || index >= 12) {
        return nullptr;
    }
    // The months in the order they are drawn, from FirstMonth on.
    const int first = Calendar() != nullptr ? Calendar()->FirstMonth() : 1;
    // Turns a position into a calendar month: FirstMonth 10 at index 3 gives (9 + 3) % 12 + 1 = 1,
    // January.
    return MonthChild((first - 1 + index) % 12 + 1);
}

YearCalAccessible::Month* YearCalAccessible::MonthChild(int month) const {
    // months_ is indexed by calendar month, not by position, so a change of FirstMonth only
    // reorders the children and keeps every cached table.
    Month*& table = months_[static_cast<size_t>(month - 1)];
    if (table == nullptr) {
        table = new Month(Calendar(), month);
        QAccessible::registerAccessibleInterface(table);
    }
    return table;
}

int YearCalAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto found = std::find(months_.begin(), months_.end(), child);
    if (found == months_.end()) {
        return -1;
    }
    const int first = Calendar() != nullptr ? Calendar()->FirstMonth() : 1;
    // The inverse of child: January, at slot 0, with FirstMonth 10 sits at (0 - 9 + 12) % 12 = 3.
    return (static_cast<int>(found - months_.begin()) - (first - 1) + 12) % 12;
}

QAccessibleInterface* YearCalAccessible::childAt(int x, int y) const {
    for (int i = 0; i < 12; ++i) {
        QAccessibleInterface* month = child(i);
        if (month->rect().contains(x, y)) {
            return month;
        }
    }
    return nullptr;
}

QAccessibleInterface* YearCalAccessible::focusChild() const {
    const TVkYearCal* calendar = Calendar();
    // Only with keyboard navigation on and the widget focused is there a focused day to report.
    if (calendar == nullptr || !calendar->KeyboardNavigation() || !calendar->hasFocus()) {
        return nullptr;
    }
    return DayAt(calendar->FocusedDate());
}

QAccessibleInterface* YearCalAccessible::DayAt(TDateTime date) const {
    std::uint16_t year, month, day;
    DecodeDate(date, year, month, day);
    // A date whose year is not the one its month is shown in has no cell; DayChild then rejects a
    // day past the month's length.
    if (Calendar() == nullptr || month < 1 || month > 12 ||
        year != Private(*Calendar()).YearOfMonth(month)) {
        return nullptr;
    }
    return MonthChild(month)->DayChild(day);
}
