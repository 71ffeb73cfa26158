#include "AtomicSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why a target that exists cannot be replaced, or nothing for a regular file.
std::optional<QString> NotReplaceable(const struct stat& target) {
    if (S_ISREG(target.st_mode)) {
        return std::nullopt;
    }
    const char* kind = "a special file";
    if (S_ISDIR(target.st_mode)) {
        kind = "a directory";
    } else if (S_ISFIFO(target.st_mode)) {
        kind = "a FIFO";
    } else if (S_ISCHR(target.st_mode) || S_ISBLK(target.st_mode)) {
        kind = "a device";
    } else if (S_ISSOCK(target.st_mode)) {
        kind = "a socket";
    }
    return QStringLiteral("it is %1, not a regular file").arg(QLatin1String(kind));
}

// Writes everything or fails with errno set.
bool WriteAll(int fd, const QByteArray& contents) {
    qsizetype done = 0;
    while (done < contents.size()) {
        const ssize_t written =
            ::write(fd, contents.constData() + done, static_cast<size_t>(contents.size() - done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = EIO;
            }
            return false;
        }
        done += written;
    }
    return true;
}

// The file a path names: through symbolic links, so that a link stays a link.
QByteArray Resolved(const QByteArray& path) {
    struct stat link {};
    if (::lstat(path.constData(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        return path;
    }
    char* real = ::realpath(path.constData(), nullptr);
    if (real == nullptr) {
        // A link to nothing yet: the file is made where it points.
        char target[PATH_MAX];
        const ssize_t size = ::readlink(path.constData(), target, sizeof target);
        if (size <= 0 || size == static_cast<ssize_t>(sizeof target)) {
            return path;
        }
        const QByteArray named(target, size);
        return named.startsWith('/') ? named : path.left(path.lastIndexOf('/') + 1) + named;
    }
    QByteArray resolved(real);
    std::free(real);
    return resolved;
}

mode_t NewFileMode() {
    // The process's umask is only to be had by setting it; it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

QString SaveFileAtomically(const QByteArray& requested, const QByteArray& contents) {
    const QString name = QFile::decodeName(requested);
    const auto failed = [&name](const QString& reason) {
        return QStringLiteral("cannot write %1: %2").arg(name, reason);
    };
    const QByteArray path = Resolved(requested);
    struct stat target {};
    const bool exists = ::stat(path.constData(), &target) == 0;
    if (exists) {
        if (const std::optional<QString> refused = NotReplaceable(target)) {
            return failed(*refused);
        }
    }
    QByteArray staging = path.left(path.lastIndexOf('/') + 1) + ".yearcal-save-XXXXXX";
    const int fd = ::mkstemp(staging.data());
    if (fd < 0) {
        return failed(SystemReason(errno));
    }
    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(staging.constData());
        return failed(SystemReason(error));
    };
    if (!WriteAll(fd, contents) || ::fsync(fd) != 0) {
        return abandon(errno);
    }
    if (exists) {
        // Where the process may not give the file away (it is not root), it keeps at least
        // the group where it may.
        if (::fchown(fd, target.st_uid, target.st_gid) != 0) {
            [[maybe_unused]] const int ignored =
                ::fchown(fd, static_cast<uid_t>(-1), target.st_gid);
        }
    }
    if (::fchmod(fd, exists ? (target.st_mode & 07777) : NewFileMode()) != 0) {
        return abandon(errno);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(staging.constData());
        return failed(SystemReason(error));
    }
    if (exists && target.st_nlink > 1) {
        // Every name of the file shows the saved calendar: it is written in place, from a
        // copy already safe on disk.
        const int in = ::open(path.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (in < 0) {
            const int error = errno;
            ::unlink(staging.constData());
            return failed(SystemReason(error));
        }
        const bool written = WriteAll(in, contents) && ::fsync(in) == 0;
        const int error = errno;
        if (::close(in) != 0 || !written) {
            return failed(
                QStringLiteral("%1; the calendar is saved in %2")
                    .arg(SystemReason(written ? errno : error), QFile::decodeName(staging)));
        }
        ::unlink(staging.constData());
        return {};
    }
    if (::rename(staging.constData(), path.constData()) != 0) {
        const int error = errno;
        ::unlink(staging.constData());
        return failed(SystemReason(error));
    }
    return {};
}

QString SaveFileAtomically(const QString& path, const QByteArray& contents) {
    return SaveFileAtomically(QFile::encodeName(path), contents);
}
