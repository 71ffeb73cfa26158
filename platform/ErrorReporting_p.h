#pragma once

#include "ErrorReporting.h"

// Nothing is shown from inside the event: the message appears once the event has
// returned, in one dialog at a time, and a message that is already on screen is not
// shown again.
namespace ErrorReporting {

void Report(const QString& message);
// Runs the action; an exception it raises is reported instead of passing on.
void Guard(const std::function<void()>& action);

}  // namespace ErrorReporting
