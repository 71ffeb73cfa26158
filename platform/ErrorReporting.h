#pragma once

#include <QString>
#include <functional>

// The application's reporting of errors raised while an event is handled (a year outside
// 1..9999 raises one at every paint). By default each message is shown in a dialog once
// the event has returned; a program can take them instead.
namespace ErrorReporting {

// Replaces the dialog with a receiver of the messages (an empty one restores the dialog).
void SetReceiver(std::function<void(const QString&)> receiver);

}  // namespace ErrorReporting
