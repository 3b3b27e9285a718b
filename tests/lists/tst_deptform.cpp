// The department list: its stored layout, the grid edited in place (a full-width name,
// Insert, appending, Ctrl+Delete), the navigator, and "&Done" leaving a pending row for the
// next showing.
#include "controls/db/dbcontrols.h"
#include "controls/plaincontrols.h"
#include "data/table.h"
#include "layouts/layouts.h"
#include "listtest.h"
#include "locator/deptform.h"
#include "tests/support/desk.h"
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QtTest>
#include <memory>

using controls::DBGrid;
using controls::DBNavigator;
using controls::ModalResult;
using controls::MsgButtons;
using controls::MsgDlgType;
using liststest::key;
using liststest::press;
using liststest::type;

// init gives each test a Desk with the departments Accounting, Marketing and Sales, and each test
// builds the form itself through create(). cleanup checks that every prompt was answered and that
// DeptForm is null once the form and Desk are gone.
class TestDeptForm : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::Desk> desk;
    std::unique_ptr<TDeptForm> form;

    testsupport::ScriptedPrompter& prompter() { return desk->env().prompter(); }
    // Table1 is the dataset behind the grid. Its State tells whether the current row is being
    // browsed, edited or inserted.
    data::Table& table() { return form->table("Table1"); }
    DBGrid* grid() { return form->child<DBGrid>("DBGrid1"); }
    DBNavigator* nav() { return form->child<DBNavigator>("DBNavigator"); }
    // The Department of the table's current row, which may still be an unposted edit.
    QString current() { return table().FieldByName("Department")->AsString(); }
    // What the database holds, as opposed to shown(), which reads the grid.
    QStringList storedDepts() { return desk->db().departments(); }
    // Reads the first cell of every row the grid shows, including a blank appended row.
    QStringList shown() {
        QStringList out;
        for (int r = 0; r < grid()->shownRowCount(); ++r)
            out << grid()->cellText(r, 0);
        return out;
    }
    void create() {
        form = std::make_unique<TDeptForm>();
        // Creating the form must set the global DeptForm to it, and cleanup checks that it returns
        // to null.
        QCOMPARE(DeptForm, form.get());
    }
    // key and type act on the focused widget, so the grid must hold focus before any keys are
    // sent.
    void showWithGridFocused() {
        QVERIFY(liststest::showActive(*form));
        grid()->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), grid());
    }
    void clickRow(int row) {
        // Clicks the centre of the row's first cell.
        const QRect r = grid()->visualRect(grid()->model()->index(row, 0));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, r.center());
    }
    void clickDone() {
        QTest::mouseClick(form->child<controls::BitBtn>("BitBtn1"), Qt::LeftButton);
        // Processes pending events so the window's closing has happened before the checks.
        QCoreApplication::processEvents();
    }

private slots:
    // Loads the stored layouts once for the whole run, before any form is created.
    void initTestCase() { layouts::ensureLoaded(); }

    void init() {
        desk = std::make_unique<testsupport::Desk>();
        for (const char* d : {"Accounting", "Marketing", "Sales"})
            desk->db().addDept(d);
    }

    void cleanup() {
        QVERIFY(prompter().verifyAllAnswered());
        form.reset();
        desk.reset();
        QVERIFY(!DeptForm);
    }

    void storedLayout() {
        create();
        QCOMPARE(form->windowTitle(), QString("Company Departments"));
        QVERIFY(table().Active());
        QVERIFY(liststest::showActive(*form));
        const QRect screen = form->screen()->availableGeometry();
        // The window's frame must be centred on the screen's available area within one pixel.
        const QPoint off = form->frameGeometry().center() - screen.center();
        QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1,
                 qPrintable(QString("%1,%2").arg(off.x()).arg(off.y())));

        // One column "Department", 57 characters wide, over Table1 in name order.
        QCOMPARE(grid()->dataSource(), &form->dataSource("DataSource1"));
        QCOMPARE(grid()->shownColumnCount(), 1);
        QCOMPARE(grid()->columnTitle(0), QString("Department"));
        QCOMPARE(grid()->columns().first().width, 57);
        // 57 characters of the grid's font, give or take the cell's margins.
        const int width = grid()->horizontalHeader()->sectionSize(0);
        const int digit = grid()->fontMetrics().horizontalAdvance(QLatin1Char('0'));
        QVERIFY2(width >= 57 * digit && width <= 58 * digit + 16,
                 qPrintable(QString("%1 for a digit of %2").arg(width).arg(digit)));
        QVERIFY2(width <= grid()->viewport()->width(), "the column fits the window as stored");
        QCOMPARE(shown(), (QStringList{"Accounting", "Marketing", "Sales"}));

        // The grid fills the window above the bottom panel, and follows it when resized.
        auto* panel = form->child<QWidget>("Panel1");
        QVERIFY(panel->isAncestorOf(nav()));
        QCOMPARE(grid()->geometry().bottom() + 1, panel->geometry().top());
        QCOMPARE(panel->geometry().bottom() + 1, form->content()->height());
        QCOMPARE(grid()->width(), form->content()->width());
        const int before = grid()->height();
        // The window grows by 40 × 60. The grid must take all 60 extra pixels of height and stay
        // as wide as the content.
        form->resize(form->width() + 40, form->height() + 60);
        QCoreApplication::processEvents();
        QCOMPARE(grid()->height(), before + 60);
        QCOMPARE(grid()->width(), form->content()->width());

        // All ten buttons, without hints.
        QCOMPARE(nav()->visibleButtons().size(), DBNavigator::ButtonCount);
        for (int i = 0; i < DBNavigator::ButtonCount; ++i) {
            QVERIFY(nav()->button(DBNavigator::Button(i))->isVisible());
            QVERIFY(nav()->button(DBNavigator::Button(i))->toolTip().isEmpty());
        }
        auto* done = form->child<controls::BitBtn>("BitBtn1");
        QCOMPARE(done->text(), QString("&Done"));
        QVERIFY(done->isCloseKind());
        QVERIFY(panel->isAncestorOf(done));
    }

    void typingChangesTheRowStoredWhenLeft_data() {
        QTest::addColumn<QString>("reach");
        QTest::newRow("down key") << "down";
        QTest::newRow("click on the row") << "click";
    }
    void typingChangesTheRowStoredWhenLeft() {
        QFETCH(QString, reach);
        create();
        showWithGridFocused();
        // Either a click on row 1 or a Down key must make Marketing current.
        if (reach == "click")
            clickRow(1);
        else
            key(Qt::Key_Down);
        QCOMPARE(current(), QString("Marketing"));
        type("Marketing and Sales");
        // Typing opens the row for editing, but nothing is stored until the row is left.
        QCOMPARE(table().State(), data::DataSetState::Edit);
        QCOMPARE(storedDepts(), (QStringList{"Accounting", "Marketing", "Sales"}));
        key(Qt::Key_Down);
        // Leaving the row with Down posts the edit, and the table returns to Browse on Sales.
        QCOMPARE(storedDepts(), (QStringList{"Accounting", "Marketing and Sales", "Sales"}));
        QCOMPARE(table().State(), data::DataSetState::Browse);
        QCOMPARE(current(), QString("Sales"));
    }

    void aThirtyCharacterDepartmentIsStoredWhole_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        const QString thirty = "Research and Development Grp 3";
        // Makes sure the sample really has 30 characters.
        QCOMPARE(thirty.size(), 30);
        QTest::newRow("thirty") << thirty << thirty;
        // A 35-character entry must be stored as its first thirty characters.
        QTest::newRow("longer: cut at thirty") << thirty + "45678" << thirty;
    }
    void aThirtyCharacterDepartmentIsStoredWhole() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        create();
        showWithGridFocused();
        key(Qt::Key_Insert);
        QCOMPARE(table().State(), data::DataSetState::Insert);
        type(typed);
        // Return closes the cell's editor, and Down then leaves the row so the insert is posted.
        key(Qt::Key_Return);
        key(Qt::Key_Down);
        QVERIFY(storedDepts().contains(kept));
        QCOMPARE(
            desk->db().scalar("SELECT LENGTH(Department) FROM Dept WHERE Department = ?", {kept}).toInt(),
            30);
        // The new name sorts between Marketing and Sales.
        QCOMPARE(shown(), (QStringList{"Accounting", "Marketing", kept, "Sales"}));
    }

    void downPastTheLastRowAppends_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("left untouched: dropped") << "";
        QTest::newRow("with a name: stored") << "Transport";
    }
    void downPastTheLastRowAppends() {
        QFETCH(QString, typed);
        create();
        showWithGridFocused();
        // Ctrl+End reaches the last row, and Down past it appends a blank row in Insert state.
        key(Qt::Key_End, Qt::ControlModifier);
        key(Qt::Key_Down);
        QCOMPARE(table().State(), data::DataSetState::Insert);
        QCOMPARE(shown(), (QStringList{"Accounting", "Marketing", "Sales", ""}));
        type(typed);
        // Up leaves the appended row. An untouched row is dropped, while a named one is stored and
        // sorted in.
        key(Qt::Key_Up);
        QCOMPARE(table().State(), data::DataSetState::Browse);
        QStringList expected{"Accounting", "Marketing", "Sales"};
        if (!typed.isEmpty()) expected << typed;
        QCOMPARE(storedDepts(), expected);
        QCOMPARE(shown(), expected);
    }

    void ctrlDeleteAsksFirst_data() {
        QTest::addColumn<ModalResult>("answer");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("OK") << ModalResult::OK << QStringList{"Accounting", "Sales"};
        QTest::newRow("Cancel") << ModalResult::Cancel << QStringList{"Accounting", "Marketing", "Sales"};
    }
    void ctrlDeleteAsksFirst() {
        QFETCH(ModalResult, answer);
        QFETCH(QStringList, left);
        // An employee in Marketing shows that deleting a department leaves Staff untouched.
        desk->db().addStaff("Abbott, Helen", {{"Department", "Marketing"}});
        create();
        showWithGridFocused();
        clickRow(1);
        QCOMPARE(current(), QString("Marketing"));
        prompter().expect("Delete record?", MsgDlgType::Confirmation, MsgButtons::OKCancel, answer);
        key(Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(prompter().verifyAllAnswered());
        QCOMPARE(storedDepts(), left);
        QCOMPARE(shown(), left);
        // After OK, the row after the deleted Marketing, Sales, becomes current. After Cancel,
        // Marketing stays current.
        QCOMPARE(current(), QString(answer == ModalResult::OK ? "Sales" : "Marketing"));
        // The employees of a deleted department keep its name.
        QCOMPARE(desk->db().scalar("SELECT Department FROM Staff").toString(), QString("Marketing"));
    }

    // Uses the same rows as the Ctrl+Delete test.
    void navigatorDeleteAsksFirst_data() { ctrlDeleteAsksFirst_data(); }
    void navigatorDeleteAsksFirst() {
        QFETCH(ModalResult, answer);
        QFETCH(QStringList, left);
        create();
        showWithGridFocused();
        press(nav(), DBNavigator::Next);
        // Next moves from Accounting to row 1, Marketing, the row the data rows expect deleted.
        QCOMPARE(grid()->currentShownRow(), 1);
        prompter().expect("Delete record?", MsgDlgType::Confirmation, MsgButtons::OKCancel, answer);
        press(nav(), DBNavigator::Delete);
        QVERIFY(prompter().verifyAllAnswered());
        QCOMPARE(storedDepts(), left);
        QCOMPARE(shown(), left);
    }

    void navigatorInsertAndPost() {
        create();
        showWithGridFocused();
        press(nav(), DBNavigator::Insert);
        QCOMPARE(table().State(), data::DataSetState::Insert);
        type("Legal");
        press(nav(), DBNavigator::Post);
        QCOMPARE(table().State(), data::DataSetState::Browse);
        // The inserted row is stored in name order, and it remains the current row.
        QCOMPARE(storedDepts(), (QStringList{"Accounting", "Legal", "Marketing", "Sales"}));
        QCOMPARE(current(), QString("Legal"));
    }

    // "&Done" closes the window and stores nothing; the next showing goes on with the row,
    // and leaving it there stores it.
    void doneLeavesTheRowPendingUntilTheNextMove_data() {
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<bool>("cellOpen"); // "&Done" pressed with the cell's editor still open
        QTest::newRow("insert") << true << false;
        QTest::newRow("edit") << false << false;
        QTest::newRow("insert, cell still open") << true << true;
        QTest::newRow("edit, cell still open") << false << true;
    }
    void doneLeavesTheRowPendingUntilTheNextMove() {
        QFETCH(bool, inserting);
        QFETCH(bool, cellOpen);
        create();
        showWithGridFocused();
        key(Qt::Key_Down);
        if (inserting) key(Qt::Key_Insert);
        type("Purchasing");
        // Return closes the cell's editor. Without it, &Done is pressed while the editor is still
        // open.
        if (!cellOpen) key(Qt::Key_Return);
        const auto state = inserting ? data::DataSetState::Insert : data::DataSetState::Edit;
        QCOMPARE(table().State(), state);
        clickDone();
        QVERIFY(!form->isVisible());
        // Closing the window neither posts nor cancels the row, so its state outlives the window.
        QCOMPARE(table().State(), state);
        QCOMPARE(storedDepts(), (QStringList{"Accounting", "Marketing", "Sales"}));

        showWithGridFocused();
        QCOMPARE(table().State(), state);
        QCOMPARE(current(), QString("Purchasing"));
        QCOMPARE(grid()->cellText(grid()->currentShownRow(), 0), QString("Purchasing"));
        // Moving to the first row leaves the pending row and so posts it.
        press(nav(), DBNavigator::First);
        QCOMPARE(table().State(), data::DataSetState::Browse);
        // Down reached Marketing, so editing replaces it, while inserting adds Purchasing beside
        // it.
        QCOMPARE(storedDepts(), inserting ? (QStringList{"Accounting", "Marketing", "Purchasing", "Sales"})
                                          : (QStringList{"Accounting", "Purchasing", "Sales"}));
        QCOMPARE(current(), QString("Accounting"));
    }

    void theCurrentRowIsKeptBetweenShowings() {
        create();
        showWithGridFocused();
        // Row 2 is Sales.
        clickRow(2);
        clickDone();
        // Showing the form again keeps Sales as current, still in Browse.
        QVERIFY(liststest::showActive(*form));
        QCOMPARE(current(), QString("Sales"));
        QCOMPARE(grid()->currentShownRow(), 2);
        QCOMPARE(table().State(), data::DataSetState::Browse);
    }
};

// QTEST_MAIN creates the application object and runs every private slot in order.
QTEST_MAIN(TestDeptForm)
#include "tst_deptform.moc"
