// The message reader as a user reads and annotates: its boxes show a message's values from
// their start, and a comment typed after another desk added to it goes where the user put
// the cursor, the other desk's text kept.
#include "messages/msgform.h"
#include "messagetest.h"
#include <QTextBlock>
#include <QToolButton>
#include <QtTest>

using namespace messagetest;
using controls::DBLookupComboBox;
using controls::DBNavigator;

namespace {

const QString kNote = "first note.";
const QString kTheirs = "first note. second note by desk B.";

} // namespace

class TestReaderTyping : public QObject {
    Q_OBJECT

    std::unique_ptr<Desk> desk;
    std::unique_ptr<TMsgForm> form;

    data::Table& mess() { return form->table("Table1"); }
    DBEdit* box(const char* name) { return form->child<DBEdit>(QLatin1String(name)); }
    DBMemo* comments() { return form->child<DBMemo>("DBMemo2"); }
    DBNavigator* navigator() { return form->child<DBNavigator>("DBNavigator1"); }
    QString storedComment() {
        return desk->db()
            .scalar("SELECT Comments FROM Mess WHERE \"From\" = ?", {"Walter Pemberton-Hughes"})
            .toString();
    }

    // The window listing Helen Abbott's one message.
    void listed() {
        QVERIFY(showActive(*form));
        QVERIFY(pickFromList(form->child<DBLookupComboBox>("DBLookupComboBox1"), "Abbott, Helen"));
        click(form->child<QWidget>("Button22"));
        QCOMPARE(box("EditFrom")->text(), QString("Walter Pemberton-Hughes"));
    }

private slots:
    void initTestCase() { layouts::ensureLoaded(); }
    void init() {
        desk = std::make_unique<Desk>();
        desk->db().insert("Mess", {{"To", "Abbott, Helen"},
                                   {"From", "Walter Pemberton-Hughes"},
                                   {"Company", "Corvane Consolidated Holdings"},
                                   {"Phone", "(410)555-1234"},
                                   {"Status", "Active"},
                                   {"Comments", kNote}});
        form = std::make_unique<TMsgForm>();
    }
    void cleanup() {
        const bool answered = desk->prompter().verifyAllAnswered();
        form.reset();
        desk.reset();
        QVERIFY(answered);
    }

    // Read-only boxes narrower than their values show them from the first character.
    void valuesShownFromTheirStart() {
        listed();
        for (const char* name : {"EditPhone", "EditFrom", "EditCompany", "DBEdit4"}) {
            DBEdit* b = box(name);
            QVERIFY(b->isReadOnly());
            QVERIFY2(b->cursorPosition() == 0, name);
            QVERIFY2(testsupport::firstShownPlace(b) == 0,
                     qPrintable(QString("%1 shows from %2").arg(name).arg(testsupport::firstShownPlace(b))));
        }
        QCOMPARE(box("EditPhone")->text(), QString("(410)555-1234"));
        // and again after the row is read afresh
        click(navigator()->button(DBNavigator::Refresh));
        QCOMPARE(box("EditPhone")->cursorPosition(), 0);
        QCOMPARE(testsupport::firstShownPlace(box("EditPhone")), 0);
    }

    // Desk B adds to the comment after desk A read it; A's first key reads the row again and
    // the typing goes where A had clicked, at the end of the text or within it.
    void commentTypedWhereClicked_data() {
        QTest::addColumn<int>("clicked"); // -1: past the end of the text
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("at the end") << -1 << " A0" << kTheirs + " A0";
        QTest::newRow("within") << 5 << "!"
                                << "first! note. second note by desk B.";
    }
    void commentTypedWhereClicked() {
        QFETCH(int, clicked);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        listed();
        DBMemo* memo = comments();
        QCOMPARE(memo->text(), kNote);
        QPoint at;
        if (clicked < 0) {
            at = QPoint(memo->viewport()->width() - 4, memo->viewport()->height() - 4);
        } else {
            QTextCursor c(memo->document());
            c.setPosition(clicked);
            at = memo->cursorRect(c).center();
        }
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(memo->hasFocus());
        QCOMPARE(memo->textCursor().position(), clicked < 0 ? int(kNote.size()) : clicked);

        desk->db().exec("UPDATE Mess SET Comments = ? WHERE \"From\" = ?",
                        {kTheirs, "Walter Pemberton-Hughes"});
        QTest::keyClicks(memo, typed);
        QCOMPARE(mess().State(), DataSetState::Edit);
        QCOMPARE(memo->text(), stored);
        click(navigator()->button(DBNavigator::Post));
        QCOMPARE(mess().State(), DataSetState::Browse);
        QCOMPARE(storedComment(), stored);
    }
};

QTEST_MAIN(TestReaderTyping)
#include "tst_readertyping.moc"
