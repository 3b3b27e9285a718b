// Typing into the profile window's boxes as a user does: long values shown from their start,
// the length limit counted in characters (an emoji is one), clicks into a masked box, and the
// cursor kept where the user put it when the first key re-reads a row another desk changed.
#include "controls/application.h"
#include "profiletest.h"
#include <QClipboard>
#include <QtTest>

using namespace profiletest;

namespace {

const QString kLongName = "Fitzgerald-Brown, Annabel";          // 25 characters
const QString kLongMail = "annabel.fitzgerald@corvane.example"; // 34 characters
const QString kEmoji = QString::fromUcs4(U"\U0001F600");        // two UTF-16 units

} // namespace

class TestProfileTyping : public QObject {
    Q_OBJECT
    std::unique_ptr<ProfileDesk> desk;
    int beeps = 0;

    // The profile window on the long-named employee, boxes unlocked, nothing pending.
    void unlockedOnLongName() {
        QVERIFY(desk->show());
        desk->retrieve("Fitz");
        QCOMPARE(desk->current(), kLongName);
        desk->editProfile();
        desk->save(ModalResult::Yes);
        QCOMPARE(desk->table1().State(), DataSetState::Browse);
    }

private slots:
    void init() {
        desk = std::make_unique<ProfileDesk>();
        desk->db().addStaff(kLongName, {{"Emp_Num", 104},
                                        {"Department", "Legal"},
                                        {"EMail", kLongMail},
                                        {"Address1", "12 Main St"},
                                        {"Phone", "(410)555-1234"}});
        desk->createWindows();
        beeps = 0;
        controls::setBeeper([this] { ++beeps; });
    }
    void cleanup() {
        controls::setBeeper(nullptr);
        QVERIFY(desk->prompter().verifyAllAnswered());
        desk.reset();
    }

    // After a retrieve (boxes locked) or a move (unlocked), a long value shows from its start.
    void longValuesShownFromTheirStart_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("retrieve, locked") << "retrieve";
        QTest::newRow("navigator move, unlocked") << "move";
    }
    void longValuesShownFromTheirStart() {
        QFETCH(QString, how);
        QCOMPARE(kLongName.size(), 25);
        QVERIFY(desk->show());
        if (how == "retrieve") {
            desk->retrieve("Fitz");
        } else {
            desk->retrieve("Carter");
            desk->editProfile();
            desk->save(ModalResult::Yes);
            desk->press(DBNavigator::Next);
        }
        QCOMPARE(desk->current(), kLongName);
        for (const char* name : {"EditName", "EditEMail", "EditPhone"}) {
            DBEdit* box = desk->edit(name);
            QCOMPARE(box->isReadOnly(), how == "retrieve");
            QVERIFY2(box->cursorPosition() == 0, name);
            QVERIFY2(
                testsupport::firstShownPlace(box) == 0,
                qPrintable(QString("%1 shows from %2").arg(name).arg(testsupport::firstShownPlace(box))));
        }
        QCOMPARE(desk->edit("EditEMail")->text(), kLongMail);
    }

    // The name takes 25 characters, an emoji being one: in the last place it is taken whole;
    // at the limit it is refused as a letter is, with the same beep.
    void limitCountsCharacters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("taken");
        const QString letters24 = kLongName.left(24);
        QTest::newRow("emoji in the last place") << letters24 << kEmoji << true;
        QTest::newRow("letter in the last place") << letters24 << "l" << true;
        QTest::newRow("emoji at the limit") << kLongName << kEmoji << false;
        QTest::newRow("letter at the limit") << kLongName << "x" << false;
        QTest::newRow("emoji after an emoji at the limit") << letters24 + kEmoji << kEmoji << false;
    }
    void limitCountsCharacters() {
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QFETCH(bool, taken);
        unlockedOnLongName();
        DBEdit* name = desk->edit("EditName");
        QCOMPARE(name->maxLength(), 25);
        name->setFocus(Qt::TabFocusReason); // all selected: the typing replaces it
        for (const char32_t c : typed.toUcs4())
            testsupport::keyText(QString::fromUcs4(&c, 1));
        QCOMPARE(name->text(), typed);
        QCOMPARE(beeps, 0);
        testsupport::keyText(key);
        const QString expected = taken ? typed + key : typed;
        QCOMPARE(name->text(), expected);
        QCOMPARE(beeps, taken ? 0 : 1);
        desk->save(ModalResult::Yes);
        QCOMPARE(desk->table1().State(), DataSetState::Browse);
        QCOMPARE(desk->db().scalar("SELECT Name FROM Staff WHERE Emp_Num = 104").toString(), expected);
    }

    // A paste past the limit keeps what fits, whole characters only.
    void pasteCutToWholeCharacters() {
        unlockedOnLongName();
        DBEdit* name = desk->edit("EditName");
        name->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(name, kLongName.left(23));
        QApplication::clipboard()->setText("x" + kEmoji + kEmoji);
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(name->text(), kLongName.left(23) + "x" + kEmoji);
    }

    // A click past the typed text of a masked box puts the cursor on the first blank; a click
    // within it, where it lands.
    void clickIntoMaskedBox_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("thenTyped");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty, at the end") << "" << 13 << 1 << "4105551234"
                                           << "(410)555-1234";
        QTest::newRow("empty, in the middle") << "" << 7 << 1 << "4105551234"
                                              << "(410)555-1234";
        QTest::newRow("part typed, past it") << "410555" << 12 << 9 << "1234"
                                             << "(410)555-1234";
        QTest::newRow("part typed, on it") << "410555" << 2 << 2 << "9"
                                           << "(490)555-____";
    }
    void clickIntoMaskedBox() {
        QFETCH(QString, typed);
        QFETCH(int, clicked);
        QFETCH(int, cursor);
        QFETCH(QString, thenTyped);
        QFETCH(QString, shown);
        unlockedOnLongName();
        DBEdit* fax = desk->edit("EditFax");
        QCOMPARE(fax->displayText(), QString("(___)___-____"));
        if (!typed.isEmpty()) {
            testsupport::clickAtPlace(fax, 1);
            QTest::keyClicks(fax, typed);
        }
        testsupport::clickAtPlace(fax, clicked);
        QVERIFY(fax->hasFocus());
        QCOMPARE(fax->cursorPosition(), cursor);
        QTest::keyClicks(fax, thenTyped);
        QCOMPARE(fax->displayText(), shown);
        if (!shown.contains('_')) {
            desk->save(ModalResult::Yes);
            QCOMPARE(desk->staff(kLongName).value("Fax").toString(), shown);
        } else {
            QTest::keyClick(fax, Qt::Key_Escape); // incomplete: abandoned
            desk->save(ModalResult::No);
        }
    }

    // Another desk changed the row since it was read; the first key here reads it again and
    // types where the user had put the cursor.
    void firstKeyKeepsTheCursor_data() {
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<int>("clicked"); // -1: at the end of the text
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("at the end, theirs added at the end") << "12 Main St Fl 2" << -1 << " S5"
                                                             << "12 Main St Fl 2 S5";
        QTest::newRow("in front, theirs added at the end") << "12 Main St Fl 2" << 2 << "A"
                                                           << "12A Main St Fl 2";
        QTest::newRow("behind, theirs added in front") << "112 Main St" << 7 << "e"
                                                       << "112 Maine St";
        QTest::newRow("unchanged") << "12 Main St" << 3 << "N "
                                   << "12 N Main St";
    }
    void firstKeyKeepsTheCursor() {
        QFETCH(QString, theirs);
        QFETCH(int, clicked);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        unlockedOnLongName();
        DBEdit* address = desk->edit("EditAddress");
        QCOMPARE(address->text(), QString("12 Main St"));
        if (clicked < 0)
            QTest::mouseClick(address, Qt::LeftButton, {},
                              QPoint(address->width() - 4, address->height() / 2));
        else
            testsupport::clickAtPlace(address, clicked);
        QCOMPARE(address->cursorPosition(), clicked < 0 ? 10 : clicked);
        desk->db().exec("UPDATE Staff SET Address1 = ? WHERE Emp_Num = 104", {theirs});
        QTest::keyClicks(address, typed);
        QCOMPARE(desk->table1().State(), DataSetState::Edit);
        QCOMPARE(address->text(), stored);
        desk->save(ModalResult::Yes);
        QCOMPARE(desk->staff(kLongName).value("Address1").toString(), stored);
    }
};

QTEST_MAIN(TestProfileTyping)
#include "tst_profiletyping.moc"
