#include "YearCalAccessible.h"

#include "YearCal.h"

namespace {

QRect OnScreen(const TVkYearCal& calendar, const QRect& rect) {
    return rect.isEmpty() ? QRect() : QRect(calendar.mapToGlobal(rect.topLeft()), rect.size());
}

}  // namespace

// One day of a month block: named "15 Janeiro 1997", placed on its cell band, pressed as a
// left click on it.
class YearCalAccessible::Day : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    Day(const QAccessibleInterface* month, const YearCalAccessible* table, int monthNumber, int day)
        : month_(month), table_(table), monthNumber_(monthNumber), day_(day) {}

    bool isValid() const override {
        const TVkYearCal* calendar = table_->Calendar();
        return calendar != nullptr && day_ <= calendar->DaysInMonthOfYear(monthNumber_);
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table_->window(); }
    QAccessibleInterface* parent() const override {
        return const_cast<QAccessibleInterface*>(month_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text type) const override {
        const TVkYearCal* calendar = table_->Calendar();
        if (type != QAccessible::Name || calendar == nullptr) {
            return {};
        }
        return IntToStr(day_) + " " + calendar->MonthTitle(monthNumber_) + " " +
               IntToStr(calendar->Year());
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        const TVkYearCal* calendar = table_->Calendar();
        if (!isValid() || !calendar->isVisible()) {
            return {};
        }
        return OnScreen(*calendar, calendar->DayRect(monthNumber_, day_));
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State state;
        const TVkYearCal* calendar = table_->Calendar();
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.invisible = !calendar->isVisible();
        state.disabled = !calendar->isEnabled();
        state.selectable = true;
        std::uint16_t year, month, day;
        DecodeDate(calendar->SelectedDate(), year, month, day);
        state.selected = year == calendar->Year() && month == monthNumber_ && day == day_;
        // The day painted in CurDayColor.
        state.active = calendar->IsToday(monthNumber_, day_);
        state.focusable = calendar->KeyboardNavigation();
        DecodeDate(calendar->FocusedDate(), year, month, day);
        state.focused =
            state.focusable && calendar->hasFocus() && month == monthNumber_ && day == day_;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid()) {
            table_->Calendar()->PressDay(monthNumber_, day_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    const QAccessibleInterface* month_;
    const YearCalAccessible* table_;
    int monthNumber_;
    int day_;
};

// A month block, named with its title as drawn; its children are its days.
class YearCalAccessible::Month : public QAccessibleInterface {
public:
    Month(const YearCalAccessible* table, int month) : table_(table), month_(month) {}
    ~Month() override {
        for (Day* day : days_) {
            if (day != nullptr) {
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(day));
            }
        }
    }

    bool isValid() const override { return table_->Calendar() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table_->window(); }
    QAccessibleInterface* parent() const override { return const_cast<YearCalAccessible*>(table_); }
    int childCount() const override {
        const TVkYearCal* calendar = table_->Calendar();
        return calendar != nullptr ? calendar->DaysInMonthOfYear(month_) : 0;
    }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        Day*& day = days_[static_cast<size_t>(index)];
        if (day == nullptr) {
            day = new Day(this, table_, month_, index + 1);
            QAccessible::registerAccessibleInterface(day);
        }
        return day;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto found = std::find(days_.begin(), days_.end(), child);
        const int index = found == days_.end() ? -1 : static_cast<int>(found - days_.begin());
        return index < childCount() ? index : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* day = child(i);
            if (day->rect().contains(x, y)) {
                return day;
            }
        }
        return nullptr;
    }

    QString text(QAccessible::Text type) const override {
        const TVkYearCal* calendar = table_->Calendar();
        if (type != QAccessible::Name || calendar == nullptr) {
            return {};
        }
        const QString& name = calendar->MonthTitle(month_);
        return calendar->DisplayYear() ? name + " " + IntToStr(calendar->Year()) : name;
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        const TVkYearCal* calendar = table_->Calendar();
        if (calendar == nullptr || !calendar->isVisible()) {
            return {};
        }
        const YearCalGeometry geometry = calendar->Geometry();
        const TPoint origin = geometry.BlockOrigin(month_);
        const QRect block(origin.X, origin.Y,
                          geometry.DaysLeft(origin) - origin.X + geometry.ContentWidth(),
                          8 * geometry.RowPitch());
        return OnScreen(*calendar, block.isValid() ? block : QRect());
    }
    QAccessible::Role role() const override { return QAccessible::Grouping; }
    QAccessible::State state() const override {
        QAccessible::State state;
        const TVkYearCal* calendar = table_->Calendar();
        state.invalid = calendar == nullptr;
        state.invisible = calendar == nullptr || !calendar->isVisible();
        return state;
    }

private:
    const YearCalAccessible* table_;
    int month_;
    mutable std::array<Day*, 31> days_{};
};

YearCalAccessible::YearCalAccessible(TVkYearCal* calendar)
    : QAccessibleWidget(calendar, QAccessible::Table) {}

YearCalAccessible::~YearCalAccessible() {
    for (Month* month : months_) {
        if (month != nullptr) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(month));
        }
    }
}

QAccessibleInterface* YearCalAccessible::Create(const QString& className, QObject* object) {
    if (className == QLatin1String("TVkYearCal") && object != nullptr && object->isWidgetType()) {
        return new YearCalAccessible(static_cast<TVkYearCal*>(object));
    }
    return nullptr;
}

TVkYearCal* YearCalAccessible::Calendar() const {
    return static_cast<TVkYearCal*>(object());
}

QString YearCalAccessible::text(QAccessible::Text type) const {
    QString text = QAccessibleWidget::text(type);
    if (type == QAccessible::Name && text.isEmpty() && Calendar() != nullptr) {
        text = IntToStr(Calendar()->Year());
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
    Month*& month = months_[static_cast<size_t>(index)];
    if (month == nullptr) {
        month = new Month(this, index + 1);
        QAccessible::registerAccessibleInterface(month);
    }
    return month;
}

int YearCalAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto found = std::find(months_.begin(), months_.end(), child);
    return found == months_.end() ? -1 : static_cast<int>(found - months_.begin());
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
