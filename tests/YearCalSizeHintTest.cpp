/*
 * These tests check that the calendar's size hint is exactly the size it takes once pending events
 * have run, across column counts, font sizes from 1 to 40 and extreme day and month gaps. Each
 * check reads sizeHint first, then settles, then compares the hint with Qt's widget size, with the
 * calendar's own Width and Height and with minimumSizeHint. A layout test shows that a fixed size
 * policy lets a vertical layout give the calendar exactly its hint, and follow it after column and
 * font changes. A last test limits published properties to types Qt Designer can edit.
 */
#include <gtest/gtest.h>

#include <QMetaProperty>
#include <QVBoxLayout>

#include "CalendarTesting.h"
#include "PublishedProperties.h"

namespace {

// The hint is read before the paint that it announces.
void ExpectHintIsTheNextPaintsSize(ShownCalendar& shown, const std::string& what) {
    const QSize hint = shown.calendar->sizeHint();
    // Settling runs the paint, which may resize the calendar; the hint must already match the
    // result.
    shown.Settle();
    EXPECT_EQ(hint, shown.calendar->size()) << what;
    // Qt's size and the calendar's own Width and Height must agree, or callers reading either
    // would see different sizes.
    EXPECT_EQ(hint, QSize(shown.calendar->Width(), shown.calendar->Height())) << what;
    // A minimum equal to the hint keeps layouts from squeezing the calendar below the size it
    // paints.
    EXPECT_EQ(shown.calendar->minimumSizeHint(), hint) << what;
}

}  // namespace

TEST(YearCalSizeHint, IsTheSizeTheNextPaintGivesForEveryColumnCountAndFontSize) {
    ShownCalendar shown;
    shown.UseStoredLook();
    ExpectHintIsTheNextPaintsSize(shown, "stored look");
    for (std::uint8_t columns : {1, 2, 3, 4, 6}) {
        shown.calendar->SetNumColumns(columns);
        // Every font size is re-checked under each column count, since both change the computed
        // width.
        for (int size = 1; size <= 40; ++size) {
            shown.calendar->Font()->SetSize(size);
            ExpectHintIsTheNextPaintsSize(
                shown, std::to_string(columns) + " columns, size " + std::to_string(size));
        }
    }
}

TEST(YearCalSizeHint, FollowsTheGapsAtTheirExtremes) {
    ShownCalendar shown;
    shown.UseStoredLook();
    // The unsigned 8-bit fields cap each gap at 255; the rows pair minimum and maximum values in
    // mixed orders, plus one ordinary set.
    const struct {
        std::uint8_t vertDay, horzDay, vertMonth, horzMonth;
    } gaps[] = {{0, 1, 1, 1}, {50, 255, 255, 255}, {0, 255, 1, 255}, {50, 1, 255, 1}, {7, 3, 9, 5}};
    for (const auto& g : gaps) {
        shown.calendar->SetVertDayGap(g.vertDay);
        shown.calendar->SetHorzDayGap(g.horzDay);
        shown.calendar->SetVertMonthGap(g.vertMonth);
        shown.calendar->SetHorzMonthGap(g.horzMonth);
        for (int size : {1, 8, 30}) {
            shown.calendar->Font()->SetSize(size);
            ExpectHintIsTheNextPaintsSize(
                shown, "gaps " + std::to_string(g.vertDay) + "," + std::to_string(g.horzDay) + "," +
                           std::to_string(g.vertMonth) + "," + std::to_string(g.horzMonth));
        }
    }
}

TEST(YearCalSizeHint, ALayoutGivesTheCalendarExactlyItsSizeAndFollowsItsChanges) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* calendar = new TVkYearCal;
    auto* below = new QWidget;
    layout->addWidget(calendar);
    layout->addWidget(below);
    window.resize(1500, 1500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Five rounds of event processing let layout and paint events queued by earlier rounds run
    // too.
    const auto settle = [] {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    };
    settle();
    // A fixed policy in both directions makes the layout hand the calendar exactly its hint.
    EXPECT_EQ(calendar->sizePolicy(), QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
    EXPECT_EQ(calendar->size(), calendar->sizeHint());
    EXPECT_EQ(calendar->Width(), Private(calendar).Geometry().ControlWidth());

    // The calendar is already shown, so these changes must update the hint and the layout must
    // re-place the widget below.
    calendar->SetNumColumns(2);
    calendar->Font()->SetSize(14);
    settle();
    EXPECT_EQ(calendar->size(), calendar->sizeHint());
    EXPECT_EQ(calendar->Width(), Private(calendar).Geometry().ControlWidth());
    EXPECT_EQ(calendar->Height(), Private(calendar).Geometry().ControlHeight());
    // The widget below starts where the calendar ends: the layout made room for it.
    EXPECT_GE(below->y(), calendar->y() + calendar->height());
}

// Qt Designer edits booleans, integers and texts; the font is edited as its stored parts.
TEST(YearCalSizeHint, EveryPublishedPropertyIsOneDesignerCanEdit) {
    TVkYearCal calendar;
    const QMetaObject* meta = calendar.metaObject();
    for (const QString& name : PublishedProperties(calendar)) {
        const QMetaProperty property = meta->property(meta->indexOfProperty(name.toLatin1()));
        // Font alone must be hidden from Designer; the loop skips its writability and type checks.
        if (name == "Font") {
            EXPECT_FALSE(property.isDesignable());
            continue;
        }
        EXPECT_TRUE(property.isDesignable()) << name.toStdString();
        EXPECT_TRUE(property.isWritable()) << name.toStdString();
        // Enumerations are allowed whatever their metatype id, since isEnumType is checked
        // separately.
        const int type = property.metaType().id();
        // An enumeration of the calendar's own shows as a list of its names, a date as its
        // day number.
        EXPECT_TRUE(type == QMetaType::Bool || type == QMetaType::Int ||
                    type == QMetaType::QString || type == QMetaType::Double ||
                    property.isEnumType())
            << name.toStdString() << " is " << property.metaType().name();
    }
}
