#pragma once

#include <QDate>

// The days a calendar shows, both included: a file gives the occurrences touching them.
struct DateSpan {
    QDate First;
    QDate Last;
    static DateSpan OfYear(int year) { return {QDate(year, 1, 1), QDate(year, 12, 31)}; }
    bool Touches(const QDate& first, const QDate& last) const {
        return first <= Last && last >= First;
    }
};
