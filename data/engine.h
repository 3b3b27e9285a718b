#pragma once
// The database engines behind the aliases. What differs between them (their SQL words, how a
// connection is made, how their catalogue is read, what their errors mean) is held by one
// class per engine, as Qt's drivers hold it; the rest of the layer asks the alias's engine
// and never tells the engines apart itself. One table in engine.cpp names them by the alias
// file's driver names: adding an engine is one new class and one row there.
#include "alias.h"
#include "database.h"
#include "dialect.h"
#include "errors.h"
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct sqlite3;

namespace data {

class Engine : public Dialect {
public:
    // The engine an alias names. An alias whose driver is none of the table's is an
    // EngineError (ErrorKind::UnknownAlias) naming the alias and its driver.
    static const Engine& of(const AliasConfig& alias);
    // The engine of a driver name as an alias file may write it (any case, blanks around it
    // ignored; empty is SQLite), nullptr when the table has none.
    static const Engine* named(const QString& driver);
    // Each engine's own name, in the table's order.
    static QStringList names();

    // The engine's own name, as the alias file writes it: "SQLITE", "PSQL", "ODBC".
    virtual QString name() const = 0;

    // --- Connections
    // Makes the empty database the alias names where the engine keeps one of its own (SQLite:
    // the file, when there is none); nothing for a server's. The admin tool's: opening an
    // alias never creates a database.
    virtual void createDatabaseFile(const AliasConfig& alias) const {}
    // Makes the connection of Qt's driver called connectionName for the alias, its settings
    // given but not yet open (invalid when Qt has no such driver); EngineError when the alias
    // names no database this engine could open.
    virtual QSqlDatabase addConnection(const AliasConfig& alias, const QString& connectionName) const = 0;
    // Raises the error of a connection that did not open.
    [[noreturn]] virtual void openFailed(const AliasConfig& alias, const QSqlError& e) const;
    // Sets up a connection that has just opened; EngineError when it cannot be used.
    virtual void setUpConnection(QSqlDatabase& c, const AliasConfig& alias) const {}
    // SQLite's own handle under the connection when the layer may run statements on it
    // (Database::run()), else nullptr.
    virtual sqlite3* nativeHandle(const QSqlDatabase& c) const { return nullptr; }
    // Makes the connection called connectionName that reads a batch move's source from the
    // alias, not yet open: read only where the engine can say so (the move never changes its
    // source, nor creates a missing database). By default as addConnection().
    virtual QSqlDatabase addSourceConnection(const AliasConfig& alias, const QString& connectionName) const {
        return addConnection(alias, connectionName);
    }
    // Whether the engine's driver is code of any quality (ODBC's), kept out of the program's
    // process: a batch move's source on it is read by the source reader.
    virtual bool foreignDriver() const { return false; }
    // Whether a running statement reads on a connection of its own (else on the main one).
    virtual bool statementConnections() const { return true; }
    // Makes the connection called connectionName for one running statement, beside the
    // database's main connection, not yet open.
    virtual QSqlDatabase addStatementConnection(const QSqlDatabase& main,
                                                const QString& connectionName) const;
    // Whether the server side of the connection is known to have gone away.
    virtual bool connectionBroken(const QSqlDatabase& c) const { return false; }
    // A value as the engine stores it (EngineError for one it cannot hold).
    virtual QVariant storable(const QVariant& v) const { return v; }
    // Whether Database::runWrite() prepares its statements on the server, through the
    // engine's client library (postgresnative.cpp), rather than running them as run().
    virtual bool serverPreparedWrites() const { return false; }
    // Whether BEGIN, COMMIT and ROLLBACK run as the layer's cached statements (Database::run())
    // rather than as plain statements.
    virtual bool cachedTransactionStatements() const { return false; }

    // --- Errors
    // The engine's error as the desk reads it ("Key violation." with the fields a unique
    // index refused, the busy note, a full disk, a lost connection, else its text), with its kind.
    EngineError error(const QSqlError& e) const;

    // --- Catalogue
    // The table's columns in table order, and its one-column primary key (empty for none);
    // errors of the database's statements through db.failure().
    virtual QVector<Database::ColumnInfo> columns(Database& db, const QString& table,
                                                  QString& primaryKey) const;
    // Whether table names are the same whatever their case, so none need looking up.
    virtual bool namesIgnoreCase() const { return false; }
    // A table's name as the catalogue of Qt's driver gives it, quoted for a statement.
    virtual QString quoteTableName(const QString& catalogueName) const { return quote(catalogueName); }
    // The column that keys a row of a table without an integer primary key; empty for none.
    virtual QString rowIdColumn() const { return {}; }
    // The columns of an index of the table in order; empty when there is no such index.
    virtual QStringList indexColumns(Database& db, const QString& table, const QString& index) const;
    // The columns of each unique index of the table; none where the engine gives no catalogue.
    virtual QVector<QStringList> uniqueIndexes(Database& db, const QString& table) const { return {}; }

protected:
    // What an error of the engine means, told by its code and text.
    // InvalidValue: the row's value itself (too big, of the wrong type, refused by a column's rule).
    enum class Failure { Other, KeyViolation, Busy, DiskFull, ConnectionLost, InvalidValue };
    virtual Failure failureOf(const QString& code, const QString& text) const = 0;
    // The fields a unique index refused, as the engine's text names them.
    virtual QStringList clashingFields(const QString& text) const { return {}; }
};

} // namespace data
