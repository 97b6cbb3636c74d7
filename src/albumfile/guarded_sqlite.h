#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace kvm::albumfile {

// An SQLite file from outside, read so that nothing in it runs and nothing
// is left behind: opened read-only and immutable (a journal or WAL beside it
// is neither applied nor created), with trusted_schema off, triggers and
// views disabled, query_only on, no attached databases, no text or blob
// longer than a limit, and every statement stopped after a budget of
// virtual-machine steps.
class GuardedDatabase {
public:
    enum class Failure { None, Unreadable, Budget, TooBig };

    GuardedDatabase() = default;
    ~GuardedDatabase();
    GuardedDatabase(const GuardedDatabase&) = delete;
    GuardedDatabase& operator=(const GuardedDatabase&) = delete;

    // False when SQLite cannot open the file so; `detail` says why, in
    // SQLite's words (for the terminal, not the user).
    bool open(const QString& path, int maxValueBytes, QString* detail);

    // One statement at a time: prepare, then step through its rows.
    bool prepare(const char* sql);
    bool next();  // false at the end and on failure
    Failure failure() const { return failure_; }
    QString detail() const { return detail_; }

    int columnType(int column) const;  // SQLITE_INTEGER, SQLITE_TEXT ...
    qint64 integer(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;

private:
    static int onProgress(void* self);
    void finish();
    void fail(int code);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    long long steps_ = 0;
    Failure failure_ = Failure::None;
    QString detail_;
};

}  // namespace kvm::albumfile
