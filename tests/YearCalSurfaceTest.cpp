#include <gtest/gtest.h>

#include <QBackingStore>
#include <QHBoxLayout>
#include <QLabel>

#include "CalendarTesting.h"

namespace {

// Counts the pixels of exactly this colour inside a rectangle of the control.
int CountColor(const ShownCalendar& shown, const QRect& area, QColor color) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += shown.Pixel(x, y) == color;
        }
    }
    return count;
}

// What the window's own image shows of a rectangle of its pixels.
QImage WindowPixels(QWidget& window, const QRect& area) {
    const auto* image = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
    return image == nullptr ? QImage() : image->copy(area).convertToFormat(QImage::Format_RGB32);
}

// The window's pixels over the calendar (what of it lies on the window) that differ from a
// paint of it, leaving out a rectangle of the window.
int DiffersFromAPaint(TVkYearCal& calendar, const QRect& leftOut = {}) {
    QWidget& window = *calendar.window();
    const QPoint corner = calendar.mapTo(&window, QPoint(0, 0));
    const QRect placed = QRect(corner, calendar.size()) & window.rect();
    const QImage shown = WindowPixels(window, placed);
    const QImage painted = calendar.PaintToImage(1)
                               .copy(placed.translated(-corner))
                               .convertToFormat(QImage::Format_RGB32);
    if (shown.size() != painted.size()) {
        return -1;
    }
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            count += !leftOut.contains(placed.topLeft() + QPoint(x, y)) &&
                     shown.pixel(x, y) != painted.pixel(x, y);
        }
    }
    return count;
}

const QColor kSilver(192, 192, 192);
const QColor kNavy(0, 0, 128);
const QColor kMaroon(128, 0, 0);
const QColor kRed(255, 0, 0);

}  // namespace

TEST(YearCalSurface, TheStoredDemonstrationCalendarPaintsAndSizesItself) {
    ShownCalendar shown;
    shown.UseStoredLook();
    const TVkYearCal& calendar = *shown.calendar;
    const YearCalGeometry geometry = Private(calendar).Geometry();

    ASSERT_GT(Private(calendar).DigitWidth, 0);
    ASSERT_GT(Private(calendar).RowHeight, 0);
    EXPECT_EQ(calendar.Width(), geometry.ControlWidth());
    EXPECT_EQ(calendar.Height(), geometry.ControlHeight());
    EXPECT_EQ(calendar.width(), calendar.Width());
    EXPECT_EQ(ControlPrivate(calendar).Surface().size(), calendar.size());

    EXPECT_EQ(shown.Pixel(1, 1), kSilver);
    EXPECT_EQ(shown.Pixel(calendar.Width() - 1, calendar.Height() - 1), kSilver);
    const int lineX = geometry.VerticalLineX(1);
    const int lineY = geometry.HorizontalLineY(1);
    EXPECT_EQ(shown.Pixel(lineX, 1), QColor(Qt::black));
    EXPECT_EQ(shown.Pixel(lineX, calendar.Height() - 1), QColor(Qt::black));
    EXPECT_EQ(shown.Pixel(1, lineY), QColor(Qt::black));
    EXPECT_EQ(shown.Pixel(lineX - 1, 1), kSilver);

    const int row = geometry.RowPitch();
    const int pitch = geometry.CellPitch();
    const TPoint january = geometry.BlockOrigin(1);
    const QRect title(january.X, january.Y, geometry.ContentWidth(), row);
    const QRect header(january.X, january.Y + row, geometry.ContentWidth(), row);
    // January 1997 begins on a Wednesday: its first Sunday, the 5th, opens the second week.
    const QRect sundays(january.X, january.Y + 3 * row, pitch, 4 * row);
    EXPECT_GT(CountColor(shown, title, kNavy), 10);
    EXPECT_GT(CountColor(shown, header, kMaroon), 10);
    EXPECT_GT(CountColor(shown, sundays, kRed), 10);
    EXPECT_EQ(CountColor(shown, sundays, kNavy), 0);
}

TEST(YearCalSurface, AFailedPaintIsReportedOnceAndTheCalendarRecovers) {
    ShownCalendar shown;
    shown.UseStoredLook();
    const QSize settled = shown.calendar->size();

    shown.calendar->SetYear(10000);
    shown.Settle();
    EXPECT_EQ(shown.calendar->Year(), 10000);
    ASSERT_EQ(shown.errors.size(), 1u);
    EXPECT_EQ(shown.errors[0], QString::fromUtf8("Argumento inválido para decodificação de data"));
    EXPECT_EQ(shown.calendar->size(), settled);

    shown.calendar->SetYear(9999);
    shown.Settle();
    EXPECT_EQ(shown.errors.size(), 1u);
    const TPoint december = Private(shown.calendar).Geometry().BlockOrigin(12);
    EXPECT_EQ(
        shown.Pixel(december.X, december.Y + 7 * Private(shown.calendar).Geometry().RowPitch()),
        kSilver);
}

TEST(YearCalSurface, TheSurfaceCoversOnlyTheVisiblePart) {
    ShownCalendar shown;
    shown.UseStoredLook();
    shown.calendar->Font()->SetSize(400);
    shown.calendar->SetNumColumns(6);
    shown.calendar->SetHorzMonthGap(255);
    shown.calendar->SetVertMonthGap(255);
    shown.Settle();
    EXPECT_GT(shown.calendar->Width(), 10000);
    EXPECT_EQ(ControlPrivate(shown.calendar).Surface().size(), shown.window->size());

    // Sizes at and below zero still paint.
    for (int size : {1, 0, -1, -8}) {
        shown.calendar->Font()->SetSize(size);
        shown.Settle();
        EXPECT_EQ(shown.calendar->Font()->Size(), size);
        EXPECT_EQ(shown.calendar->Width(), Private(shown.calendar).Geometry().ControlWidth());
    }
    EXPECT_TRUE(shown.errors.empty());
}

TEST(YearCalSurface, ACalendarAppearsOnceItHasAShownParentHoweverItGotThere) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto* created = new TVkYearCal(&window);
    auto* reparented = new TVkYearCal();
    reparented->setParent(&window);
    reparented->move(0, 400);
    QWidget later;
    auto* waiting = new TVkYearCal(&later);
    auto* hidden = new TVkYearCal(&window);
    hidden->SetVisible(false);
    later.resize(800, 600);
    later.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&later));

    for (TVkYearCal* calendar : {created, reparented, waiting}) {
        ASSERT_TRUE(calendar->isVisible());
        calendar->SetColor(clSilver);
        const int paintsBefore = ControlPrivate(calendar).PaintCount();
        calendar->SetYear(1997);
        EXPECT_EQ(ControlPrivate(calendar).PaintCount(), paintsBefore + 1);
        EXPECT_EQ(ControlPrivate(calendar).Surface().pixelColor(1, 1), QColor(192, 192, 192));
        EXPECT_EQ(calendar->Width(), Private(calendar).Geometry().ControlWidth());
    }
    EXPECT_FALSE(hidden->isVisible());
}

// As a program adds one at run time: the layout of the shown window must take it in.
TEST(YearCalSurface, ACalendarAddedToTheLayoutOfAShownWindowIsLaidOut) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("Click a day"));
    layout->addWidget(label);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto* calendar = new TVkYearCal;
    layout->addWidget(calendar);
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return calendar->x() > label->geometry().right(); }));
    EXPECT_FALSE(calendar->isHidden());
    EXPECT_EQ(calendar->size(), QSize(calendar->Width(), calendar->Height()));
    EXPECT_GE(window.width(), calendar->geometry().right());
}

TEST(YearCalSurface, ACalendarWhoseSizeWrappedComesBackWhenTheFontShrinks) {
    ShownCalendar shown;
    shown.UseStoredLook();
    // Four columns of a 1000-point font are wider than 32767 pixels.
    shown.calendar->Font()->SetSize(1000);
    shown.Settle();
    ASSERT_LE(shown.calendar->Width(), 0);
    EXPECT_TRUE(shown.calendar->size().isEmpty());

    shown.calendar->Font()->SetSize(19);
    shown.Settle();
    EXPECT_GT(shown.calendar->Width(), 0);
    EXPECT_EQ(shown.calendar->Width(), Private(shown.calendar).Geometry().ControlWidth());
    EXPECT_EQ(shown.calendar->size(), QSize(shown.calendar->Width(), shown.calendar->Height()));
    EXPECT_EQ(shown.Pixel(1, 1), QColor(192, 192, 192));
    EXPECT_TRUE(shown.errors.empty());
}

// A paint goes straight into the window's image and keeps no surface where Qt gives it one
// rectangle to paint, whatever lies under or over the calendar; elsewhere it paints a
// surface that Qt copies. Either way the window shows the paint's pixels, and painting again
// what it already shows is no new paint.
TEST(YearCalSurface, TheWindowShowsThePaintWhereverTheCalendarLies) {
    const struct {
        const char* name;
        void (*place)(QWidget& window, TVkYearCal*& calendar, QRect& over);
        bool straight;
    } cases[] = {
        {"alone", [](QWidget& w, TVkYearCal*& c, QRect&) { c = new TVkYearCal(&w); }, true},
        {"in a styled frame",
         [](QWidget& w, TVkYearCal*& c, QRect&) {
             w.setStyleSheet(QStringLiteral("QWidget { background: #336699; }"));
             auto* frame = new QWidget(&w);
             frame->setGeometry(17, 9, 900, 600);
             c = new TVkYearCal(frame);
             c->move(5, 3);
         },
         true},
        {"on a translucent window",
         [](QWidget& w, TVkYearCal*& c, QRect&) {
             w.setAttribute(Qt::WA_TranslucentBackground);
             c = new TVkYearCal(&w);
             c->move(30, 40);
         },
         true},
        {"over a label",
         [](QWidget& w, TVkYearCal*& c, QRect&) {
             (new QLabel(QStringLiteral("under"), &w))->setGeometry(0, 0, 300, 300);
             c = new TVkYearCal(&w);
         },
         true},
        {"under a label",
         [](QWidget& w, TVkYearCal*& c, QRect& over) {
             c = new TVkYearCal(&w);
             auto* label = new QLabel(QStringLiteral("over"), &w);
             label->setGeometry(100, 50, 120, 40);
             over = label->geometry();
         },
         true},
        // Qt leaves the calendar a region of four rectangles around it.
        {"under an opaque widget",
         [](QWidget& w, TVkYearCal*& c, QRect& over) {
             c = new TVkYearCal(&w);
             auto* opaque = new QWidget(&w);
             opaque->setAutoFillBackground(true);
             opaque->setPalette(QPalette(Qt::yellow));
             opaque->setGeometry(100, 50, 120, 40);
             over = opaque->geometry();
         },
         false},
    };
    for (const auto& c : cases) {
        QWidget window;
        TVkYearCal* calendar = nullptr;
        QRect over;
        c.place(window, calendar, over);
        ApplyStoredLook(*calendar);
        window.resize(1000, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(20);
        EXPECT_EQ(ControlPrivate(calendar).ShownDirectly, c.straight) << c.name;
        EXPECT_EQ(ControlPrivate(calendar).SurfaceImage.isNull(), c.straight) << c.name;
        EXPECT_EQ(DiffersFromAPaint(*calendar, over), 0) << c.name;

        // Shown again, whole or in part: the same picture, painted no more.
        const int paints = ControlPrivate(calendar).PaintCount();
        calendar->update();
        QTest::qWait(5);
        calendar->update(QRect(40, 30, 90, 60));
        QTest::qWait(5);
        EXPECT_EQ(ControlPrivate(calendar).PaintCount(), paints) << c.name;
        EXPECT_EQ(DiffersFromAPaint(*calendar, over), 0) << c.name;
        // A repaint is one paint, where the picture goes.
        const int beforeYear = ControlPrivate(calendar).PaintCount();
        calendar->SetYear(2031);
        EXPECT_EQ(ControlPrivate(calendar).PaintCount(), beforeYear + 1) << c.name;
        EXPECT_EQ(ControlPrivate(calendar).ShownDirectly, c.straight) << c.name;
        EXPECT_EQ(DiffersFromAPaint(*calendar, over), 0) << c.name;
    }
}

// A press draws its outline on a kept copy of the picture shown: a widget that came over
// the calendar since its paint is not part of that picture, and leaves nothing behind.
TEST(YearCalSurface, AWidgetOverTheCalendarLeavesNothingInTheOutlinedPicture) {
    ShownCalendar shown;
    shown.UseStoredLook();
    QObject::connect(shown.calendar, &TVkYearCal::OnClick, [](TObject*, TDateTime) {});
    QWindow* window = shown.window->windowHandle();
    const QPoint day = shown.calendar->DayRect(1, 15).center();
    // The day picked and focused first, so that the next click paints nothing anew.
    QTest::mouseClick(window, Qt::LeftButton, {}, day);
    shown.calendar->Invalidate();
    shown.Settle();
    ASSERT_TRUE(ControlPrivate(shown.calendar).ShownDirectly);
    // Opaque: Qt draws it over the calendar without painting the calendar first.
    auto* label = new QWidget(shown.window.get());
    label->setAutoFillBackground(true);
    label->setPalette(QPalette(Qt::yellow));
    label->setGeometry(60, 60, 200, 60);
    label->show();
    shown.Settle();
    const int paints = ControlPrivate(shown.calendar).PaintCount();
    QTest::mouseClick(window, Qt::LeftButton, {}, day);
    label->hide();
    shown.Settle();
    ASSERT_EQ(ControlPrivate(shown.calendar).PaintCount(), paints);
    EXPECT_EQ(DiffersFromAPaint(*shown.calendar), 0);
}

// A picture rendered into an image of the program's is not what the window shows: drawing
// on the calendar after it still starts from the window's picture, and the paint due
// reaches the window.
TEST(YearCalSurface, ARenderElsewhereLeavesTheWindowsPaintDue) {
    ShownCalendar shown;
    shown.UseStoredLook();
    QObject::connect(shown.calendar, &TVkYearCal::OnClick, [](TObject*, TDateTime) {});
    // A font change is painted when Qt next paints, not at once.
    shown.calendar->Font()->SetColor(clRed);
    QImage elsewhere(shown.calendar->size(), QImage::Format_RGB32);
    shown.calendar->render(&elsewhere);
    const QPoint day = shown.calendar->DayRect(1, 15).center();
    QTest::mouseClick(shown.window->windowHandle(), Qt::LeftButton, {}, day);
    shown.Settle();
    EXPECT_EQ(DiffersFromAPaint(*shown.calendar), 0);
}

// Moved, a calendar has the part of it that came into view due for a paint; a write's
// repaint before that paint may get more than one paint event from Qt, and the window must
// show the whole picture after each.
TEST(YearCalSurface, ARepaintRightAfterAMoveLeavesTheWholePictureShown) {
    ShownCalendar shown;
    shown.UseStoredLook();
    shown.window->resize(480, 320);
    shown.Settle();
    shown.calendar->SetSelectionMode(TVkYearCal::TSelectionMode::Range);
    std::uint16_t last = 9;
    for (const QPoint to : {QPoint(0, 80), QPoint(-40, 30), QPoint(25, -60), QPoint(0, 0)}) {
        shown.calendar->move(to);
        shown.calendar->SetSelectedRange(EncodeDate(1997, 3, 3), EncodeDate(1997, 3, ++last));
        shown.Settle();
        EXPECT_EQ(DiffersFromAPaint(*shown.calendar), 0) << to.x() << "," << to.y();
    }
}
