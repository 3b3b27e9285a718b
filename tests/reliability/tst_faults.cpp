// Faults found by running the layer as a busy office would: texts cut inside a character,
// characters no engine stores, filters nested without end, a program ending without closing
// its databases, a delete of a row changed since it was read, a server connection that broke
// off, and messages that did not say what to do.
#include "controls/db/dbedit.h"
#include "data/datasource.h"
#include "data/filter.h"
#include "tests/data/datatest.h"
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QSettings>
#include <QtTest>
#include <unistd.h>

using namespace datatest;
using data::DataSetState;
using data::ErrorKind;

namespace {

const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units

// Runs the desk program at QUORVALE_DESK and returns its standard output, trimmed. A run longer
// than a minute is killed. A crash or kill reports exit code -1, so it can never pass as a clean
// 0.
QString runDesk(const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(QUORVALE_DESK, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

// Each _data slot feeds its rows to the case of the same name. init runs before every row of every
// case, so each starts from the formats testsupport::useFixedFormats sets.
class TstFaults : public QObject {
    Q_OBJECT

private slots:
    void init() { testsupport::useFixedFormats(); }

    void textsAreCutBetweenCharacters_data();
    void textsAreCutBetweenCharacters();
    void lineEditLimitKeepsWholeCharacters();
    void unstorableCharactersAreRefused_data();
    void unstorableCharactersAreRefused();
    void deeplyNestedFiltersAreRefused_data();
    void deeplyNestedFiltersAreRefused();
    void programMayEndWithoutClosingDatabases();
    void deleteRemovesTheRowByItsKey();
    void lostServerConnectionIsReportedAndRepaired();
    void openingMessagesSayWhatToDo();
    void readOnlyFolderIsNamed();
    void fullDiskIsNamed();
    void keyViolationNamesTheField();
    void longTextsAreNotEchoedWhole();
};

// Every row stores 25 characters. In the first row, 24 a's plus the emoji are 25 characters in 26
// UTF-16 units, so the trailing b is dropped and the emoji kept whole. In the second row, the b is
// the 25th character, so the emoji is dropped rather than split. In the third row, 26 emoji (52
// units) keep 25 (50 units).
void TstFaults::textsAreCutBetweenCharacters_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // the limit counts characters as the engine does: the emoji is one, like a letter
    const QString a24(24, 'a');
    QTest::newRow("character in the last place") << a24 + smile + "b" << a24 + smile;
    QTest::newRow("character past the limit") << a24 + "b" + smile << a24 + "b";
    QTest::newRow("characters only") << smile.repeated(26) << smile.repeated(25);
}

// The name is cut on Post. Refresh, the Edit and Post of City, and Delete then each have to meet
// the row under that cut value.
void TstFaults::textsAreCutBetweenCharacters() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    testsupport::TestDatabase db;
    auto t = staff();
    t->Open();
    t->Insert();
    t->FieldByName("Name")->SetAsString(typed);
    // Emp_Num is given so that the only value under test in the insert is the name.
    t->FieldByName("Emp_Num")->SetAsString("7");
    t->Post();
    QCOMPARE(db.scalar("SELECT Name FROM Staff").toString(), stored);
    // the row stays editable and deletable: every compare finds it as it was stored
    t->Refresh();
    QCOMPARE(name(*t), stored);
    t->Edit();
    t->FieldByName("City")->SetAsString("Boston");
    t->Post();
    QCOMPARE(db.scalar("SELECT City FROM Staff").toString(), QString("Boston"));
    t->Delete();
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff").toInt(), 0);
}

// A bound DBEdit has to apply the field's limit per character while keys arrive, not per UTF-16
// unit.
void TstFaults::lineEditLimitKeepsWholeCharacters() {
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    auto t = staff();
    t->Open();
    data::DataSource source("DataSource1");
    source.setDataSet(t.get());
    controls::DBEdit edit;
    edit.bind(&source, "Name");
    edit.show();
    edit.setFocus();
    // Selecting all makes the 24 typed b's replace the existing name instead of adding to it.
    edit.selectAll();
    QTest::keyClicks(&edit, QString(24, 'b'));
    // an emoji arrives as one key's text of two units; one place is left, and it takes it
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, smile);
    QApplication::sendEvent(&edit, &press);
    QCOMPARE(edit.text(), QString(24, 'b') + smile);
    // full: neither a letter nor another emoji gets in, not even half of it
    for (const QString& more : {QString("c"), smile}) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, more);
        QApplication::sendEvent(&edit, &key);
        QCOMPARE(edit.text(), QString(24, 'b') + smile);
    }
    // The post stores what the edit holds: 24 b's and the emoji, which are 26 units for 25
    // characters.
    t->Post();
    QCOMPARE(db.scalar("SELECT Name FROM Staff").toString(), QString(24, 'b') + smile);
}

// Positions count characters from 1. "Abbott" is six long, so the NUL is 7th. After "Ab", the lone
// half is 3rd. The named text is put into the message the case builds.
void TstFaults::unstorableCharactersAreRefused_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    QTest::newRow("NUL in a text") << "Name" << QString("Abbott") + QChar(0) + "Helen"
                                   << "a NUL character (code 0), at position 7";
    QTest::newRow("NUL in a memo") << "Comments" << QString(QChar(0))
                                   << "a NUL character (code 0), at position 1";
    QTest::newRow("first half alone") << "Name" << QString("Ab") + smile.at(0) + "x"
                                      << "half of a character (code d83d), at position 3";
    QTest::newRow("second half alone")
        << "Comments" << smile.at(1) + QString("bc") << "half of a character (code de00), at position 1";
}

// errorOf and kindOf each run the same refused SetAsString, one checking the text and the other
// the kind. Neither may disturb the pending insert or reach the table.
void TstFaults::unstorableCharactersAreRefused() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, named);
    testsupport::TestDatabase db;
    auto t = staff();
    t->Open();
    t->Insert();
    t->FieldByName("Name")->SetAsString("Abbott, Helen");
    t->FieldByName("Emp_Num")->SetAsString("7");
    // The field is given in the message with quotes around it, and the part named by the row is
    // followed by "of the text. Remove it".
    const QString message = errorOf([&] { t->FieldByName(field)->SetAsString(text); });
    QCOMPARE(message, QString("Field '%1' cannot store %2 of the text. Remove it").arg(field, named));
    QCOMPARE(kindOf([&] { t->FieldByName(field)->SetAsString(text); }), ErrorKind::InvalidValue);
    // the row stays pending with what it held, and posts once the text is put right
    QCOMPARE(t->State(), DataSetState::Insert);
    QCOMPARE(name(*t), QString("Abbott, Helen"));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff").toInt(), 0);
    // This strips every NUL and both emoji halves, then appends "ok". So the memo row, whose text
    // was only a NUL, still gets a value, and "NUL in a text" becomes "AbbottHelenok".
    t->FieldByName(field)->SetAsString(
        QString(text).remove(QChar(0)).remove(smile.at(0)).remove(smile.at(1)) + "ok");
    t->Post();
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff").toInt(), 1);
}

// Nesting deeper than 64 levels is refused, whether by parentheses or by NOT. A chain of 20000
// compares breaks the limit of 1024 joined by AND and OR, and its message gives no position. The
// "64 levels" row has an empty message: exactly at the limit, the filter has to work.
void TstFaults::deeplyNestedFiltersAreRefused_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("message");
    const QString in = "Status = 'IN'";
    QTest::newRow("parentheses")
        << QString(15000, '(') + in + QString(15000, ')')
        << "Filter expression incorrectly formed: it is nested more than 64 levels deep at "
           "position 65";
    QTest::newRow("NOT") << QString("NOT ").repeated(15000) + in
                         << "Filter expression incorrectly formed: it is nested more than 64 levels deep at "
                            "position 261";
    QTest::newRow("AND")
        << QStringList(20000, in).join(" AND ")
        << "Filter expression incorrectly formed: it joins more than 1024 compares with AND and OR";
    QTest::newRow("64 levels") << QString(64, '(') + in + QString(64, ')') << QString();
}

// Filtered is switched on before SetFilter, so an accepted filter shows in the rows straight away.
// A refused one throws BadFilter with the table's name before the message.
void TstFaults::deeplyNestedFiltersAreRefused() {
    QFETCH(QString, filter);
    QFETCH(QString, message);
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    db.addStaff("Baker, Tom", {{"Status", "Out"}});
    auto t = staff();
    t->Open();
    t->SetFiltered(true);
    if (message.isEmpty()) {
        t->SetFilter(filter);
        // Baker was added with Status Out, so only Abbott matches Status = 'IN'.
        QCOMPARE(column(*t), QStringList{"Abbott, Helen"});
        return;
    }
    QCOMPARE(errorOf([&] { t->SetFilter(filter); }), "StaffTable: " + message);
    QCOMPARE(kindOf([&] { t->SetFilter(filter); }), ErrorKind::BadFilter);
    // Both refused SetFilter calls must leave the earlier, unfiltered view, so both rows are still
    // listed.
    QCOMPARE(column(*t), (QStringList{"Abbott, Helen", "Baker, Tom"})); // the table as it was
}

// The desk's open command has to print "opened" and end with code 0. A crash while ending would
// make runDesk report -1.
void TstFaults::programMayEndWithoutClosingDatabases() {
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    int code = 0;
    QCOMPARE(runDesk({"open"}, &code), QString("opened"));
    QCOMPARE(code, 0);
}

// board and profile are two views of one table. Because profile changes Abbott's Destination after
// board read the row, board's copy no longer matches the stored row. Its Delete still has to
// remove Abbott.
void TstFaults::deleteRemovesTheRowByItsKey() {
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    db.addStaff("Baker, Tom");
    auto board = staff();
    board->Open(); // a board that read the row and is not read again
    auto profile = staff();
    profile->Open();
    profile->Edit();
    profile->FieldByName("Destination")->SetAsString("Dentist");
    profile->Post();
    QCOMPARE(name(*board), QString("Abbott, Helen"));
    board->Delete();
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff WHERE Name = ?", {"Abbott, Helen"}).toInt(), 0);
    // After the delete, board stands on the next row, Baker.
    QCOMPARE(name(*board), QString("Baker, Tom"));
    // a row that is gone says so, and nothing else is touched
    db.exec("DELETE FROM Staff WHERE Name = ?", {"Baker, Tom"});
    db.addStaff("Carter, Ann");
    QCOMPARE(errorOf([&] { board->Delete(); }),
             QString("The row no longer exists: it was deleted since it was read. Refresh to see the rows as "
                     "they are now."));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff").toInt(), 1);
}

// cutOff ends every other session on the database, so the connection the table uses breaks under
// it. Each step checks one failure, then that the next try works without the test reopening
// anything.
void TstFaults::lostServerConnectionIsReportedAndRepaired() {
    testsupport::TestDatabase db;
    if (!db.postgres()) QSKIP("a server connection: PostgreSQL only");
    db.addStaff("Abbott, Helen");
    db.addStaff("Baker, Tom");
    auto t = staff();
    t->Open();
    auto cutOff = [&] {
        // what a server restart does to the desk's sessions
        db.native("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                  "WHERE datname = current_database() AND pid <> pg_backend_pid()");
    };
    const QString lost =
        "The connection to the database server was lost (the server may have been restarted), "
        "so this operation was not completed. Try it again: the desk connects anew";

    // a pending edit: the post that meets the lost connection fails, the edit stays
    t->Edit();
    t->FieldByName("Destination")->SetAsString("Dentist");
    cutOff();
    QCOMPARE(errorOf([&] { t->Post(); }), lost);
    QCOMPARE(t->State(), DataSetState::Edit);
    QCOMPARE(t->FieldByName("Destination")->AsString(), QString("Dentist"));
    // This second Post succeeds on the same table object, so the connection has been made anew
    // between the two calls.
    t->Post();
    QCOMPARE(db.scalar("SELECT Destination FROM Staff WHERE Name = ?", {"Abbott, Helen"}).toString(),
             QString("Dentist"));

    // a pending insert the same way
    t->Insert();
    t->FieldByName("Name")->SetAsString("Carter, Ann");
    t->FieldByName("Emp_Num")->SetAsString("3");
    cutOff();
    // Only the kind is checked here, and the insert stays pending with its values, so the retry
    // adds Carter as the third row.
    QCOMPARE(kindOf([&] { t->Post(); }), ErrorKind::ConnectionLost);
    QCOMPARE(t->State(), DataSetState::Insert);
    t->Post();
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff").toInt(), 3);

    // a read, and a grouped save
    cutOff();
    // The first Refresh after the cut fails with the same message; the second one succeeds.
    QCOMPARE(errorOf([&] { t->Refresh(); }), lost);
    t->Refresh();
    auto log = staffLog();
    log->Open();
    // inside a grouped save: the half that was sent is gone with the session, and the row is
    // back in edit for the next try
    auto groupedSave = [&](bool cutHalfway) {
        try {
            data::Transaction tr(data::Database::forAlias(alias));
            t->Post();
            if (cutHalfway) cutOff();
            log->Insert();
            log->FieldByName("Name")->SetAsString(name(*t));
            log->Post();
            tr.Commit();
        } catch (...) {
            log->Cancel(); // as the windows' Save drops the history row
            throw;
        }
    };
    t->Edit();
    t->FieldByName("Status")->SetAsString("Out");
    // After the failed save, t is back in Edit with Status Out while the server still has no row
    // that is Out. So groupedSave(false) can simply repeat the same save.
    QCOMPARE(kindOf([&] { groupedSave(true); }), ErrorKind::ConnectionLost);
    QCOMPARE(t->State(), DataSetState::Edit);
    QCOMPARE(t->FieldByName("Status")->AsString(), QString("Out"));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff WHERE Status = 'Out'").toInt(), 0);
    groupedSave(false);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff_Log").toInt(), 1);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff WHERE Status = 'Out'").toInt(), 1);
}

// A Folder alias is saved with the database folder as its path. A Remote alias with a port that is
// not a number is written straight into the same ini file. Each message must name what is wrong
// and what to do.
void TstFaults::openingMessagesSayWhatToDo() {
    testsupport::TestDatabase db;
    const QString file = data::AliasConfig::configFilePath();
    {
        data::AliasConfig c;
        c.name = "Folder";
        c.path = db.dir();
        c.save();
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue("Remote/Driver", "PSQL");
        ini.setValue("Remote/Host", "127.0.0.1");
        ini.setValue("Remote/Port", "54x32");
    }
    QCOMPARE(
        errorOf([] { data::Database::forAlias("Folder"); }),
        QString(
            "The database path of alias Folder is a folder, not a database file: %1. Point the alias at the "
            "database file itself")
            .arg(db.dir()));
    QCOMPARE(
        errorOf([] { data::AliasConfig::load("Remote"); }),
        QString("The port of alias Remote is not a port number: '54x32'. Write the database server's port (a "
                "number from 1 to 65535, 5432 by default) as Port in the alias file %1")
            .arg(file));
    data::Database::closeAll();
    // an alias file that cannot be read is not an unknown alias
    QVERIFY(QFile::rename(file, file + ".away"));
    QVERIFY(QDir().mkdir(file));
    QCOMPARE(
        errorOf([] { data::Database::forAlias(alias); }),
        QString(
            "Cannot read the alias file %1, so no database alias is known. Ask for read access to the file "
            "(it must be a file its owner may read)")
            .arg(file));
    QCOMPARE(kindOf([] { data::AliasConfig::load(alias); }), ErrorKind::AliasFile);
    QVERIFY(QDir().rmdir(file));
    QVERIFY(QFile::rename(file + ".away", file));
}

// The database is copied into a folder left with only read and search rights, and the alias is
// pointed at the copy. A separate desk then opens it, and its output must name the folder as the
// cause.
void TstFaults::readOnlyFolderIsNamed() {
    testsupport::TestDatabase db;
    if (db.postgres()) QSKIP("a database folder: SQLite only");
    db.addStaff("Abbott, Helen");
    data::Database::closeAll();
    // a copy of the database in a folder the desk may only read, opened by a desk of its own
    // (as another user when the test runs as root, whom no permission stops)
    const QString folder = db.dir() + "/readonly";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(db.file(), folder + "/corvane2003.db"));
    data::AliasConfig c = data::AliasConfig::load(alias);
    c.path = folder + "/corvane2003.db";
    c.save();
    const bool root = geteuid() == 0;
    QStringList command{QUORVALE_DESK, "open"};
    // Under root, the chain of folders, the copy and the alias file are opened to others, and the
    // copy is also made writable. That leaves only the folder's missing write right in the way.
    // The desk runs as nobody with the same XDG_CONFIG_HOME, so it reads the same alias file.
    if (root) {
        const QString config = data::AliasConfig::configFilePath();
        for (const QString& p :
             {db.dir(), folder, folder + "/corvane2003.db", config, QFileInfo(config).absolutePath(),
              QFileInfo(QFileInfo(config).absolutePath()).absolutePath()})
            QVERIFY(QFile::setPermissions(p, QFile::permissions(p) | QFile::ReadOther | QFile::ExeOther));
        QFile::setPermissions(folder + "/corvane2003.db",
                              QFile::permissions(folder + "/corvane2003.db") | QFile::WriteOther);
        command =
            QStringList{"runuser", "-u",  "nobody",
                        "--",      "env", "XDG_CONFIG_HOME=" + qEnvironmentVariable("XDG_CONFIG_HOME")} +
            command;
    }
    QVERIFY(QFile::setPermissions(folder,
                                  QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    QProcess p;
    p.start(command.first(), command.mid(1));
    QVERIFY(p.waitForFinished(60000));
    const QString said = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    // Write access comes back before the compare, so the folder is writable again whatever the
    // compare finds.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(said,
             QString("Cannot open the database of alias Corvane2003: its folder %1 is read-only, and the "
                     "database engine must write its working files there even to read. Ask for write access "
                     "to the folder, or move the database to a folder you may write to")
                 .arg(folder));
}

// max_page_count caps the database file at 30 pages. Rows with 4000-character comments then run
// into the cap within a few inserts, and the engine's refusal must be shown as a full disk.
void TstFaults::fullDiskIsNamed() {
    testsupport::TestDatabase db;
    if (db.postgres()) QSKIP("a database file's size: SQLite only");
    auto t = staff();
    t->Open();
    // the engine's own limit on the file stands in for a full disk
    QSqlQuery q(data::Database::forAlias(alias).connection());
    QVERIFY(q.exec("PRAGMA max_page_count = 30"));
    QString message;
    // The loop stops at the first caught message. If none comes within 200 rows, message stays
    // empty and the compare fails.
    for (int i = 0; i < 200 && message.isEmpty(); ++i) {
        t->Insert();
        t->FieldByName("Name")->SetAsString(QString("Row %1").arg(i));
        t->FieldByName("Emp_Num")->SetAsString(QString::number(i));
        t->FieldByName("Comments")->SetAsString(QString(4000, QChar('a' + i % 26)));
        try {
            t->Post();
        } catch (const data::Exception& e) {
            message = e.message();
        }
    }
    QCOMPARE(message,
             QString("The disk that holds the database is full, so the change was not stored. Free some "
                     "space on it, then try again"));
    // The refused insert stays pending, so the user can retry once space is freed.
    QCOMPARE(t->State(), DataSetState::Insert);
}

// Abbott already exists with Emp_Num 7. The first post repeats the Name and the second the
// Emp_Num, so each message names the field whose value collides. The third post checks the kind,
// and the row stays in Insert throughout.
void TstFaults::keyViolationNamesTheField() {
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen", {{"Emp_Num", 7}});
    auto t = staff();
    t->Open();
    t->Insert();
    t->FieldByName("Name")->SetAsString("Abbott, Helen");
    t->FieldByName("Emp_Num")->SetAsString("8");
    QCOMPARE(errorOf([&] { t->Post(); }),
             QString("Key violation. Another row already has the same Name: enter "
                     "another value"));
    t->FieldByName("Name")->SetAsString("Baker, Tom");
    t->FieldByName("Emp_Num")->SetAsString("7");
    QCOMPARE(errorOf([&] { t->Post(); }),
             QString("Key violation. Another row already has the same Emp_Num: enter "
                     "another value"));
    QCOMPARE(kindOf([&] { t->Post(); }), ErrorKind::KeyViolation);
    QCOMPARE(t->State(), DataSetState::Insert);
}

// A value too long to echo is cut to its first 40 characters plus its length, so 100000 x's show
// as 40 x's followed by "... (100000 characters)". This holds in field, date and alias messages
// alike, while "twelve" is shown whole.
void TstFaults::longTextsAreNotEchoedWhole() {
    testsupport::TestDatabase db;
    const QString longName(100000, 'x');
    const QString shown = QString(40, 'x') + "... (100000 characters)";
    auto t = staff();
    t->Open();
    t->Insert();
    QCOMPARE(errorOf([&] { t->FieldByName("Emp_Num")->SetAsString(longName); }),
             QString("'%1' is not a valid floating point value for field 'Emp_Num'").arg(shown));
    QCOMPARE(errorOf([&] { t->FieldByName("DOB")->SetAsString(longName); }),
             QString("'%1' is not a valid date").arg(shown));
    QCOMPARE(errorOf([&] { data::Database::forAlias(longName); }), "Unknown database alias: " + shown);
    // a text short enough is shown whole
    QCOMPARE(errorOf([&] { t->FieldByName("Emp_Num")->SetAsString("twelve"); }),
             QString("'twelve' is not a valid floating point value for field 'Emp_Num'"));
}

QTEST_MAIN(TstFaults)
#include "tst_faults.moc"
