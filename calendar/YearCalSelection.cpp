// The days a user selects: one clicked, or a range dragged over, and how it is redrawn.
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>

#include "YearCal.h"
#include "YearCal_p.h"

namespace {

using TSelectionMode = TVkYearCal::TSelectionMode;
using TDateRange = TVkYearCal::TDateRange;

// Escape reaches whichever widget has the focus, which during a drag need not be the
// calendar: the application's key presses are watched while a drag lasts.
class EscapeWatch : public QObject {
public:
    explicit EscapeWatch(yearcal::TVkYearCalPrivate& calendar) : calendar_(calendar) {}
    ~EscapeWatch() override {
        if (qApp != nullptr) {  // a calendar may outlive the application
            qApp->removeEventFilter(this);
        }
    }
    void Watch(bool on) {
        if (on) {
            qApp->installEventFilter(this);
        } else {
            qApp->removeEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            calendar_.CancelDrag();  // stops the watch, which Qt allows from here
            return true;
        }
        return false;
    }

private:
    yearcal::TVkYearCalPrivate& calendar_;
};

TDateRange Between(TDateTime a, TDateTime b) {
    return {std::min(a, b), std::max(a, b)};
}

}  // namespace

TVkYearCal::TSelectionMode TVkYearCal::SelectionMode() const {
    return d_->SelectionMode;
}
void TVkYearCal::SetSelectionMode(TSelectionMode value) {
    if (value > TSelectionMode::Range || value == d_->SelectionMode) {
        return;  // a number cast to the mode that names none is dropped
    }
    d_->CancelDrag();
    d_->SelectionMode = value;
    // The selection shows only while there is a mode to show it in.
    if (d_->Selection.First != 0) {
        d_->RepaintKeepingPress();
    }
    emit SelectionModeChanged(value);
}
TVkYearCal::TDateRange TVkYearCal::SelectedRange() const {
    return d_->Selection;
}

void TVkYearCal::SetSelectedRange(TDateTime first, TDateTime last) {
    // Whole days in order, and refused where a mark's dates would be.
    TDayMark days(first, last, 0);
    if (!yearcal::TVkYearCalPrivate::Normalise(days)) {
        return;
    }
    d_->CancelDrag();
    d_->Anchor = days.First;
    d_->KeySelecting = false;
    d_->ChangeSelection({days.First, days.Last});
}

void TVkYearCal::ClearSelection() {
    d_->CancelDrag();
    d_->Anchor = 0;
    d_->KeySelecting = false;
    d_->ChangeSelection({});
}

namespace yearcal {

void TVkYearCalPrivate::SelectByKey(TDateTime from, bool extend) {
    const TDateTime to = Calendar->FocusedDate();
    if (to == 0) {
        return;
    }
    switch (SelectionMode) {
        case TSelectionMode::None:
            return;
        case TSelectionMode::Single:
            // Each move is a finished choice.
            Anchor = to;
            if (Selection != TDateRange{to, to}) {
                ChangeSelection({to, to});
                emit Calendar->OnSelectRange(Calendar, to, to);
            }
            return;
        case TSelectionMode::Range:
            if (!extend) {
                KeySelecting = false;  // a plain move leaves the selection as it is
                return;
            }
            if (!KeySelecting) {
                Anchor = from;
                KeySelecting = true;
            }
            ChangeSelection(Between(Anchor, to));
            return;
    }
}

void TVkYearCalPrivate::ChangeSelection(TDateRange range) {
    const TDateRange before = Selection;
    if (range == before) {
        return;
    }
    Selection = range;
    if (SelectionMode == TSelectionMode::None) {
        return;  // nothing of it is drawn
    }
    // The shown days whose state changed.
    const auto inRange = [](TDateRange r, TDateTime day) {
        return r.First != 0 && day >= r.First && day <= r.Last;
    };
    std::vector<TDateTime> changed;
    const auto [first, last] = ShownDays();
    for (TDateTime day = first; day <= last; ++day) {
        if (inRange(before, day) != inRange(range, day)) {
            changed.push_back(day);
        }
    }
    if (changed.empty()) {
        return;
    }
    // The press outline goes over the selection: it is taken away while the days are
    // drawn anew and put back after, so the release still restores every pixel. The focus
    // frame may cross the days' boxes: it is drawn again over them, as a paint draws it
    // after the days.
    bool exact = true;
    const bool drawn = ControlPrivate(Calendar).DrawOnSurface([&] {
        // Glyphs reaching past their texts overlap other days: only a paint draws those.
        if (!TextsStayInside()) {
            exact = false;
            return;
        }
        if (PressOutlined) {
            Calendar->DrawPressMarker();
        }
        for (const TDateTime day : changed) {
            exact = RedrawDay(day) && exact;
        }
        DrawFocusRect();
        if (PressOutlined) {
            Calendar->DrawPressMarker();
        }
    });
    if (!drawn || !exact) {
        RepaintKeepingPress();
    }
}

void TVkYearCalPrivate::StartSelection(TDateTime day, TShiftState shift) {
    if (SelectionMode == TSelectionMode::None) {
        return;
    }
    BeforeDrag = Selection;
    if (SelectionMode == TSelectionMode::Single) {
        Anchor = day;
        ChangeSelection({day, day});
        return;
    }
    if (!EscapeWatch) {
        EscapeWatch = std::make_unique<::EscapeWatch>(*this);
    }
    static_cast<::EscapeWatch&>(*EscapeWatch).Watch(true);
    // Shift extends from the first-pressed day of the selection there is.
    if ((shift & ssShift) == 0 || Anchor == 0 || Selection.First == 0) {
        Anchor = day;
    }
    ChangeSelection(Between(Anchor, day));
}

void TVkYearCalPrivate::DragSelection(TDateTime day) {
    if (!BeforeDrag || SelectionMode != TSelectionMode::Range) {
        return;
    }
    // Only the days that may be picked join: the range stops at a bound.
    if (MinDate != 0) {
        day = std::max(day, MinDate);
    }
    if (MaxDate != 0) {
        day = std::min(day, MaxDate);
    }
    ChangeSelection(Between(Anchor, day));
}

void TVkYearCalPrivate::StopWatching() {
    BeforeDrag.reset();
    if (EscapeWatch) {
        static_cast<::EscapeWatch&>(*EscapeWatch).Watch(false);
    }
}

void TVkYearCalPrivate::EndSelection() {
    // Only a press that began a selection ends one; Escape may have cancelled it.
    if (!BeforeDrag) {
        return;
    }
    StopWatching();
    if (Selection.First != 0) {
        emit Calendar->OnSelectRange(Calendar, Selection.First, Selection.Last);
    }
}

void TVkYearCalPrivate::CancelDrag() {
    if (!BeforeDrag) {
        return;
    }
    const TDateRange before = *BeforeDrag;
    StopWatching();
    ChangeSelection(before);
}

}  // namespace yearcal
