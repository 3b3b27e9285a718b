// Start-up failure: a table, the index "NAMEIndex" or the alias missing stops the creation of
// the windows at the window that needs it; no window is shown, the "Application Error" box
// comes up and the program ends with exit code 1.
#include "app/mainform.h"
#include "app/startup.h"
#include "apptest.h"
#include "records/dskstaff.h"
#include "records/passwordform.h"
#include "data/database.h"
#include "layouts/layouts.h"
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QResource>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Records the one box and what the program looked like while it was up.
class RecordingPrompter : public controls::Prompter {
public:
    struct Box {
        QString text, caption;
        controls::MsgDlgType type;
        controls::MsgButtons buttons;
        QStringList instances;
        QStringList visibleWindows;
    };
    QList<Box> boxes;

    controls::ModalResult ask(const QString& text, controls::MsgDlgType type, controls::MsgButtons buttons,
                              const QString& caption) override {
        Box box{text, caption, type, buttons, apptest::instancesState(), {}};
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) box.visibleWindows << w->objectName();
        boxes << box;
        return controls::ModalResult::OK;
    }
};

} // namespace

class TestStartupFailure : public QObject {
    Q_OBJECT

    static QString windowBefore(const QString& window) {
        const int i = apptest::windowNames().indexOf(window);
        return i > 0 ? apptest::windowNames().at(i - 1) : QString();
    }

private slots:
    void missingPieceEndsTheProgram_data() {
        QTest::addColumn<QString>("kind"); // table, index or alias
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("failingWindow");
        // The first window whose layout opens the missing piece stops the creation.
        QTest::newRow("Staff") << "table"
                               << "Staff"
                               << "MainForm";
        QTest::newRow("Staff_Log") << "table"
                                   << "Staff_Log"
                                   << "MainForm";
        QTest::newRow("Dept") << "table"
                              << "Dept"
                              << "LocatorForm2";
        QTest::newRow("Destination") << "table"
                                     << "Destination"
                                     << "Form12";
        QTest::newRow("Mess") << "table"
                              << "Mess"
                              << "AddMsgForm";
        QTest::newRow("Media") << "table"
                               << "Media"
                               << "MediaForm";
        QTest::newRow("Msgtype") << "table"
                                 << "Msgtype"
                                 << "AddMsgForm";
        QTest::newRow("NAMEIndex") << "index"
                                   << "NAMEIndex"
                                   << "EmployeeForm";
        QTest::newRow("alias") << "alias"
                               << "Corvane2003"
                               << "MainForm";
    }

    void missingPieceEndsTheProgram() {
        QFETCH(QString, kind);
        QFETCH(QString, missing);
        QFETCH(QString, failingWindow);

        apptest::Session session;
        if (kind == "table")
            session.db().dropTable(missing);
        else if (kind == "index")
            session.db().dropIndex(missing);
        else
            QVERIFY(QFile::remove(data::AliasConfig::configFilePath()));
        auto boxes = std::make_shared<RecordingPrompter>();
        controls::setPrompter(boxes);

        const int code = app::runApplication();

        QCOMPARE(code, 1);
        QCOMPARE(boxes->boxes.size(), 1);
        const RecordingPrompter::Box box = boxes->boxes.first();
        QCOMPARE(box.caption, QStringLiteral("Application Error"));
        QCOMPARE(box.type, controls::MsgDlgType::Error);
        QCOMPARE(box.buttons, controls::MsgButtons::OK);

        // "Exception %s in module %s at %p.\r\n%s%s\r\n"
        static const QRegularExpression format(
            QStringLiteral("^Exception (E\\w+) in module (.+) at ([0-9A-F]{8,16})\\.\\r\\n(.+)\\r\\n$"),
            QRegularExpression::DotMatchesEverythingOption);
        const auto m = format.match(box.text);
        QVERIFY2(m.hasMatch(), qPrintable(box.text));
        QCOMPARE(m.captured(2), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        const QString message = m.captured(4);
        QVERIFY2(message.endsWith(u'.'), qPrintable(message));
        QVERIFY2(message.contains(missing), qPrintable(message));

        // While the box was up: the windows before the failing one existed, it and the later
        // ones did not, and nothing was on screen.
        QStringList expected;
        bool reached = false;
        for (const QString& name : apptest::windowNames()) {
            reached = reached || name == failingWindow;
            expected << (reached ? name + "=null" : name);
        }
        QCOMPARE(box.instances, expected);
        QCOMPARE(box.visibleWindows, QStringList());
        QVERIFY(session.env().shower().shown().isEmpty());

        // Afterwards every window is gone.
        for (const QString& name : apptest::windowNames())
            QVERIFY2(!apptest::instance(name), qPrintable(name));
        QVERIFY(app::createdWindows().isEmpty());
    }

    // A control, field or component that a window's handlers use but its stored layout no
    // longer names ends start-up at that window, naming both, before any user clicks.
    void renamedObjectEndsTheProgram_data() {
        QTest::addColumn<QString>("file");    // the stored layout file changed
        QTest::addColumn<QString>("renamed"); // the object's name in it
        QTest::addColumn<QString>("window");
        QTest::newRow("check-out's destination box") << "CheckInForm.ui"
                                                     << "DBLookupCombo1"
                                                     << "CheckInForm";
        QTest::newRow("board's name box") << "InOfficeForm.ui"
                                          << "Edit1"
                                          << "InOfficeForm";
        QTest::newRow("message box") << "AddMsgForm.ui"
                                     << "EditCompany"
                                     << "AddMsgForm";
        QTest::newRow("history field") << "Form12.json"
                                       << "Table5Contact_Phone"
                                       << "Form12";
        QTest::newRow("report project") << "MainForm.json"
                                        << "RvProject4"
                                        << "MainForm";
    }

    void renamedObjectEndsTheProgram() {
        QFETCH(QString, file);
        QFETCH(QString, renamed);
        QFETCH(QString, window);

        // A build whose layout names the object otherwise: that one file in a resource of its
        // own, registered ahead of the program's layouts.
        layouts::ensureLoaded();
        QFile original(":/layouts/" + file);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QByteArray text = original.readAll();
        const QByteArray quoted = '"' + renamed.toUtf8() + '"';
        QVERIFY2(text.count(quoted) >= 1, qPrintable(file));
        text.replace(quoted, '"' + renamed.toUtf8() + "Old\"");
        text.replace('>' + renamed.toUtf8() + '<', '>' + renamed.toUtf8() + "Old<"); // its tab stop
        QTemporaryDir dir;
        QFile changed(dir.filePath(file));
        QVERIFY(changed.open(QIODevice::WriteOnly) && changed.write(text) == text.size());
        changed.close();
        QFile qrc(dir.filePath("changed.qrc"));
        QVERIFY(qrc.open(QIODevice::WriteOnly));
        qrc.write("<RCC><qresource prefix=\"/layouts\"><file>" + file.toUtf8() + "</file></qresource></RCC>");
        qrc.close();
        QProcess rcc;
        rcc.setWorkingDirectory(dir.path());
        rcc.start(QStringLiteral(QUORVALE_RCC), {"-binary", "changed.qrc", "-o", "changed.rcc"});
        QVERIFY(rcc.waitForFinished(60000) && rcc.exitCode() == 0);
        const QString changedRcc = dir.filePath("changed.rcc");
        Q_CLEANUP_RESOURCE(layouts);
        QVERIFY(QResource::registerResource(changedRcc));
        Q_INIT_RESOURCE(layouts);
        auto restore = qScopeGuard([&] {
            Q_CLEANUP_RESOURCE(layouts);
            QResource::unregisterResource(changedRcc);
            Q_INIT_RESOURCE(layouts);
        });

        apptest::Session session;
        auto boxes = std::make_shared<RecordingPrompter>();
        controls::setPrompter(boxes);
        QCOMPARE(app::runApplication(), 1);
        QCOMPARE(boxes->boxes.size(), 1);
        const RecordingPrompter::Box box = boxes->boxes.first();
        QCOMPARE(box.caption, QStringLiteral("Application Error"));
        QVERIFY2(box.text.contains(window + ": no ") && box.text.contains("'" + renamed + "'"),
                 qPrintable(box.text));
        QVERIFY(box.instances.contains(window + "=null"));
        QVERIFY(!box.instances.contains(windowBefore(window) + "=null"));
        QVERIFY(session.env().shower().shown().isEmpty());
    }

    // A window whose creation failed is not reachable: a command that shows it gets the
    // default error box and the program goes on.
    void commandOnAWindowNotCreated_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::newRow("the failing window") << "Media1"
                                            << "MediaForm";
        QTest::newRow("a window after it") << "AddMessage1"
                                           << "AddMsgForm";
        QTest::newRow("the last window") << "ImportContacts1"
                                         << "ImportForm";
    }

    void commandOnAWindowNotCreated() {
        QFETCH(QString, item);
        QFETCH(QString, window);
        apptest::Session session;
        session.db().dropTable("Media");
        bool failed = false;
        try {
            session.createWindows();
        } catch (const data::Exception&) {
            failed = true;
        }
        QVERIFY(failed);
        QVERIFY(!apptest::instance(window));

        MainForm->beginShowing();
        auto& prompter = session.env().prompter();
        prompter.expect("The window " + window + " does not exist.", controls::MsgDlgType::Error,
                        controls::MsgButtons::OK, controls::ModalResult::OK);
        MainForm->menuItem(item)->trigger();
        QVERIFY(prompter.verifyAllAnswered());
        QCOMPARE(prompter.questions().front().caption, QString("The Quorvale"));
        QVERIFY(session.env().shower().shown().isEmpty());
        QVERIFY(MainForm->isVisible());

        // A window made before the failing one is shown as ever.
        MainForm->menuItem("Setup1")->trigger();
        QCOMPARE(session.env().shower().lastShown(), static_cast<controls::Form*>(DSKSTAFF));
        DSKSTAFF->Close();
        MainForm->hide();
    }

    // The profile window without the password window: "Password" reports it.
    void passwordWindowNotCreated() {
        apptest::Session session;
        app::initialiseApplication();
        TDSKSTAFF profile;
        QVERIFY(!PasswordForm);
        profile.ShowModal();
        auto& prompter = session.env().prompter();
        prompter.expect("The window PasswordForm does not exist.", controls::MsgDlgType::Error,
                        controls::MsgButtons::OK, controls::ModalResult::OK);
        profile.child<QPushButton>("Button3")->click();
        QVERIFY(prompter.verifyAllAnswered());
        QVERIFY(profile.isVisible());
        QCOMPARE(session.env().shower().shown(), QStringList{"DSKSTAFF"});
        profile.Close();
    }
};

QTEST_MAIN(TestStartupFailure)
#include "tst_startupfailure.moc"
