// The length limit of a memo on a text field and of a grid's cell counts characters as the
// field stores them: an emoji (two UTF-16 units) in the last place is taken whole, and at the
// limit it is refused as a letter is, with the same beep.
#include "controls/application.h"
#include "dbfixture.h"
#include <QHeaderView>

using namespace dbtest;
using controls::DBGrid;
using controls::DBMemo;

namespace {

const QString kEmoji = QString::fromUcs4(U"\U0001F600");

} // namespace

class TestTyping : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<testsupport::UiTestEnv> env;
    std::unique_ptr<CountingTable> table;
    std::unique_ptr<data::DataSource> source;
    std::unique_ptr<Host> host;
    int beeps = 0;

private slots:
    void init() {
        db = std::make_unique<testsupport::TestDatabase>();
        testsupport::useFixedFormats();
        env = std::make_unique<testsupport::UiTestEnv>();
        db->addDept("Sales");
        host = std::make_unique<Host>();
        beeps = 0;
        controls::setBeeper([this] { ++beeps; });
    }
    void cleanup() {
        controls::setBeeper(nullptr);
        QVERIFY(env->prompter().verifyAllAnswered());
        host.reset();
        source.reset();
        table.reset();
        env.reset();
        db.reset();
    }

    void limitCountsCharacters_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("before"); // typed first, up to or near the limit
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("taken");
        for (const char* control : {"memo", "grid cell"}) {
            const QString near = QString(29, 'a');
            QTest::addRow("%s: emoji in the last place", control) << control << near << kEmoji << true;
            QTest::addRow("%s: emoji at the limit", control) << control << near + "b" << kEmoji << false;
            QTest::addRow("%s: letter at the limit", control) << control << near + "b"
                                                              << "c" << false;
            QTest::addRow("%s: letter after an emoji at the limit", control)
                << control << near + kEmoji << "c" << false;
        }
    }
    void limitCountsCharacters() {
        QFETCH(QString, control);
        QFETCH(QString, before);
        QFETCH(QString, key);
        QFETCH(bool, taken);
        table = openTable("Table1", "Dept", "Department", {text("Department", 30)});
        source = std::make_unique<data::DataSource>("DataSource1");
        source->setDataSet(table.get());
        QWidget* target;
        if (control == "memo") {
            auto* memo = host->add(new DBMemo);
            memo->bind(source.get(), "Department");
            target = memo;
        } else {
            auto* grid = host->add(new DBGrid);
            grid->bind(source.get());
            target = grid;
        }
        QVERIFY(host->showActive());
        target->setFocus(Qt::TabFocusReason);
        if (control == "memo") static_cast<DBMemo*>(target)->selectAll();
        for (const char32_t c : before.toUcs4())
            testsupport::keyText(QString::fromUcs4(&c, 1)); // the grid's cell opens on the first
        QCOMPARE(beeps, 0);
        testsupport::keyText(key);
        QCOMPARE(beeps, taken ? 0 : 1);
        const QString expected = taken ? before + key : before;
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QCOMPARE(control == "memo" ? static_cast<DBMemo*>(target)->text() : editor->text(), expected);
        host->other->setFocus(Qt::TabFocusReason); // the text goes into the row
        table->Post();
        QCOMPARE(db->scalar("SELECT Department FROM Dept").toString(), expected);
    }
};

QTEST_MAIN(TestTyping)
#include "tst_typing.moc"
