#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <new>

#include "Colors.h"
#include "Graphics.h"

// The library's window, panel, button and label, as far as a stored form description
// needs them, on Qt widgets.
//
// uic cannot write a TFont*, so a form description stores a control's font as its parts,
// the dynamic properties "Font.Color", "Font.Height", "Font.Name" and "Font.Style". A
// windowless control applies each part to its own font as the loader sets it; the form
// does the same for the Qt widgets, so a font is applied in its place among the other
// stored properties.

// A top-level window. The first one created through CreateForm is the application's main
// window; closing it ends the message loop.
class TForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TPosition Position READ Position WRITE SetPosition)
    Q_PROPERTY(TWindowState WindowState READ WindowState WRITE SetWindowState)
    // What the controls whose ParentFont or ParentShowHint is set take from their window.
    Q_PROPERTY(TFont* Font READ Font)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)

public:
    enum TPosition { poDesigned, poScreenCenter };
    Q_ENUM(TPosition)
    enum TWindowState { wsNormal, wsMinimized, wsMaximized };
    Q_ENUM(TWindowState)

    explicit TForm(QWidget* owner = nullptr);

    QString Caption() const { return windowTitle(); }
    // The text is replaced only when it differs.
    void SetCaption(const QString& caption);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position);
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);
    TFont* Font() { return &font_; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool showHint) { showHint_ = showHint; }

    // The loader's last step, once every stored property is set: the controls take what
    // they still inherit from their parents.
    void Loaded();

    // Invalidates the whole client area, every control included, and paints it before
    // returning.
    void Repaint();

    // Shows the window as its stored placement says: its restored size placed as
    // Position asks, then in its WindowState. The stored size is the outer one, frame
    // included; see FitFrame.
    void Show();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Watch(QObject* child);
    void FitFrame();

    TPosition position_ = poDesigned;
    TWindowState windowState_ = wsNormal;
    QSize outerSize_;      // the stored size, frame included
    QSize fittedMargins_;  // the frame's share of it when the client area was last fitted
    int fitsLeft_ = 0;
    TFont font_;
    bool showHint_ = false;
};

// A panel that can stick to an edge of its parent's client area.
class TPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)

public:
    enum TAlign { alNone, alTop, alBottom };
    Q_ENUM(TAlign)

    explicit TPanel(QWidget* parent = nullptr);

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Realign();

    TAlign align_ = alNone;
};

// A label that sizes itself to its caption, growing rightwards from its left edge.
class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    explicit TLabel(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    // The text is replaced only when it differs.
    void SetCaption(const QString& caption);

protected:
    void changeEvent(QEvent* event) override;
};

// A push button. Return and the keypad's Enter press the focused button as Space does;
// Qt's push button takes them only inside a dialog.
class TButton : public QPushButton {
    Q_OBJECT

public:
    explicit TButton(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The main window: the first form CreateForm made, or nullptr.
TForm* MainForm();
void SetMainForm(TForm* form);

// Creates a form as the library's application object does: `reference` already holds
// the new form while its constructor runs. A constructor that throws leaves it nullptr.
template <typename Form>
void CreateForm(Form*& reference) {
    void* memory = ::operator new(sizeof(Form));
    reference = static_cast<Form*>(memory);
    try {
        new (memory) Form();
    } catch (...) {
        reference = nullptr;
        ::operator delete(memory);
        throw;
    }
    if (MainForm() == nullptr) {
        SetMainForm(reference);
    }
}

// Applies one stored font part to the control's font. Returns false when the name is not
// a font part.
bool ApplyFontPart(QObject* control, const QByteArray& name);
