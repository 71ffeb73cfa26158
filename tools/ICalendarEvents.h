#pragma once

#include <QByteArray>
#include <QTimeZone>

#include "FileEvent.h"

// The events (VEVENT) of an iCalendar text, RFC 5545, that touch the days shown, read through
// libical: each occurrence is a mark named by its SUMMARY, with its DESCRIPTION as the
// details and its COLOR (RFC 7986) as the colour.
//
// An all-day event covers DTSTART up to the day before DTEND, or lasts its DURATION, or one
// day. A timed event covers the local dates from its start to its end; an end exactly at
// local midnight, after the start, belongs to the day before, so 22:00 to 00:00 is one day.
// Times with a TZID are placed through libical (the file's VTIMEZONE, else the system's
// zone of that name) and shown in `local`; floating times are local as written.
// RRULE, RDATE and EXDATE are expanded, and an occurrence starting before the days shown
// counts where it reaches into them; an occurrence moved by a RECURRENCE-ID takes the
// place of the one it replaces, and a cancelled event shows nowhere.
//
// VTODO, VJOURNAL, unknown properties and unknown components are ignored. A line libical
// cannot read, a line outside the calendar, an event without DTSTART, an unknown time zone
// or colour is an error naming the line.
FileEvents ReadICalendar(const QByteArray& contents, DateSpan shown, const QTimeZone& local);
