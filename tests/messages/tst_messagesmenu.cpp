// The message pad's windows from the main window's menu: "Message Pad" > "Message Pad Setup"
// > "Media Listing" / "Message Type Listing", and "Add Telephone Message".
#include "app/mainform.h"
#include "app/startup.h"
#include "apptest.h"
#include "messagetest.h"
#include <QAction>
#include <QtTest>

// Drives the main window's menu and checks that each of the three message-pad items brings up its
// own window. Each test function gets a fresh apptest::Session in init, with its windows created
// and the main window shown, and cleanup drops it again. The data rows give the menu item's name,
// its caption, the object name of the window expected to appear, and that window's title. The
// session's shower records which windows are shown, so the test clears it, triggers the action and
// then reads back exactly what that trigger showed.
class TestMessagesMenu : public QObject {
    Q_OBJECT

    std::unique_ptr<apptest::Session> session;

private slots:
    void init() {
        session = std::make_unique<apptest::Session>();
        session->createWindows();
        app::showMainWindow();
    }
    void cleanup() {
        // The prompter is checked before the session is dropped, because it belongs to the
        // session.
        QVERIFY(session->prompter().verifyAllAnswered());
        session.reset();
    }

    void eachItemShowsItsWindow_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title");
        QTest::newRow("media") << "Media1"
                               << "Media Listing"
                               << "MediaForm"
                               << "Message Media Type Setup Form";
        QTest::newRow("message types") << "MessageTypeListing1"
                                       << "Message Type Listing"
                                       << "MsgTypeForm"
                                       << "Message Type List Setup";
        QTest::newRow("add message") << "AddMessage1"
                                     << "Add Telephone Message"
                                     << "AddMsgForm"
                                     << "Add Telephone Messages";
    }
    void eachItemShowsItsWindow() {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(QString, window);
        QFETCH(QString, title);
        QAction* a = MainForm->menuItem(item);
        // Menu texts may carry "&" accelerator marks, so they are stripped before comparing with
        // the plain caption.
        QCOMPARE(QString(a->text()).remove('&'), caption);
        // Cleared first so that shown() lists only the window this trigger brings up, not windows
        // shown during init.
        session->env().shower().clear();
        a->trigger();
        // Lets any queued work started by the trigger run before the shower is read.
        QCoreApplication::processEvents();
        QCOMPARE(session->env().shower().shown(), QStringList{window});
        QCOMPARE(session->env().shower().lastShown()->windowTitle(), title);
        // Closed so the next data row starts without this window left showing.
        session->env().shower().lastShown()->Close();
    }
};

QTEST_MAIN(TestMessagesMenu)
#include "tst_messagesmenu.moc"
