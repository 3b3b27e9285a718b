// Importing employees: the question, the move from a source named by an alias or an ODBC
// data source name and a table name, updates by record number, rows skipped for a clash or
// a bad value and counted in the summary box, texts cut to Staff's widths, the engine's
// error for an unknown source, and Cancel rolling the whole move back. Real sources: an
// SQLite alias, ODBC over an SQLite file, and ODBC over the tests' PostgreSQL server (when
// the suite runs there), registered in an odbc.ini of the test's own.
#include "controls/db/dbcontrols.h"
#include "data/database.h"
#include "data/table.h"
#include "records/importform.h"
#include "odbcconfig.h"
#include "tests/support/desk.h"
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>
#include <memory>

using controls::ModalResult;
using controls::MsgButtons;
using controls::MsgDlgType;

namespace {

// Thirteen columns in the order the import fills Staff's fields by position.
// thirteenColumnsFillTheFirstThirteenFields checks that each one lands where expected.
const char* const sourceColumns =
    "Employee_No INTEGER PRIMARY KEY, Name VARCHAR(50), Emp_Num VARCHAR(50), Password VARCHAR(8), "
    "Email VARCHAR(50), Social_Security VARCHAR(12), Address1 VARCHAR(50), Address2 VARCHAR(50), "
    "City VARCHAR(50), State VARCHAR(2), ZipCode VARCHAR(12), Phone VARCHAR(50), Department VARCHAR(50)";

// Builds one row position by position to match sourceColumns: 0 number, 1 name, 2 Emp_Num, 3
// password, 4 e-mail, 6 Address1, 11 Phone, 12 Department. Tests change single entries by these
// indexes. Password and e-mail are built from the number, so they differ between rows.
QVariantList person(int no, const QString& name, const QString& empNum, const QString& dept = "Sales") {
    return {no,
            name,
            empNum,
            QString("pw%1").arg(no),
            QString("e%1@example.com").arg(no),
            "123-45-6789",
            QString("%1 Main Street").arg(no),
            "Suite 4",
            "Springfield",
            "IL",
            "62701",
            "(217)555-0100",
            dept};
}

// A source database: an SQLite file, or a database on the tests' PostgreSQL server.
class Source {
public:
    // The interface the tests fill a source through. create and insert build their SQL on exec and
    // ref alone.
    virtual ~Source() = default;
    // The default for binds belongs to this declaration only. A call through a SqlSource pointer
    // must pass binds itself, as makeSource does with {}.
    virtual void exec(const QString& sql, const QVariantList& binds = {}) = 0;
    // The name the user types into "Source Database Name".
    virtual QString databaseName() const = 0;

    // The table's name in SQL: as the user types it.
    virtual QString ref(const QString& table) const { return table; }
    // The table name goes through ref, so a source that quotes names creates the table under
    // exactly the case given.
    void create(const QString& table, const QString& columns) {
        exec(QString("CREATE TABLE %1 (%2)").arg(ref(table), columns));
    }
    // One "?" for each value, bound by position. A person row therefore needs all thirteen columns
    // of sourceColumns.
    void insert(const QString& table, const QVariantList& values) {
        QStringList marks;
        for (int i = 0; i < values.size(); ++i)
            marks << "?";
        exec(QString("INSERT INTO %1 VALUES (%2)").arg(ref(table), marks.join(", ")), values);
    }
};

// A source reached through a connection of the test's own: an SQLite file, or a database on
// the tests' PostgreSQL server.
class SqlSource : public Source {
public:
    // Keeps only the connection's name and looks the connection up on each use. A source that
    // cannot open ends the whole run through qFatal.
    SqlSource(QSqlDatabase c, QString name, bool quoteNames)
        : name_(std::move(name)), conn_(c.connectionName()), quote_(quoteNames) {
        if (!c.open()) qFatal("cannot open the source: %s", qPrintable(c.lastError().text()));
    }
    // database(conn_, false) finds the connection without opening it. It is closed before
    // removeDatabase drops it from Qt's list.
    ~SqlSource() override {
        QSqlDatabase::database(conn_, false).close();
        QSqlDatabase::removeDatabase(conn_);
    }
    // Statements without binds run directly and all others are prepared. Any failure throws with
    // the driver's message, so a broken setup step cannot pass silently.
    void exec(const QString& sql, const QVariantList& binds) override {
        QSqlQuery q(QSqlDatabase::database(conn_, false));
        bool ok = false;
        if (binds.isEmpty()) {
            ok = q.exec(sql); // statements that PostgreSQL does not prepare (DDL)
        } else {
            q.prepare(sql);
            for (const auto& b : binds)
                q.addBindValue(b);
            ok = q.exec();
        }
        if (!ok) throw std::runtime_error(q.lastError().text().toStdString());
    }
    QString databaseName() const override { return name_; }
    // PostgreSQL folds unquoted names to lower case, so quoting keeps a name such as "OldStaff" as
    // the user types it into the form.
    QString ref(const QString& table) const override { return quote_ ? '"' + table + '"' : table; }

private:
    QString name_, conn_;
    bool quote_;
};

} // namespace

// Imports into the desk's Staff table through TImportForm. Each test answers the dialogs it
// expects through the prompter and reads Staff afterwards.
class TestImport : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::Desk> desk;
    std::unique_ptr<TImportForm> form;
    // Folder of the run's odbcinst.ini, odbc.ini and the SQLite file behind the LegacyOdbc data
    // source.
    QString odbcDir;
    importtest::OdbcConfig odbc;
    // Set only while aFullDiskRollsTheWholeImportBack has a disk mounted. cleanup unmounts it and
    // clears the field.
    QString smallDisk; // a small disk mounted for one test

    // The ODBC configuration of the test: drivers and data sources in files of its own, one
    // set for the whole run (the driver manager reads them once), with sources at fixed places
    // that every test makes afresh.
    QString odbcSourceFile() const { return odbcDir + "/odbc-source.db"; }
    // Empty unless the desk runs on PostgreSQL. PostgreSQL source kinds are skipped while it is
    // empty.
    QString pgSourceDatabase;

    // The folder and the PostgreSQL source database are both named by process id, so two runs on
    // one machine keep apart. LegacyOdbc always points at odbcSourceFile. LegacyPg is written only
    // when a server is there.
    void writeOdbcConfig() {
        odbcDir =
            QDir::tempPath() + QString("/quorvale-import-odbc-%1").arg(QCoreApplication::applicationPid());
        QByteArray text = "[LegacyOdbc]\nDriver=SQLite3\nDatabase=" + odbcSourceFile().toUtf8() + "\n";
        if (testsupport::TestDatabase::onPostgres()) {
            const QVariantMap pg = testsupport::postgresTestSettings();
            pgSourceDatabase = QString("quorvale_import_source_%1").arg(QCoreApplication::applicationPid());
            {
                QSqlDatabase server =
                    pgConnection("quorvale:import:server", pg.value("dbname", "postgres").toString());
                QSqlQuery q(server);
                // Dropping first clears a database that an earlier run with the same process id
                // may have left behind.
                q.exec("DROP DATABASE IF EXISTS " + pgSourceDatabase);
                if (!q.exec("CREATE DATABASE " + pgSourceDatabase))
                    qFatal("%s", qPrintable(q.lastError().text()));
            }
            QSqlDatabase::removeDatabase("quorvale:import:server");
            text += importtest::OdbcConfig::postgresEntry("LegacyPg", pgSourceDatabase);
        }
        odbc.write(odbcDir, text);
    }
    // Opens a PostgreSQL connection with the tests' settings, with port 5432 when none is given. A
    // failure ends the run through qFatal.
    static QSqlDatabase pgConnection(const QString& name, const QString& database) {
        const QVariantMap pg = testsupport::postgresTestSettings();
        QSqlDatabase c = QSqlDatabase::addDatabase("QPSQL", name);
        c.setHostName(pg.value("host").toString());
        c.setPort(pg.value("port", 5432).toInt());
        c.setUserName(pg.value("user").toString());
        c.setPassword(pg.value("password").toString());
        c.setDatabaseName(database);
        if (!c.open()) qFatal("%s", qPrintable(c.lastError().text()));
        return c;
    }

    // Returns an empty source of one kind. "sqlite alias" saves the alias Legacy over a new file.
    // "odbc sqlite" opens the same file LegacyOdbc names. "odbc postgres" uses the data source
    // LegacyPg. "postgres alias" saves LegacyPgAlias over the same server database.
    std::unique_ptr<Source> makeSource(const QString& kind) {
        if (kind == "sqlite alias") {
            data::AliasConfig a;
            a.name = "Legacy";
            a.path = desk->db().dir() + "/legacy.db";
            // The file is made before the test's own connection opens it, so the alias and the
            // test see the same database.
            a.createDatabaseFile();
            a.save();
            QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "source:Legacy");
            c.setDatabaseName(a.path);
            return std::make_unique<SqlSource>(c, "Legacy", false);
        }
        if (kind == "odbc sqlite") {
            // The test writes this file directly with QSQLITE, while the import reaches it only
            // through the ODBC data source.
            QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "source:LegacyOdbc");
            c.setDatabaseName(odbcSourceFile());
            return std::make_unique<SqlSource>(c, "LegacyOdbc", false);
        }
        // Any kind not matched above is a PostgreSQL source named LegacyPg, the data source
        // written in writeOdbcConfig.
        QString name = "LegacyPg";
        if (kind == "postgres alias") {
            const QVariantMap pg = testsupport::postgresTestSettings();
            data::AliasConfig a;
            a.name = name = "LegacyPgAlias";
            a.driver = "PSQL";
            a.host = pg.value("host").toString();
            a.port = pg.value("port", 5432).toInt();
            a.user = pg.value("user").toString();
            a.password = pg.value("password").toString();
            a.database = pgSourceDatabase;
            a.save();
        }
        auto s = std::make_unique<SqlSource>(pgConnection("source:" + name, pgSourceDatabase), name, true);
        // The PostgreSQL database lasts the whole run, unlike the SQLite files, so each test drops
        // and recreates its schema to start empty.
        s->exec("DROP SCHEMA public CASCADE", {});
        s->exec("CREATE SCHEMA public", {});
        return s;
    }

    // The data column for tests that run once per source kind.
    void addSourceKinds() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sqlite alias") << "sqlite alias";
        QTest::newRow("odbc sqlite") << "odbc sqlite";
        QTest::newRow("odbc postgres") << "odbc postgres";
        QTest::newRow("postgres alias") << "postgres alias";
    }
    // Returns null for a PostgreSQL kind when no server database was made, and the caller skips
    // with QSKIP.
    std::unique_ptr<Source> sourceOfRow() {
        QFETCH(QString, kind);
        if (kind.contains("postgres") && pgSourceDatabase.isEmpty()) return nullptr;
        return makeSource(kind);
    }

    // Presses "Import", says Yes and expects the default error box matching pattern.
    void expectImportError(const QString& pattern) {
        // This expect passes no type or buttons, only the question and the answer Yes.
        desk->env().prompter().expect("Import Employee Records from the Source Database?", ModalResult::Yes);
        // "(?s)" lets "." match line breaks too, so a pattern can span a message of several lines.
        desk->env().prompter().expectMatching(QRegularExpression("(?s)" + pattern), MsgDlgType::Error,
                                              MsgButtons::OK, ModalResult::OK);
        QTest::mouseClick(form->child<QPushButton>("Button1"), Qt::LeftButton);
    }
    // The import window made anew (after its database moved).
    void reopenForm() {
        // A new form opens its tables anew, so it sees the database where the alias now points.
        form = std::make_unique<TImportForm>();
        form->ShowModal();
    }

    // Edit1 takes the source database name, an alias or an ODBC data source. Edit2 takes the table
    // name.
    void name(const QString& database, const QString& table) {
        form->child<QLineEdit>("Edit1")->setText(database);
        form->child<QLineEdit>("Edit2")->setText(table);
    }
    // Presses "Import", says Yes and expects the summary box with this text.
    void import(const QString& summary) {
        // Expectations are queued in the order the dialogs appear: first the question, then the
        // summary.
        desk->env().prompter().expect("Import Employee Records from the Source Database?",
                                      MsgDlgType::Confirmation, MsgButtons::YesNoCancel, ModalResult::Yes);
        desk->env().prompter().expect(summary, MsgDlgType::Information, MsgButtons::OK, ModalResult::OK);
        QTest::mouseClick(form->child<QPushButton>("Button1"), Qt::LeftButton);
    }
    // Imports and returns the summary box's text, whatever it is.
    QString importAny() {
        desk->env().prompter().expect("Import Employee Records from the Source Database?",
                                      MsgDlgType::Confirmation, MsgButtons::YesNoCancel, ModalResult::Yes);
        desk->env().prompter().expectMatching(QRegularExpression("(?s).*"), MsgDlgType::Information,
                                              MsgButtons::OK, ModalResult::OK);
        QTest::mouseClick(form->child<QPushButton>("Button1"), Qt::LeftButton);
        // asked() lists the texts of the dialogs shown. value() returns an empty string when the
        // index is out of range.
        return desk->env().prompter().asked().value(desk->env().prompter().asked().size() - 1);
    }
    // counts(3, 0, 0) gives the summary's first three lines. Skipped rows and renames follow after
    // a blank line.
    static QString counts(int added, int updated, int skipped) {
        return QString("Import finished.\n\nEmployees added: %1\nEmployees updated: %2\nRows skipped: %3")
            .arg(added)
            .arg(updated)
            .arg(skipped);
    }
    int staffCount() { return desk->db().scalar("SELECT COUNT(*) FROM Staff").toInt(); }
    // value(0) gives an empty map when no row has that name, so isEmpty() means not stored.
    QVariantMap staff(const QString& name) {
        return desk->db().rows("SELECT * FROM Staff WHERE Name = ?", {name}).value(0);
    }

    // Employees 101 to 103 with Emp_Num 5001 to 5003. Only Evans is in Legal.
    void fillThree(Source& s, const QString& table = "Staff") {
        s.create(table, sourceColumns);
        s.insert(table, person(101, "Dalton, Mary", "5001"));
        s.insert(table, person(102, "Evans, Paul", "5002", "Legal"));
        s.insert(table, person(103, "Fisher, Joan", "5003"));
    }

private slots:
    // The ODBC files are written once for the whole run, before any test.
    void initTestCase() { writeOdbcConfig(); }
    void cleanupTestCase() {
        // The environment variables go back first. The PostgreSQL database is then dropped WITH
        // (FORCE) so that sessions still open to it do not block the drop.
        odbc.restore();
        if (!pgSourceDatabase.isEmpty()) {
            {
                QSqlDatabase server =
                    pgConnection("quorvale:import:server",
                                 testsupport::postgresTestSettings().value("dbname", "postgres").toString());
                QSqlQuery(server).exec("DROP DATABASE IF EXISTS " + pgSourceDatabase + " WITH (FORCE)");
            }
            QSqlDatabase::removeDatabase("quorvale:import:server");
        }
        QDir(odbcDir).removeRecursively();
    }
    void init() {
        // Removed before each test so that an "odbc sqlite" source starts as an empty file.
        QFile::remove(odbcSourceFile());
        desk = std::make_unique<testsupport::Desk>();
        // The one existing employee, number 1. Its name, Emp_Num, password and e-mail are the
        // values the clash tests copy into source rows.
        desk->db().addStaff("Abbott, Helen", {{"Emp_Num", 1001},
                                              {"Password", "abbott"},
                                              {"EMail", "helen@example.com"},
                                              {"Department", "Sales"}});
        form = std::make_unique<TImportForm>();
        form->ShowModal();
    }
    void cleanup() {
        // The prompter's verdict is taken first but checked last. A failing QVERIFY returns at
        // once, and the form, the connections, the mount and the desk must be torn down anyway.
        const bool answered = desk->env().prompter().verifyAllAnswered();
        form.reset();
        // All database connections close before the small disk is unmounted.
        data::Database::closeAll();
        if (!smallDisk.isEmpty()) {
            QProcess::execute("umount", {smallDisk});
            smallDisk.clear();
        }
        desk.reset();
        // Puts back the delay that the cancel and lost-connection tests set to 0.
        TImportForm::setProgressDelay(700);
        QVERIFY(answered);
    }

    void theWindowAsLaidOut() {
        QCOMPARE(form->windowTitle(), QString("Employee Import"));
        QCOMPARE(form->child<QLineEdit>("Edit1")->text(), QString());
        QCOMPARE(form->child<QLineEdit>("Edit2")->text(), QString("Staff"));
        QCOMPARE(form->child<QPushButton>("Button1")->text(), QString("Import"));
        QCOMPARE(form->child<QPushButton>("BitBtn1")->text(), QString("&Main Menu"));
        // The source table stays closed until an import opens it.
        QVERIFY(!form->table("SourceTable").Active());
        QVERIFY(form->table("Table1").Active());
        QCOMPARE(form->field("Table1Address1").Size(), 50);
    }

    void noOrCancelImportsNothing_data() {
        QTest::addColumn<ModalResult>("answer");
        QTest::newRow("No") << ModalResult::No;
        QTest::newRow("Cancel") << ModalResult::Cancel;
    }
    // After No or Cancel only the question appears. Nothing is stored, and both names stay typed
    // in.
    void noOrCancelImportsNothing() {
        QFETCH(ModalResult, answer);
        auto s = makeSource("sqlite alias");
        fillThree(*s);
        name("Legacy", "Staff");
        desk->env().prompter().expect("Import Employee Records from the Source Database?",
                                      MsgDlgType::Confirmation, MsgButtons::YesNoCancel, answer);
        QTest::mouseClick(form->child<QPushButton>("Button1"), Qt::LeftButton);
        QCOMPARE(staffCount(), 1);
        QCOMPARE(form->child<QLineEdit>("Edit1")->text(), QString("Legacy"));
        QCOMPARE(form->child<QLineEdit>("Edit2")->text(), QString("Staff"));
    }

    void thirteenColumnsFillTheFirstThirteenFields_data() { addSourceKinds(); }
    void thirteenColumnsFillTheFirstThirteenFields() {
        auto s = sourceOfRow();
        if (!s) QSKIP("needs the tests' PostgreSQL server");
        // PostgreSQL sources use the mixed-case name OldStaff, which is found only because ref
        // quotes it.
        const QString table = s->databaseName().startsWith("LegacyPg") ? "OldStaff" : "Staff";
        fillThree(*s, table);
        name(s->databaseName(), table);
        import(counts(3, 0, 0));
        QCOMPARE(staffCount(), 4);
        const QVariantMap m = staff("Evans, Paul");
        QCOMPARE(m.value("Employee_No").toInt(), 102);
        // Emp_Num is text in the source ("5002") and a number in Staff.
        QCOMPARE(m.value("Emp_Num").toDouble(), 5002.0);
        QCOMPARE(m.value("Password").toString(), QString("pw102"));
        QCOMPARE(m.value("EMail").toString(), QString("e102@example.com"));
        QCOMPARE(m.value("Social_Security").toString(), QString("123-45-6789"));
        QCOMPARE(m.value("Address1").toString(), QString("102 Main Street"));
        QCOMPARE(m.value("Address2").toString(), QString("Suite 4"));
        QCOMPARE(m.value("City").toString(), QString("Springfield"));
        QCOMPARE(m.value("State").toString(), QString("IL"));
        QCOMPARE(m.value("ZipCode").toString(), QString("62701"));
        QCOMPARE(m.value("Phone").toString(), QString("(217)555-0100"));
        QCOMPARE(m.value("Department").toString(), QString("Legal"));
        // no presence status: on neither the in-office nor the out-of-office board
        for (const char* f : {"Alternate", "Fax", "DOB", "Login_Name", "Comments", "Destination", "Date_Left",
                              "Time_Left", "Return_Date", "Return_Time", "Status", "Contact_Phone"})
            QVERIFY2(m.value(f).isNull(), f);
        // Only Abbott is on a board. The three imported employees have no status.
        QCOMPARE(
            desk->db().scalar("SELECT COUNT(*) FROM Staff WHERE Status = 'IN' OR Status = 'Out'").toInt(), 1);
        // the window's table is on its first row, the source closed
        QVERIFY(!form->table("SourceTable").Active());
        // After the import the window's table is back on its first row and the source is closed.
        QCOMPARE(form->field("Table1Name").AsString(), QString("Abbott, Helen"));
    }

    // The imported numbers 101 to 103 must not be handed out again, so the next new employee gets
    // a number above 103.
    void aNewEmployeeAfterTheImportGetsAFreshNumber() {
        auto s = makeSource("sqlite alias");
        fillThree(*s);
        name("Legacy", "Staff");
        import(counts(3, 0, 0));
        data::Table t("T");
        t.SetDatabaseName("Corvane2003");
        t.SetTableName("Staff");
        t.Open();
        t.Insert();
        t.FieldByName("Name")->SetAsString("Zeller, Kim");
        t.FieldByName("Emp_Num")->SetAsString("9");
        t.Post();
        QVERIFY(staff("Zeller, Kim").value("Employee_No").toInt() > 103);
    }

    // The second import matches 101 to 103 by Employee_No and updates them, adding only 104. So
    // the summary reads 1 added, 3 updated, and Fisher still appears once.
    void theSameSourceTwiceUpdatesByRecordNumber() {
        auto s = makeSource("odbc sqlite");
        fillThree(*s);
        name("LegacyOdbc", "Staff");
        import(counts(3, 0, 0));
        s->exec("UPDATE Staff SET Department = 'Accounts' WHERE Employee_No = 103");
        s->insert("Staff", person(104, "Gray, Lee", "5004"));
        import(counts(1, 3, 0));
        QCOMPARE(staffCount(), 5);
        QCOMPARE(staff("Fisher, Joan").value("Department").toString(), QString("Accounts"));
        QCOMPARE(desk->db().scalar("SELECT COUNT(*) FROM Staff WHERE Name = 'Fisher, Joan'").toInt(), 1);
    }

    // column is an index into person's row (1 Name, 2 Emp_Num, 3 Password, 4 EMail). value is
    // Abbott's own value for it, and words is how the summary names the field.
    void aClashOnAUniqueIndexSkipsTheRow_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("words");
        QTest::newRow("Name") << 1 << QVariant("Abbott, Helen") << "name";
        QTest::newRow("Emp_Num") << 2 << QVariant("1001") << "employee number";
        QTest::newRow("Password") << 3 << QVariant("abbott") << "password";
        QTest::newRow("EMail") << 4 << QVariant("helen@example.com") << "e-mail address";
    }
    void aClashOnAUniqueIndexSkipsTheRow() {
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(QString, words);
        auto s = makeSource("sqlite alias");
        s->create("Staff", sourceColumns);
        s->insert("Staff", person(101, "Dalton, Mary", "5001"));
        QVariantList clash = person(102, "Evans, Paul", "5002");
        clash[column] = value;
        s->insert("Staff", clash);
        s->insert("Staff", person(103, "Fisher, Joan", "5003"));
        name("Legacy", "Staff");
        // The summary names the row by the name it carries. Only the Name clash puts "Abbott,
        // Helen" there.
        const QString who = column == 1 ? "Abbott, Helen" : "Evans, Paul";
        import(
            counts(2, 0, 1) +
            QString("\n\nSkipped rows:\nRow 2 (%1): another employee already has this %2.").arg(who, words));
        QCOMPARE(staffCount(), 3);
        QVERIFY(!staff("Dalton, Mary").isEmpty());
        QVERIFY(!staff("Fisher, Joan").isEmpty());
        // Abbott keeps number 1; the clashing row changes nothing of hers.
        QCOMPARE(staff("Abbott, Helen").value("Employee_No").toInt(), 1);
    }

    void textsLongerThanTheFieldsAreCut() {
        auto s = makeSource("sqlite alias");
        s->create("Staff", sourceColumns);
        QVariantList p = person(101, "Montgomery-Worthington, Alexandra", "5001");
        // 47 characters; Staff keeps the first 25, "1234 Extraordinarily Long".
        p[6] = "1234 Extraordinarily Long Avenue Name Boulevard"; // 47 characters
        p[11] = "(217)555-0100 ext 42";
        s->insert("Staff", p);
        name("Legacy", "Staff");
        import(counts(1, 0, 0));
        // The name is cut to 25 characters too, so the row is found under its cut name.
        const QVariantMap m = staff("Montgomery-Worthington, A");
        QCOMPARE(m.value("Name").toString().size(), 25);
        QCOMPARE(m.value("Address1").toString(), QString("1234 Extraordinarily Long"));
        QCOMPARE(m.value("Phone").toString(), QString("(217)555-0100"));
    }

    // Emp_Num "50x2" cannot become a number, so only row 2 is skipped and rows 1 and 3 are added.
    void aValueThatCannotBeConvertedSkipsTheRow() {
        auto s = makeSource("sqlite alias");
        fillThree(*s);
        s->exec("UPDATE Staff SET Emp_Num = '50x2' WHERE Employee_No = 102");
        name("Legacy", "Staff");
        import(counts(2, 0, 1) +
               "\n\nSkipped rows:\nRow 2 (Evans, Paul): the employee number \"50x2\" is not a number.");
        QVERIFY(staff("Evans, Paul").isEmpty());
    }

    // Only the row's own values skip it; a refusal of the database for any other reason ends
    // the whole import, and nothing of it stays.
    void aRowTheDatabaseRefusesEndsTheWholeImport() {
        auto s = makeSource("sqlite alias");
        fillThree(*s);
        // The desk's database refuses inserts with Department Legal, which hits Evans in row 2.
        // Dalton, added before him, must be rolled back with the rest.
        desk->db().refuse("Staff", "INSERT", "no more employees from Legal", "Department", "Legal");
        name("Legacy", "Staff");
        expectImportError(".*no more employees from Legal.*");
        QCOMPARE(staffCount(), 1);
    }

    // Two sources of different kinds in one run: 3 from Legacy, 1 from LegacyOdbc, plus Abbott,
    // makes 5.
    void twoImportsFromDifferentSourcesInOneRun() {
        auto a = makeSource("sqlite alias");
        fillThree(*a);
        auto b = makeSource("odbc sqlite");
        b->create("People", sourceColumns);
        b->insert("People", person(201, "Hale, Ruth", "6001"));
        name("Legacy", "Staff");
        import(counts(3, 0, 0));
        name("LegacyOdbc", "People");
        import(counts(1, 0, 0));
        QCOMPARE(staffCount(), 5);
        QVERIFY(!staff("Hale, Ruth").isEmpty());
    }

    // Each case gives the names typed in and the regular expression the error box must match. The
    // dot is escaped where the message has a literal one.
    void anUnknownSourceOrTableImportsNothing_data() {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown source") << "NoSuchPlace"
                                        << "Staff"
                                        << "Cannot open the source database NoSuchPlace: .+";
        QTest::newRow("missing table") << "Legacy"
                                       << "Staffers"
                                       << "The source database \"Legacy\" has no table \"Staffers\".";
        QTest::newRow("missing odbc table")
            << "LegacyOdbc"
            << "Staffers"
            << "The source database \"LegacyOdbc\" has no table \"Staffers\".";
        QTest::newRow("alias of an unknown driver")
            << "Dbase"
            << "Staff"
            << "The alias Dbase names an unknown database driver: 'DBASE'\\. Write SQLITE, PSQL or ODBC .+";
    }
    // Both sources hold a Staff table, so the missing-table cases differ only in the table's name.
    // An alias naming an unknown driver is saved for the last case.
    void anUnknownSourceOrTableImportsNothing() {
        QFETCH(QString, database);
        QFETCH(QString, table);
        QFETCH(QString, message);
        auto a = makeSource("sqlite alias");
        fillThree(*a);
        auto b = makeSource("odbc sqlite");
        fillThree(*b);
        data::AliasConfig unknownDriver;
        unknownDriver.name = "Dbase";
        unknownDriver.driver = "DBASE";
        unknownDriver.save();
        name(database, table);
        desk->env().prompter().expect("Import Employee Records from the Source Database?", ModalResult::Yes);
        desk->env().prompter().expectMatching(QRegularExpression("(?s)" + message), MsgDlgType::Error,
                                              MsgButtons::OK, ModalResult::OK);
        QTest::mouseClick(form->child<QPushButton>("Button1"), Qt::LeftButton);
        QCOMPARE(staffCount(), 1);
        QVERIFY(!form->table("SourceTable").Active());
        // After the error the source table is closed and the window stays open for another try.
        QVERIFY(form->isVisible());
    }

    // A source with only three columns. Row 1 updates Abbott's name and leaves her e-mail and
    // status alone. Number 50 is new and gets nothing beyond the three columns.
    void fewerColumnsLeaveTheRestAlone() {
        auto s = makeSource("sqlite alias");
        s->create("Staff", "Employee_No INTEGER PRIMARY KEY, Name VARCHAR(50), Emp_Num VARCHAR(50)");
        s->insert("Staff", {1, "Abbott, Helen R.", "1001"});
        s->insert("Staff", {50, "Ives, Carl", "7001"});
        name("Legacy", "Staff");
        import(counts(1, 1, 0) + "\n\nUpdates that changed an employee's name:\nRow 1: \"Abbott, Helen\" is "
                                 "now \"Abbott, Helen R.\".");
        const QVariantMap updated = staff("Abbott, Helen R.");
        QCOMPARE(updated.value("EMail").toString(), QString("helen@example.com")); // untouched
        QCOMPARE(updated.value("Status").toString(), QString("IN"));
        const QVariantMap added = staff("Ives, Carl");
        QCOMPARE(added.value("Employee_No").toInt(), 50);
        QVERIFY(added.value("EMail").isNull());
    }

    // Thirty columns map by position. c0 to c2 give number, name and Emp_Num, and c23 and c24 land
    // in Status and Contact_Phone. The columns beyond those have nowhere to go.
    void moreColumnsThanStaffAreLeftOut() {
        auto s = makeSource("sqlite alias");
        QStringList cols;
        QVariantList values;
        for (int i = 0; i < 30; ++i) {
            cols << QString("c%1 VARCHAR(20)").arg(i);
            values << QString("v%1").arg(i);
        }
        values[0] = 7;
        values[1] = "Jones, Ada";
        values[2] = "8001";
        // A date text at position 15, where the other positions carry plain texts.
        values[15] = "1970-04-02";
        s->create("Wide", cols.join(", "));
        s->insert("Wide", values);
        name("Legacy", "Wide");
        import(counts(1, 0, 0));
        const QVariantMap m = staff("Jones, Ada");
        QCOMPARE(m.value("Employee_No").toInt(), 7);
        QCOMPARE(m.value("Status").toString(), QString("v23"));
        QCOMPARE(m.value("Contact_Phone").toString(), QString("v24"));
    }

    // Every row carries Emp_Num 1001, Abbott's, so all 8 are skipped. The summary names rows 1 to
    // 5 and ends with "... and 3 more".
    void theSummaryNamesTheFirstFewSkippedRows() {
        auto s = makeSource("sqlite alias");
        s->create("Staff", sourceColumns);
        for (int i = 1; i <= 8; ++i)
            s->insert("Staff",
                      person(100 + i, QString("Person, No%1").arg(i), "1001")); // all clash but the first
        name("Legacy", "Staff");
        const QString text = importAny();
        QVERIFY2(text.startsWith(counts(0, 0, 8)), qPrintable(text));
        QVERIFY2(text.contains("Row 1 (Person, No1): another employee already has this employee number."),
                 qPrintable(text));
        QVERIFY2(text.contains("Row 5 (Person, No5)"), qPrintable(text));
        QVERIFY2(!text.contains("Row 6"), qPrintable(text));
        QVERIFY2(text.endsWith("... and 3 more."), qPrintable(text));
    }

    void cancelRollsTheWholeMoveBack() {
        auto s = makeSource("sqlite alias");
        fillThree(*s);
        name("Legacy", "Staff");
        // With no delay and a step every 2 rows, the progress dialog shows during a three-row
        // import.
        TImportForm::setProgressDelay(0);
        form->BatchMove1.SetProgressInterval(2);
        // The single shot runs once the event loop turns, which happens inside the import's
        // dialogs. It cancels the progress dialog if that is visible.
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) p->cancel();
        });
        import("The import was cancelled. No employee records were imported.");
        form->BatchMove1.SetProgressInterval(500);
        QCOMPARE(staffCount(), 1);
    }

    // Widths count characters as the engines do: a character outside the basic plane is one
    // of them, kept whole when it fits and left out whole when it does not. Half of it is no
    // text, and the employee could not be found or saved again.
    void textsAreCutBetweenCharacters_data() { addSourceKinds(); }
    void textsAreCutBetweenCharacters() {
        auto s = sourceOfRow();
        if (!s) QSKIP("needs the tests' PostgreSQL server");
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
        // Name is cut at 25 characters. name24 plus the smile makes exactly 25 and is kept whole.
        // name25 plus the smile would make 26, so the smile is left out whole.
        const QString name24 = "Whitfield-Harrington, Jo";  // the smile is the 25th character
        const QString name25 = "Whitfield-Harrington, Joy"; // the smile would be the 26th
        s->create("People", sourceColumns);
        s->insert("People", person(101, name24 + smile, "5001"));
        s->insert("People", person(102, "Ng, Li " + smile, "5002"));
        s->insert("People", person(103, name25 + smile, "5003"));
        name(s->databaseName(), "People");
        import(counts(3, 0, 0));
        // Finding each employee by the exact expected name shows that no half character was
        // stored.
        QCOMPARE(staff(name24 + smile).value("Employee_No").toInt(), 101);
        QCOMPARE(staff("Ng, Li " + smile).value("Employee_No").toInt(), 102);
        QCOMPARE(staff(name25).value("Employee_No").toInt(), 103);
    }

    // A value the destination cannot hold as it is skips its row, with the row, the name and
    // the field, on every engine alike; the other rows are moved. (Through ODBC, the SQLite
    // driver itself cuts a text at a NUL and writes a BLOB as X'...' text.)
    void unstorableValuesSkipTheirRow_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("address");
        QTest::addColumn<QString>("reason");
        const QString nul =
            "Row 2 (Evans, Paul): the field Address1 holds a NUL character (code 0), which cannot be "
            "stored.";
        const QString bytes =
            "Row 2 (Evans, Paul): the field Address1 holds bytes that are not UTF-8 text, which "
            "cannot be stored.";
        // A NUL inside a text. "NUL in bytes" is valid UTF-8 but holds a 0, so it gets the NUL
        // message. "binary" is bytes that are not UTF-8.
        QTest::newRow("NUL") << "sqlite alias" << QVariant(QString("12") + QChar(0) + " Main Street") << nul;
        QTest::newRow("binary") << "sqlite alias"
                                << QVariant(QByteArray("1\xff"
                                                       "2\0",
                                                       4))
                                << bytes;
        QTest::newRow("NUL in bytes") << "sqlite alias" << QVariant(QByteArray("12\0", 3)) << nul;
        QTest::newRow("postgres binary") << "postgres alias"
                                         << QVariant(QByteArray("1\xff"
                                                                "2\0",
                                                                4))
                                         << bytes;
    }
    void unstorableValuesSkipTheirRow() {
        QFETCH(QString, kind);
        QFETCH(QVariant, address);
        QFETCH(QString, reason);
        if (kind.contains("postgres") && pgSourceDatabase.isEmpty())
            QSKIP("needs the tests' PostgreSQL server");
        auto s = makeSource(kind);
        // Only PostgreSQL sources given bytes need Address1 as BYTEA, since a PostgreSQL text
        // column cannot take those bytes.
        const bool bytea = kind.contains("postgres") && address.metaType().id() == QMetaType::QByteArray;
        s->create("Staff",
                  QString(sourceColumns)
                      .replace("Address1 VARCHAR(50)", bytea ? "Address1 BYTEA" : "Address1 VARCHAR(50)"));
        QVariantList evans = person(102, "Evans, Paul", "5002", "Legal");
        evans[6] = address;
        s->insert("Staff", person(101, "Dalton, Mary", "5001"));
        s->insert("Staff", evans);
        QVariantList fisher = person(103, "Fisher, Joan", "5003");
        if (bytea) fisher[6] = QByteArray("103 Main Street");
        s->insert("Staff", fisher);
        name(s->databaseName(), "Staff");
        import(counts(2, 0, 1) + "\n\nSkipped rows:\n" + reason);
        QVERIFY(staff("Evans, Paul").isEmpty());
        QCOMPARE(staff("Fisher, Joan").value("Address1").toString(), QString("103 Main Street"));
    }

    // A text stored with bytes that are not UTF-8 (here half of an emoji, as an earlier import
    // left it) is no text to store: its row is skipped and told.
    void textsThatAreNotUtf8SkipTheirRow_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sqlite alias") << "sqlite alias";
        QTest::newRow("odbc sqlite") << "odbc sqlite";
    }
    // Row 102's name is given as raw bytes cast to text. The summary's start and end are checked,
    // and the middle of the name is left unchecked.
    void textsThatAreNotUtf8SkipTheirRow() {
        QFETCH(QString, kind);
        auto s = makeSource(kind);
        fillThree(*s);
        s->exec("UPDATE Staff SET Name = CAST(X'4272656E6E616E2C204D617274696EEDA0BD' AS TEXT) WHERE "
                "Employee_No = 102");
        name(s->databaseName(), "Staff");
        const QString text = importAny();
        QVERIFY2(text.startsWith(counts(2, 0, 1) + "\n\nSkipped rows:\nRow 2 (Brennan, Martin"),
                 qPrintable(text));
        QVERIFY2(text.endsWith("): the name holds bytes that are not UTF-8 text, which cannot be stored."),
                 qPrintable(text));
        QCOMPARE(staffCount(), 3);
    }

    // Bytes that are UTF-8 text are text, whatever type the source gave them.
    void bytesThatAreTextAreStored() {
        // Address2 is given as a binary literal whose bytes are UTF-8, and it is stored as the
        // text they spell.
        auto s = makeSource("sqlite alias");
        fillThree(*s);
        s->exec("UPDATE Staff SET Address2 = X'5375697465C3A9' WHERE Employee_No = 102");
        name("Legacy", "Staff");
        import(counts(3, 0, 0));
        QCOMPARE(staff("Evans, Paul").value("Address2").toString(), QString::fromUtf8("Suite\xC3\xA9"));
    }

    // No window can find an employee without a name.
    void rowsWithoutANameAreSkipped_data() { addSourceKinds(); }
    // A null name, an empty one and one of blanks all count as empty. Row 1 is skipped too, so
    // Abbott, number 1, keeps her name.
    void rowsWithoutANameAreSkipped() {
        auto s = sourceOfRow();
        if (!s) QSKIP("needs the tests' PostgreSQL server");
        const QString table = "People";
        s->create(table, sourceColumns);
        s->insert(table, person(1, "", "1001")); // nor does an update take the name away
        s->insert(table, person(101, "Dalton, Mary", "5001"));
        s->insert(table, person(102, QString(), "5002"));
        s->insert(table, person(103, "", "5003"));
        s->insert(table, person(104, "   ", "5004"));
        s->insert(table, person(105, "Fisher, Joan", "5005"));
        name(s->databaseName(), table);
        import(counts(2, 0, 4) +
               "\n\nSkipped rows:\nRow 1: the name is empty.\nRow 3: the name is empty.\nRow 4: the name is "
               "empty.\nRow 5: the name is empty.");
        QCOMPARE(staffCount(), 3);
        QCOMPARE(desk->db().scalar("SELECT COUNT(*) FROM Staff WHERE Name IS NULL").toInt(), 0);
        QCOMPARE(staff("Abbott, Helen").value("Employee_No").toInt(), 1);
    }

    // The count is of employees, not rows; an update that gives an employee another name is
    // told, with both names, since the record numbers of two databases may mean two people.
    void updatesCountEmployeesAndTellRenames() {
        // Employee_No is no key in this source, so numbers repeat. Rows 1 to 3 update employee 1
        // and row 4 updates Baker. Rows 5 and 6 add number 60 and then rename it. That makes 1
        // added and 2 updated, with renames told for rows 1, 3 and 6.
        desk->db().addStaff("Baker, Tom", {{"Emp_Num", 1002}});
        auto s = makeSource("sqlite alias");
        s->create("Staff", QString(sourceColumns).replace("INTEGER PRIMARY KEY", "INTEGER"));
        s->insert("Staff", person(1, "Carter, Ann", "1001"));
        s->insert("Staff", person(1, "Carter, Ann", "1001"));
        s->insert("Staff", person(1, "Dunn, Ed", "1001"));
        s->insert("Staff", person(2, "Baker, Tom", "1002"));
        s->insert("Staff", person(60, "Ives, Carl", "7001"));
        s->insert("Staff", person(60, "Ives, Carla", "7001"));
        name("Legacy", "Staff");
        import(counts(1, 2, 0) +
               "\n\nUpdates that changed an employee's name:\nRow 1: \"Abbott, Helen\" is now \"Carter, "
               "Ann\".\nRow 3: \"Carter, Ann\" is now \"Dunn, Ed\".\nRow 6: \"Ives, Carl\" is now \"Ives, "
               "Carla\".");
        QCOMPARE(staffCount(), 3);
        QCOMPARE(desk->db().scalar("SELECT Name FROM Staff WHERE Employee_No = 1").toString(),
                 QString("Dunn, Ed"));
    }

    // Seven rows update employee 1, each with a new name. The summary tells the first five renames
    // and ends with "... and 2 more".
    void theSummaryNamesTheFirstFewRenames() {
        auto s = makeSource("sqlite alias");
        s->create("Staff", QString(sourceColumns).replace("INTEGER PRIMARY KEY", "INTEGER"));
        for (int i = 1; i <= 7; ++i)
            s->insert("Staff", person(1, QString("Person, No%1").arg(i), "1001"));
        name("Legacy", "Staff");
        const QString text = importAny();
        QVERIFY2(text.startsWith(counts(0, 1, 0) + "\n\nUpdates that changed an employee's name:\nRow 1: "
                                                   "\"Abbott, Helen\" is now \"Person, No1\"."),
                 qPrintable(text));
        QVERIFY2(text.contains("Row 5: \"Person, No4\" is now \"Person, No5\"."), qPrintable(text));
        QVERIFY2(!text.contains("Row 6"), qPrintable(text));
        QVERIFY2(text.endsWith("... and 2 more."), qPrintable(text));
    }

    // Among many rows, a clash with a row of the same import skips that row only, and the
    // rest of what was told stays right.
    void aClashAmongManyRowsSkipsOnlyThatRow() {
        // 1500 rows. Row 3 renames Abbott, number 1, and row 700 repeats row 5's name "Person 5"
        // and is skipped. That leaves 1500 - 1 - 1 = 1498 added, and Staff holds 1498 plus Abbott
        // = 1499.
        auto s = makeSource("sqlite alias");
        s->create("Staff", QString(sourceColumns).replace("INTEGER PRIMARY KEY", "INTEGER"));
        s->exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
            "INSERT INTO Staff (Employee_No, Name, Emp_Num) SELECT CASE i WHEN 3 THEN 1 ELSE 100 + i END, "
            "CASE i WHEN 3 THEN 'Abbott, Helen R.' WHEN 700 THEN 'Person 5' ELSE 'Person ' || i END, "
            "5000 + i FROM n");
        name("Legacy", "Staff");
        import(counts(1498, 1, 1) +
               "\n\nSkipped rows:\nRow 700 (Person 5): another employee already has this name.\n\nUpdates "
               "that changed an employee's name:\nRow 3: \"Abbott, Helen\" is now \"Abbott, Helen R.\".");
        QCOMPARE(staffCount(), 1499);
        // Abbott took row 3's Emp_Num, 5000 + 3.
        QCOMPARE(desk->db().scalar("SELECT Emp_Num FROM Staff WHERE Employee_No = 1").toInt(), 5003);
    }

    // A full disk is no fault of a row: the whole import is rolled back and the error told.
    void aFullDiskRollsTheWholeImportBack() {
        // 6000 rows with long texts, far more than the small disk or the page limit below can
        // hold.
        if (desk->db().postgres()) QSKIP("a full disk under the SQLite file");
        auto s = makeSource("sqlite alias");
        s->create("Staff", sourceColumns);
        s->exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
            "INSERT INTO Staff (Employee_No, Name, Emp_Num, EMail, Address1, Address2, City) SELECT 100 + i, "
            "'Person ' || i, 5000 + i, 'person' || i || '@example.com', printf('%050d', i), "
            "printf('%050d', i), printf('%050d', i) FROM n");
        // The form and every connection are closed so the database file can be copied while
        // nothing holds it.
        form.reset();
        data::Database::closeAll();
        // a small disk of its own for the database (mounting needs the right to), else the
        // engine's limit on the file's size
        const QString disk = desk->db().dir() + "/small-disk";
        QDir().mkpath(disk);
        // mount needs the right to mount. When it fails smallDisk stays empty and the test falls
        // back to SQLite's page limit at 1279.
        smallDisk =
            QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=640k", "tmpfs", disk}) == 0 ? disk : "";
        data::AliasConfig alias = data::AliasConfig::load("Corvane2003");
        if (!smallDisk.isEmpty()) {
            // The main file and its write-ahead log, if any, are copied so the moved database
            // holds all committed data.
            for (const char* part : {"", "-wal"})
                if (QFile::exists(desk->db().file() + part))
                    QVERIFY(QFile::copy(desk->db().file() + part, disk + "/corvane2003.db" + part));
            alias.path = disk + "/corvane2003.db";
            alias.save();
        }
        reopenForm();
        data::Database& layer = data::Database::forAlias("Corvane2003");
        if (smallDisk.isEmpty()) {
            QSqlQuery q(layer.connection());
            QVERIFY(q.exec("PRAGMA page_count") && q.next());
            // The file may grow only 40 pages beyond its current size, so the import fails partway
            // through.
            QVERIFY(q.exec(QString("PRAGMA max_page_count = %1").arg(q.value(0).toInt() + 40)));
        }
        name("Legacy", "Staff");
        expectImportError("The disk that holds the database is full, so the change was not stored.*");
        int rows = 0;
        layer.run("SELECT COUNT(*) FROM Staff", {},
                  [&](const data::Database::ResultRow& r) { rows = r.value(0).toInt(); });
        // The rollback leaves only Abbott.
        QCOMPARE(rows, 1);
        QVERIFY(form->isVisible());
    }

    // The connection to the server lost in the middle of an import: the same words as
    // everywhere else, nothing of the import stays, and the next import goes through.
    void aLostConnectionRollsTheWholeImportBack() {
        // The desk must be on PostgreSQL, while the source is an SQLite file. 10 rows give the
        // progress dialog time to show.
        if (!desk->db().postgres()) QSKIP("a server connection: PostgreSQL only");
        auto s = makeSource("sqlite alias");
        fillThree(*s);
        for (int i = 4; i <= 10; ++i)
            s->insert("Staff", person(100 + i, QString("Person, No%1").arg(i), QString::number(5000 + i)));
        QSqlQuery q(data::Database::forAlias("Corvane2003").connection());
        // The server process behind the desk's connection is the one the poll below terminates.
        QVERIFY(q.exec("SELECT pg_backend_pid()") && q.next());
        const int pid = q.value(0).toInt();
        // finish releases the query's result before the import uses the connection.
        q.finish();
        name("Legacy", "Staff");
        TImportForm::setProgressDelay(0);
        form->BatchMove1.SetProgressInterval(2);
        bool ended = false;
        QTimer poll;
        // A zero-interval timer fires inside the modal loops. At the first visible progress dialog
        // it ends the desk's server process, and the ended guard makes that happen only once.
        connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible() && !ended) {
                    desk->db().exec("SELECT pg_terminate_backend(?)", {pid});
                    ended = true;
                }
        });
        poll.start(0);
        expectImportError(
            "The connection to the database server was lost \\(the server may have been restarted\\), "
            "so this operation was not completed\\. Try it again: the desk connects anew\\.");
        poll.stop();
        form->BatchMove1.SetProgressInterval(500);
        QVERIFY(ended);
        // Staff keeps only Abbott, and the next import reconnects and adds all 10 rows.
        QCOMPARE(staffCount(), 1);
        import(counts(10, 0, 0));
        QCOMPARE(staffCount(), 11);
    }

    // A desk saving an employee whose row another connection (an import) holds gives up
    // after the same wait as SQLite's busy timeout, with the same words.
    void aDeskWaitingForAHeldRowGivesUp() {
        // A second connection updates Abbott's row in an open transaction and holds the lock. The
        // table's Post on the same row must then fail as Busy.
        if (!desk->db().postgres()) QSKIP("row locks: PostgreSQL only");
        data::Table t("StaffTable");
        t.SetDatabaseName("Corvane2003");
        t.SetTableName("Staff");
        t.Open();
        QSqlDatabase other = desk->db().raw();
        QVERIFY(other.transaction());
        QSqlQuery hold(other);
        QVERIFY(hold.exec("UPDATE \"Staff\" SET \"City\" = 'Import' WHERE \"Employee_No\" = 1"));
        t.Edit();
        t.FieldByName("Department")->SetAsString("Legal");
        QString message;
        // Starts as Other, so a Post that does not throw fails the comparison at 1349.
        data::ErrorKind kind = data::ErrorKind::Other;
        try {
            t.Post();
        } catch (const data::DatabaseError& e) {
            message = e.message();
            kind = e.kind();
        }
        // The rollback releases the lock whatever Post did, before the results are checked.
        QVERIFY(other.rollback());
        QCOMPARE(kind, data::ErrorKind::Busy);
        QCOMPARE(message,
                 QString("The database is busy: another desk is storing a change. Try again in a moment."));
    }
};

QTEST_MAIN(TestImport)
#include "tst_import.moc"
