// Both lists reached from the main window: "Staff Locator" > "Locator Board Setup" >
// "Destination List" / "Department List" show the one window created at start-up, which
// keeps its row and a pending insert from one showing to the next.
#include "app/mainform.h"
#include "app/startup.h"
#include "apptest.h"
#include "controls/db/dbcontrols.h"
#include "controls/plaincontrols.h"
#include "data/table.h"
#include "listtest.h"
#include "locator/deptform.h"
#include "locator/destinationform.h"
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QtTest>
#include <memory>

using controls::DBEdit;
using controls::DBNavigator;
using liststest::press;
using liststest::type;

// Each test gets a new session whose windows are all created before the main window is shown. The
// session's prompter must be fully answered at cleanup.
class TestListsMenu : public QObject {
    Q_OBJECT

    std::unique_ptr<apptest::Session> session;

    // QVERIFY inside this helper returns only from the helper, so a disabled or hidden item logs a
    // failure and is not triggered. processEvents lets the showing that the action starts finish
    // before the caller checks it.
    void choose(const QString& item) {
        QAction* a = MainForm->menuItem(item);
        QVERIFY(a->isEnabled() && a->isVisible());
        a->trigger();
        QCoreApplication::processEvents();
    }

private slots:
    // The order matters: the list windows are created before the main window is shown, and every
    // menu choice in the test shows those same objects.
    void init() {
        session = std::make_unique<apptest::Session>();
        session->createWindows();
        app::showMainWindow();
    }

    void cleanup() {
        QVERIFY(session->prompter().verifyAllAnswered());
        session.reset();
    }

    void theItemsSitInTheSetupSubmenu() {
        // The setup item must carry a submenu holding exactly the two list items, with
        // destinations first.
        QAction* setup = MainForm->menuItem("LocatorBoardSAetup1");
        QVERIFY(setup->menu());
        const QList<QAction*> items = setup->menu()->actions();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0], MainForm->menuItem("DestinationList1"));
        QCOMPARE(items[1], MainForm->menuItem("DepartmentList1"));
        // The & marks the mnemonic letter: D for the first item and e for the second.
        QCOMPARE(items[0]->text(), QString("&Destination List"));
        QCOMPARE(items[1]->text(), QString("D&epartment List"));
    }

    void eachItemShowsItsWindow_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        // Each row holds the menu item's name, the objectName of the window it shows, and that
        // window's caption.
        QTest::newRow("destinations") << "DestinationList1"
                                      << "DestinationForm"
                                      << "Staff Destination Setup";
        QTest::newRow("departments") << "DepartmentList1"
                                     << "DeptForm"
                                     << "Company Departments";
    }
    void eachItemShowsItsWindow() {
        QFETCH(QString, item);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        choose(item);
        // The shower records each window that is shown; this one window, and no other, must have
        // been shown.
        QCOMPARE(session->env().shower().shown(), QStringList{window});
        controls::Form* shown = session->env().shower().lastShown();
        QVERIFY(shown == DestinationForm || shown == DeptForm);
        QCOMPARE(shown->objectName(), window);
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->windowTitle(), caption);
        // Closing the window and choosing the item again must bring back the same object, shown a
        // second time rather than rebuilt.
        shown->Close();
        choose(item);
        QCOMPARE(session->env().shower().lastShown(), shown); // the same window again
        QCOMPARE(session->env().shower().timesShown(window), 2);
        shown->Close();
    }

    // The road of a destination added from the menu and left by "Done".
    void aDestinationLeftPendingIsStoredAfterTheNextShowing() {
        // The row count is taken first, so the checks below do not depend on what the desk's
        // database already holds.
        const int before = session->db().scalar("SELECT COUNT(*) FROM Destination").toInt();
        choose("DestinationList1");
        testsupport::activate(DestinationForm);
        auto* nav = DestinationForm->child<DBNavigator>("DBNavigator");
        // The edit takes the focus, so that the navigator's insert and the typed text land in
        // DBEdit1.
        DestinationForm->child<DBEdit>("DBEdit1")->setFocus(Qt::MouseFocusReason);
        press(nav, DBNavigator::Insert);
        type("Zoning Board");
        // Button1 hides the window while the insert is still pending. Nothing is written yet, so
        // the count is unchanged.
        QTest::mouseClick(DestinationForm->child<QPushButton>("Button1"), Qt::LeftButton);
        QVERIFY(!DestinationForm->isVisible());
        QCOMPARE(DestinationForm->table("Table1").State(), data::DataSetState::Insert);
        QCOMPARE(session->db().scalar("SELECT COUNT(*) FROM Destination").toInt(), before);

        // Showing the window again brings back the pending text in the edit.
        choose("DestinationList1");
        QCOMPARE(DestinationForm->child<DBEdit>("DBEdit1")->text(), QString("Zoning Board"));
        // Moving to the next record posts the pending row. That gives one more row in all, and
        // exactly one row with the typed name.
        press(nav, DBNavigator::Next);
        QCOMPARE(session->db().scalar("SELECT COUNT(*) FROM Destination").toInt(), before + 1);
        QCOMPARE(session->db()
                     .scalar("SELECT COUNT(*) FROM Destination WHERE Destination = 'Zoning Board'")
                     .toInt(),
                 1);
        DestinationForm->Close();
    }
};

QTEST_MAIN(TestListsMenu)
#include "tst_listsmenu.moc"
