// The native SQLite statement path of Database::run(): the engine's own statements on the
// Qt driver's handle; other engines go through Qt's driver.
#include "database_p.h"
#include "engine.h"
#include <QDateTime>
#include <cerrno>
#include <cstring>
#include <QSqlDriver>
#include <limits>
#include <vector>
#include <QSqlRecord>
#include <QtGlobal>
#if defined(__linux__)
#include <link.h>
#endif

namespace data {

#if defined(__linux__)
// The SQLite libraries loaded into the process (a driver built with its own copy adds one).
static int loadedSqliteLibraries() {
    // Counts the loaded objects whose path contains libsqlite3. The callback returns 0, so
    // dl_iterate_phdr goes on through every loaded object.
    int n = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* count) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "libsqlite3")) ++*static_cast<int*>(count);
            return 0;
        },
        &n);
    return n;
}
#endif

// The environment switch is read on every call and turns the path off on its own. The library
// check runs only once per process.
bool nativeSqliteUsable(const QSqlDatabase& c) {
    if (qEnvironmentVariable("QUORVALE_SQLITE_NATIVE").compare("off", Qt::CaseInsensitive) == 0) return false;
    // Every later connection reuses the first connection's result, whatever driver it comes
    // through.
    static int shared = -1; // decided at the first connection
    if (shared < 0) {
        QSqlQuery q(c);
        const QString ours = QString::fromUtf8(sqlite3_sourceid());
        const QString theirs =
            q.exec("SELECT sqlite_source_id()") && q.next() ? q.value(0).toString() : QString();
        q.finish();
        bool same = theirs == ours;
#if defined(__linux__)
        // On Linux, a second libsqlite3 in the process also turns the path off, even when the
        // source ids agree.
        same = same && loadedSqliteLibraries() <= 1;
#endif
        shared = same ? 1 : 0;
        if (!same)
            qWarning("quorvale: Qt's SQLite driver uses another SQLite library (%s) than the program (%s); "
                     "statements go through Qt's driver",
                     qPrintable(theirs.isEmpty() ? QStringLiteral("unknown") : theirs), qPrintable(ours));
    }
    return shared == 1;
}

// Native statements are on exactly when this database holds a native handle.
bool Database::nativeStatements() const { return d->handle != nullptr; }

// Grows whenever a prepared statement is finalized: a remembered one of an older generation
// is looked up again.
static quint64 nativeGeneration = 1;

// The snapshot's driver handle must have the type name sqlite3*, and this database must be on the
// native path; otherwise EngineError is thrown. Statements are cached per snapshot connection
// name.
sqlite3_stmt* Database::snapshotStatement(const QSqlDatabase& snapshot, const QString& sql) {
    const QVariant h = snapshot.driver()->handle();
    if (!d->handle || !h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        throw EngineError("The connection has no statements of the engine's own");
    return d->snapshotNative[snapshot.connectionName()].get(*static_cast<sqlite3* const*>(h.constData()),
                                                            sql);
}

void Database::endSnapshotStatement(const QString& connectionName, const QString& sql) {
    auto it = d->snapshotNative.find(connectionName);
    if (it == d->snapshotNative.end()) return;
    // Resetting and clearing the bindings ends any read in progress but keeps the statement
    // prepared for the next get().
    if (sqlite3_stmt* st = it->second.find(sql)) {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
}

sqlite3_stmt* NativeStatements::find(const QString& sql) const {
    auto it = bySql_.find(sql);
    return it == bySql_.end() ? nullptr : it->second->stmt;
}

// The cache is a recency list plus a map from SQL text to list node. A hit moves its node to the
// front without preparing again.
sqlite3_stmt* NativeStatements::get(sqlite3* h, const QString& sql) {
    auto it = bySql_.find(sql);
    if (it != bySql_.end()) {
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->stmt;
    }
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v3(h, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
        SQLITE_OK) {
        // The error is built from the handle before finalize. st is normally null here, and
        // finalizing a null statement does nothing.
        const EngineError err = sqliteError(h);
        sqlite3_finalize(st);
        throw err;
    }
    // At maxPrepared, the least recently used statement is finalized. Raising nativeGeneration
    // makes every Statement that remembers a pointer look it up again, because any one of them may
    // be the pointer just freed.
    if (lru_.size() >= maxPrepared) {
        ++nativeGeneration;
        sqlite3_finalize(lru_.back().stmt);
        bySql_.erase(lru_.back().sql);
        lru_.pop_back();
    }
    lru_.push_front(Entry{sql, st});
    bySql_.emplace(sql, lru_.begin());
    return st;
}

void NativeStatements::clear() {
    ++nativeGeneration;
    for (auto& e : lru_)
        sqlite3_finalize(e.stmt);
    lru_.clear();
    bySql_.clear();
}

// Only NULL, integer, float and text count as plain; anything else returns false, so the caller
// falls back to the row's value(). The text pointer lasts only until the statement steps or resets
// again.
bool NativeRow::plain(int i, Plain& out) const {
    switch (sqlite3_column_type(st_, i)) {
    case SQLITE_NULL:
        out.type = Plain::Null;
        return true;
    case SQLITE_INTEGER:
        out.type = Plain::Integer;
        out.i = sqlite3_column_int64(st_, i);
        return true;
    case SQLITE_FLOAT:
        out.type = Plain::Float;
        out.d = sqlite3_column_double(st_, i);
        return true;
    case SQLITE_TEXT:
        out.type = Plain::Text;
        out.text = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
        out.size = sqlite3_column_bytes(st_, i);
        return true;
    default:
        return false;
    }
}

EngineError sqliteError(sqlite3* db) {
    // a write that met a full disk may read as a mere I/O error
    const int code = sqlite3_system_errno(db) == ENOSPC ? SQLITE_FULL : sqlite3_extended_errcode(db);
    QSqlError e(QString(), QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::StatementError,
                QString::number(code));
    return sqliteEngine().error(e);
}

QVariant sqliteColumnValue(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, i);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                 sqlite3_column_bytes(st, i));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
    default:
        return {};
    }
}

// Both an invalid QVariant and a null one bind as SQL NULL.
void bindNative(sqlite3_stmt* st, int i, const QVariant& v) {
    if (v.isNull() || !v.isValid()) {
        sqlite3_bind_null(st, i);
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        sqlite3_bind_int64(st, i, v.toLongLong());
        return;
    case QMetaType::ULongLong:
        // A value above the signed 64-bit range wraps into a negative integer when cast.
        sqlite3_bind_int64(st, i, sqlite3_int64(v.toULongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, i, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because b is destroyed
        // when the case returns.
        sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDateTime: {
        // as Qt's driver stores them, so both paths read and compare alike
        const QByteArray t = v.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDate: {
        const QByteArray t = v.toDate().toString(Qt::ISODate).toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        // in the database's own encoding: the engine compares it without converting it first
        const QByteArray text = v.toString().toUtf8();
        sqlite3_bind_text(st, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

// The temporary Statement loses its remembered pointer on return, but the prepared statement stays
// cached under its text.
int Database::run(const QString& sql, const QVariantList& values, const RowSink& onRow, QVariant* insertId) {
    Statement s{sql};
    return run(s, values, onRow, insertId);
}

int Database::run(Statement& statement, const QVariantList& values, const RowSink& onRow,
                  QVariant* insertId) {
    const QString& sql = statement.sql;
    // Through Qt's driver, a SELECT returns 0 and leaves insertId as it was. Any other statement
    // returns numRowsAffected and sets insertId to lastInsertId.
    if (!d->handle) {
        // other engines: through Qt's driver
        QSqlQuery& q = prepared(sql);
        exec(q, values);
        int changed = 0;
        if (q.isSelect()) {
            struct QtRow : ResultRow {
                QSqlQuery* q;
                int n;
                int count() const override { return n; }
                QVariant value(int i) const override { return q->value(i); }
            } row;
            row.q = &q;
            row.n = q.record().count();
            while (q.next())
                if (onRow) onRow(row);
        } else {
            changed = q.numRowsAffected();
            if (insertId) *insertId = q.lastInsertId();
        }
        q.finish();
        return changed;
    }
    // A remembered pointer is used only when its generation is current and it belongs to this
    // handle. Otherwise it comes from the cache, prepared there if needed.
    sqlite3_stmt* st = statement.generation == nativeGeneration ? statement.native : nullptr;
    if (!st || sqlite3_db_handle(st) != d->handle) {
        try {
            st = d->native.get(d->handle, sql);
        } catch (const EngineError& err) {
            // The SQL text is added to the message, and the error's kind is kept.
            throw EngineError(QString("%1\n(%2)").arg(err.message(), sql), err.kind());
        }
        statement.native = st;
        statement.generation = nativeGeneration;
    }
    // Reset runs on every exit, including a throw from a step or from onRow, so the statement is
    // never left mid-read or holding old bindings.
    struct Reset {
        sqlite3_stmt* st;
        ~Reset() {
            sqlite3_reset(st); // ends the read: the connection sees later commits
            sqlite3_clear_bindings(st);
        }
    } reset{st};
    // SQLite numbers its parameters from 1, so values[0] binds ?1.
    for (int i = 0; i < values.size(); ++i)
        bindNative(st, i + 1, values[i]);
    // an insert sets the last row id; anything else leaves this mark
    constexpr sqlite3_int64 noInsert = std::numeric_limits<sqlite3_int64>::min();
    if (insertId) sqlite3_set_last_insert_rowid(d->handle, noInsert);
    // values are made straight from the engine's row, once
    const NativeRow row(st);
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) throw sqliteError(d->handle);
        if (onRow) onRow(row);
    }
    // run() reports sqlite3_changes only when the row's count() is 0; otherwise it returns 0.
    const int n = row.count();
    if (insertId) {
        const sqlite3_int64 id = sqlite3_last_insert_rowid(d->handle);
        *insertId = id == noInsert ? QVariant() : QVariant(qlonglong(id));
    }
    return n == 0 ? sqlite3_changes(d->handle) : 0;
}

} // namespace data
