/*
 * Reads a calendar file from disk whole, refusing anything but a regular file within
 * kLargestFileBytes, and stamps what was read with its size, modification time and SHA-256 hash.
 * CurrentStamp rereads the file to get a fresh stamp to compare with a stored one.
 * ReadCalendarFile hands the bytes to CalendarDocument::Read and, when days are given, expands
 * their occurrences in the system time zone. Every failure becomes one "Cannot open PATH: REASON."
 * message, with Described adding the line number where there is one.
 */
#include "CalendarFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTimeZone>
#include <cerrno>
#include <cstring>

namespace {

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return QStringLiteral("a folder");
    }
    if (S_ISFIFO(mode)) {
        return QStringLiteral("a FIFO");
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return QStringLiteral("a device");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("a socket");
    }
    return QStringLiteral("a special file");
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

FileContents ReadWholeFile(const QString& path) {
    FileContents read;
    // Clears the bytes so that a failed read carries only its reason, and returns the result for
    // the caller to pass on.
    const auto failed = [&](const QString& reason) {
        read.Reason = reason;
        read.Contents.clear();
        return read;
    };
    // Opened without blocking, so that a FIFO with no writer is refused instead of waited on.
    const Descriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) {
        return failed(SystemReason(errno));
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        return failed(SystemReason(errno));
    }
    // The kind is checked with fstat on the descriptor already opened, so the check applies to the
    // file actually read.
    if (!S_ISREG(status.st_mode)) {
        return failed(QStringLiteral("it is %1, not a calendar file").arg(KindOf(status.st_mode)));
    }
    // Checked before the buffer is allocated, so an oversized file is never read.
    if (status.st_size > kLargestFileBytes) {
        return failed(QStringLiteral("it is larger than %1 MiB, more than a calendar holds")
                          .arg(kLargestFileBytes / (1024 * 1024)));
    }
    // The file may grow while it is read: at most one byte past the limit is taken.
    QByteArray contents(static_cast<qsizetype>(status.st_size), Qt::Uninitialized);
    qsizetype have = 0;
    for (;;) {
        // The buffer is full: below the limit it grows by 64 KiB, capped at kLargestFileBytes + 1.
        // A file of exactly the limit gets one spare byte, and the next read returns 0. A file
        // with one byte more fills that spare byte, and the next pass fails here.
        if (have == contents.size()) {
            if (contents.size() > kLargestFileBytes) {
                return failed(QStringLiteral("it is larger than %1 MiB, more than a calendar "
                                             "holds")
                                  .arg(kLargestFileBytes / (1024 * 1024)));
            }
            contents.resize(std::min<qsizetype>(contents.size() + 65536, kLargestFileBytes + 1));
        }
        const ssize_t got =
            ::read(file.Get(), contents.data() + have, static_cast<size_t>(contents.size() - have));
        // A read cut short by a signal is retried.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return failed(SystemReason(errno));
        }
        if (got == 0) {
            break;
        }
        have += got;
    }
    // Drops the unused end of the grown buffer.
    contents.truncate(have);
    // The size is the bytes actually read, not st_size, so it matches the bytes hashed. The
    // modification time comes from the fstat before reading, at millisecond precision in UTC.
    read.Stamp.Size = have;
    read.Stamp.Modified = QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000,
        QTimeZone::utc());
    read.Stamp.Hash = QCryptographicHash::hash(contents, QCryptographicHash::Sha256);
    read.Contents = std::move(contents);
    return read;
}

FileStamp CurrentStamp(const QString& path) {
    FileContents now = ReadWholeFile(path);
    // Costs a full read and hash; any failure gives the default stamp, whose Size is -1.
    return now.Reason.isEmpty() ? now.Stamp : FileStamp{};
}

OpenedFile ReadCalendarFile(const QString& path, std::optional<DateSpan> shown) {
    OpenedFile opened;
    FileContents file = ReadWholeFile(path);
    if (!file.Reason.isEmpty()) {
        opened.Error = QStringLiteral("Cannot open %1: %2.").arg(path, file.Reason);
        return opened;
    }
    // The stamp is kept even when the calendar is refused below.
    opened.Stamp = file.Stamp;
    CalendarProblem refusal;
    opened.Document = CalendarDocument::Read(file.Contents, refusal);
    if (!opened.Document) {
        opened.Error = QStringLiteral("Cannot open %1: %2.").arg(path, Described(refusal));
        return opened;
    }
    if (shown) {
        // Starts with empty lists: Occurrences fills Skipped through its pointer.
        opened.Events = OpenedFile::Shown{*shown, {}, {}};
        opened.Events->Occurrences = opened.Document->Occurrences(
            *shown, QTimeZone::systemTimeZone(), &opened.Events->Skipped);
    }
    return opened;
}

QString Described(const CalendarProblem& problem) {
    return problem.Line > 0 ? QStringLiteral("line %1: %2").arg(problem.Line).arg(problem.Reason)
                            : problem.Reason;
}
