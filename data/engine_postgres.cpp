// PostgreSQL: a server reached through Qt's driver.
#include "database_p.h"
#include "engine.h"
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <dlfcn.h>

namespace data {

namespace {

class PostgresEngine : public Engine {
public:
    QString name() const override { return "PSQL"; }

    // --- SQL words
    // Binary order and compares as on SQLite: "C" collation on every text column.
    QString collate() const override { return " COLLATE \"C\""; }
    QString nullsFirst() const override { return " NULLS FIRST"; }
    QString nullsLast() const override { return " NULLS LAST"; }
    QString nullSafeEqual(const QString& lhs, const QString& rhs) const override {
        return QString("%1 IS NOT DISTINCT FROM %2").arg(lhs, rhs);
    }
    bool insertReturning() const override { return true; }
    QStringList beginRead() const override { return {"BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"}; }
    QString exportSnapshot() const override { return "SELECT pg_export_snapshot()"; }
    QStringList joinSnapshot(const QString& id) const override {
        return {"BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY",
                QString("SET TRANSACTION SNAPSHOT '%1'").arg(QString(id).replace('\'', "''"))};
    }
    bool hasUpsert() const override { return true; }
    // a row version that the statement made without replacing one has no deleting transaction
    QString upsertAppended() const override { return "(xmax = 0)"; }
    QString autoIncrementColumn(const QString& q) const override { return q + " SERIAL PRIMARY KEY"; }
    QString keyCounterCatchUp(const QString& table, const QString& column) const override {
        auto literal = [](QString s) { return '\'' + s.replace('\'', "''") + '\''; };
        const QString qt = quote(table), qc = quote(column),
                      seq = QString("pg_get_serial_sequence(%1, %2)").arg(literal(qt), literal(column));
        return QString("SELECT setval(%1, (SELECT MAX(%2) FROM %3)) WHERE %1 IS NOT NULL AND EXISTS (SELECT "
                       "1 FROM %3)")
            .arg(seq, qc, qt);
    }
    QString textType(int size) const override { return Dialect::textType(size) + " COLLATE \"C\""; }
    QString memoType() const override { return "TEXT COLLATE \"C\""; }
    // NULLs first, as the table cursors and the queries order: one index then serves both
    // (an index in the server's default NULL order serves neither).
    QString indexColumn(const QString& q, bool text) const override {
        return (text ? q + " COLLATE \"C\"" : q) + " NULLS FIRST";
    }

    // --- Connections
    QSqlDatabase addConnection(const AliasConfig& alias, const QString& connectionName) const override {
        QSqlDatabase c = QSqlDatabase::addDatabase("QPSQL", connectionName);
        c.setHostName(alias.host);
        if (alias.port) c.setPort(alias.port);
        c.setDatabaseName(alias.database);
        c.setUserName(alias.user);
        c.setPassword(alias.password);
        // A desk that waits for a row another desk (or an import) holds gives up after the
        // same 5 s as SQLite's busy timeout, and says the database is busy. The statement
        // connections are clones and a reconnect reopens it: both keep the option.
        c.setConnectOptions("options='-c lock_timeout=5000'");
        return c;
    }
    // A connection of its own for each running statement (a clone of the main one): Qt's
    // driver streams a forward-only result row by row and drops the rest of it when another
    // statement runs on the same connection, so a query still being read would lose rows at
    // the desk's next post. Each statement runs in its own snapshot there.
    bool statementConnections() const override { return true; }
    // Whether libpq calls the connection broken (the server went away); false when that
    // cannot be told.
    bool connectionBroken(const QSqlDatabase& c) const override {
        using StatusFn = int (*)(const void*);
        static const StatusFn status = [] {
            void* lib = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
            return lib ? reinterpret_cast<StatusFn>(dlsym(lib, "PQstatus")) : nullptr;
        }();
        const void* conn = postgresHandle(c);
        return status && conn && status(conn) == 1; // CONNECTION_BAD
    }
    bool serverPreparedWrites() const override { return true; }
    // Date-times go to the server as the local date and time they hold, as text: Qt's driver
    // would send them as UTC with a time zone, which a column without one takes in the
    // server's zone. A text holding NUL would end the statement that Qt's driver writes the
    // values into.
    QVariant storable(const QVariant& v) const override {
        if (v.isNull()) return v;
        if (v.metaType().id() == QMetaType::QDateTime) {
            QDateTime dt = v.toDateTime();
            if (dt.timeSpec() != Qt::LocalTime) dt = dt.toLocalTime();
            return dt.toString("yyyy-MM-dd HH:mm:ss.zzz");
        }
        if (v.metaType().id() == QMetaType::QString && v.toString().contains(QChar(0)))
            throw EngineError(
                "A text holding a NUL character (code 0) cannot be stored. Remove the character, "
                "then try again",
                ErrorKind::InvalidValue);
        return v;
    }

    // The catalogue names a table outside the public schema as schema.table.
    QString quoteTableName(const QString& catalogueName) const override {
        const int dot = int(catalogueName.indexOf(u'.'));
        if (dot <= 0) return quote(catalogueName);
        return quote(catalogueName.left(dot)) + u'.' + quote(catalogueName.mid(dot + 1));
    }

    // --- Errors
    Failure failureOf(const QString& code, const QString&) const override {
        // the server shut the session down, or the connection itself failed
        if (code.startsWith("57P0") || code.startsWith("08")) return Failure::ConnectionLost;
        if (code == "23505") return Failure::KeyViolation;
        if (code == "40001" || code == "40P01" || code == "55P03") return Failure::Busy;
        if (code == "53100") return Failure::DiskFull;
        // a data exception (class 22), NOT NULL, CHECK
        if (code.startsWith("22") || code == "23502" || code == "23514") return Failure::InvalidValue;
        return Failure::Other;
    }
    // "Key ("Name")=(...) already exists"
    QStringList clashingFields(const QString& text) const override {
        static const QRegularExpression re("Key \\((.*)\\)=\\(");
        QStringList out;
        const auto m = re.match(text);
        if (m.hasMatch())
            for (QString c : m.captured(1).split(", ", Qt::SkipEmptyParts)) {
                c = c.trimmed();
                if (c.size() > 1 && c.startsWith('"') && c.endsWith('"'))
                    c = c.mid(1, c.size() - 2).replace("\"\"", "\"");
                out << c;
            }
        return out;
    }

    // --- Catalogue
    QStringList indexColumns(Database& db, const QString& table, const QString& index) const override {
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        q.prepare("SELECT a.attname FROM pg_index i "
                  "JOIN pg_class c ON c.oid = i.indexrelid JOIN pg_class t ON t.oid = i.indrelid "
                  "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = ANY(i.indkey) "
                  "WHERE c.relname = ? AND t.relname = ? "
                  "ORDER BY array_position(i.indkey::int2[], a.attnum)");
        q.addBindValue(index);
        q.addBindValue(table);
        if (!q.exec()) throw db.failure(q.lastError());
        QStringList fields;
        while (q.next())
            fields << q.value(0).toString();
        return fields;
    }
    QVector<QStringList> uniqueIndexes(Database& db, const QString& table) const override {
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        q.prepare("SELECT c.relname, a.attname FROM pg_index i "
                  "JOIN pg_class c ON c.oid = i.indexrelid JOIN pg_class t ON t.oid = i.indrelid "
                  "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = ANY(i.indkey) "
                  "WHERE t.relname = ? AND i.indisunique "
                  "ORDER BY c.relname, array_position(i.indkey::int2[], a.attnum)");
        q.addBindValue(db.physicalTableName(table));
        if (!q.exec()) throw db.failure(q.lastError());
        QVector<QStringList> result;
        QString current;
        while (q.next()) {
            if (result.isEmpty() || q.value(0).toString() != current) {
                result.push_back({});
                current = q.value(0).toString();
            }
            result.back() << q.value(1).toString();
        }
        return result;
    }
};

} // namespace

void* postgresHandle(const QSqlDatabase& c) {
    if (!c.isValid() || !c.driver()) return nullptr;
    const QVariant h = c.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<void* const*>(h.constData());
}

const Engine& postgresEngine() {
    static const PostgresEngine engine;
    return engine;
}

} // namespace data
