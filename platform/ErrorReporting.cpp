#include "ErrorReporting_p.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <exception>
#include <vector>

namespace ErrorReporting {
namespace {

struct State {
    std::vector<QString> pending;
    bool deliveryScheduled = false;
    std::function<void(const QString&)> receiver;
    QPointer<QMessageBox> dialog;
};

State& TheState() {
    static State state;
    return state;
}

// The dialog on screen, if any. A dialog can be gone from the screen and still exist: one
// hidden, or closed by a key event or its button, lives until its deferred deletion runs.
// Such a dialog shows nothing, so it is let go and the next message gets a new one.
QMessageBox* VisibleDialog() {
    State& state = TheState();
    if (state.dialog && !state.dialog->isVisible()) {
        state.dialog->deleteLater();
        state.dialog = nullptr;
    }
    return state.dialog;
}

void Show(const QString& message) {
    State& state = TheState();
    if (state.receiver) {
        state.receiver(message);
        return;
    }
    if (QMessageBox* dialog = VisibleDialog()) {
        // One dialog at a time: a new message takes the place of the old one.
        dialog->setText(message);
        dialog->raise();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Critical, QCoreApplication::applicationName(), message,
                                QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    state.dialog = box;
    box->show();
}

void Deliver() {
    State& state = TheState();
    state.deliveryScheduled = false;
    std::vector<QString> messages;
    messages.swap(state.pending);
    for (const QString& message : messages) {
        Show(message);
    }
}

}  // namespace

void Report(const QString& message) {
    State& state = TheState();
    const QMessageBox* dialog = VisibleDialog();
    const bool onScreen = dialog != nullptr && dialog->text() == message;
    const bool queued = !state.pending.empty() && state.pending.back() == message;
    if (onScreen || queued) {
        return;
    }
    state.pending.push_back(message);
    if (!state.deliveryScheduled && QCoreApplication::instance() != nullptr) {
        state.deliveryScheduled = true;
        QTimer::singleShot(0, QCoreApplication::instance(), &Deliver);
    }
}

void Guard(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        Report(QString::fromUtf8(error.what()));
    } catch (...) {
        Report(QStringLiteral("Unknown error"));
    }
}

void SetReceiver(std::function<void(const QString&)> receiver) {
    TheState().receiver = std::move(receiver);
}

}  // namespace ErrorReporting
