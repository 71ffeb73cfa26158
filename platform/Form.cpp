#include "Form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVariant>

#include "GraphicControl_p.h"
#include "ImageDevice.h"

namespace {

TForm* mainForm = nullptr;

// A Qt widget's font and text colour set from one stored font part.
void ApplyToWidget(QWidget& widget, const QByteArray& part, const QVariant& value) {
    if (part == "Color") {
        QPalette palette = widget.palette();
        const QColor color = ToQColor(value.toInt(), palette);
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::ButtonText, color);
        palette.setColor(QPalette::Text, color);
        widget.setPalette(palette);
        return;
    }
    QFont font = widget.font();
    if (part == "Height") {
        font.setPixelSize(ImageDevice::PixelSizeFor(value.toInt()));
    } else if (part == "Name") {
        font.setFamilies({value.toString()});
    } else if (part == "Style") {
        const int style = value.toInt();
        font.setBold((style & fsBold) != 0);
        font.setItalic((style & fsItalic) != 0);
        font.setUnderline((style & fsUnderline) != 0);
        font.setStrikeOut((style & fsStrikeOut) != 0);
    }
    widget.setFont(font);
}

}  // namespace

bool ApplyFontPart(QObject* control, const QByteArray& name) {
    static const QByteArray prefix("Font.");
    if (!name.startsWith(prefix)) {
        return false;
    }
    const QByteArray part = name.mid(prefix.size());
    if (part != "Color" && part != "Height" && part != "Name" && part != "Style") {
        return false;
    }
    // A windowless control applies the parts to its own font as they are set.
    if (qobject_cast<TGraphicControl*>(control) != nullptr) {
        return true;
    }
    const QVariant value = control->property(name.constData());
    if (auto* widget = qobject_cast<QWidget*>(control)) {
        ApplyToWidget(*widget, part, value);
        // The window keeps the library's font as well, for the controls that take it.
        if (auto* form = qobject_cast<TForm*>(control)) {
            ::ApplyFontPart(*form->Font(), name, value);
        }
    }
    return true;
}

TForm* MainForm() {
    return mainForm;
}

void SetMainForm(TForm* form) {
    mainForm = form;
}

TForm::TForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void TForm::SetCaption(const QString& caption) {
    if (caption != windowTitle()) {
        setWindowTitle(caption);
    }
}

void TForm::SetPosition(TPosition position) {
    position_ = position;
}

void TForm::SetWindowState(TWindowState state) {
    windowState_ = state;
}

void TForm::Loaded() {
    for (TGraphicControl* control : findChildren<TGraphicControl*>()) {
        ControlPrivate(control).TakeParentValues();
    }
}

void TForm::Repaint() {
    // Qt's repaint leaves children that are up to date alone, and a windowless control
    // would only copy its retained surface: mark everything first.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (auto* control = qobject_cast<TGraphicControl*>(child)) {
            control->Invalidate();
        } else {
            child->update();
        }
    }
    repaint();
}

void TForm::Show() {
    outerSize_ = size();
    fittedMargins_ = QSize();
    fitsLeft_ = 3;
    if (position_ == poScreenCenter) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect placement(QPoint(0, 0), size());
            placement.moveCenter(screen->availableGeometry().center());
            move(placement.topLeft());
        }
    }
    switch (windowState_) {
        case wsNormal:
            show();
            break;
        case wsMinimized:
            showMinimized();
            break;
        case wsMaximized:
            showMaximized();
            break;
    }
}

bool TForm::event(QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        Watch(static_cast<QChildEvent*>(event)->child());
    } else if (event->type() == QEvent::DynamicPropertyChange) {
        ApplyFontPart(this, static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName());
    }
    const bool handled = QWidget::event(event);
    const QEvent::Type type = event->type();
    // Only the window system's own moves and resizes bring news of the frame.
    if ((type == QEvent::Move || type == QEvent::Resize) && event->spontaneous()) {
        FitFrame();
    }
    return handled;
}

void TForm::FitFrame() {
    // Qt sizes a window's client area, and learns its frame only once the window system
    // has framed it: for a window shown maximised, when it is first restored. When the
    // window system has put the window back at its stored size, framed, the client area
    // takes what the frame leaves of that outer size, and the frame is placed as Position
    // asks. A frameless window keeps the stored size as its client's. While the window
    // manager restores a window its frame may still change (a maximised window's frame
    // differs): a later move or resize that finds another frame around the fitted client
    // fits again, one that finds the same ends the fitting, and other sizes (the user's)
    // are left alone.
    const Qt::WindowStates notRestored =
        Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    if (fitsLeft_ == 0 || !isVisible() || (windowState() & notRestored) != 0) {
        return;
    }
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const QSize expected = fittedMargins_.isValid() ? outerSize_ - fittedMargins_ : outerSize_;
    if (frame == client || client.size() != expected) {
        return;
    }
    const QSize margins = frame.size() - client.size();
    if (margins == fittedMargins_) {
        fitsLeft_ = 0;
        return;
    }
    --fitsLeft_;
    fittedMargins_ = margins;
    QRect placement(frame.topLeft(), outerSize_);
    if (position_ == poScreenCenter) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            placement.moveCenter(screen->availableGeometry().center());
        }
    }
    resize(outerSize_ - margins);
    // A window's position is its frame's.
    move(placement.topLeft());
}

void TForm::Watch(QObject* child) {
    // The loader sets a control's stored properties right after creating it, so the form
    // watches every control from its creation on, nested ones included.
    child->installEventFilter(this);
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        Watch(static_cast<QChildEvent*>(event)->child());
    } else if (event->type() == QEvent::DynamicPropertyChange) {
        ApplyFontPart(watched, static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName());
    }
    return QWidget::eventFilter(watched, event);
}

void TForm::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted() && this == mainForm) {
        QCoreApplication::quit();
    }
}

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    if (parent != nullptr) {
        parent->installEventFilter(this);
    }
}

void TPanel::SetAlign(TAlign align) {
    align_ = align;
    Realign();
}

void TPanel::Realign() {
    const QWidget* parent = parentWidget();
    if (parent == nullptr) {
        return;
    }
    const int width = parent->width();
    switch (align_) {
        case alNone:
            break;
        case alTop:
            setGeometry(0, 0, width, height());
            break;
        case alBottom:
            setGeometry(0, parent->height() - height(), width, height());
            break;
    }
}

bool TPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        Realign();
    }
    return QFrame::eventFilter(watched, event);
}

void TPanel::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::ParentChange) {
        if (QWidget* parent = parentWidget()) {
            parent->installEventFilter(this);
        }
        Realign();
    }
}

TLabel::TLabel(QWidget* parent) : QLabel(parent) {}

void TLabel::SetCaption(const QString& caption) {
    if (caption != text()) {
        setText(caption);
        adjustSize();
    }
}

void TLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        adjustSize();
    }
}

TButton::TButton(QWidget* parent) : QPushButton(parent) {}

void TButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // With Ctrl, Alt or Shift the key stays a shortcut for the window.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}
