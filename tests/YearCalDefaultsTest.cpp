// The options added after the calendar's own properties leave it, at their defaults,
// exactly as it was: the pictures and drawing calls kept under tests/golden were made
// before any of them existed. YEARCAL_WRITE_GOLDEN=1 writes them anew.
#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

#include "CalendarTesting.h"

namespace {

// Folder of reference pictures and drawing-call lists, taken from the YEARCAL_GOLDEN_DIR macro at
// build time.
const QString kGolden = QStringLiteral(YEARCAL_GOLDEN_DIR);

// Only the variable's presence is checked, so any value, even 0, turns on writing.
bool Writing() {
    return qEnvironmentVariableIsSet("YEARCAL_WRITE_GOLDEN");
}

// Every option at its default, set explicitly where a setter exists.
using Defaults = void (*)(TVkYearCal&);

// Each entry is compared against the same golden file, so calling a setter with its default value
// must change nothing that is painted.
std::vector<std::pair<const char*, Defaults>> DefaultSettings() {
    return {
        {"untouched", [](TVkYearCal&) {}},
        {"set to defaults", [](TVkYearCal& c) { c.SetKeyboardNavigation(false); }},
    };
}

// One text line per call holds its kind, points, rectangle, text, colour, background and mode. Any
// change to this format mismatches every golden list until they are rewritten.
QString Describe(const RecordingDevice::Call& call) {
    QString text;
    QTextStream out(&text);
    out << static_cast<int>(call.What);
    for (const TPoint& point : call.Points) {
        out << " (" << point.X << "," << point.Y << ")";
    }
    out << " [" << call.Rect.Left << "," << call.Rect.Top << "," << call.Rect.Right << ","
        << call.Rect.Bottom << "] '" << call.Text << "' " << call.Color << " ";
    // Only a text has a background; a clear one has none.
    if (call.What == RecordingDevice::Kind::TextOut && !call.Background) {
        out << "clear";
    } else {
        out << call.Background.value_or(0);
    }
    out << " " << static_cast<int>(call.Mode);
    return text;
}

// Fixes today at 10 June 1997 for the object's lifetime, so today's mark falls where the golden
// output has it.
struct Today {
    Today() {
        SetTodaySource([] { return EncodeDate(1997, 6, 10); });
    }
    ~Today() { SetTodaySource(nullptr); }
};

}  // namespace

TEST(YearCalDefaults, TheStoredCalendarPaintsTheSamePixels) {
    Today today;
    const QString path = kGolden + "/stored-1997.png";
    for (const auto& [name, apply] : DefaultSettings()) {
        TVkYearCal calendar;
        ApplyStoredLook(calendar);
        apply(calendar);
        // Both images go to RGB32 so that differences of format or alpha between the saved file
        // and the painted image do not count.
        const QImage painted = calendar.PaintToImage(1).convertToFormat(QImage::Format_RGB32);
        if (Writing()) {
            // Written and then read back, so a writing run also checks that the file loads and
            // matches.
            ASSERT_TRUE(painted.save(path));
        }
        QImage golden(path);
        ASSERT_FALSE(golden.isNull()) << path.toStdString();
        golden = golden.convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(painted, golden) << name;
    }
}

TEST(YearCalDefaults, TheWorkedExampleMakesTheSameDrawingCalls) {
    Today today;
    const struct {
        const char* file;
        void (*look)(TVkYearCal&);
    } looks[] = {
        {"worked-example-1997.txt", [](TVkYearCal&) {}},
        {"six-columns-year-shown-1997.txt",
         [](TVkYearCal& c) {
             c.SetNumColumns(6);
             c.SetDisplayYear(true);
             c.SetVertDayGap(4);
         }},
    };
    for (const auto& look : looks) {
        const QString path = kGolden + "/" + look.file;
        for (const auto& [name, apply] : DefaultSettings()) {
            RecordedCalendar recorded(1997);
            look.look(recorded.calendar);
            apply(recorded.calendar);
            recorded.Paint();
            // The first paint can change the calendar's size, so only the calls of the second
            // paint reflect its final layout.
            recorded.Paint();  // at its settled size
            QStringList calls;
            for (const RecordingDevice::Call& call : recorded.device.Calls()) {
                calls << Describe(call);
            }
            QFile file(path);
            if (Writing()) {
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(calls.join('\n').toUtf8() + '\n');
                file.close();
            }
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            // trimmed drops the final newline the writer adds, so split gives exactly one entry
            // per recorded call.
            const QStringList golden = QString::fromUtf8(file.readAll()).trimmed().split('\n');
            EXPECT_EQ(calls, golden) << look.file << ", " << name;
        }
    }
}
