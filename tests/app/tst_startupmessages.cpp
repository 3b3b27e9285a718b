// What a user can act on when the program cannot start or cannot find a report: a database
// without the program's tables names them and the command that makes them, a full disk says
// the disk is full, a folder in a report project's place is called a folder.
#include "app/mainform.h"
#include "app/startup.h"
#include "apptest.h"
#include "data/database.h"
#include "reports/project.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>
#include <cerrno>

namespace {

// Keeps the text and caption of every box the program raises, in the order they came, and answers
// each with OK so start-up runs on to its end; startupFailure reads only the first entry of each
// list.
class RecordingPrompter : public controls::Prompter {
public:
    QStringList texts, captions;
    // The message type and buttons are not kept, so the tests here can check only a box's text and
    // caption.
    controls::ModalResult ask(const QString& text, controls::MsgDlgType, controls::MsgButtons,
                              const QString& caption) override {
        texts << text;
        captions << caption;
        return controls::ModalResult::OK;
    }
};

// The message part of the start-up box: the line after "Exception ... at ...".
QString startupMessage(const QString& boxText) { return boxText.section(QStringLiteral("\r\n"), 1, 1); }

// A disk without room, as the engine meets it: every write and every growth of the shared
// memory file fails, and the system's last error is "no space left on device". It wraps the
// default file system of SQLite while it lives.
class FullDisk {
public:
    // Copies the default file system of SQLite, so every entry not replaced here still reaches the
    // real one, and registers the copy as the new default (the 1), so databases opened while this
    // object lives go through it. szOsFile grows by sizeof(File) so the real file's struct fits
    // right after the File header in the block the engine allocates for each open file.
    FullDisk() {
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        vfs_.zName = "quorvale-test-full-disk";
        vfs_.szOsFile = int(sizeof(File)) + base_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &open;
        // When a call fails, the engine asks xGetLastError for the system's error; it always hears
        // ENOSPC, the full-disk code the program's message is checked against.
        vfs_.xGetLastError = [](sqlite3_vfs*, int, char*) { return ENOSPC; };
        sqlite3_vfs_register(&vfs_, 1);
    }
    // Once the copy is unregistered, later opens use the engine's remaining default file system.
    ~FullDisk() { sqlite3_vfs_unregister(&vfs_); }

private:
    // What the engine holds as an open file: base must come first so a sqlite3_file* can be cast
    // to File*, and real points at the wrapped file stored just past it.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    // Gets the wrapped file back from the handle the engine passes to each method.
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    // Opens the real file in the memory right after the File header (f + 1), the room szOsFile
    // reserved. pMethods is set to the wrapper's table only when the real open set one; a null
    // pMethods tells the engine there is no open file to close.
    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto* self = static_cast<FullDisk*>(vfs->pAppData);
        auto* f = reinterpret_cast<File*>(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        const int rc = self->base_->xOpen(self->base_, name, f->real, flags, outFlags);
        file->pMethods = f->real->pMethods ? &self->methodsFor(f->real->pMethods) : nullptr;
        return rc;
    }

    // Fills the one methods_ table from the real file's methods and returns it, so all files
    // opened through this object share it. Each entry forwards to real(f) except xWrite and
    // xShmMap, which always fail; iVersion is copied so the engine uses only the entries the real
    // table also offers.
    const sqlite3_io_methods& methodsFor(const sqlite3_io_methods* m) {
        methods_.iVersion = m->iVersion;
        methods_.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
        methods_.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xRead(real(f), b, n, o);
        };
        // Every write fails as on a full disk, before anything reaches the real file.
        methods_.xWrite = [](sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_FULL; };
        methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) {
            return real(f)->pMethods->xTruncate(real(f), n);
        };
        methods_.xSync = [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); };
        methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) {
            return real(f)->pMethods->xFileSize(real(f), n);
        };
        methods_.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
        methods_.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
        methods_.xCheckReservedLock = [](sqlite3_file* f, int* r) {
            return real(f)->pMethods->xCheckReservedLock(real(f), r);
        };
        methods_.xFileControl = [](sqlite3_file* f, int op, void* a) {
            return real(f)->pMethods->xFileControl(real(f), op, a);
        };
        methods_.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        // the shared memory beside a database cannot be made on a full disk
        methods_.xShmMap = [](sqlite3_file*, int, int, int, void volatile**) { return SQLITE_IOERR_SHMSIZE; };
        methods_.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
            return real(f)->pMethods->xShmLock(real(f), o, n, fl);
        };
        // xShmBarrier returns void, so this entry forwards without a result.
        methods_.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
        methods_.xShmUnmap = [](sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); };
        methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
            return real(f)->pMethods->xFetch(real(f), o, n, p);
        };
        methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return real(f)->pMethods->xUnfetch(real(f), o, p);
        };
        return methods_;
    }

    // base_ is the file system being wrapped; vfs_ is the copy the engine uses and keeps a pointer
    // to while registered, so the object must not move; methods_ is the shared table built by
    // methodsFor.
    sqlite3_vfs* base_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
};

} // namespace

// Each test breaks one thing the program needs, runs the whole start-up through
// app::runApplication and compares the message of the one error box with a text a user can act on.
class TestStartupMessages : public QObject {
    Q_OBJECT

    // Runs the program's start-up; the one box's message (empty when none came).
    static QString startupFailure(RecordingPrompter& boxes) {
        const int code = app::runApplication();
        // Any exit code but 1, or any number of boxes but one, gives a warning and an empty
        // result, so the caller's comparison fails with the warning beside it.
        if (code != 1 || boxes.texts.size() != 1) {
            qWarning("exit code %d, %d boxes", code, int(boxes.texts.size()));
            return {};
        }
        // A box with another caption is not the start-up error box; the empty result makes the
        // comparison fail.
        if (boxes.captions.first() != QStringLiteral("Application Error")) return {};
        return startupMessage(boxes.texts.first());
    }

private slots:
    // Each row drops some of the seven tables; %1 in expected is later filled with the command
    // that creates them. One missing table gives "the table Mess ... create it"; two give "the
    // tables ... create them" with the names sorted, so Media and Dept read "Dept, Media"; all
    // seven give "has no tables".
    void databaseWithoutTheTables_data() {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QString>("expected");
        const QStringList all = {"Staff", "Staff_Log", "Dept", "Destination", "Mess", "Media", "Msgtype"};
        QTest::newRow("none of them") << all
                                      << "The database of alias Corvane2003 has no tables of The Quorvale. "
                                         "Run %1 to create them.";
        QTest::newRow("one") << QStringList{"Mess"}
                             << "The database of alias Corvane2003 lacks the table Mess of The Quorvale. "
                                "Run %1 to create it.";
        QTest::newRow("two")
            << QStringList{"Media", "Dept"}
            << "The database of alias Corvane2003 lacks the tables Dept, Media of The Quorvale. "
               "Run %1 to create them.";
    }

    void databaseWithoutTheTables() {
        QFETCH(QStringList, dropped);
        QFETCH(QString, expected);
        apptest::Session session;
        for (const QString& table : dropped)
            session.db().dropTable(table);
        const data::AliasConfig alias = data::AliasConfig::load("Corvane2003");
        // For SQLite the command names the alias's database file in the platform's separators; for
        // PostgreSQL it names host, port only when non-zero, database and user instead.
        QString command =
            QStringLiteral("quorvale-admin init --database %1").arg(QDir::toNativeSeparators(alias.path));
        if (session.db().postgres()) {
            command = QStringLiteral("quorvale-admin init --psql host=%1").arg(alias.host);
            if (alias.port) command += QStringLiteral(",port=%1").arg(alias.port);
            command +=
                QStringLiteral(",database=%1,user=%2").arg(session.db().postgresDatabase(), alias.user);
        }
        auto boxes = std::make_shared<RecordingPrompter>();
        controls::setPrompter(boxes);
        QCOMPARE(startupFailure(*boxes), expected.arg(command));
    }

    // An empty file where the database should be holds no tables either.
    void emptyDatabaseFile() {
        apptest::Session session;
        if (session.db().postgres()) QSKIP("a database file of SQLite");
        // Every connection is closed and the -wal and -shm files beside the database are removed,
        // so only the truncated, empty file is left where the database was.
        data::Database::closeAll();
        session.db().raw().close();
        for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(session.db().file() + suffix);
        QFile file(session.db().file());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.close();
        auto boxes = std::make_shared<RecordingPrompter>();
        controls::setPrompter(boxes);
        // Only the beginning is compared, since the path after --database is that of the session's
        // database file.
        QVERIFY2(startupFailure(*boxes).startsWith(
                     QStringLiteral("The database of alias Corvane2003 has no tables of The Quorvale. Run "
                                    "quorvale-admin init --database ")),
                 qPrintable(boxes->texts.value(0)));
    }

    // A missing index is not a missing table: the engine's text stays.
    void missingIndexKeepsItsMessage() {
        apptest::Session session;
        session.db().dropIndex("NAMEIndex");
        auto boxes = std::make_shared<RecordingPrompter>();
        controls::setPrompter(boxes);
        const QString message = startupFailure(*boxes);
        // The index name must appear while the admin command must not, so the missing-table
        // wording was not used for an index.
        QVERIFY2(message.contains("NAMEIndex") && !message.contains("quorvale-admin"), qPrintable(message));
    }

    void fullDisk() {
        apptest::Session session;
        if (session.db().postgres()) QSKIP("the disk of an SQLite database file");
        {
            // the engine of Qt's driver must be the one the test wraps
            QSqlQuery q(session.db().raw());
            // sqlite_source_id as seen through Qt's connection is compared with the library this
            // test links; if they differ, Qt's driver would never meet the file system FullDisk
            // registers.
            QVERIFY(q.exec("SELECT sqlite_source_id()") && q.next());
            if (q.value(0).toString() != QString::fromUtf8(sqlite3_sourceid()))
                QSKIP("Qt's SQLite driver brings an SQLite library of its own");
        }
        // Closes all connections so start-up must open the database anew, through FullDisk.
        data::Database::closeAll();
        auto boxes = std::make_shared<RecordingPrompter>();
        controls::setPrompter(boxes);
        QString message;
        {
            // FullDisk lives only for the run; its scope ends before the comparison so later opens
            // use the real file system again.
            FullDisk full;
            message = startupFailure(*boxes);
        }
        // The expected message names the folder holding the database file, in native separators.
        const QString folder = QDir::toNativeSeparators(QFileInfo(session.db().file()).absolutePath());
        QCOMPARE(message,
                 QStringLiteral("Cannot open the database of alias Corvane2003: the disk that holds it (%1) "
                                "is full. Free some space on it, then start the program again.")
                     .arg(folder));
        // The second word of "Exception %s in module ..." is the exception's class name, so the
        // full disk must be reported as EDBEngineError.
        QCOMPARE(boxes->texts.first().section(u' ', 1, 1), QStringLiteral("EDBEngineError"));
    }

    // A folder where a report project should be is called a folder; the report runs once a
    // project file is there instead.
    void reportProjectPathIsAFolder() {
        apptest::Session session(false);
        session.createWindows();
        QTemporaryDir folder;
        reports::setProjectFolder(folder.path());
        const QString path = folder.filePath("InOffice.rav");
        // A folder made under the project's file name, InOffice.rav, so the path exists but is no
        // file.
        QVERIFY(QDir().mkdir(path));
        session.env().prompter().expect(
            "The following reporting project is a folder, not a project file:\n\"" + path + "\"",
            controls::MsgDlgType::Error, controls::MsgButtons::OK, controls::ModalResult::OK);
        // The EmployeesIN1 menu item runs the report that needs that project; the expected box
        // names the folder's path.
        MainForm->menuItem("EmployeesIN1")->trigger();
        QVERIFY(session.env().prompter().verifyAllAnswered());
        QCOMPARE(session.env().prompter().questions().first().caption, QStringLiteral("The Quorvale"));
        // The project stays unloaded after the error.
        QVERIFY(!MainForm->project("RvProject4").isLoaded());
        // Clears the project folder before the temporary folder is removed at the end of this
        // scope.
        reports::setProjectFolder({});
    }
};

// QTEST_MAIN builds the application and runs each private slot; the .moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestStartupMessages)
#include "tst_startupmessages.moc"
