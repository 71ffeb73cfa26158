#pragma once

#include <QDate>
#include <QDialog>

#include "CalendarFile.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// The small dialog that names an event: its name (focused), a colour and details, for the
// days it covers. Return takes it (when it has a name), Escape adds or changes nothing.
class EventDialog : public QDialog {
    Q_OBJECT

public:
    EventDialog(const QString& title, QDate first, QDate last, const EventFields& fields,
                QWidget* parent = nullptr);

    EventFields Fields() const;

    // The colours offered besides none: RFC 7986 names light enough for black digits.
    static const QStringList& ColorNames();

private:
    QLineEdit* name_;
    QComboBox* color_;
    QPlainTextEdit* details_;
};
