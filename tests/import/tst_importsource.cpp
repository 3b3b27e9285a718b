// Importing employees from sources as users name them: a real desktop-database file through
// the mdbtools ODBC drivers (narrow and wide), table names that must never run as SQL on
// SQLite, PostgreSQL and ODBC sources, an empty source name, and alias errors that reach the
// user as they are. The .mdb file is fetched at test set-up (fetch_mdb.sh) into the build
// folder; without it these tests fail in CI and are skipped elsewhere.
#include "data/alias.h"
#include "data/database.h"
#include "data/table.h"
#include "records/importform.h"
#include "odbcconfig.h"
#include "tests/support/desk.h"
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <memory>

// Without the .mdb file a test fails in CI and is skipped elsewhere, saying why.
#define NEED_MDB()                                                                                           \
    do {                                                                                                     \
        if (!mdbMissing.isEmpty()) {                                                                         \
            if (qgetenv("CI") == "true") QFAIL(qPrintable(mdbMissing));                                      \
            QSKIP(qPrintable(mdbMissing));                                                                   \
        }                                                                                                    \
    } while (false)

using controls::ModalResult;
using controls::MsgButtons;
using controls::MsgDlgType;

// Qt Test class: each test slot runs between init and cleanup, which build a fresh Desk holding
// one employee (Abbott, Helen) and show a fresh TImportForm. initTestCase locates the .mdb file
// and writes the ODBC files once for the whole run, and cleanupTestCase undoes them.
class TestImportSource : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::Desk> desk;
    // Rebuilt in init for each test. In cleanup it is reset before Database::closeAll and before
    // the Desk, so the form's tables go before their connections.
    std::unique_ptr<TImportForm> form;
    // odbcDir is the per-process temporary folder holding the ODBC files and the SQLite source.
    // mdbFile is the expected .mdb path. mdbMissing stays empty when that file exists and
    // otherwise holds the reason NEED_MDB reports. pgSource is empty unless the run is on
    // PostgreSQL, and the PostgreSQL rows test it to decide whether to skip.
    QString odbcDir, mdbFile, mdbMissing, pgSource;
    // Written in writeOdbcConfig and restored in cleanupTestCase.
    importtest::OdbcConfig odbc;

    // The SQLite file behind the LegacyOdbc data source. The tests open it directly with QSQLITE
    // to fill and check it, while the program reaches it through ODBC.
    QString odbcSqliteFile() const { return odbcDir + "/source.db"; }

    // Connection settings for the PostgreSQL test server. Where they are read, "port" falls back
    // to 5432 and "dbname" to "postgres".
    static QVariantMap pg() { return testsupport::postgresTestSettings(); }
    // Adds and opens a QPSQL connection under the given name. If it cannot open, qFatal stops the
    // whole run rather than failing one test. Callers keep the returned handle inside braces so it
    // is gone before removeDatabase(name), which Qt warns about while a handle is still alive.
    static QSqlDatabase pgConnection(const QString& name, const QString& database) {
        QSqlDatabase c = QSqlDatabase::addDatabase("QPSQL", name);
        c.setHostName(pg().value("host").toString());
        c.setPort(pg().value("port", 5432).toInt());
        c.setUserName(pg().value("user").toString());
        c.setPassword(pg().value("password").toString());
        c.setDatabaseName(database);
        if (!c.open()) qFatal("%s", qPrintable(c.lastError().text()));
        return c;
    }
    // Runs one set-up statement on c. Any failure is fatal and prints the statement with the
    // driver's message, so a broken set-up never shows up later as a puzzling test mismatch.
    static void run(QSqlDatabase c, const QString& sql) {
        QSqlQuery q(c);
        if (!q.exec(sql)) qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }

    // Drivers and data sources in files of the test's own, read once by the driver manager.
    void writeOdbcConfig() {
        // The process id keeps two runs on one machine from sharing a folder, and pgSource below
        // from sharing a database name.
        odbcDir =
            QDir::tempPath() + QString("/quorvale-importsource-%1").arg(QCoreApplication::applicationPid());
        // Prefix of the driver libraries' folder. The library file names are appended to it
        // directly, with no separator added.
        const QByteArray& lib = importtest::odbcDrivers;
        // the README's recipe for a .mdb file, word for word
        QByteArray text = "[FruitMdb]\nDriver   = " + lib + "libmdbodbc.so\nDatabase = " + mdbFile.toUtf8() +
                          "\n\n[FruitMdbW]\nDriver   = " + lib +
                          "libmdbodbcW.so\nDatabase = " + mdbFile.toUtf8() +
                          "\n\n[LegacyOdbc]\nDriver=SQLite3\nDatabase=" + odbcSqliteFile().toUtf8() + "\n";
        // Only the PostgreSQL run adds a LegacyPg entry. Elsewhere pgSource stays empty, which
        // makes the PostgreSQL rows skip.
        if (testsupport::TestDatabase::onPostgres()) {
            pgSource = QString("quorvale_importsource_%1").arg(QCoreApplication::applicationPid());
            {
                // Connects to an existing database (dbname, default postgres), since PostgreSQL
                // will not create or drop a database from a session connected to that same
                // database.
                QSqlDatabase server =
                    pgConnection("importsource:server", pg().value("dbname", "postgres").toString());
                // Removes a leftover database of the same name, for example one from an earlier
                // run with the same pid that ended before cleanupTestCase.
                run(server, "DROP DATABASE IF EXISTS " + pgSource);
                run(server, "CREATE DATABASE " + pgSource);
            }
            // The handle went out of scope with the braces, so the connection can be removed
            // without Qt's still-in-use warning.
            QSqlDatabase::removeDatabase("importsource:server");
            // Appends the entry OdbcConfig builds for the fresh database, under the data source
            // name LegacyPg.
            text += importtest::OdbcConfig::postgresEntry("LegacyPg", pgSource);
        }
        // Installs text as the data-source configuration in odbcDir. The driver manager reads it
        // once, so this must happen before any test goes through ODBC.
        odbc.write(odbcDir, text);
    }

    // A source of the row's kind holding Staff, Secret and Canary; the name to type for it.
    QString makeSource(const QString& kind) {
        // Staff carries the columns the import reads. Secret holds a row that must never arrive.
        // Canary's single row shows afterwards, through canaries(), that no DROP reached the
        // source.
        const QString staff =
            "CREATE TABLE Staff (Employee_No INTEGER, Name VARCHAR(50), Emp_Num VARCHAR(50))";
        const QStringList statements = {staff,
                                        "INSERT INTO Staff VALUES (101, 'Dalton, Mary', '5001')",
                                        "CREATE TABLE Secret (Employee_No INTEGER, Name VARCHAR(50), Emp_Num "
                                        "VARCHAR(50))",
                                        "INSERT INTO Secret VALUES (666, 'Secret, Agent', '6666')",
                                        "CREATE TABLE Canary (Alive INTEGER)",
                                        "INSERT INTO Canary VALUES (1)"};
        // The SQLite source is rebuilt from an empty file on every call, so tables and rows from
        // an earlier test never linger.
        if (kind == "odbc sqlite") {
            QFile::remove(odbcSqliteFile());
            {
                QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "importsource:sqlite");
                c.setDatabaseName(odbcSqliteFile());
                // Opening a QSQLITE connection creates the file when it does not exist.
                c.open();
                for (const QString& s : statements)
                    run(c, s);
                c.close();
            }
            QSqlDatabase::removeDatabase("importsource:sqlite");
            return "LegacyOdbc";
        }
        // on PostgreSQL the names keep their case, as the program's own tables do
        QStringList quoted = statements;
        // Wraps each listed identifier, matched as a whole word, in double quotes. For example,
        // INSERT INTO Staff VALUES becomes INSERT INTO "Staff" VALUES, and \b keeps Name from
        // matching inside Employee_No's neighbours or longer words.
        for (QString& s : quoted)
            for (const char* name : {"Staff", "Secret", "Canary", "Employee_No", "Name", "Emp_Num", "Alive"})
                s.replace(QRegularExpression(QString("\\b%1\\b").arg(name)), QString("\"%1\"").arg(name));
        // Recreating the public schema drops every table an earlier test left in the PostgreSQL
        // source in one step.
        if (kind == "odbc postgres") {
            {
                QSqlDatabase c = pgConnection("importsource:pg", pgSource);
                run(c, "DROP SCHEMA public CASCADE");
                run(c, "CREATE SCHEMA public");
                for (const QString& s : quoted)
                    run(c, s);
            }
            QSqlDatabase::removeDatabase("importsource:pg");
            return "LegacyPg";
        }
        // the program's own database, where a statement run from the box would do most harm
        for (int i = 2; i < quoted.size(); ++i)
            desk->db().native(quoted[i]);
        // The source name typed for the program's own database in the "own database" rows.
        return "Corvane2003";
    }
    // The source's tables still there, with their rows.
    int canaries(const QString& kind) {
        if (kind == "own database") return desk->db().scalar("SELECT COUNT(*) FROM Canary").toInt();
        QSqlDatabase c;
        const QString name = "importsource:check";
        int n = -1;
        {
            if (kind == "odbc sqlite") {
                c = QSqlDatabase::addDatabase("QSQLITE", name);
                c.setDatabaseName(odbcSqliteFile());
                c.open();
            } else {
                // Any kind other than "own database" and "odbc sqlite" is taken to be the
                // PostgreSQL source.
                c = pgConnection(name, pgSource);
            }
            QSqlQuery q(c);
            // On PostgreSQL the table was created under a quoted mixed-case name. An unquoted
            // Canary would fold to lower case and not be found.
            if (q.exec(kind == "odbc sqlite" ? "SELECT COUNT(*) FROM Canary"
                                             : "SELECT COUNT(*) FROM \"Canary\"") &&
                q.next())
                n = q.value(0).toInt();
            c.close();
            // c is declared outside the braces, so it is both closed and replaced by an empty
            // handle before removeDatabase.
            c = QSqlDatabase();
        }
        QSqlDatabase::removeDatabase(name);
        return n;
    }

    // Edit1 takes the source database name and Edit2 the table name, exactly as a user would type
    // them.
    void name(const QString& database, const QString& table) {
        form->child<QLineEdit>("Edit1")->setText(database);
        form->child<QLineEdit>("Edit2")->setText(table);
    }
    // Button1 is the import button. Every answer the prompter should give must be queued before
    // this click.
    void press() { QTest::mouseClick(form->child<QPushButton>("Button1"), Qt::LeftButton); }
    // Presses "Import", says Yes and returns the summary box's text.
    QString importAny() {
        // Queues answers in order: Yes to the confirmation, then OK to an information box with any
        // text, multi-line included, so the summary can be read back afterwards.
        desk->env().prompter().expect("Import Employee Records from the Source Database?",
                                      MsgDlgType::Confirmation, MsgButtons::YesNoCancel, ModalResult::Yes);
        desk->env().prompter().expectMatching(QRegularExpression("(?s).*"), MsgDlgType::Information,
                                              MsgButtons::OK, ModalResult::OK);
        press();
        // The last text shown is the summary. value() gives an empty string if nothing was shown
        // at all, so a missing summary fails the caller's contains check instead of indexing out
        // of range.
        return desk->env().prompter().asked().value(desk->env().prompter().asked().size() - 1);
    }
    // Presses "Import", says Yes and expects the default error box with this text.
    void importFails(const QString& error) {
        desk->env().prompter().expect("Import Employee Records from the Source Database?", ModalResult::Yes);
        // Unlike importAny's pattern, the error box must carry exactly this text.
        desk->env().prompter().expect(error, MsgDlgType::Error, MsgButtons::OK, ModalResult::OK);
        press();
    }
    // Sorted by Employee_No so that two snapshots compare equal only when the same rows hold the
    // same values. Tests use this to show an import changed nothing.
    QList<QVariantMap> allStaff() { return desk->db().rows("SELECT * FROM Staff ORDER BY Employee_No"); }

private slots:
    // A missing .mdb file does not stop the run. Only the tests that use NEED_MDB report
    // mdbMissing.
    void initTestCase() {
        const QString dir = QUORVALE_MDB_DIR;
        mdbFile = dir + "/fruit.mdb";
        if (!QFile::exists(mdbFile)) {
            // why.txt, when present beside the expected file, supplies the message; otherwise the
            // message just says the file was not fetched.
            QFile why(dir + "/why.txt");
            mdbMissing = why.open(QIODevice::ReadOnly) ? QString::fromUtf8(why.readAll()).trimmed()
                                                       : QString("%1 was not fetched").arg(mdbFile);
        }
        // Runs even without the .mdb file, because the SQLite and PostgreSQL sources use the same
        // configuration.
        writeOdbcConfig();
    }
    void cleanupTestCase() {
        // Puts back the ODBC configuration that odbc.write replaced.
        odbc.restore();
        if (!pgSource.isEmpty()) {
            {
                QSqlDatabase server =
                    pgConnection("importsource:server", pg().value("dbname", "postgres").toString());
                // WITH (FORCE) drops the database even while some connection still uses it. The
                // result is not checked, unlike run().
                QSqlQuery(server).exec("DROP DATABASE IF EXISTS " + pgSource + " WITH (FORCE)");
            }
            QSqlDatabase::removeDatabase("importsource:server");
        }
        QDir(odbcDir).removeRecursively();
    }
    void init() {
        desk = std::make_unique<testsupport::Desk>();
        // Each test starts with this one employee, so "nothing imported" checks compare against a
        // size of 1 or a snapshot taken before the press.
        desk->db().addStaff("Abbott, Helen", {{"Emp_Num", 1001}, {"Department", "Sales"}});
        form = std::make_unique<TImportForm>();
        // Later tests check isVisible to show that the window stays open after a summary or an
        // error.
        form->ShowModal();
    }
    void cleanup() {
        // a source's own connection goes with its move, whatever became of the move
        for (const QString& n : QSqlDatabase::connectionNames())
            QVERIFY2(!n.startsWith("quorvale:batchmove:"), qPrintable(n));
        // Read before teardown but checked last, so the form and databases are still released when
        // an expected prompt was never shown.
        const bool answered = desk->env().prompter().verifyAllAnswered();
        form.reset();
        data::Database::closeAll();
        desk.reset();
        QVERIFY(answered);
    }

    // "Fruit": a 50-character text and ten long integers, 37 rows; "Dried": one text column,
    // 12 rows. No row has a whole number first, so none can become an employee.
    void aRealMdbFileIsReadAndItsRowsSkippedWithTheirReason_data() {
        // Each row gives the data source name, a table in the .mdb file, how many rows that table
        // holds, and the first skip reason expected in the summary.
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("firstReason");
        QTest::newRow("Fruit") << "FruitMdb"
                               << "Fruit" << 37
                               << "Row 1 (2): the record number \"Apple\" is not a whole number.";
        QTest::newRow("Dried") << "FruitMdb"
                               << "Dried" << 12
                               << "Row 1: the record number \"Apple\" is not a whole number.";
        // The same table read through the wide-character driver must yield the same summary as
        // through the narrow one.
        QTest::newRow("Fruit, wide driver")
            << "FruitMdbW"
            << "Fruit" << 37 << "Row 1 (2): the record number \"Apple\" is not a whole number.";
        // A table name containing a slash must be found exactly as typed.
        QTest::newRow("Muffin/Bread")
            << "FruitMdb"
            << "Muffin/Bread" << 13 << "Row 1: the record number \"Banana\" is not a whole number.";
    }
    void aRealMdbFileIsReadAndItsRowsSkippedWithTheirReason() {
        NEED_MDB();
        QFETCH(QString, dsn);
        QFETCH(QString, table);
        QFETCH(int, rows);
        QFETCH(QString, firstReason);
        const auto before = allStaff();
        name(dsn, table);
        const QString text = importAny();
        // Every row counts as skipped, none as added or updated, for example 37 for Fruit.
        QVERIFY2(
            text.contains(QString("Employees added: 0\nEmployees updated: 0\nRows skipped: %1\n").arg(rows)),
            qPrintable(text));
        QVERIFY2(text.contains("Skipped rows:\n" + firstReason), qPrintable(text));
        // Staff is unchanged after the summary, and the window is still shown.
        QCOMPARE(allStaff(), before);
        QVERIFY(form->isVisible());
    }

    // A table absent from the .mdb catalogue gives the exact no-table error and leaves Staff with
    // its one employee.
    void anMdbTableThatIsNotThereIsNamed() {
        NEED_MDB();
        name("FruitMdb", "Staff");
        importFails("The source database \"FruitMdb\" has no table \"Staff\".");
        QCOMPARE(allStaff().size(), 1);
    }

    // The typed table name is looked up in the source's catalogue, never run: neither a
    // second statement nor a query of another table reaches the source or the program's
    // own database.
    void aTableNameIsNeverRunAsSql_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table");
        // These are five texts: a quoted name followed by a DROP, a UNION reading Secret, a
        // bracketed name with a DROP, a bare name with a DROP, and a text that would close and
        // reopen a double-quoted name. Each is looked up as one whole table name, so none exists.
        const QStringList texts = {"\"Staff\"; DROP TABLE \"Canary\"; --",
                                   "\"Staff\" WHERE 0 UNION SELECT * FROM Secret --",
                                   "[Staff]; DROP TABLE Canary", "Staff; DROP TABLE Canary",
                                   "Staff\" WHERE 0 UNION SELECT * FROM \"Secret"};
        // Three kinds times five texts gives 15 rows, named like "odbc sqlite 3".
        for (const char* kind : {"own database", "odbc sqlite", "odbc postgres"})
            for (int i = 0; i < texts.size(); ++i)
                QTest::newRow(qPrintable(QString("%1 %2").arg(kind).arg(i + 1))) << kind << texts[i];
    }
    void aTableNameIsNeverRunAsSql() {
        QFETCH(QString, kind);
        QFETCH(QString, table);
        // pgSource is set only on the PostgreSQL run, so elsewhere the PostgreSQL rows skip.
        if (kind == "odbc postgres" && pgSource.isEmpty())
            QSKIP("an ODBC source on PostgreSQL: the PostgreSQL run");
        const QString source = makeSource(kind);
        const auto before = allStaff();
        name(source, table);
        // The error repeats the typed text exactly, quotes and semicolons included.
        importFails(QString("The source database \"%1\" has no table \"%2\".").arg(source, table));
        QCOMPARE(allStaff(), before);
        // Canary still holds its one row, so no DROP ran on the source.
        QCOMPARE(canaries(kind), 1);
    }

    // A name that needs quoting is quoted as the source's engine quotes it.
    void aTableNameWithQuotesAndBlanksIsRead_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("own database") << "own database";
        QTest::newRow("odbc sqlite") << "odbc sqlite";
    }
    void aTableNameWithQuotesAndBlanksIsRead() {
        QFETCH(QString, kind);
        const QString source = makeSource(kind);
        // In SQL the table's name is Old "Staff"; List, with the inner quotes doubled. The name
        // typed below is the plain one, so the import has to quote it itself, in the engine's own
        // way.
        const QString create =
            "CREATE TABLE \"Old \"\"Staff\"\"; List\" (Employee_No INTEGER, Name VARCHAR(50), "
            "Emp_Num VARCHAR(50))";
        const QString insert = "INSERT INTO \"Old \"\"Staff\"\"; List\" VALUES (7, 'Jones, Ada', '8001')";
        if (kind == "own database") {
            desk->db().native(create);
            desk->db().native(insert);
        } else {
            {
                // Written straight into the file behind LegacyOdbc, which makeSource has just
                // rebuilt with Staff, Secret and Canary.
                QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "importsource:sqlite");
                c.setDatabaseName(odbcSqliteFile());
                c.open();
                run(c, create);
                run(c, insert);
                c.close();
            }
            QSqlDatabase::removeDatabase("importsource:sqlite");
        }
        // The table's real name, with no SQL quoting.
        name(source, "Old \"Staff\"; List");
        const QString text = importAny();
        QVERIFY2(text.contains("Employees added: 1\n"), qPrintable(text));
        // The source's Emp_Num text '8001' must be the value now stored for Jones, Ada.
        QCOMPARE(desk->db().scalar("SELECT Emp_Num FROM Staff WHERE Name = ?", {"Jones, Ada"}).toString(),
                 QString("8001"));
    }

    // What the reader streams arrives as the source holds it: texts beyond ASCII, numbers,
    // dates and NULLs, through the wide-character PostgreSQL driver and the SQLite one alike.
    void valuesThroughTheReaderArriveIntact_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("odbc sqlite") << "odbc sqlite";
        QTest::newRow("odbc postgres") << "odbc postgres";
    }
    void valuesThroughTheReaderArriveIntact() {
        QFETCH(QString, kind);
        if (kind == "odbc postgres" && pgSource.isEmpty())
            QSKIP("an ODBC source on PostgreSQL: the PostgreSQL run");
        const QString source = makeSource(kind);
        // The identifier quote: none for SQLite, a double quote on PostgreSQL so the mixed-case
        // names keep their case.
        const QString q = kind == "odbc sqlite" ? "" : "\"";
        QStringList columns;
        for (const char* c :
             {"Employee_No INTEGER", "Name VARCHAR(50)", "Emp_Num DOUBLE PRECISION", "Password VARCHAR(8)",
              "EMail VARCHAR(50)", "Social_Security VARCHAR(12)", "Address1 VARCHAR(50)",
              "Address2 VARCHAR(50)", "City VARCHAR(50)", "State VARCHAR(2)", "ZipCode VARCHAR(12)",
              "Phone VARCHAR(50)", "Department VARCHAR(50)", "Alternate VARCHAR(13)", "Fax VARCHAR(13)",
              "DOB DATE"}) {
            const QString c8 = QString::fromLatin1(c);
            // Quotes only the column name. For example, "Emp_Num DOUBLE PRECISION" becomes
            // "Emp_Num" DOUBLE PRECISION on PostgreSQL, and section(' ', 1) keeps every word after
            // the first.
            columns << q + c8.section(' ', 0, 0) + q + ' ' + c8.section(' ', 1);
        }
        const QString table = q + "People" + q;
        // The single row mixes non-ASCII text, a double, NULLs, an empty string and a date.
        const QStringList statements = {
            "CREATE TABLE " + table + " (" + columns.join(", ") + ")",
            "INSERT INTO " + table +
                " VALUES (7, 'Ørsted, Zoë', 5001, 'pw', NULL, '', 'Nørregade 1', NULL, 'København', 'DK', "
                "'1050', '+45 3312', 'Forsyningsværk', NULL, NULL, '1970-04-02')"};
        {
            // Declared inside the braces so the handle is gone before removeDatabase.
            QSqlDatabase c;
            if (kind == "odbc sqlite") {
                c = QSqlDatabase::addDatabase("QSQLITE", "importsource:fill");
                c.setDatabaseName(odbcSqliteFile());
                c.open();
            } else {
                c = pgConnection("importsource:fill", pgSource);
            }
            for (const QString& s : statements)
                run(c, s);
            c.close();
        }
        QSqlDatabase::removeDatabase("importsource:fill");
        name(source, "People");
        const QString text = importAny();
        QVERIFY2(text.contains("Employees added: 1\n"), qPrintable(text));
        // Employee_No 7 is not in the program's Staff beforehand, which holds only Abbott, so this
        // is the imported row.
        const QVariantMap m = desk->db().rows("SELECT * FROM Staff WHERE Employee_No = 7").value(0);
        QCOMPARE(m.value("Name").toString(), QString("Ørsted, Zoë"));
        QCOMPARE(m.value("Emp_Num").toDouble(), 5001.0);
        QVERIFY(m.value("EMail").isNull());
        // The empty string given for Social_Security is expected to arrive as NULL, like EMail's
        // NULL.
        QVERIFY(m.value("Social_Security").isNull());
        QCOMPARE(m.value("City").toString(), QString("København"));
        QCOMPARE(m.value("Department").toString(), QString("Forsyningsværk"));
        // DOB is read as a date-time and compared by its date only.
        QCOMPARE(m.value("DOB").toDateTime().date(), QDate(1970, 4, 2));
    }

    // An alias of the ODBC kind names its data source; the reader reads it as any other.
    void anOdbcAliasIsReadThroughItsDataSource() {
        // The returned name is not needed: the alias below points at LegacyOdbc itself.
        makeSource("odbc sqlite");
        data::AliasConfig a;
        a.name = "LegacyAlias";
        a.driver = "ODBC";
        a.dsn = "LegacyOdbc";
        // Saving the alias lets LegacyAlias resolve through the alias file instead of as a data
        // source name.
        a.save();
        name("LegacyAlias", "Staff");
        const QString text = importAny();
        QVERIFY2(text.contains("Employees added: 1\n"), qPrintable(text));
        // 101 is Dalton's Employee_No in the source's Staff.
        QCOMPARE(desk->db().scalar("SELECT Employee_No FROM Staff WHERE Name = ?", {"Dalton, Mary"}).toInt(),
                 101);
    }

    // A reader that ends halfway (its driver failing) is an error the user reads; the
    // program stays up and keeps nothing of the move.
    void aReaderThatEndsHalfwayIsAnError() {
        const QString source = makeSource("odbc sqlite");
        {
            QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "importsource:sqlite");
            c.setDatabaseName(odbcSqliteFile());
            c.open();
            // Adds 59001 rows (1000 through 60000), each name with a random hex part, so the read
            // is still going when the reader is killed.
            run(c, "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                   "INSERT INTO Staff SELECT i, 'Person ' || i || ', ' || hex(randomblob(20)), i FROM n");
            c.close();
        }
        QSqlDatabase::removeDatabase("importsource:sqlite");
        const auto before = allStaff();
        // A zero progress delay and an interval of 100 make progress arrive early in the read.
        // Both are set back after the press.
        TImportForm::setProgressDelay(0);
        form->BatchMove1.SetProgressInterval(100);
        // at the first sign of progress, the reader is killed as a crashing driver ends it
        QTimer::singleShot(0, [] {
            const QString me = QString::number(QCoreApplication::applicationPid());
            for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
                QFile stat("/proc/" + pid + "/stat");
                if (!stat.open(QIODevice::ReadOnly)) continue;
                const QString text = QString::fromUtf8(stat.readAll());
                // A /proc stat line reads "pid (comm) state ppid …". Taking the text two
                // characters after the last ')' skips a name that may contain spaces, so field 1
                // of the rest is the parent pid.
                const QStringList after = text.mid(text.lastIndexOf(')') + 2).split(' ');
                // Kills only processes whose name starts with quorvale-source and whose parent is
                // this test process.
                if (text.contains("(quorvale-source") && after.value(1) == me) ::kill(pid.toInt(), SIGKILL);
            }
        });
        desk->env().prompter().expect("Import Employee Records from the Source Database?", ModalResult::Yes);
        // The error must name the data source and say it ended abnormally; whatever follows may
        // vary.
        desk->env().prompter().expectMatching(
            QRegularExpression("The ODBC driver of the source database LegacyOdbc failed while reading it, "
                               "and it ended abnormally.*"),
            MsgDlgType::Error, MsgButtons::OK, ModalResult::OK);
        name(source, "Staff");
        press();
        // Sets the interval back to 500 and the delay to 700 for later tests.
        form->BatchMove1.SetProgressInterval(500);
        TImportForm::setProgressDelay(700);
        // Nothing of the half-read move is kept: Staff equals the snapshot.
        QCOMPARE(allStaff(), before);
        QVERIFY(form->isVisible());
    }

    // An empty source name is told at once: no question, no trip to a driver.
    void anEmptySourceNameAsksForOne_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        // A name of only blanks must be treated like an empty one.
        QTest::newRow("blanks") << "   ";
    }
    void anEmptySourceNameAsksForOne() {
        QFETCH(QString, typed);
        name(typed, "Staff");
        // Only the error is queued, with no confirmation, so the test also shows that the question
        // is never asked.
        desk->env().prompter().expect(
            "Type the name of the source database (an alias or an ODBC data source name).", MsgDlgType::Error,
            MsgButtons::OK, ModalResult::OK);
        press();
        QCOMPARE(allStaff().size(), 1);
        QVERIFY(form->isVisible());
    }

    // Only a name that no alias has is taken for an ODBC data source; any other trouble
    // with the alias file is told as it is.
    void anAliasErrorIsToldAsItIs_data() {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("error");
        // The expected error is a regular expression, and the trailing .* allows further text.
        QTest::newRow("bad port") << "port"
                                  << "The port of alias Legacy is not a port number: 'five'.*";
        QTest::newRow("unreadable alias file") << "file"
                                               << "Cannot read the alias file .*";
    }
    void anAliasErrorIsToldAsItIs() {
        QFETCH(QString, trouble);
        QFETCH(QString, error);
        // The alias file is changed in place. The port row appends a Legacy section, and the file
        // row puts the original back at the end.
        const QString aliases = data::AliasConfig::configFilePath();
        if (trouble == "port") {
            QFile f(aliases);
            QVERIFY(f.open(QIODevice::Append));
            // An alias named Legacy whose port is not a number, so resolving Legacy fails on the
            // port.
            f.write("\n[Legacy]\nDriver=PSQL\nHost=127.0.0.1\nPort=five\nDatabase=legacy\n");
        } else {
            // the alias file replaced by a folder: it cannot be read, whoever runs the test
            QVERIFY(QFile::rename(aliases, aliases + ".kept"));
            // A folder at the file's path makes reading fail whatever permissions the user running
            // the test has.
            QVERIFY(QDir().mkpath(aliases));
        }
        name("Legacy", "Staff");
        desk->env().prompter().expect("Import Employee Records from the Source Database?", ModalResult::Yes);
        // (?s) lets .* run across line breaks in the error.
        desk->env().prompter().expectMatching(QRegularExpression("(?s)" + error), MsgDlgType::Error,
                                              MsgButtons::OK, ModalResult::OK);
        press();
        // The error must not mention ODBC, showing that a broken alias is not retried as a data
        // source name.
        QVERIFY2(!desk->env().prompter().asked().constLast().contains("ODBC"),
                 qPrintable(desk->env().prompter().asked().constLast()));
        if (trouble == "file") {
            QDir(aliases).removeRecursively();
            QVERIFY(QFile::rename(aliases + ".kept", aliases));
        }
        QCOMPARE(allStaff().size(), 1);
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every private slot in order.
QTEST_MAIN(TestImportSource)
#include "tst_importsource.moc"
