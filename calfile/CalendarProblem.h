#pragma once

#include <QString>

// Something of a calendar file that a program could not use: the line it stands on (from 1;
// 0 where no line is to blame) and why, in plain words. For a file that is refused it is
// the refusal; otherwise a warning, and the rest of the file is used.
struct CalendarProblem {
    int Line = 0;
    QString Reason;
    friend bool operator==(const CalendarProblem&, const CalendarProblem&) = default;
};
