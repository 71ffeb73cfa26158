#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

// Comma-separated values as RFC 4180 has them: a field in double quotes may hold commas,
// line breaks and doubled quotes; CRLF, LF or CR ends a record. Empty lines are skipped.
struct CsvRecord {
    // The line the record starts on, from 1.
    int Line = 0;
    QStringList Fields;
};

struct CsvRecords {
    std::vector<CsvRecord> Records;
    // Empty when the whole text was read; otherwise why it could not be, at ErrorLine.
    QString Error;
    int ErrorLine = 0;
};

CsvRecords ReadCsv(QStringView text);
