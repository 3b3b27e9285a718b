// Editing through tables and fields: states, the browse check, posting, field values,
// errors, other desks' changes, events and data links.
#include "datatest.h"
#include "data/datasource.h"
#include "data/errors.h"
#include "data/formatsettings.h"
#include "data/schemadef.h"
#include <QtTest>

using namespace datatest;
using data::DataSetState;

namespace {

// A control as the data-aware boxes are: it may hold typed text not yet in the row.
class RecordingLink : public data::DataLink {
public:
    // Each notification appends one word, in the order it arrives; the tests clear the log before
    // an action and then compare what that action added.
    QStringList log;
    QString field; // pending text goes into this field on updateData
    // Text the box holds that is not yet in the row; it is only used while hasPending is true.
    QString pending;
    // This is cleared before the write, so a second updateData during the same post or move writes
    // nothing again.
    bool hasPending = false;
    void activeChanged() override { log << "active"; }
    void stateChanged() override { log << "state"; }
    // A null field means a whole-record change, logged as "record"; a field change is logged with
    // its name, e.g. "record:City" after setting City.
    void recordChanged(data::Field* f) override { log << (f ? "record:" + f->FieldName() : "record"); }
    void dataSetScrolled() override { log << "scrolled"; }
    void dataSetChanged() override { log << "changed"; }
    // The tests expect this to run before the data set posts or leaves the row, which lets typed
    // text reach the row first.
    void updateData() override {
        log << "update";
        if (hasPending) {
            hasPending = false;
            // This writes through the linked source's data set while it is in edit, so the row
            // counts as modified and the post that follows stores the text.
            dataSet()->FieldByName(field)->SetAsString(pending);
        }
    }
};

} // namespace

// Qt Test runs each private slot as a test function, and a slot named X_data supplies the data
// rows for the slot X.
class TstDataEditing : public QObject {
    Q_OBJECT

private slots:
    // This runs before every test function, so each case starts from the same format settings that
    // expected texts such as "3/11/70" and "12.5" rely on.
    void init() { testsupport::useFixedFormats(); }

    void browseCheck_data();
    void browseCheck();
    void pendingBoxTextGoesIntoTheRow();
    void editStates();
    void editOnEmptyTableInserts();
    void cancelDropsChanges();
    void requiredFields_data();
    void requiredFields();
    void textIsCutToFieldSize_data();
    void textIsCutToFieldSize();
    void emptyTextIsStoredAsNull();
    void keyViolationKeepsInsert();
    void insertGetsNewKey();
    void errorTexts_data();
    void errorTexts();
    void floatParsing_data();
    void floatParsing();
    void dateField_data();
    void dateField();
    void memoKeepsLongText();
    void clearEmptiesAField();
    void anotherDeskChangedTheRow_data();
    void anotherDeskChangedTheRow();
    void editRereadsTheRow();
    void deleteOfRowChangedElsewhere();
    void undeclaredColumnsAreLeftAlone();
    void widerColumnsStillOpen();
    void closeEventsAndPendingEdit();
    void destructorRunsNoEvents();
    void dataLinkNotifications();
    void dataSourceChangesDataSet();
    void disableControlsHoldsNotifications();
};

// This gives two rows per operation: 11 operations make 22 rows, each named for the outcome it
// expects.
void TstDataEditing::browseCheck_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("change");
    // These are the browsing and re-reading calls that must first end an edit in progress.
    const QStringList ops{"First",  "Prior",  "Next",      "Last",   "Refresh", "FindNearest",
                          "Locate", "Insert", "IndexName", "Filter", "Filtered"};
    for (const QString& op : ops) {
        QTest::newRow(qPrintable(op + ", changed row: posted")) << op << true;
        QTest::newRow(qPrintable(op + ", unchanged row: dropped")) << op << false;
    }
}

// Baker's row is in Edit. Each operation must post it if changed or drop it if unchanged, and the
// table must still hold two rows afterwards.
void TstDataEditing::browseCheck() {
    QFETCH(QString, operation);
    QFETCH(bool, change);
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    db.addStaff("Baker, Tom");
    auto t = staff();
    t->Open();
    t->Next(); // Baker
    t->Edit();
    // "Out" fits the 3-character Status field. Without this set the row is not modified, so it is
    // dropped rather than posted.
    if (change) t->FieldByName("Status")->SetAsString("Out");
    if (operation == "First")
        t->First();
    else if (operation == "Prior")
        t->Prior();
    else if (operation == "Next")
        t->Next();
    else if (operation == "Last")
        t->Last();
    else if (operation == "Refresh")
        t->Refresh();
    else if (operation == "FindNearest")
        t->FindNearest({"A"});
    else if (operation == "Locate")
        t->Locate("Name", "Abbott, Helen");
    else if (operation == "Insert")
        t->Insert();
    else if (operation == "IndexName")
        t->SetIndexName("NAMEIndex");
    else if (operation == "Filter")
        t->SetFilter("Status <> 'x'");
    else if (operation == "Filtered")
        t->SetFiltered(true);
    // Insert ends the edit and then opens a new row, so it alone ends in Insert; every other
    // operation returns to Browse.
    QCOMPARE(t->State(), operation == "Insert" ? DataSetState::Insert : DataSetState::Browse);
    // "IN" is the Status stored by addStaff when none is given, so it proves an unchanged edit
    // wrote nothing.
    QCOMPARE(db.scalar("SELECT Status FROM Staff WHERE Name = 'Baker, Tom'").toString(),
             QString(change ? "Out" : "IN"));
    // The count stays at 2, so Insert's new row is not stored yet and no post added a duplicate.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff").toInt(), 2);
}

void TstDataEditing::pendingBoxTextGoesIntoTheRow() {
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    db.addStaff("Baker, Tom");
    auto t = staff();
    data::DataSource src("DataSource1");
    src.setDataSet(t.get());
    RecordingLink box;
    box.field = "Destination";
    // The link follows the table only through the source, so notifications reach the box through
    // src.
    box.setDataSource(&src);
    // Open leaves Abbott current, so the first Edit is on Abbott's row.
    t->Open();
    t->Edit();
    box.pending = "Boston";
    // The text is set after Edit and lives only in the box, so the field receives it only through
    // updateData.
    box.hasPending = true;
    t->Next(); // the box's text is written, the row posted, then the move
    QCOMPARE(db.scalar("SELECT Destination FROM Staff WHERE Name = 'Abbott, Helen'").toString(),
             QString("Boston"));
    // The move still happens after the post, so Baker becomes current.
    QCOMPARE(name(*t), QString("Baker, Tom"));
    // and before a post
    t->Edit();
    box.pending = "Denver";
    box.hasPending = true;
    // Post also asks the link for updateData first, so "Denver" is stored without any move.
    t->Post();
    QCOMPARE(db.scalar("SELECT Destination FROM Staff WHERE Name = 'Baker, Tom'").toString(),
             QString("Denver"));
}

// This walks Browse, Edit and Insert, and checks which calls change state and which do nothing.
void TstDataEditing::editStates() {
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    auto t = staff();
    t->Open();
    QCOMPARE(t->State(), DataSetState::Browse);
    t->Edit();
    QCOMPARE(t->State(), DataSetState::Edit);
    t->FieldByName("City")->SetAsString("Boston");
    t->Edit(); // nothing in edit: the typed value stays
    QCOMPARE(t->FieldByName("City")->AsString(), QString("Boston"));
    // Modified is still true, which shows the second Edit did not re-read the row; Edit from
    // Browse does re-read it (see editRereadsTheRow).
    QVERIFY(t->Modified());
    t->Post();
    QCOMPARE(t->State(), DataSetState::Browse);
    // A successful Post clears Modified.
    QVERIFY(!t->Modified());
    QCOMPARE(db.scalar("SELECT City FROM Staff").toString(), QString("Boston"));
    t->Insert();
    QCOMPARE(t->State(), DataSetState::Insert);
    t->Edit(); // nothing in insert
    QCOMPARE(t->State(), DataSetState::Insert);
    // A fresh insert starts with an empty Name.
    QCOMPARE(t->FieldByName("Name")->AsString(), QString());
    t->Delete(); // cancels an insert
    QCOMPARE(t->State(), DataSetState::Browse);
    // Cancelling the insert returns the cursor to the only stored row.
    QCOMPARE(name(*t), QString("Abbott, Helen"));
    // The count is still 1 because the inserted row was never stored.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff").toInt(), 1);
}

// Staff_Log starts empty here, so Edit has no row to edit and turns into Insert.
void TstDataEditing::editOnEmptyTableInserts() {
    testsupport::TestDatabase db;
    auto t = staffLog();
    t->Open();
    t->Edit();
    QCOMPARE(t->State(), DataSetState::Insert);
    t->FieldByName("Name")->SetAsString("Abbott, Helen");
    t->Post();
    QCOMPARE(db.scalar("SELECT Name FROM Staff_Log").toString(), QString("Abbott, Helen"));
    // Edit then Insert, as the Save commands do: the unchanged edit is dropped
    t->Edit();
    // The Edit above changed nothing, so Insert drops it, as browseCheck also shows.
    t->Insert();
    t->FieldByName("Name")->SetAsString("Baker, Tom");
    t->Post();
    // Refresh re-reads the rows. Cancel then has nothing pending and changes nothing, and the new
    // Baker row stays current.
    t->Refresh();
    t->Cancel();
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff_Log").toInt(), 2);
    QCOMPARE(name(*t), QString("Baker, Tom"));
}

void TstDataEditing::cancelDropsChanges() {
    testsupport::TestDatabase db;
    // The second argument gives column values stored with the new row.
    db.addStaff("Abbott, Helen", {{"City", "Boston"}});
    auto t = staff();
    t->Open();
    t->Edit();
    t->FieldByName("City")->SetAsString("Denver");
    // Cancel restores the stored values and returns to Browse.
    t->Cancel();
    QCOMPARE(t->FieldByName("City")->AsString(), QString("Boston"));
    t->Cancel(); // nothing pending: no effect
    QCOMPARE(t->State(), DataSetState::Browse);
    // "Denver" never reached the database.
    QCOMPARE(db.scalar("SELECT City FROM Staff").toString(), QString("Boston"));
}

// Each row lists the fields filled in. Expected is the message for the first missing required
// field in table order (Name, then Emp_Num, then Department), and an empty string means the post
// succeeds.
void TstDataEditing::requiredFields_data() {
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing: the first in table order") << QStringList{} << "Field 'Name' must have a value";
    QTest::newRow("name only") << QStringList{"Name"} << "Field 'Emp_Num' must have a value";
    QTest::newRow("name, number") << QStringList{"Name", "Emp_Num"} << "Field 'Department' must have a value";
    QTest::newRow("all three") << QStringList{"Name", "Emp_Num", "Department"} << "";
}

void TstDataEditing::requiredFields() {
    QFETCH(QStringList, given);
    QFETCH(QString, expected);
    testsupport::TestDatabase db;
    auto t = staff();
    // This marks Emp_Num first, yet an empty insert reports Name. The message follows the table's
    // field order, not the order of these calls.
    for (const char* f : {"Emp_Num", "Name", "Department"})
        t->FindField(f)->SetRequired(true);
    t->Open();
    t->Insert();
    if (given.contains("Name")) t->FieldByName("Name")->SetAsString("Abbott, Helen");
    if (given.contains("Emp_Num")) t->FieldByName("Emp_Num")->SetAsString("17");
    if (given.contains("Department")) t->FieldByName("Department")->SetAsString("Sales");
    if (expected.isEmpty()) {
        t->Post();
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff").toInt(), 1);
        return;
    }
    // errorOf runs the call and yields the message of the thrown error of the given class.
    QCOMPARE(errorOf<data::DatabaseError>([&] { t->Post(); }), expected);
    // A refused post keeps the insert open, with the values already typed.
    QCOMPARE(t->State(), DataSetState::Insert);
    if (given.contains("Name")) QCOMPARE(name(*t), QString("Abbott, Helen"));
    // No row was stored.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff").toInt(), 0);
}

// A text longer than the field size is cut to that size. For example, 30 characters become the
// first 25, "Outside" becomes "Out", and Date_Left, a 15-character text field, keeps "Wednesday,
// Marc".
void TstDataEditing::textIsCutToFieldSize_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("name 25") << "Name"
                             << "Abcdefghijklmnopqrstuvwxyz0123"
                             << "Abcdefghijklmnopqrstuvwxy";
    QTest::newRow("status 3") << "Status"
                              << "Outside"
                              << "Out";
    QTest::newRow("date left 15") << "Date_Left"
                                  << "Wednesday, March 11, 2026"
                                  << "Wednesday, Marc";
    // Text that fits is stored unchanged.
    QTest::newRow("fits") << "State"
                          << "MA"
                          << "MA";
}

void TstDataEditing::textIsCutToFieldSize() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    auto t = staff();
    t->Open();
    t->Edit();
    t->FieldByName(field)->SetAsString(text);
    // The cut happens in SetAsString, so the field already reads the short text before any post.
    QCOMPARE(t->FieldByName(field)->AsString(), stored);
    t->Post();
    // The column name is double-quoted inside the SQL statement.
    QCOMPARE(db.scalar(QString("SELECT \"%1\" FROM Staff").arg(field)).toString(), stored);
}

void TstDataEditing::emptyTextIsStoredAsNull() {
    // several employees without password or e-mail, although both indexes are unique
    testsupport::TestDatabase db;
    auto t = staff();
    t->Open();
    for (const char* n : {"Abbott, Helen", "Baker, Tom", "Clark, Joe"}) {
        t->Insert();
        t->FieldByName("Name")->SetAsString(n);
        // An empty string and a null QString are both given. Both must be stored as NULL, or the
        // three rows would clash on the unique indexes.
        t->FieldByName("Password")->SetAsString("");
        t->FieldByName("EMail")->SetAsString(QString());
        t->Post();
    }
    // All three rows hold NULL in both columns.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff WHERE Password IS NULL AND EMail IS NULL").toInt(), 3);
    // The field also reads back as null after the post.
    QVERIFY(t->FieldByName("EMail")->IsNull());
}

void TstDataEditing::keyViolationKeepsInsert() {
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    auto t = staff();
    t->Open();
    t->Insert();
    t->FieldByName("Name")->SetAsString("Abbott, Helen");
    t->FieldByName("City")->SetAsString("Boston");
    // The first insert reuses an existing Name.
    QCOMPARE(errorOf<data::EngineError>([&] { t->Post(); }),
             QString("Key violation. Another row already has the same Name: enter another value"));
    // kindOf gives the category of the error thrown. The second Post fails the same way, so a
    // refused post can be tried again.
    QCOMPARE(kindOf([&] { t->Post(); }), data::ErrorKind::KeyViolation);
    QCOMPARE(t->State(), DataSetState::Insert);
    // The other typed values survive the failure.
    QCOMPARE(t->FieldByName("City")->AsString(), QString("Boston"));
    // "Abbott, Helena" is unique, so this post is stored.
    t->FieldByName("Name")->SetAsString("Abbott, Helena");
    t->Post();
    QCOMPARE(db.scalar("SELECT City FROM Staff WHERE Name = 'Abbott, Helena'").toString(), QString("Boston"));
    // and an edit that clashes stays in edit
    t->Edit();
    t->FieldByName("Name")->SetAsString("Abbott, Helen");
    // The current row is edited back to a Name that already exists.
    QCOMPARE(errorOf<data::EngineError>([&] { t->Post(); }),
             QString("Key violation. Another row already has the same Name: enter another value"));
    QCOMPARE(t->State(), DataSetState::Edit);
    // The row keeps the clashing text that was typed, rather than being reset.
    QCOMPARE(name(*t), QString("Abbott, Helen"));
}

// Employee_No is assigned by the database on insert and must be read back into the field after the
// post.
void TstDataEditing::insertGetsNewKey() {
    testsupport::TestDatabase db;
    // "Zed" is added first but comes after Abbott once both exist, so Next from the new row
    // reaches it.
    db.addStaff("Zed");
    auto t = staff();
    t->Open();
    t->Insert();
    t->FieldByName("Name")->SetAsString("Abbott, Helen");
    t->Post();
    const QVariant id = db.scalar("SELECT Employee_No FROM Staff WHERE Name = 'Abbott, Helen'");
    QCOMPARE(t->FieldByName("Employee_No")->AsInteger(), id.toInt());
    QCOMPARE(name(*t), QString("Abbott, Helen")); // the new row is current
    t->Next();
    QCOMPARE(name(*t), QString("Zed"));
    // without a field object for the key the row key is still known
    auto u = staff("Name", {"Name", "City"});
    u->Open();
    u->Insert();
    u->FieldByName("Name")->SetAsString("Baker, Tom");
    u->Post();
    // The last entry of CurrentKey equals the new row's Employee_No.
    QCOMPARE(u->CurrentKey().last().toInt(),
             db.scalar("SELECT Employee_No FROM Staff WHERE Name = 'Baker, Tom'").toInt());
}

// Each action keyword maps to the exact message expected. Data set errors are prefixed with the
// table's name, "StaffTable"; the alias error has no prefix.
void TstDataEditing::errorTexts_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected");
    QTest::newRow("move a closed table") << "closed-next"
                                         << "StaffTable: Cannot perform this operation on a closed dataset";
    QTest::newRow("edit a closed table") << "closed-edit"
                                         << "StaffTable: Cannot perform this operation on a closed dataset";
    QTest::newRow("post in browse") << "post"
                                    << "StaffTable: Dataset not in edit or insert mode";
    QTest::newRow("set a field in browse") << "set"
                                           << "StaffTable: Dataset not in edit or insert mode";
    QTest::newRow("clear a field in browse") << "clear"
                                             << "StaffTable: Dataset not in edit or insert mode";
    QTest::newRow("delete on empty") << "delete-empty"
                                     << "StaffTable: Cannot perform this operation on an empty dataset";
    QTest::newRow("no such field") << "field"
                                   << "StaffTable: Field 'Nope' not found";
    // "12x" in Emp_Num gives the floating-point message, so this field parses its text as a float.
    QTest::newRow("not a number") << "float"
                                  << "'12x' is not a valid floating point value for field 'Emp_Num'";
    QTest::newRow("unknown alias") << "alias"
                                   << "Unknown database alias: Nowhere";
}

void TstDataEditing::errorTexts() {
    QFETCH(QString, action);
    testsupport::TestDatabase db;
    // delete-empty needs a table with no rows; every other action has one row.
    if (action != "delete-empty") db.addStaff("Abbott, Helen");
    auto t = staff();
    // The two "closed" actions run on a table that was never opened.
    if (!action.startsWith("closed")) t->Open();
    // The actions throw different kinds of failure, so the untyped errorOf is used and only the
    // message is compared.
    const QString msg = errorOf([&] {
        if (action == "closed-next")
            t->Next();
        else if (action == "closed-edit")
            t->Edit();
        else if (action == "post")
            t->Post();
        else if (action == "set")
            t->FieldByName("City")->SetAsString("x");
        else if (action == "clear")
            t->FieldByName("City")->Clear();
        else if (action == "delete-empty")
            t->Delete();
        else if (action == "field")
            t->FieldByName("Nope");
        else if (action == "float") {
            // Edit first, so the failure comes from parsing and not from the browse-mode error
            // that "set" tests.
            t->Edit();
            t->FieldByName("Emp_Num")->SetAsString("12x");
        } else if (action == "alias") {
            // This is a separate table whose database name is not a known alias, so Open fails.
            data::Table u("Table1");
            u.SetDatabaseName("Nowhere");
            u.SetTableName("Staff");
            u.Open();
        }
    });
    // QTEST compares the message with the "expected" column of the current data row.
    QTEST(msg, "expected");
}

// The columns are the decimal separator to use, the text typed, whether it parses, the value it
// gives and how the field shows it.
void TstDataEditing::floatParsing_data() {
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "."
                           << "12.5" << true << 12.5 << "12.5";
    QTest::newRow("whole") << "."
                           << "1234" << true << 1234.0 << "1234";
    QTest::newRow("signed, blanks") << "."
                                    << " -4 " << true << -4.0 << "-4";
    QTest::newRow("exponent") << "."
                              << "1e3" << true << 1000.0 << "1000";
    QTest::newRow("a tenth") << "."
                             << "0.1" << true << 0.1 << "0.1";
    // Empty text is valid and means no value. It is stored as NULL and shown empty, and AsFloat
    // then gives 0.0, as the last check of floatParsing requires.
    QTest::newRow("empty: no value") << "."
                                     << "" << true << 0.0 << "";
    QTest::newRow("letters") << "."
                             << "abc" << false << 0.0 << "";
    // Only the configured separator is accepted: "1,5" fails with a point and "1.5" fails with a
    // comma.
    QTest::newRow("comma with point settings") << "."
                                               << "1,5" << false << 0.0 << "";
    QTest::newRow("comma settings") << ","
                                    << "1,5" << true << 1.5 << "1,5";
    QTest::newRow("point with comma settings") << ","
                                               << "1.5" << false << 0.0 << "";
}

void TstDataEditing::floatParsing() {
    QFETCH(QString, decimal);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    testsupport::TestDatabase db;
    db.addDestination("Boston");
    // The separator is changed in the global format settings before the table opens.
    data::formatSettings().decimalSeparator = decimal.at(0);
    // The table covers the Destination table, which holds the single "Boston" row.
    auto t = table("Table1", locator::destinationTable(), "Destination");
    t->Open();
    t->Edit();
    data::Field* f = t->FieldByName("Longitude");
    // A refused text gives the message with the text and field name, and leaves the field null.
    if (!valid) {
        QCOMPARE(errorOf<data::DatabaseError>([&] { f->SetAsString(text); }),
                 QString("'%1' is not a valid floating point value for field 'Longitude'").arg(text));
        QVERIFY(f->IsNull());
        return;
    }
    f->SetAsString(text);
    // The shown text uses the current separator and drops needless digits. For example, "1e3"
    // shows as "1000", and 1.5 under comma settings shows as "1,5".
    QTEST(f->AsString(), "shown");
    t->Post();
    // Empty text must be stored as NULL; other values are compared as doubles, and QCOMPARE on
    // doubles is fuzzy, so 0.1 read back still matches.
    if (text.isEmpty())
        QVERIFY(db.scalar("SELECT Longitude FROM Destination").isNull());
    else
        QCOMPARE(db.scalar("SELECT Longitude FROM Destination").toDouble(), value);
    QCOMPARE(f->AsFloat(), value);
}

// The columns are the text as typed into a masked box, the date it should give (null for none) and
// the short date shown afterwards. "error" marks a text that must be refused.
void TstDataEditing::dateField_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("shown");
    // The text is month/day/year, with no leading zeros when shown. A two-digit 70 gives 1970,
    // while 26 in the next row gives 2026.
    QTest::newRow("masked text") << "03/11/70" << QDate(1970, 3, 11) << "3/11/70";
    QTest::newRow("short date") << "7/4/26" << QDate(2026, 7, 4) << "7/4/26";
    // Blanks left in mask positions are ignored: " 3/ 1/99" gives March 1, 1999.
    QTest::newRow("blank positions of the mask") << " 3/ 1/99" << QDate(1999, 3, 1) << "3/1/99";
    // A mask holding only its separators gives no date and an empty text.
    QTest::newRow("untouched mask: no date") << "  /  /  " << QDate() << "";
    // Month 13 is refused with the date error.
    QTest::newRow("not a date") << "13/45/70" << QDate() << "error";
}

void TstDataEditing::dateField() {
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    QFETCH(QString, shown);
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    auto t = staff();
    t->Open();
    t->Edit();
    data::Field* dob = t->FieldByName("DOB");
    if (shown == "error") {
        QCOMPARE(errorOf<data::DatabaseError>([&] { dob->SetAsString(typed); }),
                 QString("'%1' is not a valid date").arg(typed));
        return;
    }
    dob->SetAsString(typed);
    t->Post();
    // Refresh re-reads the row, so the checks below see the stored value, not the typed one.
    t->Refresh();
    // Value holds a date-time, and only its date part is compared; an empty text gives a null
    // QDate.
    QCOMPARE(dob->Value().toDateTime().date(), date);
    QCOMPARE(dob->AsString(), shown);
    // The database holds NULL exactly when no date was given.
    QCOMPARE(db.scalar("SELECT DOB FROM Staff").isNull(), date.isNull());
}

void TstDataEditing::memoKeepsLongText() {
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    auto t = staff();
    t->Open();
    t->Edit();
    // The text is 18 characters repeated 100 times plus "\nEnd", 1804 in all, newline included.
    // The memo field keeps all of it, whereas text fields are cut.
    const QString text = QString("Line of comments. ").repeated(100) + "\nEnd";
    t->FieldByName("Comments")->SetAsString(text);
    t->Post();
    QCOMPARE(db.scalar("SELECT Comments FROM Staff").toString(), text);
    QCOMPARE(t->FieldByName("Comments")->AsString(), text);
}

// Clear must store NULL in both a text field (Date_Left) and a number field (Emp_Num).
void TstDataEditing::clearEmptiesAField() {
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen", {{"Date_Left", "3/11/26"}, {"Emp_Num", 5}});
    auto t = staff();
    t->Open();
    t->Edit();
    t->FieldByName("Date_Left")->Clear();
    t->FieldByName("Emp_Num")->Clear();
    t->Post();
    QVERIFY(db.scalar("SELECT Date_Left FROM Staff").isNull());
    QVERIFY(db.scalar("SELECT Emp_Num FROM Staff").isNull());
}

// otherDesk is SQL run behind the table's back, and expected is a fragment of the resulting
// message. Emptying a value counts as a change just as setting one does.
void TstDataEditing::anotherDeskChangedTheRow_data() {
    QTest::addColumn<QString>("otherDesk");
    QTest::addColumn<QString>("expected");
    QTest::newRow("changed") << "UPDATE Staff SET Status = 'Out'"
                             << "changed by another user";
    QTest::newRow("emptied a value") << "UPDATE Staff SET Department = NULL"
                                     << "changed by another user";
    QTest::newRow("deleted") << "DELETE FROM Staff"
                             << "deleted by another user";
}

void TstDataEditing::anotherDeskChangedTheRow() {
    QFETCH(QString, otherDesk);
    QFETCH(QString, expected);
    testsupport::TestDatabase db;
    // Department starts as "Sales", so setting it to NULL is a real change.
    db.addStaff("Abbott, Helen", {{"Department", "Sales"}});
    auto t = staff();
    t->Open();
    t->Edit();
    t->FieldByName("City")->SetAsString("Boston");
    db.exec(otherDesk); // a second process, between our read and our post
    const QString msg = errorOf<data::EngineError>([&] { t->Post(); });
    // QVERIFY2 prints the actual message if the fragment is missing.
    QVERIFY2(msg.contains(expected), qPrintable(msg));
    // The conflict is reported again on a second Post, with kind Conflict.
    QCOMPARE(kindOf([&] { t->Post(); }), data::ErrorKind::Conflict);
    // The edit stays open with the typed City.
    QCOMPARE(t->State(), DataSetState::Edit);
    QCOMPARE(t->FieldByName("City")->AsString(), QString("Boston"));
    // nothing of ours was stored over theirs
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff WHERE City = 'Boston'").toInt(), 0);
    // After a DELETE there is no row left to edit again.
    if (!otherDesk.startsWith("DELETE")) {
        // cancel, edit again on the row as it is now: stored
        t->Cancel();
        // Edit from Browse re-reads the row as the other desk left it, so this post matches the
        // stored row and is stored.
        t->Edit();
        t->FieldByName("City")->SetAsString("Boston");
        t->Post();
        QCOMPARE(db.scalar("SELECT City FROM Staff").toString(), QString("Boston"));
    }
}

void TstDataEditing::editRereadsTheRow() {
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    auto t = staff();
    t->Open();
    // The stored row changes after the table has read it.
    db.exec("UPDATE Staff SET Status = 'Out', Destination = 'Boston'");
    QCOMPARE(t->FieldByName("Status")->AsString(), QString("IN")); // as last read
    t->Edit(); // re-reads: the edit starts from what is stored
    QCOMPARE(t->FieldByName("Status")->AsString(), QString("Out"));
    t->FieldByName("City")->SetAsString("Denver");
    t->Post();
    // Destination keeps the other desk's "Boston" and City gets our "Denver", so the concatenation
    // reads "BostonDenver".
    QCOMPARE(db.scalar("SELECT Destination || City FROM Staff").toString(), QString("BostonDenver"));
    // a row deleted since it was read cannot be edited
    db.exec("DELETE FROM Staff");
    // Editing a row that has gone fails with a message naming the deletion.
    QVERIFY(errorOf<data::EngineError>([&] { t->Edit(); }).contains("deleted by another user"));
    QCOMPARE(t->State(), DataSetState::Browse);
    // The failed Edit leaves the table in Browse, with the missing row dropped.
    QVERIFY(t->IsEmpty());
}

// Unlike Post, Delete succeeds even though the row changed since it was read.
void TstDataEditing::deleteOfRowChangedElsewhere() {
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    auto t = staff();
    t->Open();
    db.exec("UPDATE Staff SET Status = 'Out'");
    // the row the user sees goes, by its key
    t->Delete();
    // The row was removed.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Staff").toInt(), 0);
}

void TstDataEditing::undeclaredColumnsAreLeftAlone() {
    // a table with a few field objects reads and writes only those columns (and the key)
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen", {{"Comments", "old"}});
    // The first argument names the index fields and the second the field objects; the key gets
    // none, so only two fields exist.
    auto t = staff("Name", {"Name", "Status"});
    t->Open();
    QCOMPARE(t->fields().size(), 2);
    t->Edit();
    t->FieldByName("Status")->SetAsString("Out");
    db.exec("UPDATE Staff SET Comments = 'changed by the other desk'");
    t->Post(); // the other desk's column is no part of ours: no conflict, not overwritten
    // Our Status and the other desk's Comments are both kept.
    QCOMPARE(db.scalar("SELECT Status || '/' || Comments FROM Staff").toString(),
             QString("Out/changed by the other desk"));
}

// The field object declares size 25 over a 60-character column. Open still works and reads the
// full text, but a value set through the field is cut to 25.
void TstDataEditing::widerColumnsStillOpen() {
    testsupport::TestDatabase db;
    data::TableDef wide;
    wide.name = "Wide";
    // Id is an AutoInc column; Name and Extra are text columns of 60 and 9 characters.
    wide.fields = {data::column("Id", data::FieldType::AutoInc), data::textColumn("Name", 60),
                   data::textColumn("Extra", 9)};
    data::createTables(data::Database::forAlias(alias), {wide});
    // This 41-character name fits the 60-character column but not the field's 25.
    const QString longName = "Featherstonehaugh-Cholmondeley, Alexandra";
    // The name is passed as a bound "?" parameter.
    db.exec("INSERT INTO Wide (Name, Extra) VALUES (?, 'x')", {longName});
    data::Table t("Table1");
    t.SetDatabaseName(alias);
    t.SetTableName("Wide");
    // name is the field object's name and fieldName is the column it reads; only Name is declared.
    data::FieldDef f;
    f.name = "Table1Name";
    f.fieldName = "Name";
    f.size = 25;
    t.addFieldDef(f);
    t.SetIndexFieldNames("Name");
    t.Open();
    QCOMPARE(t.FieldByName("Name")->AsString(), longName); // as stored
    t.Edit();
    t.FieldByName("Name")->SetAsString(longName); // set by the program: cut to 25
    t.Post();
    // The stored text is the first 25 characters, "Featherstonehaugh-Cholmon".
    QCOMPARE(db.scalar("SELECT Name FROM Wide").toString(), longName.left(25));
}

// The test checks the order of open and close events, and that closing during an edit drops the
// change instead of posting it.
void TstDataEditing::closeEventsAndPendingEdit() {
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    auto t = staff();
    QStringList events;
    t->setEvent(data::DataSetEvent::BeforeOpen, [&](data::DataSet&) { events << "BeforeOpen"; });
    t->setEvent(data::DataSetEvent::AfterOpen,
                [&](data::DataSet& ds) { events << "AfterOpen:" + ds.FieldByName("Name")->AsString(); });
    // One handler serves both close events and records the state at the moment it runs: "edit"
    // before the close, "closed" after it.
    auto guard = [&](data::DataSet& ds) {
        events << QString("Close:%1")
                      .arg(ds.State() == DataSetState::Edit ? "edit"
                           : ds.Active()                    ? "browse"
                                                            : "closed");
    };
    t->setEvent(data::DataSetEvent::BeforeClose, guard);
    t->setEvent(data::DataSetEvent::AfterClose, guard);
    t->Open();
    t->Edit();
    t->FieldByName("City")->SetAsString("Boston");
    // SetActive(false) closes the table and raises the same close events as Close.
    t->SetActive(false);
    QCOMPARE(events, (QStringList{"BeforeOpen", "AfterOpen:Abbott, Helen", "Close:edit", "Close:closed"}));
    QVERIFY(db.scalar("SELECT City FROM Staff").isNull()); // the pending edit is lost
    QVERIFY(!t->Active());
    t->Close(); // closed: nothing
    // Closing a table that is already closed raises no events, so the count stays at 4.
    QCOMPARE(events.size(), 4);
}

// Destroying a table while it is editing must raise no close event and store nothing.
void TstDataEditing::destructorRunsNoEvents() {
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    int closes = 0;
    {
        // The table is destroyed at the end of this block, while the edit is still open.
        auto t = staff();
        t->setEvent(data::DataSetEvent::BeforeClose, [&](data::DataSet&) { ++closes; });
        t->Open();
        t->Edit();
        t->FieldByName("City")->SetAsString("Boston");
    }
    QCOMPARE(closes, 0);
    QVERIFY(db.scalar("SELECT City FROM Staff").isNull());
}

// Each action is checked for the notifications it sends to a linked control.
void TstDataEditing::dataLinkNotifications() {
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    db.addStaff("Baker, Tom");
    auto t = staff();
    data::DataSource src("DataSource1");
    // A new source has AutoEdit on.
    QVERIFY(src.AutoEdit());
    src.setDataSet(t.get());
    RecordingLink link;
    link.setDataSource(&src);
    QCOMPARE(link.dataSet(), t.get());
    // The notifications from attaching the link are cleared and not checked.
    link.log.clear();
    t->Open();
    // Open sends only "active".
    QCOMPARE(link.log, QStringList{"active"});
    link.log.clear();
    t->Next();
    // A move sends only "scrolled".
    QCOMPARE(link.log, QStringList{"scrolled"});
    link.log.clear();
    t->Edit();
    // Edit sends only "state".
    QCOMPARE(link.log, QStringList{"state"});
    link.log.clear();
    t->FieldByName("City")->SetAsString("Boston");
    // A field change sends "record" with that field's name.
    QCOMPARE(link.log, QStringList{"record:City"});
    link.log.clear();
    t->Post();
    // "update" must come first, so pending control text is written before the post; the order of
    // the remaining notifications is not fixed here.
    QVERIFY(link.log.startsWith("update"));
    QVERIFY(link.log.contains("state"));
    QVERIFY(link.log.contains("changed"));
    link.log.clear();
    t->SetFilter("Status = 'IN'"); // other rows: the grids read them afresh
    QVERIFY(link.log.contains("changed"));
    link.log.clear();
    t->Refresh();
    // Refresh also reports "changed".
    QVERIFY(link.log.contains("changed"));
    link.log.clear();
    t->Close();
    // Close sends only "active", as Open does.
    QCOMPARE(link.log, QStringList{"active"});
}

void TstDataEditing::dataSourceChangesDataSet() {
    // the password window's source is pointed at the profile window's table at run time
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen", {{"Password", "one"}});
    // The two tables read the same Staff rows independently.
    auto own = staff();
    auto profile = staff();
    own->Open();
    profile->Open();
    data::DataSource src("DataSource1");
    src.setDataSet(own.get());
    RecordingLink link;
    link.setDataSource(&src);
    link.log.clear();
    // Pointing the source at another open table sends a single "active" to the link.
    src.setDataSet(profile.get());
    QCOMPARE(link.log, QStringList{"active"});
    QCOMPARE(link.dataSet(), profile.get());
    link.log.clear();
    own->Next();
    own->First();
    QVERIFY(link.log.isEmpty()); // the old table no longer tells it anything
    profile->Edit();
    // The new table's notifications do reach the link.
    QCOMPARE(link.log, QStringList{"state"});
    // Setting a null data set detaches the link from every table.
    src.setDataSet(nullptr);
    QCOMPARE(link.dataSet(), nullptr);
}

void TstDataEditing::disableControlsHoldsNotifications() {
    testsupport::TestDatabase db;
    db.addStaff("Abbott, Helen");
    db.addStaff("Baker, Tom");
    auto t = staff();
    // The source is built without a name here.
    data::DataSource src;
    src.setDataSet(t.get());
    RecordingLink link;
    link.setDataSource(&src);
    t->Open();
    link.log.clear();
    t->DisableControls();
    t->Next();
    t->First();
    // While controls are disabled, moves send nothing to the link.
    QVERIFY(link.log.isEmpty());
    t->EnableControls();
    // EnableControls reports the held moves as one "changed".
    QVERIFY(link.log.contains("changed"));
}

// QTEST_MAIN supplies main and runs every test slot; the .moc include is needed because a Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TstDataEditing)
#include "tst_data_editing.moc"
