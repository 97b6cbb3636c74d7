#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace kvm {

// Keeps a second copy of the program (or the batch tool) from working on the
// same program folder at once. The lock is a file holding the owner's process
// id, so a lock left by a crashed run is recognised as stale and taken over.
class SingleInstance {
public:
    // The lock file every copy uses unless a test names another one.
    static QString defaultLockPath();
    // The lock of one program folder. Its working folders are shared by
    // every copy started on it, whatever their runtime folders, so this lock
    // is what keeps two runs from mixing their photos.
    static QString programFolderLockPath(const QString& programFolder);

    explicit SingleInstance(QString lockPath = defaultLockPath());
    ~SingleInstance();

    // Why acquire() failed.
    enum class Problem { None, HeldElsewhere, CannotWrite };

    // True when this process now holds the lock; false when another live
    // process holds it or the lock file cannot be written. Returns at once.
    bool acquire();
    bool held() const { return held_; }
    void release();
    Problem problem() const { return problem_; }
    // The user's message for a lock that cannot be written, naming it.
    QString cannotWriteMessage() const;

private:
    QString path_;
    Problem problem_ = Problem::None;
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
};

}  // namespace kvm
