#include "AtomicSave.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSaveFile>
#include <QUuid>
#include <cerrno>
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

// The reason of a failure, empty on success.
QString SaveThroughQt(const QString& name, const QByteArray& contents) {
    QSaveFile file(name);
    // Never write into the target itself, even where no temporary file can be made.
    file.setDirectWriteFallback(false);
    // Unbuffered, so that a full disk fails the write that meets it: a buffered file would
    // only fail at the flush inside commit(), and commit() renames over the target even
    // then.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return file.errorString();
    }
    if (file.write(contents) != contents.size() || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return {};
}

}  // namespace

QString SaveFileAtomically(const QByteArray& path, const QByteArray& contents) {
    const QString name = QFile::decodeName(path);
    const auto failed = [&name](const QString& reason) {
        return QStringLiteral("cannot write %1: %2").arg(name, reason);
    };
    struct stat target {};
    const bool exists = ::stat(path.constData(), &target) == 0;
    if (exists) {
        if (const std::optional<QString> refused = NotReplaceable(target)) {
            return failed(*refused);
        }
    }
    if (QFile::encodeName(name) == path) {
        const QString reason = SaveThroughQt(name, contents);
        return reason.isEmpty() ? QString() : failed(reason);
    }
    // Qt names files by text, and it turns bytes that are not text in the system's
    // encoding into U+FFFD, a different name. The file is saved under a text name beside
    // the target and then renamed to the bytes.
    const QByteArray folder = path.left(path.lastIndexOf('/') + 1);
    const QString folderName = QFile::decodeName(folder);
    if (QFile::encodeName(folderName) != folder) {
        return failed(QStringLiteral("its folder's name is not text in the system's encoding"));
    }
    const QString staging = folderName + QStringLiteral(".yearcal-save-") +
                            QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (const QString reason = SaveThroughQt(staging, contents); !reason.isEmpty()) {
        return failed(reason);
    }
    const QByteArray stagingPath = QFile::encodeName(staging);
    // A file replaced keeps its permissions, as QSaveFile keeps them.
    if ((exists && ::chmod(stagingPath.constData(), target.st_mode & 07777) != 0) ||
        ::rename(stagingPath.constData(), path.constData()) != 0) {
        const int error = errno;
        ::unlink(stagingPath.constData());
        return failed(SystemReason(error));
    }
    return {};
}

QString SaveFileAtomically(const QString& path, const QByteArray& contents) {
    return SaveFileAtomically(QFile::encodeName(path), contents);
}
