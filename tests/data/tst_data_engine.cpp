// The engine: aliases, dialects, statements, and transactions grouping several posts.
#include "datatest.h"
#include "data/datasource.h"
#include "data/deferrederror.h"
#include "data/engine.h"
#include "data/errors.h"
#include "data/query.h"
#include <QFile>
#include <QSettings>
#include <QtTest>

using namespace datatest;
using data::DataSetState;

// Each private slot is one QtTest case. A slot whose name ends in _data supplies the rows that the
// slot of the same name reads with QFETCH.
class TstDataEngine : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before every test function, so each case starts from testsupport's fixed
    // formats, whatever an earlier case changed.
    void init() { testsupport::useFixedFormats(); }

    void aliasFileRoundTrip();
    void unknownAlias();
    void engineTable_data();
    void engineTable();
    void unknownDriver();
    void missingDatabaseFileIsNotCreated();
    void sqliteRunsInWalMode();
    void sqliteStatementPaths_data();
    void sqliteStatementPaths();
    void translateLocalSql_data();
    void translateLocalSql();
    void postgresDialect();
    void keyViolationText();
    void schemaQuestions();
    void groupedPostsCommitTogether();
    void rolledBackGroupRestoresEditState();
    void rollbackWhoseRestoreFailsToRead();
    void failedHistoryRowKeepsStaffRowEditing();
    void failedStatementLeavesNothingStored();
    void textComparesAndSortsInBinaryOrder_data();
    void textComparesAndSortsInBinaryOrder();
};

// Saves an alias and loads it back under another spelling, expecting every field to come back
// unchanged. Then it checks that the fixture's own alias describes the engine the fixture runs on.
void TstDataEngine::aliasFileRoundTrip() {
    testsupport::TestDatabase db;
    data::AliasConfig pg;
    pg.name = "Remote";
    pg.driver = "PSQL";
    pg.host = "db.example";
    pg.port = 5432;
    pg.database = "corvane";
    pg.user = "desk";
    pg.password = "secret";
    pg.save();
    const data::AliasConfig back = data::AliasConfig::load("remote"); // names ignore case
    QCOMPARE(back.driver, QString("PSQL"));
    QCOMPARE(back.host, QString("db.example"));
    QCOMPARE(back.port, 5432);
    QCOMPARE(back.database, QString("corvane"));
    QCOMPARE(back.user, QString("desk"));
    QCOMPARE(back.password, QString("secret"));
    // The alias file lies under the fixture's directory, so aliases saved by these tests stay
    // inside the fixture.
    QVERIFY(data::AliasConfig::configFilePath().startsWith(db.dir()));
    // On PostgreSQL the fixture's alias carries a database name and no path. On SQLite it carries
    // the fixture's file path instead.
    const data::AliasConfig main = data::AliasConfig::load(alias);
    if (db.postgres()) {
        QCOMPARE(main.driver, QString("PSQL"));
        QCOMPARE(main.database, db.postgresDatabase());
        QVERIFY(main.path.isEmpty());
    } else {
        QCOMPARE(main.driver, QString("SQLITE"));
        QCOMPARE(main.path, db.file());
    }
}

// A name with no entry in the alias file gives NoSuchAlias. That kind differs from UnknownAlias,
// which unknownDriver expects for an alias that exists but names a bad driver.
void TstDataEngine::unknownAlias() {
    testsupport::TestDatabase db;
    QCOMPARE(errorOf<data::EngineError>([] { data::Database::forAlias("Corvane1999"); }),
             QString("Unknown database alias: Corvane1999"));
    QCOMPARE(kindOf([] { data::Database::forAlias("Corvane1999"); }), data::ErrorKind::NoSuchAlias);
}

// Maps a driver as written in an alias to the engine name expected, where an empty engine means
// Engine::named returns null. The rows show that matching ignores case and surrounding blanks, and
// accepts Qt's driver names and several PostgreSQL spellings. An empty driver means SQLITE, and
// the match is exact, so SQLITE3 is refused rather than matched by prefix.
void TstDataEngine::engineTable_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("engine"); // empty: none
    QTest::newRow("SQLITE") << "SQLITE"
                            << "SQLITE";
    QTest::newRow("Qt's, lower case") << "qsqlite"
                                      << "SQLITE";
    QTest::newRow("none written") << ""
                                  << "SQLITE";
    QTest::newRow("blanks around") << " psql "
                                   << "PSQL";
    QTest::newRow("QPSQL") << "QPSQL"
                           << "PSQL";
    QTest::newRow("POSTGRES") << "Postgres"
                              << "PSQL";
    QTest::newRow("POSTGRESQL") << "POSTGRESQL"
                                << "PSQL";
    QTest::newRow("ODBC") << "odbc"
                          << "ODBC";
    QTest::newRow("QODBC") << "QODBC"
                           << "ODBC";
    QTest::newRow("unknown") << "DBASE"
                             << "";
    QTest::newRow("near a name") << "SQLITE3"
                                 << "";
}

void TstDataEngine::engineTable() {
    QFETCH(QString, driver);
    QFETCH(QString, engine);
    const data::Engine* e = data::Engine::named(driver);
    // The engine is compared by name so that a null result can be compared too, as an empty
    // string.
    QCOMPARE(e ? e->name() : QString(), engine);
    if (!e) return;
    // Looking an engine up by its own name gives back the same pointer, so engines are single
    // shared objects that may be compared by address.
    QCOMPARE(data::Engine::named(e->name()), e); // one object per engine
    // The dialect for a driver is the engine object itself, seen as a Dialect.
    QCOMPARE(data::Dialect::forDriver(driver), static_cast<const data::Dialect*>(e));
    QVERIFY(data::Engine::names().contains(engine));
}

// An alias whose driver no engine has is refused wherever it is used, naming the alias.
void TstDataEngine::unknownDriver() {
    testsupport::TestDatabase db;
    // The order of names is the order the error message below lists them in.
    QCOMPARE(data::Engine::names(), QStringList({"SQLITE", "PSQL", "ODBC"}));
    data::AliasConfig cfg;
    cfg.name = "Legacy";
    cfg.driver = "DBASE";
    cfg.path = db.dir() + "/legacy.dbf";
    cfg.save();
    // The message names the alias, the driver exactly as written, and the native path of the alias
    // file, so the user knows which line of which file to change.
    const QString expected =
        QString("The alias Legacy names an unknown database driver: 'DBASE'. Write SQLITE, "
                "PSQL or ODBC as Driver in the alias file %1")
            .arg(QDir::toNativeSeparators(data::AliasConfig::configFilePath()));
    QCOMPARE(errorOf<data::EngineError>([] { data::Database::forAlias("Legacy"); }), expected);
    QCOMPARE(kindOf([] { data::Database::forAlias("Legacy"); }), data::ErrorKind::UnknownAlias);
    // existing gives a false result for such an alias instead of throwing.
    QVERIFY(!data::Database::existing("Legacy"));
    // Creating the file for this alias is refused with the same message, and no file appears.
    QCOMPARE(errorOf<data::EngineError>([&] { cfg.createDatabaseFile(); }), expected);
    QVERIFY(!QFile::exists(cfg.path));
}

// Opening an alias whose SQLite file is missing fails with CannotOpen, and the message names both
// the alias and the file. No empty file is left behind, and only createDatabaseFile makes one,
// which then holds no tables.
void TstDataEngine::missingDatabaseFileIsNotCreated() {
    testsupport::TestDatabase db;
    data::AliasConfig cfg;
    // The alias sets no driver, so, as the "none written" row of engineTable shows, it is a SQLite
    // alias.
    cfg.name = "Gone";
    cfg.path = db.dir() + "/gone.db";
    cfg.save();
    const QString msg = errorOf<data::EngineError>([] { data::Database::forAlias("Gone"); });
    QVERIFY2(msg.contains("Gone") && msg.contains("gone.db"), qPrintable(msg));
    QCOMPARE(kindOf([] { data::Database::forAlias("Gone"); }), data::ErrorKind::CannotOpen);
    QVERIFY(!QFile::exists(cfg.path));
    cfg.createDatabaseFile(); // the admin tool's way
    QVERIFY(QFile::exists(cfg.path));
    QVERIFY(!data::Database::forAlias("Gone").tableExists("Staff"));
}

void TstDataEngine::sqliteRunsInWalMode() {
    if (testsupport::TestDatabase::onPostgres())
        QSKIP("SQLite's journal mode: the fixture's database is on PostgreSQL");
    testsupport::TestDatabase db;
    data::Database& d = data::Database::forAlias(alias);
    QSqlQuery q(d.connection());
    QVERIFY(q.exec("PRAGMA journal_mode"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("wal"));
    // BEGIN IMMEDIATE makes SQLite take the write lock when the transaction starts, not at its
    // first write.
    QCOMPARE(d.dialect().beginWrite(), QString("BEGIN IMMEDIATE"));
}

// An empty QUORVALE_SQLITE_NATIVE selects the native statement path, and "off" selects Qt's
// driver.
void TstDataEngine::sqliteStatementPaths_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("native");
    // this machine's Qt driver and the program share Debian's one libsqlite3
    QTest::newRow("shared library") << "" << true;
    QTest::newRow("through Qt's driver") << "off" << false;
}

void TstDataEngine::sqliteStatementPaths() {
    if (testsupport::TestDatabase::onPostgres())
        QSKIP("SQLite's statement paths: the database is on PostgreSQL");
    QFETCH(QString, setting);
    QFETCH(bool, native);
    // The variable is set before the fixture and forAlias, so that the connection opened here is
    // made with this setting.
    qputenv("QUORVALE_SQLITE_NATIVE", setting.toUtf8());
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    data::Database& d = data::Database::forAlias(alias);
    QCOMPARE(d.nativeStatements(), native);
    // both paths read, write and report alike
    QVariant key;
    // run returns 1 for the one inserted row and passes the generated key back through its last
    // argument.
    QCOMPARE(d.run("INSERT INTO \"Staff\" (\"Name\") VALUES (?)", {"Brennan, Martin"}, {}, &key), 1);
    QVERIFY(key.toLongLong() > 0);
    QStringList names;
    // With a row callback, run calls it once per result row, in the order the query returns them.
    d.run("SELECT \"Name\" FROM \"Staff\" ORDER BY \"Name\"", {},
          [&](const data::Database::ResultRow& row) { names << row.value(0).toString(); });
    QCOMPARE(names, (QStringList{"Abbott, Helen", "Brennan, Martin"}));
    // Both paths must turn a duplicate Name into KeyViolation, not a plain failure.
    QCOMPARE(kindOf([&] { d.run("INSERT INTO \"Staff\" (\"Name\") VALUES (?)", {"Abbott, Helen"}); }),
             data::ErrorKind::KeyViolation);
    // Closing every connection and clearing the variable means a later row or test opens a fresh
    // connection with its own setting.
    data::Database::closeAll();
    qunsetenv("QUORVALE_SQLITE_NATIVE");
}

// Local SQL, with bare or bracketed names, becomes SQL in which every identifier is quoted. String
// literals, keywords, function names and numbers stay as written, and each name keeps its case, as
// "Staff_log" shows. A bracketed name may hold blanks or be a word SQL reserves elsewhere, such as
// Date or From.
void TstDataEngine::translateLocalSql_data() {
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("translated");
    QTest::newRow("correlation name") << "SELECT Name\nFROM Staff Staff\nORDER BY Name"
                                      << "SELECT \"Name\"\nFROM \"Staff\" \"Staff\"\nORDER BY \"Name\"";
    QTest::newRow("bracketed name with a blank")
        << "SELECT Transaction_Id, [Date Left] FROM Staff_Log Staff_log"
        << "SELECT \"Transaction_Id\", \"Date Left\" FROM \"Staff_Log\" \"Staff_log\"";
    QTest::newRow("strings untouched, keywords kept")
        << "WHERE  Status = 'IN' AND Name <> 'Order by, from' "
        << "WHERE  \"Status\" = 'IN' AND \"Name\" <> 'Order by, from' ";
    QTest::newRow("qualified names") << "SELECT s.Name FROM Staff s"
                                     << "SELECT \"s\".\"Name\" FROM \"Staff\" \"s\"";
    QTest::newRow("functions and numbers")
        << "SELECT COUNT(*), UPPER(Name) FROM Dept WHERE Dept_Id > 10"
        << "SELECT COUNT(*), UPPER(\"Name\") FROM \"Dept\" WHERE \"Dept_Id\" > 10";
    QTest::newRow("names that are SQL words elsewhere")
        << "SELECT [To], [Date], [Time], [From] FROM Mess"
        << "SELECT \"To\", \"Date\", \"Time\", \"From\" FROM \"Mess\"";
}

void TstDataEngine::translateLocalSql() {
    QFETCH(QString, local);
    QFETCH(QString, translated);
    // PostgreSQL quotes with double quotes.
    QCOMPARE(data::Dialect::forDriver("PSQL")->translateLocalSql(local), translated);
    // SQLite: quoted so that a misspelt name is an error, never a text constant
    QCOMPARE(data::Dialect::forDriver("SQLITE")->translateLocalSql(local),
             QString(translated).replace('"', '`'));
}

// The PostgreSQL dialect puts COLLATE "C" on comparisons and on text columns, for example
// textType(25) gives VARCHAR(25) COLLATE "C". quote doubles inner quotes, so Message "Type"
// becomes "Message ""Type""". nullSafeEqual uses IS NOT DISTINCT FROM, which treats two NULLs as
// equal.
void TstDataEngine::postgresDialect() {
    const auto pg = data::Dialect::forDriver("PSQL");
    QCOMPARE(pg->collate(), QString(" COLLATE \"C\""));
    QCOMPARE(pg->nullsFirst(), QString(" NULLS FIRST"));
    QVERIFY(pg->insertReturning());
    QCOMPARE(pg->textType(25), QString("VARCHAR(25) COLLATE \"C\""));
    QCOMPARE(pg->quote("Message \"Type\""), QString("\"Message \"\"Type\"\"\""));
    QCOMPARE(pg->nullSafeEqual("a", "?"), QString("a IS NOT DISTINCT FROM ?"));
    const auto odbc = data::Dialect::forDriver("ODBC");
    // The ODBC dialect limits rows with the standard FETCH FIRST form.
    QCOMPARE(odbc->limit(5), QString(" FETCH FIRST 5 ROWS ONLY"));
    QVERIFY(errorOf<data::EngineError>([] { data::Dialect::forDriver("DBASE"); }).contains("DBASE"));
}

// A duplicate key is reported in words that name the column, whether the statement runs through a
// prepared query or through run. Passing a context text such as "adding a row" leaves the kind
// unchanged.
void TstDataEngine::keyViolationText() {
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    data::Database& d = data::Database::forAlias(alias);
    QSqlQuery& q = d.prepared("INSERT INTO \"Staff\" (\"Name\") VALUES (?)");
    QCOMPARE(errorOf<data::EngineError>([&] { d.exec(q, {"Abbott, Helen"}); }),
             QString("Key violation. Another row already has the same Name: enter another value"));
    QCOMPARE(kindOf([&] { d.exec(q, {"Abbott, Helen"}, "adding a row"); }), data::ErrorKind::KeyViolation);
    QCOMPARE(kindOf([&] { d.run("INSERT INTO \"Staff\" (\"Name\") VALUES (?)", {"Abbott, Helen"}); }),
             data::ErrorKind::KeyViolation);
    QSqlQuery& bad = d.prepared("SELECT 1");
    Q_UNUSED(bad);
    // A statement naming an unknown column is refused when it is prepared, and the message names
    // that column.
    QVERIFY(errorOf<data::EngineError>([&] { d.prepared("SELECT Nope FROM Staff"); }).contains("Nope"));
}

// Table names are found whatever their case, as staff_log shows. columns lists names in table
// order, blanks included. indexFields gives an index's fields in index order, and unknown names
// give NoSuchIndex or NoSuchTable.
void TstDataEngine::schemaQuestions() {
    testsupport::TestDatabase db;
    data::Database& d = data::Database::forAlias(alias);
    QVERIFY(d.tableExists("Staff"));
    QVERIFY(d.tableExists("staff_log"));
    QVERIFY(!d.tableExists("Staffs"));
    QCOMPARE(d.columns("Staff_Log").at(7), QString("Date Left"));
    QCOMPARE(d.primaryKey("Staff"), QString("Employee_No"));
    QCOMPARE(d.primaryKey("Mess"), QString("Mess_No"));
    QCOMPARE(d.primaryKey("Dept"), QString("Dept_Id"));
    QCOMPARE(d.indexFields("Staff", "NAMEIndex"), QStringList{"Name"});
    QCOMPARE(d.indexFields("Staff", "Staff#PX"),
             (QStringList{"Employee_No", "Name", "Emp_Num", "Password", "EMail"}));
    QVERIFY(errorOf<data::EngineError>([&] { d.indexFields("Staff", "Nope"); }).contains("Nope"));
    QVERIFY(errorOf<data::EngineError>([&] { d.columns("Staffs"); }).contains("Staffs"));
    QCOMPARE(kindOf([&] { d.indexFields("Staff", "Nope"); }), data::ErrorKind::NoSuchIndex);
    QCOMPARE(kindOf([&] { d.columns("Staffs"); }), data::ErrorKind::NoSuchTable);
    // Commit with no transaction started gives InvalidState.
    QCOMPARE(kindOf([&] { d.Commit(); }), data::ErrorKind::InvalidState);
    // columnInfo describes each column by position, with its size and field type.
    const auto info = d.columnInfo("Staff");
    QCOMPARE(info[1].size, 25);
    QCOMPARE(info[0].type, data::FieldType::AutoInc);
    QCOMPARE(info[2].type, data::FieldType::Float);
    QCOMPARE(info[17].type, data::FieldType::Memo);
}

// A check-out's two posts: the Staff row and its history row.
static void checkOut(data::Table& staffTable, data::Table& log) {
    // Leaves the Staff row in Edit and the history row in Insert, both unposted, so each test
    // chooses how the two posts are grouped.
    staffTable.Edit();
    staffTable.FieldByName("Status")->SetAsString("Out");
    staffTable.FieldByName("Destination")->SetAsString("Boston");
    log.Edit();
    log.Insert();
    // The history row takes its name from the Staff row being checked out.
    log.FieldByName("Name")->SetAsString(staffTable.FieldByName("Name")->AsString());
    log.FieldByName("Status")->SetAsString("Out");
}

// Inside a Transaction each Post writes its row, but nothing is final until Commit. After Commit
// both rows are stored, both datasets are back in Browse, and no transaction stays open.
void TstDataEngine::groupedPostsCommitTogether() {
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    auto s = staff();
    auto log = staffLog();
    s->Open();
    log->Open();
    checkOut(*s, *log);
    {
        // The Transaction object lives only in this block, so its destructor runs straight after
        // Commit, with nothing left to roll back.
        data::Transaction tr(data::Database::forAlias(alias));
        s->Post();
        log->Post();
        tr.Commit();
    }
    QCOMPARE(db.scalar("SELECT Status FROM Staff").toString(), QString("Out"));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff_Log").toInt(), 1);
    QCOMPARE(s->State(), DataSetState::Browse);
    QCOMPARE(log->State(), DataSetState::Browse);
    QVERIFY(!data::Database::forAlias(alias).InTransaction());
}

// A Transaction destroyed without Commit rolls back the database. Each dataset posted in the group
// goes back to the state and field values it had before its Post, so the user's input survives and
// can be posted again.
void TstDataEngine::rolledBackGroupRestoresEditState() {
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    auto s = staff();
    auto log = staffLog();
    s->Open();
    log->Open();
    checkOut(*s, *log);
    {
        data::Transaction tr(data::Database::forAlias(alias));
        s->Post();
        log->Post();
        // Post has already moved the dataset to Browse inside the group, so the rollback must undo
        // that too.
        QCOMPARE(s->State(), DataSetState::Browse);
        // no Commit: the group is rolled back
    }
    QCOMPARE(db.scalar("SELECT Status FROM Staff").toString(), QString("IN"));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff_Log").toInt(), 0);
    QCOMPARE(s->State(), DataSetState::Edit);
    QCOMPARE(s->FieldByName("Status")->AsString(), QString("Out"));
    QCOMPARE(s->FieldByName("Destination")->AsString(), QString("Boston"));
    QCOMPARE(log->State(), DataSetState::Insert);
    QCOMPARE(log->FieldByName("Name")->AsString(), QString("Abbott, Helen"));
    // posting again now stores both
    s->Post();
    log->Post();
    QCOMPARE(db.scalar("SELECT Status FROM Staff").toString(), QString("Out"));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff_Log").toInt(), 1);
    log->First();
    QVERIFY(!log->Eof());
    log->Next();
    QVERIFY(log->Eof()); // no phantom row of the rolled-back insert
}

// A window's data link that reads rows of a table that is gone when it is told of a change.
class FailingReader : public data::DataLink {
public:
    // While unarmed, read does nothing, so the reader can be attached and the datasets opened
    // without errors.
    bool armed = false;
    // Counts attempted reads, so the test can see that a dataset's restore notified its links.
    int reads = 0;
    // Both notifications go to read, so any change of state or data seen through the data source
    // runs the failing query.
    void stateChanged() override { read(); }
    void dataSetChanged() override { read(); }

private:
    void read() {
        if (!armed) return;
        ++reads;
        // The table does not exist, so run throws an error whose message contains NoSuchTable.
        data::Database::forAlias(alias).run("SELECT 1 FROM \"NoSuchTable\"", {});
    }
};

void TstDataEngine::rollbackWhoseRestoreFailsToRead() {
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    QStringList reported;
    // Collects errors held back while another exception unwinds. The lambda captures a local list
    // by reference, so the reporter is cleared at the end of this test.
    data::setDeferredErrorReporter([&](const data::Exception& e) { reported << e.message(); });
    auto s = staff();
    auto log = staffLog();
    data::DataSource sSource, logSource;
    sSource.setDataSet(s.get());
    logSource.setDataSet(log.get());
    FailingReader sReader, logReader;
    sReader.setDataSource(&sSource);
    logReader.setDataSource(&logSource);
    s->Open();
    log->Open();
    checkOut(*s, *log);
    // the save fails half way; the rollback runs while that error unwinds the stack
    QString caught;
    try {
        // The Transaction is destroyed while the thrown DatabaseError unwinds. Its restore makes
        // the armed readers throw, and an exception leaving a destructor during unwinding would
        // end the program, so the restore's errors are deferred instead.
        data::Transaction tr(data::Database::forAlias(alias));
        s->Post();
        log->Post();
        sReader.armed = logReader.armed = true;
        throw data::DatabaseError("the desk is closed");
    } catch (const data::DatabaseError& e) {
        caught = e.message();
    }
    QCOMPARE(caught, QString("the desk is closed"));   // the first error, not the restore's
    QVERIFY(sReader.reads > 0 && logReader.reads > 0); // both datasets were put back
    QCOMPARE(db.scalar("SELECT Status FROM Staff").toString(), QString("IN"));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff_Log").toInt(), 0);
    QCOMPARE(s->State(), DataSetState::Edit);
    QCOMPARE(s->FieldByName("Status")->AsString(), QString("Out"));
    QCOMPARE(log->State(), DataSetState::Insert);
    QVERIFY(!data::Database::forAlias(alias).InTransaction());
    // the failing read is reported once the event in progress has ended
    QVERIFY(reported.isEmpty());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(reported.size(), 1);
    QVERIFY2(reported.first().contains("NoSuchTable"), qPrintable(reported.first()));
    // an explicit rollback raises it, after putting every dataset back
    sReader.armed = logReader.armed = false;
    data::Database& d = data::Database::forAlias(alias);
    // This time the transaction is started on the database directly, with no Transaction object.
    d.StartTransaction();
    s->Post();
    log->Post();
    sReader.armed = logReader.armed = true;
    // The counts are reset so the check below concerns this rollback only.
    sReader.reads = logReader.reads = 0;
    QVERIFY(errorOf<data::EngineError>([&] { d.Rollback(); }).contains("NoSuchTable"));
    QVERIFY(sReader.reads > 0 && logReader.reads > 0);
    QCOMPARE(s->State(), DataSetState::Edit);
    QCOMPARE(log->State(), DataSetState::Insert);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff_Log").toInt(), 0);
    // Disarming first means that any later notification to these readers makes no failing read.
    sReader.armed = logReader.armed = false;
    data::setDeferredErrorReporter({});
}

// db.refuse makes inserts into Staff_Log fail with the given text, so Commit is never reached. The
// Transaction's destructor undoes the Staff update already posted. The Staff row is back in Edit
// with the user's values, the history row is in Insert, and no transaction stays open.
void TstDataEngine::failedHistoryRowKeepsStaffRowEditing() {
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    db.refuse("Staff_Log", "INSERT", "history refused");
    auto s = staff();
    auto log = staffLog();
    s->Open();
    log->Open();
    checkOut(*s, *log);
    const QString msg = errorOf<data::EngineError>([&] {
        data::Transaction tr(data::Database::forAlias(alias));
        s->Post();
        log->Post();
        tr.Commit();
    });
    QVERIFY2(msg.contains("history refused"), qPrintable(msg));
    QCOMPARE(db.scalar("SELECT Status FROM Staff").toString(), QString("IN"));
    QCOMPARE(s->State(), DataSetState::Edit);
    QCOMPARE(s->FieldByName("Status")->AsString(), QString("Out"));
    QCOMPARE(log->State(), DataSetState::Insert);
    QVERIFY(!data::Database::forAlias(alias).InTransaction());
}

void TstDataEngine::failedStatementLeavesNothingStored() {
    // one post is one transaction: a failing update leaves the table as it was
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    db.addStaff("Baker, Tom");
    // The refusal is tied to City being Nowhere, so the later post with Boston passes.
    db.refuse("Staff", "UPDATE", "no such city", "City", "Nowhere");
    auto s = staff();
    s->Open();
    s->Edit();
    s->FieldByName("City")->SetAsString("Nowhere");
    QVERIFY(errorOf<data::EngineError>([&] { s->Post(); }).contains("no such city"));
    QCOMPARE(s->State(), DataSetState::Edit);
    // No row has a City, so the failed update stored nothing in any row.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff WHERE City IS NOT NULL").toInt(), 0);
    // and the connection is usable: the next post goes through
    s->FieldByName("City")->SetAsString("Boston");
    s->Post();
    QCOMPARE(db.scalar("SELECT City FROM Staff WHERE Name = 'Abbott, Helen'").toString(), QString("Boston"));
}

// Expected results follow character codes, so capitals come before small letters. "SMITH, BO"
// precedes "Smith, Ann" because 'M' < 'm'. "Smith, Ann" precedes "Smythe, Bo" because 'i' < 'y',
// and "Smythe, Bo" precedes "smith, carl" because 'S' < 's'. With Name > 'Smith', "Smith, Ann"
// passes as the longer text with the same start, while "SMITH, BO" fails since 'M' < 'm'.
void TstDataEngine::textComparesAndSortsInBinaryOrder_data() {
    QTest::addColumn<QString>("how"); // table: a filter (or none); query: the stored SQL
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    const QStringList all{"SMITH, BO", "Smith, Ann", "Smythe, Bo", "smith, carl"};
    QTest::newRow("table in name order") << "table"
                                         << "" << all;
    QTest::newRow("query in name order") << "query"
                                         << "SELECT Name FROM Staff ORDER BY Name" << all;
    // Rows added without a Status have IN, so 'IN' matches the two names added with no Status, and
    // Ann's "in" does not.
    QTest::newRow("query: = keeps case") << "query"
                                         << "SELECT Name FROM Staff WHERE Status = 'IN' ORDER BY Name"
                                         << QStringList{"SMITH, BO", "Smythe, Bo"};
    QTest::newRow("query: > in code order")
        << "query"
        << "SELECT Name FROM Staff WHERE Name > 'Smith' ORDER BY Name DESC"
        << QStringList{"smith, carl", "Smythe, Bo", "Smith, Ann"};
    QTest::newRow("query: IN list keeps case")
        << "query"
        << "SELECT Name FROM Staff WHERE Status IN ('in', 'Out') ORDER BY Name"
        << QStringList{"Smith, Ann", "smith, carl"};
    QTest::newRow("table filter keeps case") << "table"
                                             << "Status = 'in'" << QStringList{"Smith, Ann"};
}

void TstDataEngine::textComparesAndSortsInBinaryOrder() {
    // The same answers on every engine, whatever the server's own collation.
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    testsupport::TestDatabase db;
    // Names and statuses differ only in case, so any case-folding collation would give other
    // answers than the expected rows.
    db.addStaff("smith, carl", {{"Status", "Out"}});
    db.addStaff("Smythe, Bo");
    db.addStaff("Smith, Ann", {{"Status", "in"}});
    db.addStaff("SMITH, BO");
    if (how == "table") {
        auto s = staff();
        if (!text.isEmpty()) {
            s->SetFilter(text);
            s->SetFiltered(true);
        }
        s->Open();
        QCOMPARE(column(*s), names);
        // Locate compares case exactly, so "smith, ann" is not found although "Smith, Ann" is
        // stored.
        QCOMPARE(s->Locate("Name", "smith, ann"), false);
        QCOMPARE(s->Locate("Name", names.last()), true);
    } else {
        // The query path runs the stored SQL through the alias, so the local SQL translation and
        // the dialect's collation are both in play.
        data::Query q("Query1");
        q.SetDatabaseName(alias);
        q.SetSQL({text});
        q.Open();
        QCOMPARE(column(q), names);
    }
}

QTEST_MAIN(TstDataEngine)
#include "tst_data_engine.moc"
