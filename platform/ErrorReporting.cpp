#include "ErrorReporting.h"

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

void Show(const QString& message) {
    State& state = TheState();
    if (state.receiver) {
        state.receiver(message);
        return;
    }
    if (state.dialog) {
        // One dialog at a time: a new message takes the place of the old one.
        state.dialog->setText(message);
        state.dialog->raise();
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
    const bool onScreen = state.dialog && state.dialog->text() == message;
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
