// Keeping the employee register through the profile window and the password window: open,
// retrieve, new profile, edit, save, cancel, delete, the required fields, key clashes, masks
// and the password typed over the profile window.
#include "profiletest.h"
#include <QtTest>

using namespace profiletest;

// Each test function, and each data row of one, gets a new desk from init and loses it in cleanup,
// so no test sees another's rows, answers or window state. The register starts with three
// employees: "Abbott, Helen" first, "Baker, Tom" and "Carter, Ann" last.
class TestProfiles : public QObject {
    Q_OBJECT
    std::unique_ptr<ProfileDesk> desk;

    // New Profile with the required values typed and the department picked.
    void fillNewEmployee(const QString& empNum, const QString& name, const QString& dept) {
        // An empty argument skips its box entirely, so requiredFieldMissing can leave any mix of
        // the three required values blank.
        if (!empNum.isEmpty()) typeInto(desk->edit("EditEmployee_No"), empNum);
        if (!name.isEmpty()) typeInto(desk->edit("EditName"), name);
        // The department is picked from the list here; departmentTypedFreely covers a department
        // typed into the same box.
        if (!dept.isEmpty()) QVERIFY(pickFromList(desk->department(), dept));
    }

private slots:
    void init() {
        // init runs before every test function and every data row, so each row starts from the
        // same seeded register.
        desk = std::make_unique<ProfileDesk>();
        // Both windows are built before any show, so the password window exists for tests that
        // open it from the profile window.
        desk->createWindows();
    }
    void cleanup() {
        // Runs after every test. A false result from verifyAllAnswered fails that test before the
        // desk is destroyed.
        QVERIFY(desk->prompter().verifyAllAnswered());
        desk.reset();
    }

    // Every showing starts closed and locked; an edit left by "Main Menu" is gone.
    void openTwice() {
        // show returns a bool. The first showing is checked to open with the table closed, the
        // boxes locked and the focus on Edit1.
        QVERIFY(desk->show());
        QVERIFY(!desk->table1().Active());
        QVERIFY(desk->boxesReadOnly(true));
        QCOMPARE(QApplication::focusWidget(), desk->box("Edit1"));
        // Retrieve, Edit Profile and a typed city leave an unsaved change pending, confirmed by
        // the Edit state two lines down.
        desk->retrieve("Baker");
        desk->editProfile();
        typeInto(desk->edit("EditCity"), "Paris");
        QCOMPARE(desk->table1().State(), DataSetState::Edit);
        // BitBtn1 closes the window with the edit still pending. The check on Baker's row at the
        // end shows that "Paris" was never stored.
        click(desk->form->child<QPushButton>("BitBtn1"));
        QVERIFY(!desk->form->isVisible());

        // The second showing must look exactly like the first: closed table, locked boxes, empty
        // name box, focus on Edit1.
        QVERIFY(desk->show());
        QVERIFY(!desk->table1().Active());
        QVERIFY(desk->boxesReadOnly(true));
        QCOMPARE(desk->edit("EditName")->text(), QString());
        QCOMPARE(QApplication::focusWidget(), desk->box("Edit1"));
        // With the table closed, the navigator's First button is disabled.
        QVERIFY(desk->navigator()->button(DBNavigator::First)->isEnabled() == false);
        QVERIFY(desk->staff("Baker, Tom").value("City").isNull());
    }

    // Each row pairs the text given to Retrieve with the name the table lands on. The rows show it
    // lands on the first name not sorting before the text. "Abz" is past "Abbott, Helen" and lands
    // on "Baker, Tom". "Zimmer", past every name, lands on the last, "Carter, Ann".
    void retrieve_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("landsOn");
        QTest::newRow("empty text: the first") << ""
                                               << "Abbott, Helen";
        QTest::newRow("exact name") << "Baker, Tom"
                                    << "Baker, Tom";
        QTest::newRow("first letters") << "Car"
                                       << "Carter, Ann";
        QTest::newRow("between two names") << "Abz"
                                           << "Baker, Tom";
        QTest::newRow("beyond the last") << "Zimmer"
                                         << "Carter, Ann";
        // Lower-case "abbott" sorts after every capitalised name in this index, so it is past all
        // three and lands on the last, "Carter, Ann".
        QTest::newRow("small letters sort after capitals") << "abbott"
                                                           << "Carter, Ann";
    }
    void retrieve() {
        QFETCH(QString, text);
        QFETCH(QString, landsOn);
        QVERIFY(desk->show());
        desk->retrieve(text);
        // Retrieve opens the table on NAMEIndex in browse, and the boxes stay locked. The name box
        // shows the row landed on.
        QVERIFY(desk->table1().Active());
        QCOMPARE(desk->table1().IndexName(), QString("NAMEIndex"));
        QCOMPARE(desk->table1().State(), DataSetState::Browse);
        QCOMPARE(desk->current(), landsOn);
        QCOMPARE(desk->edit("EditName")->text(), landsOn);
        QVERIFY(desk->boxesReadOnly(true));
    }

    void newProfileSavedYes() {
        QVERIFY(desk->show());
        desk->newProfile();
        // New Profile puts the table into insert, unlocks the boxes and moves the focus to the
        // employee number box.
        QCOMPARE(desk->table1().State(), DataSetState::Insert);
        QVERIFY(desk->boxesReadOnly(false));
        QCOMPARE(QApplication::focusWidget(), desk->box("EditEmployee_No"));
        QCOMPARE(desk->form->field("Table1Status").AsString(), QString("IN"));
        QCOMPARE(desk->form->field("Table1Destination").AsString(), QString("IN Office"));
        fillNewEmployee("104", "Dunn, Eve", "Legal");
        typeInto(desk->edit("EditCity"), "Springfield");
        typeInto(desk->edit("EditEMail"), "eve@corvane.example");
        // Ten digits typed into the phone box's mask are stored with the mask's literals:
        // 5551234567 becomes "(555)123-4567".
        typeInto(desk->edit("EditPhone"), "5551234567");
        typeInto(desk->box("DBMemo1"), "Second floor");
        desk->save(ModalResult::Yes);
        QCOMPARE(desk->table1().State(), DataSetState::Browse);
        QVERIFY(desk->form->isVisible());
        QVERIFY(desk->boxesReadOnly(false)); // unlocked until the next showing
        const QVariantMap row = desk->staff("Dunn, Eve");
        QCOMPARE(row.value("Emp_Num").toDouble(), 104.0);
        QCOMPARE(row.value("Department").toString(), QString("Legal"));
        QCOMPARE(row.value("City").toString(), QString("Springfield"));
        QCOMPARE(row.value("EMail").toString(), QString("eve@corvane.example"));
        QCOMPARE(row.value("Phone").toString(), QString("(555)123-4567"));
        QCOMPARE(row.value("Comments").toString(), QString("Second floor"));
        QCOMPARE(row.value("Status").toString(), QString("IN"));
        QCOMPARE(row.value("Destination").toString(), QString("IN Office"));
        // Fields nobody typed into, Password and Date_Left, stay null in the stored row.
        QVERIFY(row.value("Password").isNull());
        QVERIFY(row.value("Date_Left").isNull());
    }

    // A department typed freely is stored as typed.
    void departmentTypedFreely() {
        QVERIFY(desk->show());
        desk->newProfile();
        // The department is left empty so the pick is skipped; the combo's text then comes only
        // from the typing on the next line.
        fillNewEmployee("105", "Evans, Sam", "");
        typeInto(desk->department(), "Front Desk");
        desk->save(ModalResult::Yes);
        QCOMPARE(desk->staff("Evans, Sam").value("Department").toString(), QString("Front Desk"));
    }

    // Rows cross a pending new row and a pending edit with each of the two non-Yes answers to the
    // save question.
    void saveNotYes_data() {
        QTest::addColumn<bool>("newRow");
        QTest::addColumn<int>("answer");
        QTest::newRow("new profile, No") << true << int(ModalResult::No);
        QTest::newRow("new profile, Cancel") << true << int(ModalResult::Cancel);
        QTest::newRow("edit, No") << false << int(ModalResult::No);
        QTest::newRow("edit, Cancel") << false << int(ModalResult::Cancel);
    }
    void saveNotYes() {
        QFETCH(bool, newRow);
        QFETCH(int, answer);
        QVERIFY(desk->show());
        // Baker is retrieved first, so there is a row for the table to return to once the pending
        // insert is dropped.
        desk->retrieve("Baker");
        if (newRow) {
            desk->newProfile();
            fillNewEmployee("104", "Dunn, Eve", "Legal");
        } else {
            desk->editProfile();
            typeInto(desk->edit("EditCity"), "Paris");
        }
        desk->save(ModalResult(answer));
        // Both No and Cancel drop the pending change. The count stays 3, Baker's city stays null,
        // the current row is Baker again, and the boxes stay unlocked.
        QCOMPARE(desk->table1().State(), DataSetState::Browse);
        QCOMPARE(desk->staffCount(), 3);
        QVERIFY(desk->staff("Baker, Tom").value("City").isNull());
        QCOMPARE(desk->current(), QString("Baker, Tom"));
        QCOMPARE(desk->edit("EditCity")->text(), QString());
        QVERIFY(desk->boxesReadOnly(false));
        QVERIFY(desk->form->isVisible());
    }

    void cancelButton() {
        QVERIFY(desk->show());
        // On a closed table the Cancel button still asks its question, but a Yes changes nothing.
        desk->answer("Button7", "Cancel this record?", ModalResult::Yes); // closed: nothing
        desk->retrieve("Baker");
        desk->editProfile();
        typeInto(desk->edit("EditCity"), "Paris");
        // No keeps the edit pending in Edit state. Only the later Yes drops it and clears the city
        // box.
        desk->answer("Button7", "Cancel this record?", ModalResult::No);
        QCOMPARE(desk->table1().State(), DataSetState::Edit);
        desk->answer("Button7", "Cancel this record?", ModalResult::Yes);
        QCOMPARE(desk->table1().State(), DataSetState::Browse);
        QCOMPARE(desk->edit("EditCity")->text(), QString());
        QVERIFY(desk->staff("Baker, Tom").value("City").isNull());
    }

    void saveWithNothingPendingAsksNothing() {
        QVERIFY(desk->show());
        // Button4 is clicked once on a closed table and once in browse. Neither asks anything, so
        // the prompter's asked list stays empty.
        click(desk->form->child<QPushButton>("Button4")); // closed
        desk->retrieve("Baker");
        click(desk->form->child<QPushButton>("Button4")); // browse
        QCOMPARE(desk->prompter().asked(), QStringList());
    }

    // Each row names a button and the question it asks. A No answer must leave browse state, three
    // rows and locked boxes.
    void questionsAnsweredNoDoNothing_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("question");
        QTest::newRow("New Profile") << "Button2"
                                     << "Add new employee profile record?";
        QTest::newRow("Edit Profile") << "Button5"
                                      << "Edit this record?";
        QTest::newRow("Delete") << "Button6"
                                << "Delete this record?";
    }
    void questionsAnsweredNoDoNothing() {
        QFETCH(QString, button);
        QFETCH(QString, question);
        QVERIFY(desk->show());
        desk->retrieve("Baker");
        // The button name is passed as a char pointer, hence the Latin-1 conversion of the row's
        // QString.
        desk->answer(button.toLatin1().constData(), question, ModalResult::No);
        QCOMPARE(desk->table1().State(), DataSetState::Browse);
        QCOMPARE(desk->staffCount(), 3);
        QVERIFY(desk->boxesReadOnly(true));
    }

    // The first empty one of Name, Emp_Num and Department, in table order; the focus goes to
    // its box and the row stays in insert with what was typed.
    void requiredFieldMissing_data() {
        // The rows show the order of the checks. With nothing typed, Name is reported. With only a
        // name, Emp_Num is reported although Department is empty too. Department is reported only
        // once both others are filled.
        QTest::addColumn<QString>("empNum");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("box");
        QTest::newRow("nothing typed") << ""
                                       << ""
                                       << ""
                                       << "Name"
                                       << "EditName";
        QTest::newRow("name only") << ""
                                   << "Dunn, Eve"
                                   << ""
                                   << "Emp_Num"
                                   << "EditEmployee_No";
        QTest::newRow("department missing") << "104"
                                            << "Dunn, Eve"
                                            << ""
                                            << "Department"
                                            << "DBLookupCombo1";
        QTest::newRow("number missing") << ""
                                        << "Dunn, Eve"
                                        << "Legal"
                                        << "Emp_Num"
                                        << "EditEmployee_No";
    }
    void requiredFieldMissing() {
        QFETCH(QString, empNum);
        QFETCH(QString, name);
        QFETCH(QString, dept);
        QFETCH(QString, missing);
        QFETCH(QString, box);
        QVERIFY(desk->show());
        desk->newProfile();
        fillNewEmployee(empNum, name, dept);
        typeInto(desk->edit("EditCity"), "Springfield");
        // The message given as the second argument is the one this save is to bring up after the
        // Yes answer.
        desk->save(ModalResult::Yes, QString("Field '%1' must have a value.").arg(missing));
        QCOMPARE(desk->table1().State(), DataSetState::Insert);
        // The focus goes to the box of the missing field; for Department that box is
        // DBLookupCombo1, not an edit box.
        QCOMPARE(QApplication::focusWidget(), desk->box(box));
        QCOMPARE(desk->edit("EditName")->text(), name);
        QCOMPARE(desk->edit("EditCity")->text(), QString("Springfield"));
        QCOMPARE(desk->staffCount(), 3);
    }

    // A second New Profile tries to store the unsaved new row first.
    void newProfileAgainWithUnsavedRow() {
        QVERIFY(desk->show());
        desk->newProfile();
        typeInto(desk->edit("EditName"), "Dunn, Eve");
        // A second New Profile first tries to store the pending row. The store fails on the empty
        // number, so no fresh row is started and the typed name is kept.
        desk->newProfile("Field 'Emp_Num' must have a value.");
        QCOMPARE(desk->table1().State(), DataSetState::Insert);
        QCOMPARE(desk->edit("EditName")->text(), QString("Dunn, Eve"));
        QCOMPARE(desk->staffCount(), 3);
    }

    // Before a New Profile an employee without department can be edited and saved; after
    // one, not until a department is picked.
    void requiredFlagsStaySet() {
        // Evans is written straight to the database with a number but no department, before the
        // window is shown.
        desk->db().addStaff("Evans, Sam", {{"Emp_Num", 105}});
        QVERIFY(desk->show());
        desk->retrieve("Evans");
        desk->editProfile();
        typeInto(desk->edit("EditCity"), "Paris");
        // This save succeeds although Department is empty, because no New Profile has run yet in
        // this desk.
        desk->save(ModalResult::Yes);
        QCOMPARE(desk->staff("Evans, Sam").value("City").toString(), QString("Paris"));

        // New Profile followed by Cancel stores nothing; it only runs the New Profile step that
        // marks the fields required.
        desk->newProfile();
        desk->answer("Button7", "Cancel this record?", ModalResult::Yes);
        desk->retrieve("Evans");
        desk->editProfile();
        typeInto(desk->edit("EditCity"), "Rome");
        // The same kind of edit is now refused for the missing department. The table stays in Edit
        // and the stored city is still "Paris".
        desk->save(ModalResult::Yes, "Field 'Department' must have a value.");
        QCOMPARE(desk->table1().State(), DataSetState::Edit);
        QCOMPARE(desk->staff("Evans, Sam").value("City").toString(), QString("Paris"));
        // Picking "Sales" fills the required field, and the next save stores both the city and the
        // department.
        QVERIFY(pickFromList(desk->department(), "Sales"));
        desk->save(ModalResult::Yes);
        QCOMPARE(desk->staff("Evans, Sam").value("City").toString(), QString("Rome"));
        QCOMPARE(desk->staff("Evans, Sam").value("Department").toString(), QString("Sales"));
        // They stay for the rest of the run, over the next showing too.
        click(desk->form->child<QPushButton>("BitBtn1"));
        QVERIFY(desk->show());
        // After the window is closed and shown again, all three fields are still marked required.
        QVERIFY(desk->form->field("Table1Name").Required());
        QVERIFY(desk->form->field("Table1Emp_Num").Required());
        QVERIFY(desk->form->field("Table1Department").Required());
    }

    void closedTable_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("question");
        QTest::newRow("Edit Profile") << "Button5"
                                      << "Edit this record?";
        QTest::newRow("Delete") << "Button6"
                                << "Delete this record?";
    }
    // Before any retrieve, a Yes to Edit Profile or Delete brings up the closed-dataset error. The
    // table stays closed, the boxes stay locked, and nothing is deleted.
    void closedTable() {
        QFETCH(QString, button);
        QFETCH(QString, question);
        QVERIFY(desk->show());
        // The arguments after the answer are the buttons the question shows and the error expected
        // once it is answered.
        desk->answer(button.toLatin1().constData(), question, ModalResult::Yes, MsgButtons::YesNo,
                     "Table1: Cannot perform this operation on a closed dataset.");
        QVERIFY(!desk->table1().Active());
        QVERIFY(desk->boxesReadOnly(true));
        QCOMPARE(desk->staffCount(), 3);
    }

    void deleteOnEmptyTable() {
        // Every Staff row is removed before the window is shown, so Retrieve with empty text opens
        // an empty table.
        desk->db().exec("DELETE FROM Staff");
        QVERIFY(desk->show());
        desk->retrieve("");
        desk->answer("Button6", "Delete this record?", ModalResult::Yes, MsgButtons::YesNo,
                     "Table1: Cannot perform this operation on an empty dataset.");
    }

    // Edit Profile on an open empty table starts a new row.
    void editOnEmptyTableInserts() {
        desk->db().exec("DELETE FROM Staff");
        QVERIFY(desk->show());
        desk->retrieve("");
        desk->editProfile();
        // On an open empty table, Edit Profile lands in Insert rather than Edit, with the boxes
        // unlocked.
        QCOMPARE(desk->table1().State(), DataSetState::Insert);
        QVERIFY(desk->boxesReadOnly(false));
    }

    void deleteDuringNewProfileDropsTheNewRow() {
        QVERIFY(desk->show());
        desk->retrieve("Baker");
        desk->newProfile();
        fillNewEmployee("104", "Dunn, Eve", "Legal");
        // Delete during a New Profile drops only the unsaved row. The count stays 3 and the table
        // returns to Baker in browse.
        desk->answer("Button6", "Delete this record?", ModalResult::Yes);
        QCOMPARE(desk->table1().State(), DataSetState::Browse);
        QCOMPARE(desk->staffCount(), 3);
        QCOMPARE(desk->current(), QString("Baker, Tom"));
    }

    // Only the Staff row goes: the history and the messages stay.
    void deleteKeepsHistoryAndMessages() {
        // Log and message rows are linked to Baker only by the name text. After the delete the
        // Staff count drops to 2, while the log and message counts stay at 1.
        desk->db().insert("Staff_Log", {{"Name", "Baker, Tom"}, {"Status", "Out"}});
        desk->db().insert("Mess", {{"To", "Baker, Tom"}});
        QVERIFY(desk->show());
        desk->retrieve("Baker");
        desk->editProfile();
        typeInto(desk->edit("EditCity"), "Paris");
        // Delete is answered while an edit is pending; the typed city goes with the row.
        desk->answer("Button6", "Delete this record?", ModalResult::Yes);
        QCOMPARE(desk->staffCount(), 2);
        QVERIFY(desk->staff("Baker, Tom").isEmpty());
        QCOMPARE(desk->db().scalar("SELECT COUNT(*) FROM Staff_Log WHERE Name = ?", {"Baker, Tom"}).toInt(),
                 1);
        QCOMPARE(desk->db().scalar("SELECT COUNT(*) FROM Mess").toInt(), 1);
        QCOMPARE(desk->table1().State(), DataSetState::Browse);
    }

    // A value another employee has: the engine refuses the row, which stays pending with
    // what was typed.
    void keyClash_data() {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("value");
        QTest::newRow("Name") << "Name"
                              << "Carter, Ann";
        QTest::newRow("Emp_Num") << "Emp_Num"
                                 << "103";
        QTest::newRow("EMail") << "EMail"
                               << "ann@corvane.example";
        QTest::newRow("Password") << "Password"
                                  << "carter1";
    }
    void keyClash() {
        QFETCH(QString, fieldName);
        QFETCH(QString, value);
        QVERIFY(desk->show());
        desk->newProfile();
        // Only the field under test gets the clashing value. The others get Dunn's own "104" and
        // "Dunn, Eve", so each row clashes on one key.
        fillNewEmployee(fieldName == "Emp_Num" ? value : "104", fieldName == "Name" ? value : "Dunn, Eve",
                        "Legal");
        if (fieldName == "EMail") typeInto(desk->edit("EditEMail"), value);
        // The password is typed through the password window, as the profile window has no box for
        // it.
        if (fieldName == "Password") desk->typePassword(value);
        // the advice names nothing this window lacks
        desk->save(ModalResult::Yes,
                   QString("Key violation. Another row already has the same %1: enter another value.")
                       .arg(fieldName));
        QCOMPARE(desk->table1().State(), DataSetState::Insert);
        // After the refusal the field still holds the typed clash value, and nothing was added.
        QCOMPARE(desk->form->field("Table1" + fieldName).Text(), value);
        QCOMPARE(desk->staffCount(), 3);
        // Put right, the row is stored.
        if (fieldName == "Password") {
            desk->typePassword("dunn1");
        } else {
            QLineEdit* box = desk->edit(fieldName == "Name"      ? "EditName"
                                        : fieldName == "Emp_Num" ? "EditEmployee_No"
                                                                 : "EditEMail");
            box->setFocus();
            // Selecting everything first makes the key clicks replace the clashing value instead
            // of appending to it.
            box->selectAll();
            QTest::keyClicks(box, fieldName == "Name"      ? "Dunn, Eve"
                                  : fieldName == "Emp_Num" ? "104"
                                                           : "eve@x");
        }
        desk->save(ModalResult::Yes);
        // With the clash put right, the same pending row stores, and the count goes from 3 to 4.
        QCOMPARE(desk->staffCount(), 4);
    }

    // Moving the table stores a changed row without a question.
    void moveStoresChangedRow_data() {
        // Each move posts Baker's pending "Paris" without a question. Retrieve "Carter" lands on
        // Carter, Next from Baker lands on Carter, First lands on Abbott, and Refresh stays on
        // Baker.
        QTest::addColumn<QString>("move");
        QTest::addColumn<QString>("landsOn");
        QTest::newRow("retrieve") << "retrieve"
                                  << "Carter, Ann";
        QTest::newRow("navigator Next") << "next"
                                        << "Carter, Ann";
        QTest::newRow("navigator First") << "first"
                                         << "Abbott, Helen";
        QTest::newRow("navigator Refresh") << "refresh"
                                           << "Baker, Tom";
    }
    void moveStoresChangedRow() {
        QFETCH(QString, move);
        QFETCH(QString, landsOn);
        QVERIFY(desk->show());
        desk->retrieve("Baker");
        desk->editProfile();
        typeInto(desk->edit("EditCity"), "Paris");
        if (move == "retrieve")
            desk->retrieve("Carter");
        else
            desk->press(move == "next"    ? DBNavigator::Next
                        : move == "first" ? DBNavigator::First
                                          : DBNavigator::Refresh);
        QCOMPARE(desk->staff("Baker, Tom").value("City").toString(), QString("Paris"));
        QCOMPARE(desk->table1().State(), DataSetState::Browse);
        QCOMPARE(desk->current(), landsOn);
    }

    void navigatorCancelDropsTheEdit() {
        QVERIFY(desk->show());
        desk->retrieve("Baker");
        desk->editProfile();
        typeInto(desk->edit("EditCity"), "Paris");
        // The navigator's Cancel drops the pending edit, and Baker's city is still null in the
        // table.
        desk->press(DBNavigator::Cancel);
        QCOMPARE(desk->table1().State(), DataSetState::Browse);
        QVERIFY(desk->staff("Baker, Tom").value("City").isNull());
    }

    // After a New Profile a move tries to store the new row and reports what is missing.
    void moveDuringNewProfileWithMissingValue() {
        QVERIFY(desk->show());
        desk->retrieve("Baker");
        desk->newProfile();
        typeInto(desk->edit("EditName"), "Dunn, Eve");
        // The error is announced before the press, because the press itself brings up the message.
        desk->expectError("Field 'Emp_Num' must have a value.");
        // First tries to post the insert. The post fails on the empty number, so the table stays
        // in Insert and nothing is added.
        desk->press(DBNavigator::First);
        QCOMPARE(desk->table1().State(), DataSetState::Insert);
        QCOMPARE(desk->staffCount(), 3);
    }

    // Typing in an unlocked box after a save puts the row into edit again.
    void unlockedBoxesEditAgain() {
        QVERIFY(desk->show());
        desk->retrieve("Baker");
        desk->editProfile();
        typeInto(desk->edit("EditCity"), "Paris");
        desk->save(ModalResult::Yes);
        // After the save the boxes are still unlocked, so typing alone puts the row back into
        // Edit, with no Edit Profile question.
        typeInto(desk->edit("EditState"), "TX");
        QCOMPARE(desk->table1().State(), DataSetState::Edit);
        desk->save(ModalResult::Yes);
        QCOMPARE(desk->staff("Baker, Tom").value("State").toString(), QString("TX"));
    }

    // Locked boxes take no typing.
    void lockedBoxesRefuseTyping() {
        QVERIFY(desk->show());
        desk->retrieve("Baker");
        // In locked boxes after a retrieve, typing changes neither the text nor the table state.
        typeInto(desk->edit("EditCity"), "Paris");
        QCOMPARE(desk->edit("EditCity")->text(), QString());
        QCOMPARE(desk->table1().State(), DataSetState::Browse);
    }

    void passwordTypedWhileLocked() {
        QVERIFY(desk->show());
        desk->retrieve("Baker");
        // Button3 opens the password window. Its DataSource1 is bound to the same Table1, so
        // typing there puts the shared row into Edit while the profile boxes stay locked.
        click(desk->form->child<QPushButton>("Button3"));
        QVERIFY(desk->password->isVisible());
        QCOMPARE(desk->password->dataSource("DataSource1").dataSet(), &desk->table1());
        auto* box = desk->password->child<DBEdit>("EditPassword");
        QCOMPARE(box->text(), QString());
        typeInto(box, "tom2");
        QCOMPARE(desk->table1().State(), DataSetState::Edit);
        // Closing the password window does not post the change; the save on the profile window
        // stores the new password.
        click(desk->password->child<QPushButton>("BitBtn1"));
        QVERIFY(!desk->password->isVisible());
        QVERIFY(desk->boxesReadOnly(true));
        desk->save(ModalResult::Yes);
        QCOMPARE(desk->staff("Baker, Tom").value("Password").toString(), QString("tom2"));
        QCOMPARE(desk->table1().State(), DataSetState::Browse);
        QVERIFY(desk->boxesReadOnly(true)); // Looking again
    }

    void passwordDroppedBySaveNo() {
        QVERIFY(desk->show());
        desk->retrieve("Carter");
        desk->typePassword("new1");
        // Answering No drops the typed password. The stored "carter1" remains and is shown again
        // in the password box.
        desk->save(ModalResult::No);
        QCOMPARE(desk->staff("Carter, Ann").value("Password").toString(), QString("carter1"));
        QCOMPARE(desk->password->child<DBEdit>("EditPassword")->text(), QString("carter1"));
    }

    void passwordStoredOnItsEmployeeWhenTheNavigatorMoves() {
        QVERIFY(desk->show());
        desk->retrieve("Abbott");
        desk->typePassword("helen1");
        // Next posts the pending password onto Abbott, the row it was typed on, before moving.
        // Baker's password stays null.
        desk->press(DBNavigator::Next);
        QCOMPARE(desk->current(), QString("Baker, Tom"));
        QCOMPARE(desk->staff("Abbott, Helen").value("Password").toString(), QString("helen1"));
        QVERIFY(desk->staff("Baker, Tom").value("Password").isNull());
        // The password window follows the row.
        QCOMPARE(desk->password->child<DBEdit>("EditPassword")->text(), QString());
    }

    // Before any retrieve the box shows nothing and nothing can be stored.
    void passwordOnClosedTable() {
        QVERIFY(desk->show());
        click(desk->form->child<QPushButton>("Button3"));
        auto* box = desk->password->child<DBEdit>("EditPassword");
        // With the table closed the password box takes no typing. Closing the window then asks
        // nothing.
        typeInto(box, "abc");
        QCOMPARE(box->text(), QString());
        click(desk->password->child<QPushButton>("BitBtn1"));
        QCOMPARE(desk->prompter().asked(), QStringList());
    }

    void passwordPlainAndAtMostEight() {
        QVERIFY(desk->show());
        desk->retrieve("Baker");
        click(desk->form->child<QPushButton>("Button3"));
        auto* box = desk->password->child<DBEdit>("EditPassword");
        // The password is shown as typed, and the box keeps at most eight characters: "abcdefghij"
        // becomes "abcdefgh".
        QCOMPARE(box->echoMode(), QLineEdit::Normal);
        typeInto(box, "abcdefghij");
        QCOMPARE(box->text(), QString("abcdefgh"));
        click(desk->password->child<QPushButton>("BitBtn1"));
        desk->save(ModalResult::Yes);
        QCOMPARE(desk->staff("Baker, Tom").value("Password").toString(), QString("abcdefgh"));
    }

    // A masked box left short of its mask is refused, on leaving it and on saving.
    void maskedBoxIncomplete_data() {
        // Each row gives a masked box, keys that leave it short of its mask, and whether the
        // refusal comes from saving or from tabbing out.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("bySave");
        QTest::newRow("phone, left") << "EditPhone"
                                     << "555" << false;
        QTest::newRow("phone, saved") << "EditPhone"
                                      << "555" << true;
        QTest::newRow("social security, left") << "EditSocial_Security"
                                               << "12345" << false;
        QTest::newRow("fax, saved") << "EditFax"
                                    << "1" << true;
        QTest::newRow("birth date, left") << "EditDOB"
                                          << "1" << false;
    }
    void maskedBoxIncomplete() {
        QFETCH(QString, box);
        QFETCH(QString, keys);
        QFETCH(bool, bySave);
        QVERIFY(desk->show());
        desk->retrieve("Baker");
        desk->editProfile();
        typeInto(desk->edit(box), keys);
        // The message text, including its double space, must match the one brought up exactly.
        const QString refused = "Invalid input value.  Use escape key to abandon changes.";
        desk->expectError(refused);
        if (bySave) // the click leaves the box first; the post checks it again
            desk->save(ModalResult::Yes, refused);
        else
            QTest::keyClick(desk->edit(box), Qt::Key_Tab);
        // Either way the row stays in Edit, the focus returns to the box, and nothing is stored.
        // box.mid(4) drops "Edit" from the box name to get the field: "EditDOB" gives "DOB".
        QCOMPARE(desk->table1().State(), DataSetState::Edit);
        QCOMPARE(QApplication::focusWidget(), desk->box(box));
        QVERIFY(desk->staff("Baker, Tom").value(box.mid(4)).isNull());
    }
};

// QTEST_MAIN creates the application and runs every private slot in turn. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestProfiles)
#include "tst_profiles.moc"
