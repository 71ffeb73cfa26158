// Calendar files on disk: read without waiting on special files, told apart from another
// program's later version, and saved keeping what the file was (mode, owner, links).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "AtomicSave.h"
#include "CalendarFile.h"

namespace {

class CalendarFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString Path(const QString& name) const { return dir_.filePath(name); }
    QByteArray Name(const QString& name) const { return QFile::encodeName(Path(name)); }

    void Write(const QString& name, const QByteArray& contents) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(contents), contents.size());
    }

    QByteArray Read(const QString& name) const {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    struct stat Status(const QString& name) const {
        struct stat status {};
        EXPECT_EQ(::lstat(Name(name).constData(), &status), 0);
        return status;
    }

    QTemporaryDir dir_;
};

const QByteArray kCalendar =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20270105\r\n"
    "SUMMARY:Trip\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

// A FIFO without a writer would block a plain open for ever: it is refused at once, as are
// folders and devices; a file over the limit is refused unread.
TEST_F(CalendarFileTest, OnlyRegularFilesOfACalendarsSizeAreRead) {
    ASSERT_EQ(::mkfifo(Name("fifo.ics").constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder.ics"));
    {
        QFile huge(Path("huge.ics"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(kLargestFileBytes + 1));
    }
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {Path("fifo.ics"), "it is a FIFO, not a calendar file"},
        {Path("folder.ics"), "it is a folder, not a calendar file"},
        {"/dev/zero", "it is a device, not a calendar file"},
        {Path("huge.ics"), "it is larger than 64 MiB, more than a calendar holds"},
        {Path("missing.ics"), "No such file or directory"},
    };
    for (const auto& c : cases) {
        const FileContents read = ReadWholeFile(c.path);
        EXPECT_EQ(read.Reason.toStdString(), c.reason.toStdString());
        EXPECT_TRUE(read.Contents.isEmpty());
    }
    const OpenedFile opened = ReadCalendarFile(Path("fifo.ics"));
    EXPECT_FALSE(opened.Document);
    EXPECT_EQ(
        opened.Error.toStdString(),
        ("Cannot open " + Path("fifo.ics") + ": it is a FIFO, not a calendar file.").toStdString());
}

TEST_F(CalendarFileTest, AFileOpensWithItsWarningsAndStamp) {
    Write("plans.ics", kCalendar);
    const OpenedFile opened = ReadCalendarFile(Path("plans.ics"), DateSpan::OfYear(2027));
    ASSERT_TRUE(opened.Document) << opened.Error.toStdString();
    ASSERT_TRUE(opened.Events);
    ASSERT_EQ(opened.Events->Occurrences.size(), 1u);
    EXPECT_EQ(opened.Events->Occurrences[0].Name, "Trip");
    EXPECT_EQ(opened.Stamp, CurrentStamp(Path("plans.ics")));
    EXPECT_EQ(opened.Stamp.Size, kCalendar.size());

    // Another program's change, even of the same size, is told apart; a file gone has none.
    QByteArray changed = kCalendar;
    changed.replace("Trip", "Tour");
    Write("plans.ics", changed);
    EXPECT_NE(CurrentStamp(Path("plans.ics")).Hash, opened.Stamp.Hash);
    EXPECT_EQ(CurrentStamp(Path("missing.ics")).Size, -1);
}

// A save replaces the file whole, and the new file is what the old one was: its mode (even
// read-only), its owner and group, its links.
TEST_F(CalendarFileTest, ASaveKeepsModeOwnerAndEveryName) {
    Write("readonly.ics", kCalendar);
    ASSERT_EQ(::chmod(Name("readonly.ics").constData(), 0444), 0);
    Write("private.ics", kCalendar);
    ASSERT_EQ(::chmod(Name("private.ics").constData(), 0640), 0);
    // Another user's file, where this process may give files away (it is root).
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(Name("private.ics").constData(), 65534, 65534), 0);
    }
    Write("linked.ics", kCalendar);
    ASSERT_EQ(::link(Name("linked.ics").constData(), Name("other-name.ics").constData()), 0);
    Write("target.ics", kCalendar);
    ASSERT_EQ(::symlink("target.ics", Name("link.ics").constData()), 0);

    const QByteArray saved = kCalendar + "X-SAVED:1\r\n";
    for (const char* name : {"readonly.ics", "private.ics", "linked.ics", "link.ics"}) {
        EXPECT_EQ(SaveFileAtomically(Path(name), saved).toStdString(), "") << name;
        EXPECT_EQ(Read(name), saved) << name;
    }
    EXPECT_EQ(Status("readonly.ics").st_mode & 07777, 0444u);
    EXPECT_EQ(Status("private.ics").st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(Status("private.ics").st_uid, 65534u);
        EXPECT_EQ(Status("private.ics").st_gid, 65534u);
    }
    EXPECT_EQ(Read("other-name.ics"), saved);
    EXPECT_EQ(Status("linked.ics").st_ino, Status("other-name.ics").st_ino);
    EXPECT_TRUE(S_ISLNK(Status("link.ics").st_mode));
    EXPECT_EQ(Read("target.ics"), saved);
    // No temporary file is left beside them.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              QStringList({"link.ics", "linked.ics", "other-name.ics", "private.ics",
                           "readonly.ics", "target.ics"}));
}

}  // namespace
