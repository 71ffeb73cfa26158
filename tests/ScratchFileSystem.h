#pragma once

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

// A tmpfs of 1 MiB mounted over a temporary folder for one test and unmounted afterwards,
// even when the test fails, to fill it or make it read-only; only root may mount one, and
// root may write anywhere else. The mount is made in a mount namespace of this thread's
// own, which the programs it starts inherit, so it vanishes with the test process even
// when that dies before unmounting.
class ScratchFileSystem {
public:
    ScratchFileSystem() = default;
    ~ScratchFileSystem() {
        if (mounted_) {
            EXPECT_EQ(::umount2(qPrintable(folder_.path()), MNT_DETACH), 0) << std::strerror(errno);
        }
    }
    ScratchFileSystem(const ScratchFileSystem&) = delete;
    ScratchFileSystem& operator=(const ScratchFileSystem&) = delete;

    // Empty once mounted; otherwise why it cannot be, for the test to skip.
    QString Mount() {
        if (::geteuid() != 0) {
            return QStringLiteral(
                "a full or read-only disk is tested on a tmpfs that only root may "
                "mount; run as root (as CI does) to test it");
        }
        if (!folder_.isValid()) {
            return QStringLiteral("no temporary folder");
        }
        if (!PrivateMounts()) {
            return QStringLiteral("cannot make a private mount namespace: %1")
                .arg(QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (::mount("tmpfs", qPrintable(folder_.path()), "tmpfs", MS_NOSUID | MS_NODEV,
                    "size=1m,mode=0755") != 0) {
            return QStringLiteral("cannot mount a tmpfs here: %1")
                .arg(QString::fromLocal8Bit(std::strerror(errno)));
        }
        mounted_ = true;
        return {};
    }

    QString Path(const QString& name) const { return folder_.filePath(name); }
    QString Folder() const { return folder_.path(); }

    // Fills the file system to its last block.
    void Fill() {
        QFile filler(Path("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        struct statvfs space {};
        ASSERT_EQ(::statvfs(qPrintable(Folder()), &space), 0);
        ASSERT_EQ(space.f_bavail, 0u) << "the file system is not full";
    }

    // Mounts it again read-only: not even root writes there then.
    void MakeReadOnly() {
        ASSERT_EQ(::mount(nullptr, qPrintable(folder_.path()), nullptr,
                          MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr),
                  0)
            << std::strerror(errno);
    }

private:
    static bool PrivateMounts() {
        static const bool made = ::unshare(CLONE_NEWNS) == 0 &&
                                 ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return made;
    }

    QTemporaryDir folder_;
    bool mounted_ = false;
};
