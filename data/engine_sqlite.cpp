// SQLite: a database file opened through Qt's driver, with the engine's own statements on
// its handle where both use one library.
#include "database_p.h"
#include "engine.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QStorageInfo>
#include <QUrl>
#include <cerrno>

namespace data {

namespace {

// Whether an SQLite database could not be opened because its disk is full: the engine says
// so, or an I/O error met a disk without a free byte (the working files beside the database
// cannot be made then).
bool diskFull(sqlite3* h, const QString& folder) {
    // The low byte of the extended code is the primary code, so every variant of SQLITE_FULL
    // matches, as does an OS-level ENOSPC. With a null handle, only the free space of the folder
    // decides.
    if (h && (sqlite3_system_errno(h) == ENOSPC || (sqlite3_extended_errcode(h) & 0xff) == SQLITE_FULL))
        return true;
    // Counts as full only when the folder's volume can be queried and reports exactly zero bytes
    // available.
    const QStorageInfo storage(folder);
    return storage.isValid() && storage.isReady() && storage.bytesAvailable() == 0;
}

// Reported as CannotOpen, with the folder in the platform's separators, because the user must free
// space before restarting.
[[noreturn]] void throwDiskFullOnOpen(const AliasConfig& cfg, const QString& folder) {
    throw EngineError(QString("Cannot open the database of alias %1: the disk that holds it (%2) is full. "
                              "Free some space on it, then start the program again")
                          .arg(cfg.name, QDir::toNativeSeparators(folder)),
                      ErrorKind::CannotOpen);
}

// The driver's handle counts only when its type name is exactly "sqlite3*". Any other handle, or
// an invalid one, gives nullptr.
sqlite3* handleOf(const QSqlDatabase& c) {
    const QVariant h = c.driver()->handle();
    return h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0
               ? *static_cast<sqlite3* const*>(h.constData())
               : nullptr;
}

QStringList indexInfo(Database& db, QSqlQuery& q, const QString& quotedIndex) {
    if (!q.exec(QString("PRAGMA index_info(%1)").arg(quotedIndex))) throw db.failure(q.lastError());
    QMap<int, QString> bySeq;
    while (q.next())
        bySeq.insert(q.value(0).toInt(), q.value(2).toString());
    return bySeq.values();
}

class SqliteEngine : public Engine {
public:
    QString name() const override { return "SQLITE"; }

    // --- SQL words
    QString beginWrite() const override { return "BEGIN IMMEDIATE"; }
    // A deferred read takes its snapshot at its first read: read the catalogue at once.
    QStringList beginRead() const override { return {"BEGIN", "SELECT COUNT(*) FROM sqlite_master"}; }
    bool failureEndsTransaction() const override { return false; } // only the statement is undone
    bool hasUpsert() const override { return true; }               // SQLite 3.24 and later
    // SQLite's IS treats two NULLs as equal, like IS NOT DISTINCT FROM.
    QString nullSafeEqual(const QString& lhs, const QString& rhs) const override {
        return QString("%1 IS %2").arg(lhs, rhs);
    }
    QString autoIncrementColumn(const QString& q) const override {
        return q + " INTEGER PRIMARY KEY AUTOINCREMENT";
    }
    QString floatType() const override { return "REAL"; }
    // Backticks inside the name are doubled: a`b becomes `a``b`.
    QString quoteInQuery(const QString& identifier) const override {
        QString s = identifier;
        s.replace('`', "``");
        return '`' + s + '`';
    }

    // --- Connections
    void createDatabaseFile(const AliasConfig& alias) const override {
        // Has the same no-path check as addConnection(). An existing file is left as it is.
        // Otherwise the parent folders are made and an empty file is written, which SQLite opens
        // as an empty database. If the file cannot be opened, that is reported as an AliasFile
        // error.
        if (alias.path.isEmpty())
            throw EngineError(QString("Alias %1 names no database file").arg(alias.name),
                              ErrorKind::UnknownAlias);
        if (QFileInfo::exists(alias.path)) return;
        QDir().mkpath(QFileInfo(alias.path).absolutePath());
        QFile f(alias.path);
        if (!f.open(QIODevice::WriteOnly))
            throw EngineError(
                QString("Cannot create the database file %1: %2").arg(alias.path, f.errorString()),
                ErrorKind::AliasFile);
    }
    // The checks run in order: a folder, a read-only parent folder, a read-only file, then a
    // missing path. A path that does not exist fails isFile(), skips both write checks and lands
    // on the last one.
    QSqlDatabase addConnection(const AliasConfig& alias, const QString& connectionName) const override {
        if (alias.path.isEmpty())
            throw EngineError(QString("Alias %1 names no database file").arg(alias.name),
                              ErrorKind::UnknownAlias);
        const QFileInfo fi(alias.path);
        if (fi.isDir())
            throw EngineError(QString("The database path of alias %1 is a folder, not a database file: %2. "
                                      "Point the alias at the database file itself")
                                  .arg(alias.name, alias.path),
                              ErrorKind::CannotOpen);
        if (fi.isFile() && !QFileInfo(fi.absolutePath()).isWritable())
            // the engine keeps its working files beside the database, even to read it
            throw EngineError(
                QString("Cannot open the database of alias %1: its folder %2 is read-only, and the "
                        "database engine must write its working files there even to read. "
                        "Ask for write access to the folder, or move the database to a "
                        "folder you may write to")
                    .arg(alias.name, QDir::toNativeSeparators(fi.absolutePath())),
                ErrorKind::CannotOpen);
        if (fi.isFile() && !fi.isWritable())
            throw EngineError(QString("Cannot open the database of alias %1: the file %2 is read-only. "
                                      "Ask for write access to it")
                                  .arg(alias.name, QDir::toNativeSeparators(fi.absoluteFilePath())),
                              ErrorKind::CannotOpen);
        if (!fi.exists() || !fi.isFile())
            throw EngineError(
                QString("The database file of alias %1 does not exist: %2").arg(alias.name, alias.path),
                ErrorKind::CannotOpen);
        // mode=rw: never create a missing file behind the user's back
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", connectionName);
        // Fully encoded, so a '?' or '#' in the file name is escaped and the appended "?mode=rw"
        // is the URI's only query. QSQLITE_OPEN_URI makes the driver read it as a URI, and busy
        // writers are waited on for up to 5000 ms.
        c.setDatabaseName(QUrl::fromLocalFile(fi.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                          "?mode=rw");
        c.setConnectOptions("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000");
        return c;
    }
    // read only: the move never changes its source, nor creates a missing file
    QSqlDatabase addSourceConnection(const AliasConfig& alias, const QString& connectionName) const override {
        // A plain path rather than a URI; read-only mode comes from the connect option.
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", connectionName);
        c.setDatabaseName(alias.path);
        c.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000");
        return c;
    }
    // The connection never opened, so there is no handle to ask and only the folder's free space
    // can reveal a full disk.
    void openFailed(const AliasConfig& alias, const QSqlError& e) const override {
        const QString folder = QFileInfo(alias.path).absolutePath();
        if (diskFull(nullptr, folder)) throwDiskFullOnOpen(alias, folder);
        throwOpenError(alias, e);
    }
    void setUpConnection(QSqlDatabase& c, const AliasConfig& alias) const override {
        QSqlQuery q(c);
        // WAL: readers keep their snapshot while a writer commits; a query that is still
        // being read does not block the desk's posts.
        if (!q.exec("PRAGMA journal_mode=WAL") || !q.exec("PRAGMA foreign_keys=OFF")) {
            const QString folder = QFileInfo(alias.path).absolutePath();
            if (diskFull(handleOf(c), folder)) throwDiskFullOnOpen(alias, folder);
            throwOpenError(alias, q.lastError());
        }
    }
    // The handle is offered only when nativeSqliteUsable() also accepts the connection.
    sqlite3* nativeHandle(const QSqlDatabase& c) const override {
        sqlite3* h = handleOf(c);
        return h && nativeSqliteUsable(c) ? h : nullptr;
    }
    // A second, read-only connection to the file: an unfinished statement keeps the snapshot
    // it started with.
    QSqlDatabase addStatementConnection(const QSqlDatabase& main,
                                        const QString& connectionName) const override {
        // the main connection's file (a '?' within its name is written %3F)
        const QString uri = main.databaseName().section('?', 0, 0);
        QSqlDatabase s = QSqlDatabase::addDatabase("QSQLITE", connectionName);
        s.setDatabaseName(uri + "?mode=ro");
        s.setConnectOptions("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000");
        return s;
    }
    bool cachedTransactionStatements() const override { return true; }

    // --- Errors
    Failure failureOf(const QString& code, const QString& text) const override {
        // The native code is compared as the driver gives it as text. The message tests also catch
        // these failures when the code is not one listed.
        if (code == "2067" || code == "1555" || text.contains("UNIQUE constraint failed"))
            return Failure::KeyViolation;
        if (code == "5" || code == "517" || code == "261" || code == "6" ||
            text.contains("database is locked"))
            return Failure::Busy;
        if (code == "13") return Failure::DiskFull;
        // too big, datatype mismatch, NOT NULL, CHECK, a STRICT column's type
        if (code == "18" || code == "20" || code == "1299" || code == "275" || code == "3091")
            return Failure::InvalidValue;
        return Failure::Other;
    }
    // "UNIQUE constraint failed: Staff.Name, Staff.Dept"
    QStringList clashingFields(const QString& text) const override {
        // The capture stops at a newline, so the driver text that error() appends is not read.
        // "UNIQUE constraint failed: Staff.Name, Staff.Dept" gives Name and Dept. A name with no
        // table prefix gives an empty string, which error() drops.
        static const QRegularExpression re("UNIQUE constraint failed: ([^\n]*)");
        QStringList out;
        const auto m = re.match(text);
        if (m.hasMatch())
            for (const QString& c : m.captured(1).split(", ", Qt::SkipEmptyParts))
                out << c.section('.', 1).trimmed();
        return out;
    }

    // --- Catalogue
    QVector<Database::ColumnInfo> columns(Database& db, const QString& table,
                                          QString& primaryKey) const override {
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        if (!q.exec(QString("PRAGMA table_info(%1)").arg(quote(table)))) throw db.failure(q.lastError());
        QVector<Database::ColumnInfo> cols;
        QStringList pks;
        while (q.next()) {
            Database::ColumnInfo ci;
            ci.name = q.value(1).toString();
            const bool isPk = q.value(5).toInt() > 0;
            ci.type = typeFromDeclaration(q.value(2).toString(), isPk, ci.size);
            if (isPk) pks << ci.name;
            cols << ci;
        }
        // Only a one-column key is reported. For a composite key or none, primaryKey is left as
        // passed and any AutoInc column is read as a plain Integer. Example: a key over A and B
        // leaves primaryKey untouched.
        if (pks.size() == 1)
            primaryKey = pks.first();
        else
            for (auto& c : cols)
                if (c.type == FieldType::AutoInc) c.type = FieldType::Integer;
        return cols;
    }
    bool namesIgnoreCase() const override { return true; }
    // a table made without an integer key still has its row id
    QString rowIdColumn() const override { return "rowid"; }
    QStringList indexColumns(Database& db, const QString& table, const QString& index) const override {
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        q.prepare("SELECT name FROM sqlite_master WHERE type = 'index' AND lower(tbl_name) = lower(?) "
                  "AND name = ? COLLATE NOCASE");
        q.addBindValue(table);
        q.addBindValue(index);
        if (!q.exec()) throw db.failure(q.lastError());
        if (!q.next()) return {};
        const QString real = q.value(0).toString();
        q.finish();
        return indexInfo(db, q, quote(real));
    }
    QVector<QStringList> uniqueIndexes(Database& db, const QString& table) const override {
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        QStringList names;
        if (!q.exec(QString("PRAGMA index_list(%1)").arg(quote(db.physicalTableName(table)))))
            throw db.failure(q.lastError());
        while (q.next())
            if (q.value(2).toInt() == 1) names << q.value(1).toString();
        QVector<QStringList> result;
        for (const QString& n : names)
            result << indexInfo(db, q, quote(n));
        return result;
    }
};

} // namespace

// A single engine, made at the first call and shared by every alias that names SQLite.
const Engine& sqliteEngine() {
    static const SqliteEngine engine;
    return engine;
}

} // namespace data
