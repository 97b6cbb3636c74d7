#include "core/single_instance.h"

#include <QDir>
#include <QFileInfo>

namespace kvm {

QString SingleInstance::defaultLockPath() {
    // The user's runtime folder when the session has one, else the temp folder.
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::tempPath();
    return dir + QStringLiteral("/Kalvimo.lock");
}

QString SingleInstance::programFolderLockPath(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("smxcwjj/Kalvimo.lock"));
}

SingleInstance::SingleInstance(QString lockPath) : path_(std::move(lockPath)) {}

SingleInstance::~SingleInstance() { release(); }

bool SingleInstance::acquire() {
    if (held_) return true;
    problem_ = Problem::None;
    lock_ = std::make_unique<QLockFile>(path_);
    // A stale time of zero: the lock is stale only when its owner process is
    // gone, never because the program has been running a long time.
    lock_->setStaleLockTime(0);
    held_ = lock_->tryLock(0);
    if (!held_) {
        // tryLock already removes locks of dead processes; one more look
        // covers a lock whose owner died between the two checks.
        if (lock_->error() == QLockFile::LockFailedError && lock_->removeStaleLockFile()) held_ = lock_->tryLock(0);
    }
    if (!held_) {
        // Only a lock another process holds means another copy runs; a
        // lock that cannot be created is a different story for the user.
        // (Something that is not a file in the lock's place can never be
        // taken either, though QLockFile reports it as held.)
        const QFileInfo inPlace(path_);
        const bool heldByOther =
            lock_->error() == QLockFile::LockFailedError && !(inPlace.exists() && !inPlace.isFile());
        problem_ = heldByOther ? Problem::HeldElsewhere : Problem::CannotWrite;
        lock_.reset();
    }
    return held_;
}

QString SingleInstance::cannotWriteMessage() const {
    return QStringLiteral("无法写入运行锁文件：%1\n请检查这个文件夹是否存在、是否可以写入。")
        .arg(QDir::toNativeSeparators(path_));
}

void SingleInstance::release() {
    if (lock_ && held_) lock_->unlock();
    lock_.reset();
    held_ = false;
}

}  // namespace kvm
