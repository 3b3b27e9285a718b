// The grid's row window on its own, over a real table, with Qt's model checker watching every
// change: it follows moves of the cursor, new rows, edits, deletes, refreshes, filters and
// closing, keeps the current row on the cursor and never reads more than a few windows.
#include "controls/db/gridrows.h"
#include "dbfixture.h"
#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace dbtest;
using controls::GridColumn;
using controls::GridRows;

namespace {

// Rows the window holds, handed to GridRows through setCapacitySource in init. With 30 departments
// the last full window runs from Dept 26 to Dept 30, since 30 - 5 + 1 = 26.
constexpr int capacity = 5;
// Rows that init adds to the table before it opens, so every test starts with six windows' worth
// of data.
constexpr int departments = 30;

// Pads the number to two digits with zeros, so deptName(3) is "Dept 03" and deptName(12) is "Dept
// 12". The names then compare in text in the same order as their numbers.
QString deptName(int i) { return QString("Dept %1").arg(i, 2, 10, QChar('0')); }

} // namespace

// Each test slot starts from init's fresh database, table, source, row window and model checker.
// Tests drive the cursor through the table and then compare the window with what is stored.
class TestGridRows : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<testsupport::UiTestEnv> env;
    std::unique_ptr<CountingTable> dept;
    std::unique_ptr<data::DataSource> source;
    std::unique_ptr<GridRows> rows;
    // The model checker watches every signal and answer of the row window. It is reset first in
    // cleanup so it stops watching before the model it points at goes away.
    std::unique_ptr<QAbstractItemModelTester> tester;

    // The cursor's own value, which the window's current row must show.
    QString current() { return dept->FieldByName("Department")->AsString(); }
    QStringList stored() { return db->departments(); }
    // The window's first column from top to bottom, as the grid would draw it.
    QStringList shown() {
        QStringList out;
        for (int r = 0; r < rows->rowCount(); ++r)
            out << rows->text(r, 0);
        return out;
    }

    // In browse: as many rows as fit, a run of the table's rows in its order, the current
    // one on the cursor.
    void checkWindow() {
        // The window is only checked in browse; in insert or edit it may show a row that is not
        // stored.
        QCOMPARE(dept->State(), data::DataSetState::Browse);
        const QStringList all = stored();
        const QStringList window = shown();
        // Expected size is the capacity capped by the stored count, but never below one. With 30
        // stored this gives 5, with 3 stored it gives 3, and an empty table still gives 1.
        QCOMPARE(window.size(), std::min<int>(capacity, std::max<int>(1, all.size())));
        if (all.isEmpty()) {
            // An empty table shows a single blank row to type into, so there is nothing to match
            // in stored().
            QCOMPARE(window, QStringList{QString()});
            return;
        }
        // The top shown row locates the window within stored(); -1 means the window shows a name
        // that is not stored.
        const int top = all.indexOf(window.first());
        QVERIFY2(top >= 0, qPrintable(window.join(", ")));
        // The window must be an unbroken run of stored rows in stored order, not just the right
        // names.
        QCOMPARE(window, all.mid(top, window.size()));
        QVERIFY(rows->currentRow() >= 0);
        QCOMPARE(rows->text(rows->currentRow(), 0), current());
        // The key must match too, so two rows with equal text cannot pass for each other.
        QCOMPARE(rows->keyOfRow(rows->currentRow()), dept->CurrentKey());
        // In browse no row may still be marked as a new row.
        for (int r = 0; r < rows->rowCount(); ++r)
            QVERIFY(!rows->isNewRow(r));
    }

    // A step is "op" or "op:arg". section(':', 1) takes everything after the first colon, so
    // "locate:Dept 20" gives the argument "Dept 20".
    void move(const QString& step) {
        const QString op = step.section(':', 0, 0);
        const QString arg = step.section(':', 1);
        if (op == "next")
            dept->Next();
        else if (op == "prior")
            dept->Prior();
        else if (op == "first")
            dept->First();
        else if (op == "last")
            dept->Last();
        else if (op == "by") {
            // As the grid pages: many single moves, read once at the end.
            rows->beginBatch();
            // MoveBy may signal the window once per row it passes; inside the batch the window
            // defers its read to endBatch.
            dept->MoveBy(arg.toInt());
            rows->endBatch();
        } else if (op == "locate")
            QVERIFY(dept->Locate("Department", arg));
        else
            QFAIL(qPrintable("unknown step " + step));
    }

private slots:
    // Order matters here. The rows are added before the table opens, and the capacity source is
    // set before show so the first read uses 5. The checker is attached before show so it sees the
    // first reset, and the counters are cleared just before show so the opening test counts only
    // that read.
    void init() {
        db = std::make_unique<testsupport::TestDatabase>();
        env = std::make_unique<testsupport::UiTestEnv>();
        for (int i = 1; i <= departments; ++i)
            db->addDept(deptName(i));
        dept = openTable("Table1", "Dept", "Department", {text("Department", 30)});
        source = std::make_unique<data::DataSource>("DataSource1");
        source->setDataSet(dept.get());
        rows = std::make_unique<GridRows>();
        rows->setCapacitySource([] { return capacity; });
        tester = std::make_unique<QAbstractItemModelTester>(
            rows.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Clears the table's counters so they cover show and the test's own steps only.
        dept->resetCounts();
        // One stored column: field "Department" under the title "Department".
        rows->show(source.get(), {GridColumn{"Department", "Department"}});
    }

    // The prompter is checked first, so any dialog the test expected but never saw fails the test.
    // Teardown then runs against the order of dependency: checker, window, source, table,
    // environment, database.
    void cleanup() {
        QVERIFY(env->prompter().verifyAllAnswered());
        tester.reset();
        rows.reset();
        source.reset();
        dept.reset();
        env.reset();
        db.reset();
    }

    // Showing reads only the opening window. It starts on the first row and marks row 0 as current
    // in the vertical header.
    void opensOnTheFirstRowsReadingOneWindow() {
        QCOMPARE(rows->columnCount(), 1);
        QCOMPARE(rows->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Department"));
        QCOMPARE(shown(), (QStringList{deptName(1), deptName(2), deptName(3), deptName(4), deptName(5)}));
        QCOMPARE(rows->currentRow(), 0);
        QCOMPARE(rows->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QString("\u25B6"));
        QCOMPARE(rows->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QString());
        // Showing may read up to two windows of rows, but no more.
        QVERIFY(dept->rowsFetched <= 2 * capacity);
        checkWindow();
    }

    // Moves within the window only move the current row; others read the window again, the
    // current row keeping its place in it where the table allows.
    void followsTheCursor_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("top");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("reads");
        // From Dept 01 two Next calls reach Dept 03 at row 2. That row is still inside the window,
        // so nothing is read.
        QTest::newRow("within the window") << QStringList{"next", "next"} << deptName(1) << 2 << false;
        // Last reads the final window (Dept 26 to 30, current at row 4). The two Prior calls then
        // stay inside it, ending at Dept 28 on row 2; reads is true because of Last.
        QTest::newRow("back within the window")
            << QStringList{"last", "prior", "prior"} << deptName(26) << 2 << true;
        // Three Next calls reach Dept 04 on row 3, and by:6 reaches Dept 10. The current row keeps
        // its place 3, so the top becomes Dept 07.
        QTest::newRow("past the window's end")
            << QStringList{"next", "next", "next", "by:6"} << deptName(7) << 3 << true;
        QTest::newRow("last") << QStringList{"last"} << deptName(26) << 4 << true;
        QTest::newRow("first again from the last")
            << QStringList{"last", "first"} << deptName(1) << 0 << true;
        // by:10 reaches Dept 11 at row 0. Prior goes above the top, so Dept 10 becomes the new top
        // at row 0.
        QTest::newRow("above the window's top") << QStringList{"by:10", "prior"} << deptName(10) << 0 << true;
        QTest::newRow("a row far away") << QStringList{"locate:Dept 20"} << deptName(20) << 0 << true;
        // MoveBy stops at Dept 30, so the window is the last one, Dept 26 to 30, with the cursor
        // on row 4.
        QTest::newRow("beyond the end") << QStringList{"by:100"} << deptName(26) << 4 << true;
        // by:3 reaches Dept 04 and by:-100 stops at Dept 01. Both stay inside the opening window,
        // so nothing is read at all.
        QTest::newRow("beyond the start") << QStringList{"by:3", "by:-100"} << deptName(1) << 0 << false;
    }
    // Runs the steps and checks the window after each one. It then compares the final top, the
    // current row and whether anything was read.
    void followsTheCursor() {
        QFETCH(QStringList, steps);
        QFETCH(QString, top);
        QFETCH(int, row);
        QFETCH(bool, reads);
        // A model reset is how the window reports a re-read, so an empty spy means no step left
        // the window.
        QSignalSpy resets(rows.get(), &QAbstractItemModel::modelReset);
        dept->resetCounts();
        for (const QString& s : steps) {
            move(s);
            checkWindow();
        }
        QCOMPARE(rows->text(0, 0), top);
        QCOMPARE(rows->currentRow(), row);
        QCOMPARE(resets.isEmpty(), !reads);
        // A re-read must go through a fetch and a reset together: neither may happen without the
        // other.
        QCOMPARE(dept->fetchCalls == 0, !reads);
        // A window's worth a step at the most, however far the step goes.
        QVERIFY2(dept->rowsFetched <= int(steps.size()) * 2 * capacity,
                 qPrintable(QString::number(dept->rowsFetched)));
    }

    // The grid's own moves: what the dataset tells meanwhile is read once, at the end.
    void aBatchReadsOnceAtItsEnd() {
        // Twelve Next calls inside a batch: no fetch happens, and the window still shows what it
        // read before with row 0 current.
        dept->resetCounts();
        rows->beginBatch();
        for (int i = 0; i < 12; ++i)
            dept->Next();
        QCOMPARE(dept->fetchCalls, 0);
        QCOMPARE(rows->currentRow(), 0);
        QCOMPARE(rows->text(1, 0), deptName(2)); // the window as read before
        // endBatch reads once for the whole batch, landing on Dept 13 (Dept 01 plus 12).
        rows->endBatch();
        QVERIFY(dept->rowsFetched <= 2 * capacity);
        QCOMPARE(current(), deptName(13));
        checkWindow();
    }

    // A new row in front of the row it was begun on, and how it ends.
    void aNewRowStandsInFrontOfItsRow_data() {
        // posted lands on the new row; cancelled and deleted return to Dept 03, the row the insert
        // was begun on; count is the stored rows afterwards.
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("landsOn");
        QTest::addColumn<int>("count");
        QTest::newRow("posted") << "post"
                                << "Dept 03a" << departments + 1;
        QTest::newRow("cancelled") << "cancel" << deptName(3) << departments;
        QTest::newRow("deleted") << "delete" << deptName(3) << departments;
    }
    void aNewRowStandsInFrontOfItsRow() {
        QFETCH(QString, end);
        QFETCH(QString, landsOn);
        QFETCH(int, count);
        // Dept 03 sits at row 2. Insert puts a blank row there and pushes Dept 03 and 04 down, so
        // Dept 05 falls out and the window stays at 5 rows.
        dept->MoveBy(2);
        dept->Insert();
        QCOMPARE(rows->rowCount(), capacity);
        QCOMPARE(rows->currentRow(), 2);
        QVERIFY(rows->isNewRow(2));
        QVERIFY(rows->keyOfRow(2).isEmpty());
        QCOMPARE(shown(), (QStringList{deptName(1), deptName(2), "", deptName(3), deptName(4)}));
        // A new row is marked with "*" in its vertical header.
        QCOMPARE(rows->headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), QString("*"));

        // Typing into the row changes only that row.
        QSignalSpy changed(rows.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy resets(rows.get(), &QAbstractItemModel::modelReset);
        // Setting the field must update only row 2, through dataChanged and never a reset.
        dept->FieldByName("Department")->SetAsString("Dept 03a");
        QVERIFY(!changed.isEmpty());
        for (const auto& args : changed) {
            QCOMPARE(args.at(0).toModelIndex().row(), 2);
            QCOMPARE(args.at(1).toModelIndex().row(), 2);
        }
        QVERIFY(resets.isEmpty());
        QCOMPARE(rows->text(2, 0), QString("Dept 03a"));

        // Post stores "Dept 03a", Cancel drops the new row, and Delete on an inserted row drops it
        // as well.
        if (end == "post")
            dept->Post();
        else if (end == "cancel")
            dept->Cancel();
        else
            dept->Delete();
        QCOMPARE(current(), landsOn);
        QCOMPARE(int(stored().size()), count);
        // Back in browse the window must again be a run of stored rows, whichever way the insert
        // ended.
        checkWindow();
    }

    // On the last row the new row would stand in front of Dept 30. showNewRowLast moves it past
    // Dept 30, so the window shifts to Dept 27 to 30 followed by the blank row.
    void aNewRowBegunPastTheLastRowStandsLast() {
        dept->Last();
        dept->Insert();
        rows->showNewRowLast();
        QCOMPARE(shown(), (QStringList{deptName(27), deptName(28), deptName(29), deptName(30), ""}));
        QVERIFY(rows->isNewRow(4));
        QVERIFY(rows->newRowIsLast());
        dept->FieldByName("Department")->SetAsString("Zoo");
        // After Post the row is stored and no longer new. "Zoo" sorts after every "Dept" name, so
        // it stays on row 4 and checkWindow finds it at the end of stored().
        dept->Post();
        QVERIFY(!rows->newRowIsLast());
        QCOMPARE(current(), QString("Zoo"));
        QCOMPARE(rows->currentRow(), 4);
        checkWindow();
        // Asked in browse it changes nothing.
        rows->showNewRowLast();
        QVERIFY(!rows->newRowIsLast());
        checkWindow();
    }

    void editsAndDeletesOfShownRows() {
        dept->Next();
        // An edited row is marked with "I" in its vertical header.
        dept->Edit();
        QCOMPARE(rows->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QString("I"));
        dept->FieldByName("Department")->SetAsString("Dept 02b");
        // Only the edited row shows the typed value; the other rows keep the text they were read
        // with.
        QCOMPARE(rows->text(1, 0), QString("Dept 02b"));
        QCOMPARE(rows->text(2, 0), deptName(3)); // the others as read
        dept->Post();
        checkWindow();
        QCOMPARE(rows->text(1, 0), QString("Dept 02b"));

        // Deleting Dept 02b moves the cursor to Dept 03, and the window reads one more row below,
        // so Dept 06 becomes its last row.
        dept->Delete();
        QCOMPARE(current(), deptName(3));
        QCOMPARE(rows->text(rows->rowCount() - 1, 0), deptName(6)); // refilled from below
        checkWindow();
    }

    void refreshFilterCloseAndReopen() {
        dept->MoveBy(3);
        QSignalSpy resets(rows.get(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(rows.get(), &QAbstractItemModel::dataChanged);
        // A refresh that finds the same rows in the same places updates them in place through
        // dataChanged, without a reset.
        dept->Refresh();
        QVERIFY(resets.isEmpty()); // the same rows in the same places: refreshed in place
        QVERIFY(!changed.isEmpty());
        QCOMPARE(rows->currentRow(), 3);
        // This changes the row behind the table's back, so the window keeps the old text until the
        // next Refresh.
        db->exec("UPDATE Dept SET Department = 'Dept 05x' WHERE Department = 'Dept 05'");
        QCOMPARE(rows->text(4, 0), deptName(5)); // what it last read
        dept->Refresh();
        QCOMPARE(rows->text(4, 0), QString("Dept 05x"));
        checkWindow();

        // A filter that matches nothing leaves one blank row with no key, on which the current row
        // stays at 0.
        dept->SetFilter("Department = 'Nothing'");
        dept->SetFiltered(true);
        QCOMPARE(rows->rowCount(), 1); // an empty dataset still offers a row to type into
        QCOMPARE(rows->currentRow(), 0);
        QVERIFY(rows->keyOfRow(0).isEmpty());
        QCOMPARE(rows->text(0, 0), QString());
        dept->SetFiltered(false);
        checkWindow();

        // Closing empties the rows but keeps the stored column. The column has no field while
        // closed and the window allows no changes.
        dept->Close();
        QCOMPARE(rows->rowCount(), 0);
        QCOMPARE(rows->columnCount(), 1); // the stored column stays
        QCOMPARE(rows->fieldOf(0), nullptr);
        QVERIFY(!rows->canModify());
        // Opening again reads the first window anew.
        dept->Open();
        QCOMPARE(rows->text(0, 0), deptName(1));
        checkWindow();
    }

    // With no stored columns the window offers one column per field. This table has only
    // Department.
    void everyFieldWithoutStoredColumns() {
        rows->show(source.get(), {});
        QCOMPARE(rows->columnCount(), 1);
        QCOMPARE(rows->columnTitle(0), QString("Department"));
        QCOMPARE(rows->fieldOf(0), dept->FieldByName("Department"));
        // The columns follow the open fields: none while the table is closed, one again after
        // Open.
        dept->Close();
        QCOMPARE(rows->columnCount(), 0);
        dept->Open();
        QCOMPARE(rows->columnCount(), 1);
        checkWindow();
    }

    void aChangedCapacityReadsAgain() {
        int cap = capacity;
        rows->setCapacitySource([&cap] { return cap; });
        dept->MoveBy(2);
        // The cursor is on Dept 03 at row 2. When the capacity drops to 3, updateCapacity reads
        // three rows that still include Dept 03 as the current row.
        cap = 3;
        rows->updateCapacity();
        QCOMPARE(rows->rowCount(), 3);
        QCOMPARE(rows->text(rows->currentRow(), 0), deptName(3));
        dept->resetCounts();
        // Asking again with the same capacity must read nothing.
        rows->updateCapacity(); // unchanged: nothing read
        QCOMPARE(dept->fetchCalls, 0);
        cap = capacity;
        rows->updateCapacity();
        checkWindow();
        rows->setCapacitySource([] { return capacity; });
    }

    // Only the current row's cell is editable. Read-only removes even that, and so does browsing
    // once AutoEdit is off, until Edit puts the dataset in edit.
    void readOnlyOffersNoCell() {
        QVERIFY(rows->flags(rows->index(0, 0)) & Qt::ItemIsEditable);
        QVERIFY(!(rows->flags(rows->index(1, 0)) & Qt::ItemIsEditable)); // only the current row
        rows->setReadOnly(true);
        QVERIFY(!rows->canModify());
        QVERIFY(!(rows->flags(rows->index(0, 0)) & Qt::ItemIsEditable));
        source->SetAutoEdit(false);
        rows->setReadOnly(false);
        // With AutoEdit off, typing in browse does not start an edit, so the cell offers no
        // editing.
        QVERIFY(!rows->cellEditable(0)); // browsing, and typing does not start an edit
        dept->Edit();
        QVERIFY(rows->cellEditable(0));
        dept->Cancel();
    }
};

QTEST_MAIN(TestGridRows)
#include "tst_gridrows.moc"
