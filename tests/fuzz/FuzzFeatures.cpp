// The drivers beyond the mouse: keys and focus, marks, the accessible tree, and paints on
// a QPainter and on images.
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>

#include "FuzzDrivers.h"

// Qt's entry for keys from the window system: delivered at once to the window's focus
// widget, as QTest does.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key,
                                    Qt::KeyboardModifiers mods, const QString& text, bool autorep,
                                    ushort count);

namespace fuzz {

constexpr int kKeys[] = {Qt::Key_Left,   Qt::Key_Right,  Qt::Key_Up,     Qt::Key_Down,
                         Qt::Key_Home,   Qt::Key_End,    Qt::Key_PageUp, Qt::Key_PageDown,
                         Qt::Key_Space,  Qt::Key_Return, Qt::Key_Enter,  Qt::Key_Tab,
                         Qt::Key_Escape, Qt::Key_A};

// A key through the window to its focus widget, as the window system gives it, or sent
// straight to the application's focus widget. Checked on the shown calendar when it is
// the one that receives it.
void Key(Subject& s, std::uint8_t how, Subject& other) {
    FuzzedCalendar& c = s.C();
    ReleaseAll(s);
    const int key = kKeys[(how & 0x0F) % std::size(kKeys)];
    Qt::KeyboardModifiers mods;
    mods.setFlag(Qt::ControlModifier, (how & 0x10) != 0);
    mods.setFlag(Qt::ShiftModifier, (how & 0x20) != 0);
    const bool throughWindow = (how & 0x40) == 0;
    QWidget* receiver = throughWindow ? g_window->focusWidget() : QApplication::focusWidget();
    const bool ours = receiver == &c;
    const PressState state = PressState::Of(c);
    bool laidOut = LaidOut(c, state);
    if (const std::optional<PressState> relaid = RelaidForPick(c, state);
        relaid && PicksByKey(key)) {
        // The pick lays the days out anew in the font first.
        laidOut = relaid->Plain() && relaid->PeriodEncodable();
    }
    const auto focused = static_cast<long>(c.FocusedDate());
    const TDateTime selected = c.SelectedDate();
    // The other calendar, dragging a range, takes an Escape before any widget sees it.
    Subject* const taker = key == Qt::Key_Escape && (throughWindow || receiver != nullptr)
                               ? EscapeTaker(s, other)
                               : nullptr;
    s.Seen = {};
    if (throughWindow) {
        qt_handleKeyEvent(g_window->windowHandle(), QEvent::KeyPress, key, mods, QString(), false,
                          1);
        qt_handleKeyEvent(g_window->windowHandle(), QEvent::KeyRelease, key, mods, QString(), false,
                          1);
    } else if (receiver != nullptr) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(receiver, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(receiver, &release);
    }
    if (PaintMustFail(c)) {
        s.HadInvalidYear = true;
    }
    if (taker != nullptr) {
        SelectionCancelled(*taker);
        if (s.Seen.SelectRanges != 0 || static_cast<long>(c.FocusedDate()) != focused) {
            Fail("an Escape that a drag took reached the calendar");
        }
        return;
    }
    if (s.Seen.Clicks > 1 || s.Seen.DblClicks != 0) {
        Fail("a key gave %d OnClick and %d OnDblClick", s.Seen.Clicks, s.Seen.DblClicks);
    }
    if (s.Seen.Clicks != 0 || c.SelectedDate() != selected) {
        // A pick presses the day: what was known of the last press no longer holds.
        ForgetRouting(s);
    }
    const bool hidden = !c.isVisible();
    if (!ours || !c.KeyboardNavigation() || !c.isEnabled() || hidden) {
        if (s.Seen.Clicks != 0 || static_cast<long>(c.FocusedDate()) != focused) {
            Fail("a key reached a calendar that %s", !ours                     ? "has no focus"
                                                     : !c.KeyboardNavigation() ? "is not for keys"
                                                     : !c.isEnabled()          ? "is disabled"
                                                                               : "is hidden");
        }
        return;
    }
    // Where no shown day can be encoded or the bounds leave none of them, there is no day to
    // stand on: keys move and pick nothing.
    const std::pair<long, long> shown = ShownDays(c.Year(), c.FirstMonth());
    const std::pair<long, long> within = PickableDays(c.Year(), c.FirstMonth(), s.Range);
    const auto [first, last] = within;
    if (first > last) {
        if (c.FocusedDate() != 0 || s.Seen.Clicks != 0 || s.Seen.Downs != 0 || s.Seen.Ups != 0 ||
            c.SelectedDate() != selected) {
            Fail("a key in year %d (bounds %ld..%ld) focused, pressed or picked a day", c.Year(),
                 s.Range.Min, s.Range.Max);
        }
        CheckSelectRange(s, std::nullopt, "a key without days");
        return;
    }
    // The keyboard's day, before the key and after, is one of the year that may be picked.
    for (const long day : {focused, static_cast<long>(c.FocusedDate())}) {
        if (day < first || day > last) {
            Fail("the keyboard's day %ld is outside %ld..%ld (%d, bounds %ld..%ld)", day, first,
                 last, c.Year(), s.Range.Min, s.Range.Max);
        }
    }
    SelectionModel& m = s.Sel;
    if (PicksByKey(key) && m.KeySelecting) {
        // A range grown with Shift and the keys ends here, and nothing is pressed.
        m.KeySelecting = false;
        CheckSelectRange(s, m.Days, "a pick after Shift and the keys");
        if (s.Seen.Clicks != 0 || s.Seen.Downs != 0) {
            Fail("a pick ending a range grown by keys pressed a day");
        }
        return;
    }
    if (PicksByKey(key)) {
        // The keyboard's day is pressed as a click on its cell: it is selected, and its
        // release ends the selection.
        if (laidOut) {
            SelectionPressed(s, focused, false);
            CheckSelectRange(s, SelectionReleased(s), "a pick by key");
        } else {
            AdoptSelection(s);
        }
        const bool due = (s.Handlers & kOnClick) != 0 && laidOut;
        if ((due && s.Seen.Clicks != 1) ||
            (laidOut && s.Seen.Clicks == 1 && s.Seen.ClickDate != focused)) {
            Fail("picking %ld by key gave %d OnClick with %.0f", focused, s.Seen.Clicks,
                 s.Seen.ClickDate);
        }
        if (laidOut && c.FocusedDate() != focused) {
            Fail("picking %ld by key moved the keyboard to %.0f", focused, c.FocusedDate());
        }
        return;
    }
    if (s.Seen.Clicks != 0) {
        Fail("key %#x picked a day", key);
    }
    if (key == Qt::Key_Escape) {
        // Clears a selection there is while there is a mode to show it.
        if (m.Mode != TVkYearCal::TSelectionMode::None && m.Days.First != 0) {
            const TVkYearCal::TSelectionMode mode = m.Mode;
            m = SelectionModel();
            m.Mode = mode;
        }
        CheckSelectRange(s, std::nullopt, "Escape");
        return;
    }
    const std::optional<long> to =
        KeyMoves(key, (mods & Qt::ControlModifier) != 0, RightToLeft(c), focused, shown, within);
    if (to && static_cast<long>(c.FocusedDate()) != *to) {
        Fail("key %#x (modifiers %#x) moved the keyboard from %ld to %.0f, not %ld", key,
             static_cast<unsigned>(mods.toInt()), focused, c.FocusedDate(), *to);
    }
    if (key == Qt::Key_Tab || key == Qt::Key_A) {
        CheckSelectRange(s, std::nullopt, "a key that moves nothing");
        return;
    }
    // A move selects: in Single the day moved to, each time a finished choice; in Range,
    // with Shift, from the day Shift began on.
    const auto now = static_cast<long>(c.FocusedDate());
    std::optional<DayRange> due;
    if (m.Mode == TVkYearCal::TSelectionMode::Single) {
        m.Anchor = now;
        if (m.Days != DayRange{now, now}) {
            m.Days = {now, now};
            due = m.Days;
        }
    } else if (m.Mode == TVkYearCal::TSelectionMode::Range) {
        if (!mods.testFlag(Qt::ShiftModifier)) {
            m.KeySelecting = false;
        } else {
            if (!m.KeySelecting) {
                m.Anchor = focused;
                m.KeySelecting = true;
            }
            m.Days = Between(m.Anchor, now);
        }
    }
    CheckSelectRange(s, due, "a key's move");
    CheckAsPainted(s, "a key's move");
}

// Focus by setFocus, taken away, or held while the calendar is hidden or disabled.
void Focus(Subject& s, std::uint8_t what) {
    ReleaseAll(s);
    if ((what & 3) == 1) {
        Invalidating(s, [](TVkYearCal& t) { t.clearFocus(); });
        return;
    }
    Invalidating(s, [](TVkYearCal& t) { t.setFocus(Qt::OtherFocusReason); });
    const bool value = (what & 4) != 0;
    if ((what & 3) == 2) {
        ForgetRouting(s);
        Invalidating(s, [&](TVkYearCal& t) { t.SetVisible(value); });
    } else if ((what & 3) == 3) {
        ForgetRouting(s);
        Invalidating(s, [&](TVkYearCal& t) { t.SetEnabled(value); });
    }
}

void CheckMarks(Subject& s) {
    const std::vector<TVkYearCal::TDayMark>& marks = s.C().Marks();
    bool same = marks.size() == s.Marks.size();
    for (size_t i = 0; same && i < marks.size(); ++i) {
        same = marks[i].First == s.Marks[i].First && marks[i].Last == s.Marks[i].Last &&
               marks[i].Color == s.Marks[i].Color && marks[i].Name == s.Marks[i].Name &&
               marks[i].Details == s.Marks[i].Details;
    }
    if (!same) {
        Fail("Marks holds %zu marks, not the %zu accepted", marks.size(), s.Marks.size());
    }
}

void MarkDays(Subject& s, TDateTime first, TDateTime last, TColor color, const QString& name,
              const QString& details) {
    FuzzedCalendar& c = s.C();
    const bool finite = std::isfinite(first) && std::isfinite(last);
    const double from = std::floor(std::min(first, last));
    const double to = std::floor(std::max(first, last));
    const bool valid = finite && from >= 1 && to <= kLastDay;
    const int paints = ControlPrivate(c).PaintCount();
    if (s.Recording) {
        s.Recording->Clear();
    }
    const bool accepted = c.MarkDays(first, last, color, name, details);
    if (accepted != valid) {
        Fail("MarkDays(%g, %g) %s", first, last, accepted ? "was accepted" : "was refused");
    }
    const int expected = accepted && s.OnSurface && c.isVisible() ? 1 : 0;
    if (ControlPrivate(c).PaintCount() - paints != expected) {
        Fail("MarkDays painted %d times, not %d", ControlPrivate(c).PaintCount() - paints,
             expected);
    }
    if (s.Recording && !s.Recording->Calls().empty()) {
        Fail("a calendar without a parent drew on its device");
    }
    if (accepted) {
        if (valid) {
            s.Marks.push_back(
                {static_cast<long>(from), static_cast<long>(to), color, name, details});
        } else {
            // Only while non-finite dates are let through: keep the model in step, without
            // converting a value no long holds.
            const TVkYearCal::TDayMark& mark = c.Marks().back();
            const auto day = [](TDateTime d) {
                return std::isfinite(d) ? static_cast<long>(std::clamp(d, -1e15, 1e15)) : 0L;
            };
            s.Marks.push_back({day(mark.First), day(mark.Last), mark.Color, name, details});
        }
    }
    CheckMarks(s);
}

// The accessible tree, walked down by the input's choices: each child knows its parent
// and its place, has a name, and is invisible while the calendar is. On the shown
// calendar a day's place is its cell, which a hit test of the tree and the layout
// arithmetic both find, and pressing it is a click on that day.
namespace {

// Walks down from the calendar's own interface by the choices given, checking each child.
QAccessibleInterface* WalkDown(const TVkYearCal& c, QAccessibleInterface* root,
                               std::initializer_list<std::uint8_t> choices) {
    QAccessibleInterface* node = root;
    for (const std::uint8_t choice : choices) {
        const int count = node->childCount();
        if (count <= 0) {
            break;
        }
        const int index = choice % count;
        QAccessibleInterface* child = node->child(index);
        if (child == nullptr || child->parent() != node || node->indexOfChild(child) != index) {
            Fail("accessible child %d of %d does not know its parent or its place", index, count);
        }
        if (child->isValid() && child->text(QAccessible::Name).isEmpty()) {
            Fail("accessible child %d of %d has no name", index, count);
        }
        const QAccessible::State state = child->state();
        if (!c.isVisible() && !state.invisible) {
            Fail("a hidden calendar's accessible child is not invisible");
        }
        if (state.focused && !c.hasFocus()) {
            Fail("an accessible child is focused while the calendar is not");
        }
        node = child;
    }
    return node;
}

// A Press asked of a day outside the bounds: nothing is painted, picked or reported.
void PressOutside(Subject& s, QAccessibleActionInterface* actions) {
    TVkYearCal& c = s.C();
    const TDateTime before = c.SelectedDate();
    const int paints = ControlPrivate(c).PaintCount();
    s.Seen = {};
    actions->doAction(QAccessibleActionInterface::pressAction());
    const Events& seen = s.Seen;
    if (seen.Downs != 0 || seen.Ups != 0 || seen.Clicks != 0 || seen.DblClicks != 0 ||
        c.SelectedDate() != before || ControlPrivate(c).PaintCount() != paints) {
        Fail("pressing an accessible day outside the bounds reached the calendar");
    }
}

}  // namespace

void Accessibility(Subject& s, std::uint8_t what, std::uint8_t first, std::uint8_t second) {
    FuzzedCalendar& c = s.C();
    if (s.OnSurface) {
        ReleaseAll(s);
    }
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&c);
    if (root == nullptr || !root->isValid() || root->object() != &c) {
        Fail("the calendar has no accessible interface of its own");
    }
    // The calendar is named by its period's years, and a month by its title, with its own
    // year where the titles show it.
    const QString period =
        QString::number(c.Year()) +
        (c.FirstMonth() != 1 ? QChar(0x2013) + QString::number(c.Year() + 1) : QString());
    if (root->text(QAccessible::Name) != period) {
        Fail("the calendar's accessible name is \"%s\", not \"%s\"",
             qPrintable(root->text(QAccessible::Name)), qPrintable(period));
    }
    const PressState period0 = PressState::Of(c);
    const int shownMonth = period0.MonthOfBlock(first % 12);
    const QString title =
        c.MonthTitle(shownMonth) +
        (c.DisplayYear() ? " " + QString::number(period0.MonthYear(shownMonth)) : QString());
    if (root->childCount() != 12 || root->child(first % 12)->text(QAccessible::Name) != title) {
        Fail("accessible month %d is named \"%s\", not \"%s\"", first % 12,
             qPrintable(root->child(first % 12)->text(QAccessible::Name)), qPrintable(title));
    }
    QAccessibleInterface* node =
        WalkDown(c, root, {first, second, static_cast<std::uint8_t>(what >> 2)});
    const PressState state = PressState::Of(c);
    if (node == root || node->role() != QAccessible::Cell || !state.PeriodEncodable()) {
        return;  // not a day
    }
    // A day: its month by its table's place among the months, its day by its cell's row
    // and column. One outside the bounds is disabled, cannot be selected and has no Press
    // action; one within has it, and is disabled only with the calendar.
    QAccessibleActionInterface* actions = node->actionInterface();
    QAccessibleTableCellInterface* cell = node->tableCellInterface();
    if (actions == nullptr || cell == nullptr) {
        Fail("an accessible day has no actions or no place in its table");
    }
    // The months stand in the order drawn, from FirstMonth on.
    const int block = root->indexOfChild(node->parent());
    if (block < 0 || block > 11) {
        Fail("an accessible day's table stands at %d among the months", block);
    }
    const int month = state.MonthOfBlock(block);
    const int year = state.MonthYear(month);
    const int day = cell->rowIndex() * 7 + cell->columnIndex() + 1 - state.FirstColumn(year, month);
    if (day < 1 || day > MonthLength(year, month)) {
        Fail("an accessible day stands at row %d, column %d of month %d, on no day",
             cell->rowIndex(), cell->columnIndex(), month);
    }
    const long date = DayNumber(year, month, day);
    const bool allowed = s.Range.Allows(date);
    // Named in its own year, with the title as drawn where the names are built in.
    const QString name = QStringLiteral("%1 %2 %3").arg(day).arg(c.MonthTitle(month)).arg(year);
    if (!TVkYearCal::IsKnownLocale(c.Locale()) && node->text(QAccessible::Name) != name) {
        Fail("the accessible day %d/%d/%d is named \"%s\", not \"%s\"", day, month, year,
             qPrintable(node->text(QAccessible::Name)), qPrintable(name));
    }
    // The selected days are selected; without a mode, the day last picked.
    if (node->state().selected != (s.Sel.Mode != TVkYearCal::TSelectionMode::None
                                       ? s.Sel.Days.Holds(date)
                                       : static_cast<TDateTime>(date) == c.SelectedDate())) {
        Fail("the accessible day %d/%d/%d is %sselected (selection %ld..%ld)", day, month, year,
             node->state().selected ? "" : "not ", s.Sel.Days.First, s.Sel.Days.Last);
    }
    const QAccessible::State dayState = node->state();
    const bool pressable =
        actions->actionNames().contains(QAccessibleActionInterface::pressAction());
    if (pressable != allowed || (!allowed && (!dayState.disabled || dayState.selectable)) ||
        (allowed && c.isEnabled() && dayState.disabled)) {
        Fail("%d/%d/%d (bounds %ld..%ld) is %sdisabled, %sselectable and %spressable", day, month,
             year, s.Range.Min, s.Range.Max, dayState.disabled ? "" : "not ",
             dayState.selectable ? "" : "not ", pressable ? "" : "not ");
    }
    if (!allowed) {
        // Its Press, asked for all the same, does nothing.
        if ((what & 1) != 0) {
            PressOutside(s, actions);
        }
        return;
    }
    if (!s.OnSurface) {
        return;
    }
    // Where it stands and what a click there names.
    const bool laidOut = LaidOut(c, state) && c.isVisible();
    std::optional<Pick> named;
    if (laidOut) {
        const QRect place = node->rect();
        if (place.isEmpty()) {
            Fail("a day of a shown calendar has no place");
        }
        QAccessibleInterface* hit = root;
        while (hit->childCount() > 0) {
            QAccessibleInterface* next = hit->childAt(place.center().x(), place.center().y());
            if (next == nullptr) {
                break;
            }
            hit = next;
        }
        if (hit != node) {
            Fail("the accessible hit test at the middle of a day finds another object");
        }
        const QPoint local = c.mapFromGlobal(place.center());
        if (!c.rect().contains(local)) {
            Fail("a day's accessible place lies outside the calendar");
        }
        named = PickByArithmetic(state, W16(local.x()), W16(local.y()));
        if (named->Month != month || named->Day != day) {
            Fail("the accessible day %d/%d stands on %d/%d", day, month, named->Day, named->Month);
        }
    }
    // A font changed since the last paint lays the days out anew before the press, which
    // then meets the day where it stands: its own only in a layout of whole cells.
    if (const std::optional<PressState> relaid = RelaidForPick(c, state);
        relaid && !(relaid->Plain() && relaid->PeriodEncodable())) {
        named.reset();
    }
    if ((what & 1) == 0) {
        return;
    }
    // The day a press lands on, 0 where that is not known.
    const long pressed =
        named ? DayNumber(state.MonthYear(named->Month), named->Month, named->Day) : 0;
    const TDateTime before = c.SelectedDate();
    s.Seen = {};
    actions->doAction(QAccessibleActionInterface::pressAction());
    ForgetRouting(s);
    // A press where the day stands selects it, and its release ends the selection.
    if (pressed != 0 && c.isEnabled()) {
        SelectionPressed(s, pressed, false);
        CheckSelectRange(s, SelectionReleased(s), "pressing an accessible day");
    } else {
        AdoptSelection(s);
    }
    if (!c.isEnabled()) {
        if (s.Seen.Clicks != 0 || s.Seen.Downs != 0 || c.SelectedDate() != before) {
            Fail("pressing a day of a disabled calendar reached it");
        }
        return;
    }
    if (pressed != 0 && s.PicksDates()) {
        const auto expected = static_cast<TDateTime>(pressed);
        if (c.SelectedDate() != expected) {
            Fail("pressing the day placed at %ld picked %.0f", pressed, c.SelectedDate());
        }
        if ((s.Handlers & kOnClick) != 0 && (s.Seen.Clicks != 1 || s.Seen.ClickDate != expected)) {
            Fail("pressing a day gave %d OnClick", s.Seen.Clicks);
        }
        if (!node->state().selected) {
            Fail("the day pressed is not selected");
        }
    }
}

// Painting through a QPainter onto an image: the year decides alone whether it fails.
void PaintThroughPainter(Subject& s, std::uint8_t how) {
    FuzzedCalendar& c = s.C();
    QImage image(96, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if ((how & 1) != 0) {
        painter.scale(0.125, 0.125);
    }
    if ((how & 2) != 0) {
        painter.translate(-100, -40);
    }
    bool failed = false;
    try {
        c.PaintTo(painter);
    } catch (const EConvertError&) {
        failed = true;
    }
    if (!PaintFailedRight(c, failed)) {
        Fail("a paint of %d through a painter %s", c.Year(), failed ? "failed" : "did not fail");
    }
    // The recorded calendar's last picture no longer tells where its days are.
    s.LastPicture.reset();
}

// sizeHint is the size the next paint gives; the picture at a device pixel ratio holds
// that many more pixels each way, and at ratio 1 it is what the screen shows.
void PaintToImage(Subject& s, std::uint8_t how) {
    FuzzedCalendar& c = s.C();
    if (s.OnSurface) {
        ReleaseAll(s);
    }
    const QSize hint = c.sizeHint();
    if (s.OnSurface) {
        const int paints = ControlPrivate(c).PaintCount();
        c.Repaint();
        if (ControlPrivate(c).PaintCount() != paints &&
            QSize(std::max(0, c.Width()), std::max(0, c.Height())) != hint) {
            Fail("sizeHint is %d by %d, the paint sized the calendar %d by %d", hint.width(),
                 hint.height(), c.Width(), c.Height());
        }
        CheckPainted(s);
    }
    static constexpr qreal kRatios[] = {1, 1.5, 2};
    const qreal ratio = kRatios[how % std::size(kRatios)];
    // Bounded so a huge font makes no huge image.
    if (hint.width() * ratio * hint.height() * ratio > 3e6) {
        return;
    }
    QImage image;
    bool failed = false;
    try {
        image = c.PaintToImage(ratio);
    } catch (const EConvertError&) {
        failed = true;
    }
    s.LastPicture.reset();
    if (!PaintFailedRight(c, failed)) {
        Fail("an image of %d %s", c.Year(), failed ? "failed" : "did not fail");
    }
    if (failed) {
        return;
    }
    if (QSize(std::max(0, c.Width()), std::max(0, c.Height())) != hint) {
        Fail("sizeHint is %d by %d, PaintToImage settled on %d by %d", hint.width(), hint.height(),
             c.Width(), c.Height());
    }
    if (hint.isEmpty() != image.isNull() ||
        (!image.isNull() && (std::abs(image.width() - hint.width() * ratio) > 1 ||
                             std::abs(image.height() - hint.height() * ratio) > 1))) {
        Fail("an image at ratio %g of a calendar of %d by %d is %d by %d", ratio, hint.width(),
             hint.height(), image.width(), image.height());
    }
    if (s.OnSurface && ratio == 1 && !image.isNull() && c.isVisible() &&
        ControlPrivate(c).SurfaceOrigin() == QPoint(0, 0) &&
        ControlPrivate(c).Surface().size() == image.size() &&
        ControlPrivate(c).Surface().devicePixelRatio() == 1) {
        c.Repaint();
        if (ControlPrivate(c).Surface().convertToFormat(QImage::Format_RGB32) !=
            image.convertToFormat(QImage::Format_RGB32)) {
            Fail("the image at ratio 1 differs from what the screen shows");
        }
    }
}

}  // namespace fuzz
