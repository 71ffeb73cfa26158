#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

// iCalendar text (RFC 5545) as lines, without interpreting any value: where each content
// line lies in the file's bytes, so that what nobody edits is written back as it was read.

// One content line: its bytes in the text, line ends and folds included, and the file's
// line it starts on (from 1).
struct ContentLine {
    qsizetype Begin = 0;
    qsizetype End = 0;
    int Line = 0;
};

// Splits text into content lines. A physical line ends at CRLF, LF or a lone CR; one that
// starts with a space or a tab continues the line before. Every byte belongs to one
// content line, so the lines put together again are the text.
std::vector<ContentLine> SplitContentLines(QByteArrayView text);

// A content line's text: its folds undone, its line end dropped.
QByteArray Unfolded(QByteArrayView raw);

// The name a line starts with (before its parameters or its value), in upper case.
QByteArray NameOf(QByteArrayView unfolded);

// Where the value starts: after the first colon outside a quoted parameter value; the
// line's size where there is none.
qsizetype ValueStart(QByteArrayView unfolded);

// The line end the text uses first ("\r\n" where it has none).
QByteArray LineEndOf(QByteArrayView text);

// A content line written out: folded so that no physical line is longer than 75 octets,
// never inside a UTF-8 sequence, each physical line ended by `lineEnd`.
QByteArray Folded(QByteArrayView unfolded, QByteArrayView lineEnd);
