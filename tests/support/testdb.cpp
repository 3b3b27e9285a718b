/*
 * Gives each test its own database, built by the admin tool's schema code. When QUORVALE_TEST_PSQL
 * names a server it is a freshly created PostgreSQL database; otherwise it is a SQLite file in a
 * temporary folder, and the XDG config and data folders point there too. Tests reach it through
 * one lazily opened side connection of their own. exec, scalar, rows and column translate their
 * SQL to the PostgreSQL dialect first, while native and the insert helpers send it as written.
 * refuse and allow add and drop triggers that make the engine reject changes. The process-wide
 * fixed clock and formats live here as well.
 */
#include "tests/support/testdb.h"

#include "admin/schema_admin.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/formatsettings.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <atomic>
#include <stdexcept>

namespace testsupport {

namespace {

// Each increment gives a fresh suffix, so every Qt connection name and PostgreSQL database name
// made in this process is distinct.
std::atomic<int> rawCounter{0};

// Doubles any embedded double quote and wraps the result, so a"b becomes "a""b".
QString quoted(const QString& identifier) {
    QString s = identifier;
    s.replace('"', "\"\"");
    return '"' + s + '"';
}

// Every failure here ends in this exception, which carries the step, the driver's error text and
// the SQL, so a broken fixture stops the test with its cause.
[[noreturn]] void fail(const QString& what, const QString& sql, const QSqlError& error) {
    throw std::runtime_error(QString("%1 failed: %2\n  SQL: %3").arg(what, error.text(), sql).toStdString());
}

// Forward-only, because callers walk each result once. With binds, the statement is prepared and
// the values are bound by position in list order.
QSqlQuery run(QSqlDatabase db, const QString& sql, const QVariantList& binds) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (binds.isEmpty()) {
        // unprepared: PostgreSQL prepares no DDL
        if (!q.exec(sql)) fail("exec", sql, q.lastError());
        return q;
    }
    if (!q.prepare(sql)) fail("prepare", sql, q.lastError());
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec()) fail("exec", sql, q.lastError());
    return q;
}

// A short-lived connection to the server's maintenance database (CREATE and DROP DATABASE
// cannot run inside the database they concern).
class ServerConnection {
public:
    // Opens the database named by dbname in the settings, or "postgres" when none is given.
    ServerConnection() : name_(QString("testsupport-pg-admin-%1").arg(++rawCounter)) {
        const QVariantMap s = postgresTestSettings();
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name_);
        db.setHostName(s.value("host").toString());
        if (s.contains("port")) db.setPort(s.value("port").toInt());
        db.setUserName(s.value("user").toString());
        db.setPassword(s.value("password").toString());
        db.setDatabaseName(s.value("dbname", "postgres").toString());
        if (!db.open()) {
            const QSqlError e = db.lastError();
            // The handle is dropped before removeDatabase, since Qt warns about and keeps a
            // connection that is still referenced. The cleanup happens here because no destructor
            // runs when a constructor throws.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            fail("connect to the PostgreSQL server of QUORVALE_TEST_PSQL", QString(), e);
        }
    }
    ~ServerConnection() {
        // Passing false looks the connection up without reopening it.
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    // Executed unprepared, which CREATE and DROP DATABASE need.
    void exec(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        if (!q.exec(sql)) fail("exec", sql, q.lastError());
    }

private:
    QString name_;
};

// The moment every test starts from until setFixedNow moves it.
QDateTime defaultNow() { return QDateTime(QDate(2026, 3, 11), QTime(14, 5, 9)); }

// The tests' one clock: it says what it was set to, until set again.
class TestClock : public data::Clock {
public:
    // The only state: the time now() reports, written by setFixedNow.
    QDateTime at = defaultNow();

protected:
    QDateTime now() const override { return at; }
};

// A function-local static, so the process has exactly one clock, made on first use, and every
// fixture shares it.
const std::shared_ptr<TestClock>& testClock() {
    static const std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    return clock;
}

} // namespace

// Splits the spec on spaces into lowercase key and value at the first '='. For example, "USER=t
// dbname=q" gives user=t, dbname=q and host 127.0.0.1. A part with no '=' or starting with '=' is
// dropped.
QVariantMap postgresTestSettings() {
    QVariantMap s;
    const QString spec = qEnvironmentVariable("QUORVALE_TEST_PSQL").trimmed();
    for (const QString& part : spec.split(' ', Qt::SkipEmptyParts)) {
        const int eq = part.indexOf('=');
        if (eq > 0) s.insert(part.left(eq).toLower(), part.mid(eq + 1));
    }
    if (!spec.isEmpty() && !s.contains("host")) s.insert("host", "127.0.0.1");
    return s;
}

// Uses the same trimmed test as postgresTestSettings, so whenever this is true the settings hold a
// host.
bool TestDatabase::onPostgres() { return !qEnvironmentVariable("QUORVALE_TEST_PSQL").trimmed().isEmpty(); }

TestDatabase::TestDatabase(bool sample) {
    if (!tmp_.isValid()) throw std::runtime_error("cannot make a temporary folder");
    // Each variable's earlier state is saved before it is overwritten, so restoreEnvironment can
    // put back both its value and whether it was set at all.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        SavedVar v;
        v.name = name;
        v.set = qEnvironmentVariableIsSet(name);
        v.value = qgetenv(name);
        saved_ << v;
        qputenv(name, tmp_.path().toLocal8Bit());
    }
    try {
        if (onPostgres()) {
            // unique across the test processes that run side by side on one server
            const QString name = QString("quorvale_test_%1_%2_%3")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(++rawCounter)
                                     .arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
            ServerConnection().exec("CREATE DATABASE " + quoted(name));
            // Recorded only once CREATE has succeeded, so a failed creation leaves nothing for
            // dropPostgresDatabase to drop.
            pgDatabase_ = name;
            const QVariantMap s = postgresTestSettings();
            data::AliasConfig cfg;
            cfg.name = admin::databaseAlias;
            cfg.driver = "PSQL";
            cfg.host = s.value("host").toString();
            cfg.port = s.value("port").toInt();
            cfg.user = s.value("user").toString();
            cfg.password = s.value("password").toString();
            cfg.database = name;
            admin::initDatabase(cfg, sample);
        } else {
            file_ = tmp_.path() + "/corvane2003.db";
            admin::initDatabase(file_, sample);
        }
    } catch (...) {
        // no destructor runs for a half-made fixture
        data::Database::closeAll();
        dropPostgresDatabase();
        restoreEnvironment();
        throw;
    }
}

// Errors only warn, because this runs from the destructor, where an escaping exception would
// terminate the process.
void TestDatabase::dropPostgresDatabase() {
    if (pgDatabase_.isEmpty()) return;
    try {
        // FORCE: a connection a test left open must not keep the database alive
        ServerConnection().exec("DROP DATABASE IF EXISTS " + quoted(pgDatabase_) + " WITH (FORCE)");
    } catch (const std::exception& e) {
        qWarning("testsupport: %s", e.what());
    }
}

// SQLite gets the text unchanged. On PostgreSQL one dialect object, made on first use, rewrites
// it.
QString TestDatabase::translated(const QString& sql) const {
    if (!postgres()) return sql;
    static const auto dialect = data::Dialect::forDriver("PSQL");
    return dialect->translateLocalSql(sql);
}

TestDatabase::~TestDatabase() {
    // The application's connections are closed first, then the side connection, then the database
    // is dropped and the environment restored.
    data::Database::closeAll();
    if (!rawName_.isEmpty()) {
        {
            // The inner scope ends this handle's life before removeDatabase, for the same reason
            // as in ServerConnection.
            QSqlDatabase db = QSqlDatabase::database(rawName_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(rawName_);
    }
    dropPostgresDatabase();
    restoreEnvironment();
}

void TestDatabase::restoreEnvironment() {
    for (const SavedVar& v : saved_) {
        if (v.set)
            qputenv(v.name.constData(), v.value);
        else
            qunsetenv(v.name.constData());
    }
}

QSqlDatabase TestDatabase::raw() {
    // Opened on first use and kept under its name for every later call.
    if (rawName_.isEmpty()) {
        rawName_ = QString("testsupport-raw-%1").arg(++rawCounter);
        if (postgres()) {
            const QVariantMap s = postgresTestSettings();
            QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", rawName_);
            db.setHostName(s.value("host").toString());
            if (s.contains("port")) db.setPort(s.value("port").toInt());
            db.setUserName(s.value("user").toString());
            db.setPassword(s.value("password").toString());
            db.setDatabaseName(pgDatabase_);
            if (!db.open()) fail("open", pgDatabase_, db.lastError());
        } else {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", rawName_);
            db.setDatabaseName(file_);
            // A busy timeout of 5000 ms lets these statements wait on locks held by the
            // application's own connections instead of failing at once.
            db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
            if (!db.open()) fail("open", file_, db.lastError());
        }
    }
    return QSqlDatabase::database(rawName_);
}

// Translated on PostgreSQL; native below sends the SQL untouched, for statements already written
// for the engine in use.
void TestDatabase::exec(const QString& sql, const QVariantList& binds) { run(raw(), translated(sql), binds); }

void TestDatabase::native(const QString& sql, const QVariantList& binds) { run(raw(), sql, binds); }

QVariant TestDatabase::scalar(const QString& sql, const QVariantList& binds) {
    QSqlQuery q = run(raw(), translated(sql), binds);
    // Gives the first column of the first row, or an invalid QVariant when there is no row.
    return q.next() ? q.value(0) : QVariant();
}

QList<QVariantMap> TestDatabase::rows(const QString& sql, const QVariantList& binds) {
    QSqlQuery q = run(raw(), translated(sql), binds);
    QList<QVariantMap> result;
    while (q.next()) {
        const QSqlRecord rec = q.record();
        QVariantMap row;
        // Keyed by field name, so when two columns share a name the later one wins.
        for (int i = 0; i < rec.count(); ++i)
            row.insert(rec.fieldName(i), q.value(i));
        result << row;
    }
    return result;
}

QStringList TestDatabase::column(const QString& sql, const QVariantList& binds) {
    QSqlQuery q = run(raw(), translated(sql), binds);
    QStringList result;
    while (q.next())
        result << q.value(0).toString();
    return result;
}

void TestDatabase::insert(const QString& table, const QVariantMap& values) {
    QStringList columns, marks;
    QVariantList binds;
    // QVariantMap iterates in key order, so columns appear sorted. For example, {Name, Status}
    // gives INSERT INTO "Staff" ("Name", "Status") VALUES (?, ?).
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << quoted(it.key());
        marks << "?";
        binds << it.value();
    }
    native("INSERT INTO " + quoted(table) + " (" + columns.join(", ") + ") VALUES (" + marks.join(", ") + ")",
           binds);
}

void TestDatabase::addStaff(const QString& name, const QVariantMap& more) {
    // Defaults for a checked-in employee; any key in more replaces them.
    QVariantMap values{{"Name", name}, {"Status", "IN"}, {"Destination", "IN Office"}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    insert("Staff", values);
}

void TestDatabase::addDept(const QString& department) { insert("Dept", {{"Department", department}}); }

void TestDatabase::addDestination(const QString& destination, const QVariantMap& more) {
    QVariantMap values{{"Destination", destination}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    insert("Destination", values);
}

void TestDatabase::refuse(const QString& table, const QString& operation, const QString& message,
                          const QString& column, const QVariant& value) {
    // Trigger names run refuse_1, refuse_2 and so on across the process, so several refusals can
    // sit on one table.
    static std::atomic<int> serial{0};
    const QString name = QString("refuse_%1").arg(++serial);
    auto literal = [](QString text) { return '\'' + text.replace('\'', "''") + '\''; };
    const QString op = operation.toUpper();
    // A DELETE trigger has no NEW row, so the condition reads OLD.
    const QString row = op == "DELETE" ? "OLD" : "NEW";
    // With a column, only rows whose column equals the value as text are refused. For example,
    // Status and IN give NEW."Status" = 'IN'.
    const QString when =
        column.isEmpty() ? QString() : row + "." + quoted(column) + " = " + literal(value.toString());
    // PostgreSQL needs a trigger function that raises the message. SQLite raises it inside the
    // trigger body.
    if (postgres()) {
        native(QString("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "IF %2 THEN RAISE EXCEPTION %3; END IF; RETURN %4; END $$")
                   .arg(name, when.isEmpty() ? QString("TRUE") : when, literal(message), row));
        native(QString("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()")
                   .arg(name, op, quoted(table)));
    } else {
        native(
            QString("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, %5); END")
                .arg(name, op, quoted(table), when.isEmpty() ? QString() : "WHEN " + when, literal(message)));
    }
    // Kept so allow can find every trigger put on a table.
    refusals_ << Refusal{name, table};
}

void TestDatabase::allow(const QString& table) {
    // erase returns the next element, which keeps the walk valid while removing.
    for (auto it = refusals_.begin(); it != refusals_.end();) {
        if (it->table != table) {
            ++it;
            continue;
        }
        if (postgres()) {
            // The trigger goes before its function, because PostgreSQL refuses to drop a function
            // a trigger still uses.
            native(QString("DROP TRIGGER %1 ON %2").arg(it->name, quoted(table)));
            native(QString("DROP FUNCTION %1()").arg(it->name));
        } else {
            native(QString("DROP TRIGGER %1").arg(it->name));
        }
        it = refusals_.erase(it);
    }
}

void TestDatabase::dropTable(const QString& table) { native("DROP TABLE " + quoted(table)); }

void TestDatabase::dropIndex(const QString& index) { native("DROP INDEX " + quoted(index)); }

void useFixedFormats() {
    data::FormatSettings s;
    // Month and day without leading zeros and a two-digit year. With AP, hours are 12-hour, so
    // 14:05:09 shows as 2:05:09 PM.
    s.shortDateFormat = "M/d/yy";
    s.longTimeFormat = "h:mm:ss AP";
    s.dateSeparator = '/';
    s.timeSeparator = ':';
    s.decimalSeparator = '.';
    setFixedNow(defaultNow());
    data::setFormatSettings(s);
}

void setFixedNow(const QDateTime& now) {
    // Moves the shared clock, then installs it, so a repeat call only changes the time every
    // reader sees.
    testClock()->at = now;
    data::Clock::setInstance(testClock());
}

QDateTime fixedNow() { return testClock()->at; }

} // namespace testsupport
