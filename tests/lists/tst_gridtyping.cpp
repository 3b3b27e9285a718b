// Typing into a new row of the list windows' grids as fast as a user types: every key reaches
// the cell, the one that opens the cell's editor included.
#include "controls/db/dbcontrols.h"
#include "data/table.h"
#include "layouts/layouts.h"
#include "locator/deptform.h"
#include "messages/mediaform.h"
#include "messages/msgtypeform.h"
#include "tests/support/desk.h"
#include "tests/support/testinput.h"
#include <QApplication>
#include <QtTest>
#include <memory>

using controls::DBGrid;
using controls::DBNavigator;
using data::DataSetState;

// Runs one test body over thirty data rows: three lists, five ways of opening a new row and two
// typing speeds. Each row builds a fresh desk and form, types a 20-character text into the new
// row, commits it with Return and Up, and checks the database for the whole text.
class TestGridTyping : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::Desk> desk;
    // Built by create for each data row and released in cleanup before the desk, the reverse of
    // the order in which init and create make them.
    std::unique_ptr<controls::Form> form;
    // Set together by create. stored() builds its query from both, so they must name the table and
    // column that the form edits.
    QString tableName, fieldName;

    // Valid only after create has made the form.
    data::Table& table() { return form->table("Table1"); }
    DBGrid* grid() { return form->child<DBGrid>("DBGrid1"); }
    // Reads back what was committed, not what the grid shows: every value of the field, sorted.
    // The column name is double-quoted because one of them, Message Type, contains a space.
    QStringList stored() {
        QStringList out;
        for (const auto& r :
             desk->db().rows(QString("SELECT \"%1\" AS v FROM %2 ORDER BY \"%1\"").arg(fieldName, tableName)))
            out << r.value("v").toString();
        return out;
    }
    // Any list other than media and msgtype falls through to the departments table. The three rows
    // are inserted before the form is built, so the form opens on them; with empty true the form
    // opens on no rows at all.
    void create(const QString& list, bool empty) {
        const QStringList entries = {"Alpha", "Bravo", "Charlie"};
        if (list == "media") {
            tableName = "Media";
            fieldName = "Media_Type";
        } else if (list == "msgtype") {
            tableName = "Msgtype";
            fieldName = "Message Type";
        } else {
            tableName = "Dept";
            fieldName = "Department";
        }
        if (!empty)
            for (const QString& e : entries)
                desk->db().insert(tableName, {{fieldName, e}});
        if (list == "media")
            form = std::make_unique<TMediaForm>();
        else if (list == "msgtype")
            form = std::make_unique<TMsgTypeForm>();
        else
            form = std::make_unique<TDeptForm>();
    }

    // Keys as the window system hands them over: to the window, which gives each to the
    // widget that has the focus when the key comes to be handled.
    void typeAtSpeed(const QString& text, int delay) {
        // Each key goes to the window, so the widget that has the focus when the key is handled
        // receives it.
        QWindow* window = form->windowHandle();
        for (QChar c : text)
            QTest::keyClick(window, c.toLatin1(), Qt::NoModifier, delay);
    }
    // Keys that all arrive before the program gets to handle the first.
    void typeInOneBurst(const QString& text) {
        QWindow* window = form->windowHandle();
        for (QChar c : text) {
            // Qt's letter, digit and space key codes equal the upper-case character codes: 'q'
            // gives 0x51, which is Qt::Key_Q. The event's text keeps the original case.
            const Qt::Key k = Qt::Key(c.toUpper().unicode());
            // Posted, not sent: nothing is delivered until the event loop runs, so all forty press
            // and release events queue up before the first is handled.
            QCoreApplication::postEvent(window,
                                        new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier, QString(c)));
            QCoreApplication::postEvent(window,
                                        new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier, QString(c)));
        }
        // This pass delivers the queued keys, including the key that opens the cell's editor and
        // the keys queued behind it.
        QCoreApplication::processEvents();
        // A second pass handles anything that was posted while the first pass ran.
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() { layouts::ensureLoaded(); }

    void init() { desk = std::make_unique<testsupport::Desk>(); }

    // Each row ends by checking the desk's prompter with verifyAllAnswered, before the form and
    // the desk are destroyed.
    void cleanup() {
        QVERIFY(desk->env().prompter().verifyAllAnswered());
        form.reset();
        desk.reset();
    }

    // Three lists, five openings and two delays make 30 rows. A delay of 0 selects typeInOneBurst,
    // not a keyClick delay of zero.
    void everyKeyReachesTheNewRow_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<int>("delay");
        for (const char* list : {"media", "msgtype", "dept"})
            for (const char* opening : {"insert key", "down past the last row", "navigator insert",
                                        "empty table", "click on the new row"})
                for (int delay : {5, 0}) // 0: every key at once, before the first is handled
                    QTest::addRow("%s, %s, %s", list, opening, delay ? "5 ms a key" : "all at once")
                        << list << opening << delay;
    }
    void everyKeyReachesTheNewRow() {
        QFETCH(QString, list);
        QFETCH(QString, opening);
        QFETCH(int, delay);
        // Only the empty table opening starts without the three rows. It matches no branch below,
        // so the typing meets a grid on which nothing has been opened.
        create(list, opening == "empty table");
        QVERIFY(testsupport::showActive(*form));
        // The opening keys and the typed keys go to the focused widget, so the grid takes the
        // focus first.
        grid()->setFocus(Qt::MouseFocusReason);
        if (opening == "insert key") {
            testsupport::key(Qt::Key_Insert);
        } else if (opening == "down past the last row") {
            // Ctrl+End moves to the last row, and Down past it opens a new row.
            testsupport::key(Qt::Key_End, Qt::ControlModifier);
            testsupport::key(Qt::Key_Down);
        } else if (opening == "click on the new row") {
            testsupport::key(Qt::Key_Insert);
            // After Insert, the current shown row is the new one. The click lands in the centre of
            // that row's first-column cell.
            const QRect cell = grid()->visualRect(grid()->model()->index(grid()->currentShownRow(), 0));
            QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
        } else if (opening == "navigator insert") {
            testsupport::press(form->child<DBNavigator>("DBNavigator"), DBNavigator::Insert);
        }
        const QString typed = "Quarterly Review 204";
        // Fixes the text's length at 20, so a dropped key, the first one included, shows up as a
        // shorter stored value.
        QCOMPARE(typed.size(), 20);
        if (delay > 0)
            typeAtSpeed(typed, delay);
        else
            typeInOneBurst(typed);
        // The table must still be inserting after the last key: typing alone must not have posted
        // or cancelled the new row.
        QCOMPARE(table().State(), DataSetState::Insert);
        // Return and then Up leave the new row, and stored() is read only after that.
        testsupport::key(Qt::Key_Return);
        testsupport::key(Qt::Key_Up);
        // On failure, the message lists every stored value joined by " | ".
        QVERIFY2(stored().contains(typed), qPrintable(stored().join(" | ")));
    }
};

QTEST_MAIN(TestGridTyping)
#include "tst_gridtyping.moc"
