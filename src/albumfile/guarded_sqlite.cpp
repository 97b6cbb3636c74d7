#include "albumfile/guarded_sqlite.h"

#include <sqlite3.h>

#include "core/native_path.h"

namespace kvm::albumfile {

namespace {

// The progress handler runs every kStepsPerCall instructions; a statement
// gets kCallBudget calls, some hundred million instructions: reading the
// largest album the limits allow takes a small part of that, an endless
// query stops within seconds.
constexpr int kStepsPerCall = 1000;
// 200000 calls at 1000 instructions each gives 2×10^8 instructions per statement.
constexpr long long kCallBudget = 200000;

}  // namespace

GuardedDatabase::~GuardedDatabase() {
    finish();
    if (db_) sqlite3_close_v2(db_);
}

bool GuardedDatabase::open(const QString& path, int maxValueBytes, QString* detail) {
    // immutable=1: no locks, no journal or WAL looked for, applied or made;
    // the URI carries the path's own bytes, every one that is not plain
    // percent-encoded.
    const QByteArray uri =
        QByteArray("file:") + nativePath(path).toPercentEncoding("/") + QByteArray("?immutable=1");
    // On failure SQLite may still return a handle carrying the message, which is read here; the
    // destructor closes it.
    const int opened = sqlite3_open_v2(uri.constData(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (opened != SQLITE_OK) {
        *detail = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(opened));
        return false;
    }
    int off = 0, on = 1;
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &off);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, &on);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &off);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &off);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &off);
    // A text or blob longer than maxValueBytes makes SQLite return SQLITE_TOOBIG, which fail maps
    // to Failure::TooBig.
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, maxValueBytes);
    sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_progress_handler(db_, kStepsPerCall, &GuardedDatabase::onProgress, this);
    for (const char* pragma : {"PRAGMA query_only=1", "PRAGMA trusted_schema=OFF"}) {
        if (!prepare(pragma)) {
            *detail = detail_;
            return false;
        }
        while (next()) {
        }
        if (failure_ != Failure::None) {
            *detail = detail_;
            return false;
        }
    }
    return true;
}

int GuardedDatabase::onProgress(void* self) {
    auto* db = static_cast<GuardedDatabase*>(self);
    // A nonzero return interrupts the running statement; prepare resets steps_, so the budget
    // applies per statement, not per connection.
    return ++db->steps_ > kCallBudget ? 1 : 0;
}

void GuardedDatabase::finish() {
    if (statement_) sqlite3_finalize(statement_);
    statement_ = nullptr;
}

void GuardedDatabase::fail(int code) {
    // Extended result codes keep the primary code in the low byte, so the mask sorts every variant
    // into its group.
    if ((code & 0xff) == SQLITE_INTERRUPT)
        failure_ = Failure::Budget;
    else if ((code & 0xff) == SQLITE_TOOBIG)
        failure_ = Failure::TooBig;
    else
        failure_ = Failure::Unreadable;
    detail_ = QString::fromUtf8(sqlite3_errmsg(db_));
}

bool GuardedDatabase::prepare(const char* sql) {
    // Only one statement lives at a time: preparing finalizes the previous one.
    finish();
    steps_ = 0;
    failure_ = Failure::None;
    detail_.clear();
    const int code = sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr);
    if (code != SQLITE_OK) {
        fail(code);
        finish();
        return false;
    }
    return true;
}

bool GuardedDatabase::next() {
    if (!statement_) return false;
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code != SQLITE_DONE) fail(code);
    // Finalizing here both at the end and on failure means a later next returns false without
    // calling SQLite.
    finish();
    return false;
}

int GuardedDatabase::columnType(int column) const { return statement_ ? sqlite3_column_type(statement_, column) : SQLITE_NULL; }

qint64 GuardedDatabase::integer(int column) const { return statement_ ? sqlite3_column_int64(statement_, column) : 0; }

QString GuardedDatabase::text(int column) const {
    if (!statement_) return {};
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(statement_, column)) : QString();
}

QByteArray GuardedDatabase::blob(int column) const {
    if (!statement_) return {};
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    return bytes ? QByteArray(bytes, sqlite3_column_bytes(statement_, column)) : QByteArray();
}

}  // namespace kvm::albumfile
