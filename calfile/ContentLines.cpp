#include "ContentLines.h"

namespace {

// Where the physical line starting at `from` ends, past its line end.
qsizetype PhysicalEnd(QByteArrayView text, qsizetype from) {
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == '\n') {
            return i + 1;
        }
        if (text[i] == '\r') {
            return i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1;
        }
    }
    return text.size();
}

bool IsFold(char c) {
    return c == ' ' || c == '\t';
}

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

std::vector<ContentLine> SplitContentLines(QByteArrayView text) {
    std::vector<ContentLine> lines;
    int number = 0;
    for (qsizetype begin = 0; begin < text.size();) {
        const qsizetype end = PhysicalEnd(text, begin);
        ++number;
        if (!lines.empty() && IsFold(text[begin])) {
            lines.back().End = end;
        } else {
            lines.push_back({begin, end, number});
        }
        begin = end;
    }
    return lines;
}

QByteArray Unfolded(QByteArrayView raw) {
    QByteArray text;
    text.reserve(raw.size());
    for (qsizetype begin = 0; begin < raw.size();) {
        qsizetype end = PhysicalEnd(raw, begin);
        qsizetype stop = end;
        while (stop > begin && IsLineEnd(raw[stop - 1])) {
            --stop;
        }
        // A fold's first space or tab is the fold itself, not text.
        const qsizetype start = begin > 0 && IsFold(raw[begin]) ? begin + 1 : begin;
        text.append(raw.sliced(start, stop - start));
        begin = end;
    }
    return text;
}

QByteArray NameOf(QByteArrayView unfolded) {
    qsizetype end = 0;
    while (end < unfolded.size() && unfolded[end] != ';' && unfolded[end] != ':') {
        ++end;
    }
    // Names are letters, digits and dashes: a line that starts with a space or a control
    // character names nothing known.
    return unfolded.first(end).toByteArray().toUpper();
}

qsizetype ValueStart(QByteArrayView unfolded) {
    bool quoted = false;
    for (qsizetype i = 0; i < unfolded.size(); ++i) {
        if (unfolded[i] == '"') {
            quoted = !quoted;
        } else if (unfolded[i] == ':' && !quoted) {
            return i + 1;
        }
    }
    return unfolded.size();
}

QByteArray LineEndOf(QByteArrayView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            return "\n";
        }
        if (text[i] == '\r') {
            return i + 1 < text.size() && text[i + 1] == '\n' ? "\r\n" : "\r";
        }
    }
    return "\r\n";
}

QByteArray Folded(QByteArrayView unfolded, QByteArrayView lineEnd) {
    constexpr qsizetype kLongest = 75;
    QByteArray text;
    text.reserve(unfolded.size() + unfolded.size() / 40 * (lineEnd.size() + 1) + lineEnd.size());
    qsizetype begin = 0;
    // The first physical line holds 75 octets, the others 74 after their fold's space.
    for (qsizetype room = kLongest; unfolded.size() - begin > room; room = kLongest - 1) {
        qsizetype end = begin + room;
        // Never between a UTF-8 lead byte and its continuation bytes.
        while (end > begin + 1 && (static_cast<unsigned char>(unfolded[end]) & 0xC0) == 0x80) {
            --end;
        }
        text.append(unfolded.sliced(begin, end - begin)).append(lineEnd).append(' ');
        begin = end;
    }
    return text.append(unfolded.sliced(begin)).append(lineEnd);
}
