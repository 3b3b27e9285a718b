#pragma once
// Shared by the files of the database engine (connections, the native SQLite path, the
// catalogue, transactions, the engines' classes); not part of the layer's interface.
#include "database.h"
#include "dataset.h"
#include <QHash>
#include <QSqlError>
#include <QSqlField>
#include <list>
#include <sqlite3.h>
#include <unordered_map>

namespace data {

class Engine;

// The engines of the table in engine.cpp, one class each (engine_sqlite.cpp, ...).
const Engine& sqliteEngine();
const Engine& postgresEngine();
const Engine& odbcEngine();

// Prepared statements of one SQLite connection, cached by text, most recently used first.
// A cached statement is reset (its read ended) whenever it is not being stepped. clear()
// finalizes them; those left at destruction stay with their connection (one still lent to a
// query when its database closed, which steps its statement on).
class NativeStatements {
public:
    NativeStatements() = default;
    NativeStatements(const NativeStatements&) = delete;
    NativeStatements& operator=(const NativeStatements&) = delete;
    // The statement of sql, prepared on h when it is not cached (EngineError otherwise).
    sqlite3_stmt* get(sqlite3* h, const QString& sql);
    // The cached statement of sql, or nullptr.
    sqlite3_stmt* find(const QString& sql) const;
    void clear();
    static constexpr size_t maxPrepared = 512;

private:
    struct Entry {
        QString sql;
        sqlite3_stmt* stmt;
    };
    std::list<Entry> lru_;
    std::unordered_map<QString, std::list<Entry>::iterator> bySql_;
};

// Grows whenever an open database closes: a pointer to one kept from before is looked up
// again by its alias.
inline quint64 closedDatabases = 0;

struct Database::Impl {
    ~Impl() { ++closedDatabases; }
    const Engine* engine = nullptr; // the alias's
    QString connName;
    // prepared statements, most recently used first
    struct Entry {
        QString sql;
        QSqlQuery query;
    };
    std::list<Entry> lru;
    std::unordered_map<QString, std::list<Entry>::iterator> bySql;
    // the same for run() on SQLite: the engine's own statements on the driver's handle
    sqlite3* handle = nullptr;
    NativeStatements native;
    // and on each snapshot connection, by its name, for the queries' statements
    std::unordered_map<QString, NativeStatements> snapshotNative;

    // (those of a snapshot connection still lent stay: a query is stepping one of them)
    void clearNative() {
        native.clear();
        for (auto it = snapshotNative.begin(); it != snapshotNative.end();) {
            if (busySnapshots.contains(it->first)) {
                ++it;
                continue;
            }
            it->second.clear();
            it = snapshotNative.erase(it);
        }
    }
    // before a snapshot connection closes: its statements go first
    void forgetSnapshotStatements(const QString& name) {
        auto it = snapshotNative.find(name);
        if (it == snapshotNative.end()) return;
        it->second.clear();
        snapshotNative.erase(it);
    }
    // runWrite()'s statements on PostgreSQL: their names in the server's session
    QHash<QString, QByteArray> postgresPrepared;
    QHash<QString, QVector<ColumnInfo>> columnCache;
    QHash<QString, QString> pkCache;
    QHash<QString, QString> physicalNames; // lower-case name -> as spelt
    QStringList idleSnapshots, busySnapshots;
    // the read of one moment: nesting depth, whether this object began a transaction for
    // it, the snapshot others share (PostgreSQL) and the lent connections that joined it
    int readDepth = 0;
    bool readOwn = false;
    QString readSnapshot;
    QStringList joinedSnapshots;
    bool lost = false; // the server connection broke off: the next operation opens it anew
    // datasets that wrote inside the running transaction, with their state before that
    std::vector<std::pair<DataSet*, DataSet::Snapshot>> written;

    static constexpr size_t maxPrepared = 512;
};

// What a failed operation says when the connection to the server was lost.
extern const char* const lostText;
// The libpq connection (PGconn*) under a connection of Qt's PostgreSQL driver, or nullptr.
void* postgresHandle(const QSqlDatabase& c);
// The engine's last error on a native SQLite handle (a full disk told apart from other I/O errors).
EngineError sqliteError(sqlite3* db);
// A column of the native statement's current row, as Qt's driver would give it.
QVariant sqliteColumnValue(sqlite3_stmt* st, int i);
// A value bound to a native statement as Qt's driver would bind it.
void bindNative(sqlite3_stmt* st, int i, const QVariant& v);
// The current row of a native statement.
class NativeRow : public Database::ResultRow {
public:
    explicit NativeRow(sqlite3_stmt* st) : st_(st), n_(sqlite3_column_count(st)) {}
    int count() const override { return n_; }
    QVariant value(int i) const override { return sqliteColumnValue(st_, i); }
    bool plain(int i, Plain& out) const override;

private:
    sqlite3_stmt* st_;
    int n_;
};
[[noreturn]] void throwOpenError(const AliasConfig& cfg, const QSqlError& e);

// Whether run() may use the engine's own statements on the driver's handle of c: only when
// Qt's SQLite driver and this program use one and the same SQLite library (two copies in one
// process would each keep their own locks and state). Otherwise, or with
// QUORVALE_SQLITE_NATIVE=off, run() goes through Qt's driver; a differing library is noted
// in the log once.
bool nativeSqliteUsable(const QSqlDatabase& c);

// The catalogue's reading of column types.
FieldType typeFromDeclaration(const QString& decl, bool pk, int& size);
FieldType typeFromMeta(const QSqlField& f, bool pk);

} // namespace data
