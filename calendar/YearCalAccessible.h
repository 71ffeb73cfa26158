#pragma once

#include <QAccessibleWidget>
#include <QPointer>
#include <array>

class TVkYearCal;

// The calendar as assistive technology sees it: a table-like object whose children are
// the twelve month blocks, each named with its title as drawn, whose children are the
// days of that month. Each day can be pressed as a left click on its cell would.
class YearCalAccessible : public QAccessibleWidget {
public:
    explicit YearCalAccessible(TVkYearCal* calendar);
    ~YearCalAccessible() override;

    // The factory that the library installs for every calendar.
    static QAccessibleInterface* Create(const QString& className, QObject* object);

    QString text(QAccessible::Text type) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    TVkYearCal* Calendar() const;

private:
    class Month;
    class Day;

    mutable std::array<Month*, 12> months_{};
};
