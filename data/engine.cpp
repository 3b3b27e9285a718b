// The table of engines, and what the engines share: the reading of their errors and the
// catalogue as Qt's drivers give it.
#include "engine.h"
#include "database_p.h"
#include <QDir>
#include <QSqlDriver>
#include <QSqlIndex>
#include <QSqlRecord>
#include <vector>

namespace data {

namespace {

// The engines, each with the other names an alias file may give its driver (Qt's name for
// it among them). An engine's own name (Engine::name()) is the one the alias file is written with.
struct TableRow {
    // A function rather than an engine object, so that each engine is made at its first use
    // (sqliteEngine() below holds a function-local static) and not when the table is built.
    const Engine& (*engine)();
    // Compared with the trimmed, upper-cased driver name. The empty entry makes an alias with no
    // Driver at all pick SQLite.
    QStringList otherNames;
};

// Built once, at the first call. Its order is the order in which named() searches and names()
// lists the engines.
const std::vector<TableRow>& engines() {
    static const std::vector<TableRow> table = {
        {sqliteEngine, {"QSQLITE", ""}},
        {postgresEngine, {"QPSQL", "POSTGRES", "POSTGRESQL"}},
        {odbcEngine, {"QODBC"}},
    };
    return table;
}

const char* const diskFullText = "The disk that holds the database is full, so the change was not stored. "
                                 "Free some space on it, then try again";

} // namespace

const char* const lostText = "The connection to the database server was lost (the server may have been "
                             "restarted), so this operation was not completed. Try it again: the desk "
                             "connects anew";

// Example: " qpsql " becomes "QPSQL", which is not PostgreSQL's own name "PSQL" but is in its
// other names, so PostgreSQL is returned. The first matching row wins.
const Engine* Engine::named(const QString& driver) {
    const QString d = driver.trimmed().toUpper();
    for (const TableRow& row : engines()) {
        const Engine& e = row.engine();
        if (e.name() == d || row.otherNames.contains(d)) return &e;
    }
    return nullptr;
}

// With names() giving SQLITE, PSQL and ODBC, last is "ODBC" and known joins to "SQLITE, PSQL", so
// the message reads "Write SQLITE, PSQL or ODBC as Driver".
const Engine& Engine::of(const AliasConfig& alias) {
    if (const Engine* e = named(alias.driver)) return *e;
    QStringList known = names();
    const QString last = known.takeLast();
    throw EngineError(QString("The alias %1 names an unknown database driver: '%2'. Write %3 or %4 as Driver "
                              "in the alias file %5")
                          .arg(alias.name, echoed(alias.driver), known.join(", "), last,
                               QDir::toNativeSeparators(AliasConfig::configFilePath())),
                      ErrorKind::UnknownAlias);
}

// The same lookup as Engine::named(), but an unknown driver throws, naming only the driver because
// no alias is at hand.
const Dialect* Dialect::forDriver(const QString& driver) {
    if (const Engine* e = Engine::named(driver)) return e;
    throw EngineError(QString("Unknown database driver: %1").arg(driver), ErrorKind::UnknownAlias);
}

QStringList Engine::names() {
    QStringList out;
    for (const TableRow& row : engines())
        out << row.engine().name();
    return out;
}

// The default simply reports Qt's error. SQLite's override first checks for a full disk.
void Engine::openFailed(const AliasConfig& alias, const QSqlError& e) const { throwOpenError(alias, e); }

// A copy of the main connection's settings under the new name, not yet open. SQLite overrides this
// with a read-only connection.
QSqlDatabase Engine::addStatementConnection(const QSqlDatabase& main, const QString& connectionName) const {
    return QSqlDatabase::cloneDatabase(main, connectionName);
}

// The database's own text is preferred, and Qt's text is used when that is empty. The native code
// and this text together choose the case below.
EngineError Engine::error(const QSqlError& e) const {
    const QString code = e.nativeErrorCode();
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    switch (failureOf(code, text)) {
    case Failure::KeyViolation: {
        // The driver text is appended after a newline, so a field named in either text is found.
        // Empty names, such as a SQLite name with no table prefix, are dropped. Example: fields
        // Name and Dept give "...the same Name and Dept: enter another value".
        QStringList fields = clashingFields(e.databaseText() + '\n' + e.driverText());
        fields.removeAll(QString());
        if (fields.isEmpty()) return EngineError("Key violation.", ErrorKind::KeyViolation);
        // Which command drops the change depends on the window, so the advice stays with
        // what works in every one of them.
        return EngineError(QString("Key violation. Another row already has the same %1: enter another value")
                               .arg(fields.join(" and ")),
                           ErrorKind::KeyViolation);
    }
    case Failure::Busy:
        return EngineError("The database is busy: another desk is storing a change. Try again in a moment.",
                           ErrorKind::Busy);
    case Failure::DiskFull:
        // The full-disk text is shared with nothing engine-specific, so every engine gives the
        // same advice.
        return EngineError(diskFullText);
    case Failure::ConnectionLost:
        return EngineError(lostText, ErrorKind::ConnectionLost);
    case Failure::InvalidValue:
        return EngineError(text.trimmed(), ErrorKind::InvalidValue);
    case Failure::Other:
        break;
    }
    // An unclassified failure keeps the engine's own message, trimmed.
    return EngineError(text.trimmed());
}

// The catalogue is read through Qt's driver by the table's physical name, escaped. primaryKey is
// written only for a one-column primary index, so for a composite key or none it keeps whatever
// the caller passed. A size is kept for string columns only; every other column gets 0.
QVector<Database::ColumnInfo> Engine::columns(Database& db, const QString& table, QString& primaryKey) const {
    const QSqlDatabase c = db.connection();
    const QString esc = c.driver()->escapeIdentifier(db.physicalTableName(table), QSqlDriver::TableName);
    const QSqlRecord rec = c.record(esc);
    const QSqlIndex pki = c.primaryIndex(esc);
    if (pki.count() == 1) primaryKey = pki.fieldName(0);
    QVector<Database::ColumnInfo> cols;
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        Database::ColumnInfo ci;
        ci.name = f.name();
        ci.type = typeFromMeta(f, f.name() == primaryKey);
        ci.size = ci.type == FieldType::String ? f.length() : 0;
        cols << ci;
    }
    return cols;
}

// The table name is used as given, not mapped to a physical name. An index matches only when its
// name equals the primary index's name, ignoring case; any other index gives an empty list.
QStringList Engine::indexColumns(Database& db, const QString& table, const QString& index) const {
    // without a catalogue of indexes the primary key is the only one known
    const QSqlIndex pki = db.connection().primaryIndex(table);
    QStringList fields;
    if (pki.name().compare(index, Qt::CaseInsensitive) == 0)
        for (int i = 0; i < pki.count(); ++i)
            fields << pki.fieldName(i);
    return fields;
}

} // namespace data
