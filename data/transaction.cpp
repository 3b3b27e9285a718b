// Transactions: StartTransaction/Commit/Rollback with the datasets' restore, and the
// one-statement write scope.
#include "database_p.h"
#include "deferrederror.h"
#include "engine.h"

namespace data {

// BEGIN, COMMIT, ROLLBACK: cached statements where the engine prepares them; plain otherwise.
static void runPlain(Database& db, const QString& sql) {
    if (db.engine().cachedTransactionStatements()) {
        db.run(sql, {});
        return;
    }
    db.ensureConnected();
    QSqlQuery q(db.connection());
    if (!q.exec(sql)) throw db.failure(q.lastError());
}

static void rollbackQuietly(Database& db) {
    if (db.connectionLost()) return; // the server rolled back what the connection held
    try {
        runPlain(db, "ROLLBACK");
    } catch (...) {
        // nothing was begun, or the engine rolled back already
    }
}

// Nothing is stored while a read of one moment lasts: its transaction is the connection's.
static void refuseWhileReading(const Database& db) {
    if (db.Reading())
        throw EngineError("Nothing can be stored while a report reads the database. Close the report, "
                          "then try again",
                          ErrorKind::InvalidState);
}

void Database::StartTransaction() {
    if (depth_ == 0) {
        refuseWhileReading(*this);
        runPlain(*this, dialect_->beginWrite());
        d->written.clear();
    }
    ++depth_;
}

void Database::Commit() {
    if (depth_ == 0) throw EngineError("No transaction is active", ErrorKind::InvalidState);
    if (--depth_ > 0) return;
    try {
        runPlain(*this, "COMMIT");
    } catch (...) {
        ++depth_;
        try {
            Rollback();
        } catch (...) {
            // the commit's error is the one raised; the restore's comes after it
            reportCurrentExceptionDeferred();
        }
        throw;
    }
    d->written.clear();
}

void Database::Rollback() {
    if (depth_ == 0) return;
    depth_ = 0;
    rollbackQuietly(*this);
    // what was stored inside is gone: each dataset goes back to how it stood before its post
    auto written = std::move(d->written);
    d->written.clear();
    std::exception_ptr first;
    for (auto it = written.rbegin(); it != written.rend(); ++it) {
        try {
            it->first->restore(it->second);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

Transaction::~Transaction() {
    if (done_) return;
    try {
        db_.Rollback();
    } catch (...) {
        reportCurrentExceptionDeferred();
    }
}

void Database::noteWrite(DataSet* ds) {
    if (depth_ == 0) return;
    for (const auto& w : d->written)
        if (w.first == ds) return; // back to the state before its first post in this transaction
    d->written.emplace_back(ds, ds->snapshot());
}

void Database::forgetDataSet(DataSet* ds) {
    std::erase_if(d->written, [ds](const auto& w) { return w.first == ds; });
}

Database::WriteScope::WriteScope(Database& db) : db_(db) {
    if (!db_.InTransaction()) {
        refuseWhileReading(db_);
        runPlain(db_, db_.dialect().beginWrite());
        own_ = true;
    }
}

Database::WriteScope::~WriteScope() {
    if (own_ && !done_) rollbackQuietly(db_);
}

void Database::WriteScope::commit() {
    if (own_ && !done_) runPlain(db_, "COMMIT"); // a failed commit is rolled back by the destructor
    done_ = true;
}

void Database::BeginRead() {
    if (d->readDepth++ > 0 || depth_ > 0) return; // within a read, or a write transaction, already
    const QStringList begin = dialect_->beginRead();
    if (begin.isEmpty()) return;
    try {
        ensureConnected();
        for (const QString& sql : begin)
            runPlain(*this, sql);
        d->readOwn = true;
        const QString exportSql = dialect_->exportSnapshot();
        if (!exportSql.isEmpty()) {
            QSqlQuery q(connection());
            if (!q.exec(exportSql) || !q.next()) throw failure(q.lastError());
            d->readSnapshot = q.value(0).toString();
        }
    } catch (...) {
        d->readDepth = 0;
        if (d->readOwn) rollbackQuietly(*this);
        d->readOwn = false;
        d->readSnapshot.clear();
        throw;
    }
}

void Database::EndRead() {
    if (d->readDepth == 0 || --d->readDepth > 0) return;
    if (!d->readOwn) return;
    d->readOwn = false;
    d->readSnapshot.clear();
    if (connectionLost()) return; // the server ended it with the connection
    try {
        // nothing was written: COMMIT only ends it, and lets a statement still being read
        // (a query's, closed when it goes idle) read on in its snapshot
        runPlain(*this, "COMMIT");
    } catch (...) {
        rollbackQuietly(*this);
    }
}

bool Database::Reading() const { return d->readOwn; }

} // namespace data
