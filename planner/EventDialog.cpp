/*
 * Builds a modal form that edits an event's name, colour and details for a span of days, and hands
 * the edited values back through Fields. The constructor fills the colour box with an "Automatic"
 * entry whose data is an empty string, then one swatch entry per ColorNames name, then the file's
 * own colour if it is not among them, and selects the entry whose data matches the event's colour.
 * The OK button is enabled only while the trimmed name is non-empty. Fields reads the three
 * widgets back, trimming only the name.
 */
#include "EventDialog.h"

#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

namespace {

// One long-format date when the span is a single day, otherwise both ends joined by a dash, in the
// current locale's wording.
QString Days(QDate first, QDate last) {
    const QLocale locale;
    const QString from = locale.toString(first, QLocale::LongFormat);
    return first == last
               ? from
               : from + QStringLiteral(" – ") + locale.toString(last, QLocale::LongFormat);
}

// The outline rectangle is shrunk by one pixel on the right and bottom because a one-pixel pen
// draws one pixel past the rectangle's width and height, which would fall outside the 16x16
// pixmap.
QIcon Swatch(const QString& name) {
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor::fromString(name));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

}  // namespace

// Built once on the first call and shared by every dialog; the order here is the order of the
// combo box, after "Automatic" at index 0.
const QStringList& EventDialog::ColorNames() {
    static const QStringList names = {
        QStringLiteral("khaki"),     QStringLiteral("lightgreen"),
        QStringLiteral("lightblue"), QStringLiteral("lightsalmon"),
        QStringLiteral("plum"),      QStringLiteral("aquamarine"),
        QStringLiteral("pink"),      QStringLiteral("palegoldenrod"),
        QStringLiteral("peachpuff"), QStringLiteral("lightsteelblue"),
        QStringLiteral("lightgray"), QStringLiteral("paleturquoise"),
    };
    return names;
}

EventDialog::EventDialog(const QString& title, QDate first, QDate last, const EventFields& fields,
                         QWidget* parent)
    : QDialog(parent),
      name_(new QLineEdit(fields.Name)),
      color_(new QComboBox),
      details_(new QPlainTextEdit(fields.Details)) {
    setWindowTitle(title);
    // The empty data makes Fields return an empty Color for this entry, which the planner
    // document's SetFields takes as "remove any COLOR property".
    color_->addItem(tr("Automatic"), QString());
    for (const QString& name : ColorNames()) {
        color_->addItem(Swatch(name), name, name);
    }
    // A colour of the file outside the list is kept, and offered as it is.
    if (!fields.Color.isEmpty() && color_->findData(fields.Color) < 0) {
        const QColor written = QColor::fromString(fields.Color);
        color_->addItem(written.isValid() ? Swatch(fields.Color) : QIcon(), fields.Color,
                        fields.Color);
    }
    // findData gives -1 for a colour it cannot find, and max turns that into index 0, "Automatic";
    // "plum", for example, is found at index 5.
    color_->setCurrentIndex(std::max(0, color_->findData(fields.Color)));
    // Tab moves on to the buttons instead of inserting a tab character, so the whole form can be
    // walked with the keyboard.
    details_->setTabChangesFocus(true);
    // Four text lines plus a fixed 12 pixels.
    details_->setFixedHeight(details_->fontMetrics().lineSpacing() * 4 + 12);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    // An event needs a name to be told apart in tooltips, menus and the legend.
    ok->setEnabled(!fields.Name.trimmed().isEmpty());
    // Re-checked on every edit, so a name of only spaces keeps OK disabled.
    connect(name_, &QLineEdit::textChanged, ok,
            [ok](const QString& text) { ok->setEnabled(!text.trimmed().isEmpty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout(this);
    form->addRow(tr("Days:"), new QLabel(Days(first, last)));
    form->addRow(tr("&Name:"), name_);
    form->addRow(tr("&Colour:"), color_);
    form->addRow(tr("&Details:"), details_);
    form->addRow(buttons);
    name_->setFocus();
}

// Returned in the order Name, Details, Color; the colour is the selected entry's data, not its
// shown text.
EventFields EventDialog::Fields() const {
    return {name_->text().trimmed(), details_->toPlainText(), color_->currentData().toString()};
}
