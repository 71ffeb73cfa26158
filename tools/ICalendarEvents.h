#pragma once

#include <QByteArray>
#include <QTimeZone>

#include "FileEvent.h"

// The events (VEVENT) of an iCalendar text, RFC 5545, that touch the days shown, read as the
// planner reads them (CalendarDocument.h): each occurrence is a mark named by its SUMMARY,
// with its DESCRIPTION as the details and its COLOR (RFC 7986) as the colour.
//
// An all-day event covers DTSTART up to the day before DTEND, or lasts its DURATION, or one
// day. A timed event covers the local dates from its start to its end; an end exactly at
// local midnight, after the start, belongs to the day before, so 22:00 to 00:00 is one day.
// Times are shown in `local`; floating times are local as written. RRULE, RDATE and EXDATE
// are expanded; an occurrence moved by a RECURRENCE-ID takes the place of the one it
// replaces, and a cancelled event shows nowhere.
//
// Only a text that is not a calendar is an error. An event that cannot be shown, a zone
// that cannot be found, a colour that is not one and a rule that gives up are warnings;
// an event whose colour is unknown takes one of the palette's.
FileEvents ReadICalendar(const QByteArray& contents, DateSpan shown, const QTimeZone& local);
