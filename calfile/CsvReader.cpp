/*
 * Parses CSV in one pass, character by character. Read sends each character to Quoted or Plain
 * depending on quoted_; field_ collects the current field and record_ the current record. The
 * first Fail stops the loop and discards every record read so far. The line count advances at
 * every line break, inside quotes too, so records and errors name the text's physical lines.
 */
#include "CsvReader.h"

namespace {

// Reads one record after another, keeping the line count across quoted line breaks.
class CsvParser {
public:
    explicit CsvParser(QStringView text) : text_(text) {}

    CsvRecords Read() {
        // The loop stops at the first error, because Error is no longer empty.
        for (i_ = 0; i_ < text_.size() && result_.Error.isEmpty(); ++i_) {
            if (quoted_) {
                Quoted(text_[i_]);
            } else {
                Plain(text_[i_]);
            }
        }
        // An unclosed quote is reported at the line where it opened, not at the end of the text.
        if (result_.Error.isEmpty() && quoted_) {
            Fail(quoteLine_, QStringLiteral("the quoted field opened here is never closed"));
        }
        // Flushes a last record that has no line break after it; after a trailing break started_
        // is false, so no empty record is added.
        if (result_.Error.isEmpty()) {
            EndRecord();
        } else {
            result_.Records.clear();
        }
        return std::move(result_);
    }

private:
    bool NextIs(QChar c) const { return i_ + 1 < text_.size() && text_[i_ + 1] == c; }

    // One line break, whichever of CRLF, LF or CR; true when the character began one.
    bool LineBreak(QChar c) {
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            return false;
        }
        // CRLF counts as one break: i_ skips the LF, and the loop's ++i_ moves past it.
        if (c == QLatin1Char('\r') && NextIs(QLatin1Char('\n'))) {
            ++i_;
        }
        ++line_;
        return true;
    }

    void Quoted(QChar c) {
        if (c == QLatin1Char('"')) {
            // A doubled quote is one literal quote: "a""b" reads as a"b.
            if (NextIs(QLatin1Char('"'))) {
                field_ += c;
                ++i_;
            } else {
                // After the closing quote, only a comma or a line break may follow (see closed_ in
                // Plain).
                quoted_ = false;
                closed_ = true;
            }
        } else if (LineBreak(c)) {
            // Line breaks inside a field read as LF, whatever the file uses.
            field_ += QLatin1Char('\n');
        } else {
            field_ += c;
        }
    }

    void Plain(QChar c) {
        // A line break outside quotes ends the record; on an empty line started_ is still false,
        // so the line is skipped.
        if (LineBreak(c)) {
            EndRecord();
            return;
        }
        started_ = true;
        if (c == QLatin1Char(',')) {
            EndField();
        } else if (closed_) {
            Fail(line_, QStringLiteral("text after a closing quote (a field with quotes is quoted "
                                       "whole, its quotes doubled)"));
        } else if (c == QLatin1Char('"')) {
            // A quote opens a quoted field only as the field's first character.
            if (!field_.isEmpty()) {
                Fail(line_, QStringLiteral("a quote inside an unquoted field (a field with quotes "
                                           "is quoted whole, its quotes doubled)"));
            }
            quoted_ = true;
            quoteLine_ = line_;
        } else {
            field_ += c;
        }
    }

    void EndField() {
        record_.Fields << field_;
        field_.clear();
        closed_ = false;
    }

    void EndRecord() {
        if (started_) {
            EndField();
            result_.Records.push_back(std::move(record_));
        }
        record_ = CsvRecord{line_, {}};
        started_ = false;
    }

    void Fail(int line, const QString& reason) {
        result_.Error = reason;
        result_.ErrorLine = line;
    }

    QStringView text_;
    qsizetype i_ = 0;
    int line_ = 1;
    CsvRecords result_;
    CsvRecord record_{1, {}};
    QString field_;
    // Inside a quoted field; after its closing quote; anything read on this record yet.
    bool quoted_ = false;
    bool closed_ = false;
    bool started_ = false;
    int quoteLine_ = 0;
};

}  // namespace

CsvRecords ReadCsv(QStringView text) {
    return CsvParser(text).Read();
}
