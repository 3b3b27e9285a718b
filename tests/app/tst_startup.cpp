// Start-up: the nineteen windows in their fixed order, each with its global instance, and the
// tables and queries that each one opens while it is created.
#include "app/mainform.h"
#include "app/startup.h"
#include "apptest.h"
#include "controls/application.h"
#include "controls/form.h"
#include "data/datasource.h"
#include "data/query.h"
#include "data/table.h"
#include "records/passwordform.h"
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The datasets of a window as its data file lists them, in file order.
QStringList dataSetNames(const QString& window) {
    // Reads the window's stored layout from the Qt resource system, not from the live form, so the
    // names come from what the layout declares even if the form made other datasets at run time.
    QFile file(QStringLiteral(":/layouts/%1.json").arg(window));
    // A layout that cannot be opened gives an empty list instead of failing, so the caller builds
    // an empty opened string for that window.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList names;
    // Malformed JSON or a missing "objects" key falls back through Qt's default values to an empty
    // array, so the loop below simply runs zero times.
    const auto objects = QJsonDocument::fromJson(file.readAll()).object().value("objects").toArray();
    // File order is kept, and eachWindowOpensItsDatasets relies on it: its expected strings list
    // datasets in this same order.
    for (const auto& v : objects) {
        const QJsonObject o = v.toObject();
        // Only entries whose class is exactly Table or Query count; data sources, fields and every
        // other stored object are skipped.
        if (o.value("class") == "Table" || o.value("class") == "Query") names << o.value("name").toString();
    }
    return names;
}

// The table a dataset reads: a table's name, or the table after FROM in a query's SQL.
QString source(data::DataSet& ds) {
    // A table answers directly with its TableName, checked before the query case.
    if (auto* t = dynamic_cast<data::Table*>(&ds)) return t->TableName();
    if (auto* q = dynamic_cast<data::Query*>(&ds)) {
        // Anchored at the start of a line, so only a SQL line that begins with FROM matches; for
        // "FROM Staff_Log Staff_log" the capture stops at the first space and yields Staff_Log,
        // dropping the alias.
        const QRegularExpression from(QStringLiteral("^FROM\\s+(\\S+)"));
        // Scans the stored SQL lines in order and returns the first match; "SELECT Name|FROM Staff
        // Staff|ORDER BY Name" yields Staff from its second line.
        for (const QString& line : q->SQL())
            if (auto m = from.match(line); m.hasMatch()) return m.captured(1);
    }
    // Any other kind of dataset, or a query with no line beginning with FROM, gives "?", which
    // matches no expected table and so shows up in the comparison.
    return QStringLiteral("?");
}

} // namespace

// Checks the state of the program right after its windows are created, with each test seeing a
// freshly built session.
class TestStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<apptest::Session> session;

private slots:
    // Qt Test calls init before each test function and before each data row, so every check
    // inspects newly created windows rather than ones an earlier test changed.
    void init() {
        session = std::make_unique<apptest::Session>();
        // Creates all windows in start-up order without running an event loop, which
        // noWindowIsVisibleBeforeTheLoop depends on.
        session->createWindows();
    }
    // Destroys the session after each function or row, so the next init starts from nothing.
    void cleanup() { session.reset(); }

    void windowsAreCreatedInTheirFixedOrder() {
        // Object names and meta-object class names are collected side by side, both in creation
        // order, so a position mismatch shows which window is out of place.
        QStringList made, classes;
        for (controls::Form* f : app::createdWindows()) {
            made << f->objectName();
            classes << QString::fromLatin1(f->metaObject()->className());
        }
        // The nineteen windows in the order start-up must create them; the comparison fails on any
        // missing, extra or reordered window.
        const QStringList order = {"MainForm",  "UpdateForm",   "LocatorForm",     "LocatorForm2",
                                   "Form12",    "CheckInForm",  "DestinationForm", "DeptForm",
                                   "DSKSTAFF",  "PasswordForm", "InOfficeForm",    "EmployeeOutForm",
                                   "MediaForm", "MsgForm",      "AddMsgForm",      "MsgTypeForm",
                                   "AboutForm", "EmployeeForm", "ImportForm"};
        QCOMPARE(made, order);
        // Each window's class is expected to be its object name with a leading T, so Form12 must
        // be a TForm12.
        QStringList expectedClasses;
        for (const QString& name : order)
            expectedClasses << (name == "DSKSTAFF" ? QStringLiteral("TDSKSTAFF") : u'T' + name);
        QCOMPARE(classes, expectedClasses);
        // Each global instance is the window made under its name.
        for (controls::Form* f : app::createdWindows())
            QCOMPARE(apptest::instance(f->objectName()), f);
        // The MainForm global is cast to the base type so it can be compared with the first
        // created window.
        QCOMPARE(static_cast<controls::Form*>(MainForm), app::createdWindows().first());
    }

    // Creating windows must neither show a window nor ask the user anything before the event loop
    // starts.
    void noWindowIsVisibleBeforeTheLoop() {
        // A visible window fails the test with its object name as the message.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        // The session environment's shower and prompter record what would have been shown or
        // asked; both must still be empty.
        QVERIFY(session->env().shower().shown().isEmpty());
        QVERIFY(session->env().prompter().asked().isEmpty());
    }

    // Each row lists the datasets open after creation as dataset:table pairs separated by single
    // spaces, following the layout file's dataset order.
    void eachWindowOpensItsDatasets_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("opened"); // dataset:table, in the order of opening
        QTest::newRow("MainForm") << "MainForm"
                                  << "Query1:Staff_Log Query2:Staff Query3:Staff Query4:Staff Query5:Staff";
        QTest::newRow("UpdateForm") << "UpdateForm"
                                    << "StaffTable:Staff";
        QTest::newRow("LocatorForm") << "LocatorForm"
                                     << "StaffTable:Staff";
        QTest::newRow("LocatorForm2") << "LocatorForm2"
                                      << "Query3:Dept";
        QTest::newRow("Form12") << "Form12"
                                << "Table2:Destination StaffTable:Staff Table5:Staff_Log";
        QTest::newRow("CheckInForm") << "CheckInForm"
                                     << "Table2:Destination StaffTable:Staff Table1:Staff_Log Query1:Staff";
        QTest::newRow("DestinationForm") << "DestinationForm"
                                         << "Table1:Destination";
        QTest::newRow("DeptForm") << "DeptForm"
                                  << "Table1:Dept";
        QTest::newRow("DSKSTAFF") << "DSKSTAFF"
                                  << "Table1:Staff Table2:Dept";
        QTest::newRow("PasswordForm") << "PasswordForm"
                                      << "StaffTable:Staff";
        QTest::newRow("InOfficeForm") << "InOfficeForm"
                                      << "StaffTable:Staff";
        QTest::newRow("EmployeeOutForm") << "EmployeeOutForm"
                                         << "StaffTable:Staff";
        QTest::newRow("MediaForm") << "MediaForm"
                                   << "Table1:Media";
        QTest::newRow("MsgForm") << "MsgForm"
                                 << "Query1:Staff";
        QTest::newRow("AddMsgForm") << "AddMsgForm"
                                    << "Table1:Staff Table2:Mess Table3:Staff Table4:Media Table5:Msgtype";
        QTest::newRow("MsgTypeForm") << "MsgTypeForm"
                                     << "Table1:Msgtype";
        // A window with no open dataset joins to an empty string.
        QTest::newRow("AboutForm") << "AboutForm"
                                   << "";
        QTest::newRow("EmployeeForm") << "EmployeeForm"
                                      << "Table1:Staff";
        QTest::newRow("ImportForm") << "ImportForm"
                                    << "Table1:Staff";
    }

    void eachWindowOpensItsDatasets() {
        QFETCH(QString, window);
        QFETCH(QString, opened);
        controls::Form* form = apptest::instance(window);
        QVERIFY(form);
        // The password window closes its own table again in its creation handler.
        const bool closedAgain = window == "PasswordForm" && form->hasHandler("FormCreate");
        QStringList open;
        for (const QString& name : dataSetNames(window)) {
            data::DataSet& ds = form->dataSet(name);
            // A dataset counts as opened when it is active now, or in the one password-table case
            // above; the table part comes from source.
            if (ds.Active() || (closedAgain && name == "StaffTable")) open << name + u':' + source(ds);
            // An empty database name is treated as the expected database, so only a dataset that
            // names a different database fails.
            QCOMPARE(ds.DatabaseName().isEmpty() ? QStringLiteral("Corvane2003") : ds.DatabaseName(),
                     QStringLiteral("Corvane2003"));
        }
        // Joined with single spaces to match the row's format; an extra, missing or reordered
        // dataset changes the string.
        QCOMPARE(open.join(u' '), opened);
    }

    // Each row names a window, one of its objects, which property to read and the exact text the
    // matching branch of storedDataObjects builds for it.
    void storedDataObjects_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");
        // The five report queries, line by line as stored.
        QTest::newRow("history query")
            << "MainForm"
            << "Query1"
            << "sql"
            << "SELECT Transaction_Id, Transaction_Date, Transaction_Time, Name, Department, Destination, "
               "[Date Left], Time_Left, Return_Date, Return_Time, Status, Contact_Phone|"
               "FROM Staff_Log Staff_log|ORDER BY Name, Transaction_Id";
        // SQL rows give the stored lines joined by "|", the same separator storedDataObjects uses,
        // so "|" marks each line boundary.
        QTest::newRow("alphabetical query") << "MainForm"
                                            << "Query2"
                                            << "sql"
                                            << "SELECT Name, Department, Destination, Date_Left, Time_Left, "
                                               "Return_Date, Return_Time, Contact_Phone, Status|"
                                               "FROM Staff Staff|ORDER BY Name, Department, Date_Left";
        QTest::newRow("department query") << "MainForm"
                                          << "Query3"
                                          << "sql"
                                          << "SELECT Name, Department, Destination, Date_Left, Time_Left, "
                                             "Return_Date, Return_Time, Contact_Phone, Status|"
                                             "FROM Staff Staff|ORDER BY Department, Name, Date_Left";
        // The double space after WHERE and the space before the next "|" are part of the stored
        // line; the comparison is exact.
        QTest::newRow("in-office query")
            << "MainForm"
            << "Query4"
            << "sql"
            << "SELECT Name, Department, Destination, Date_Left, Time_Left, Return_Date, Return_Time, Status|"
               "FROM Staff Staff|WHERE  Status = 'IN' |ORDER BY Name, Department";
        QTest::newRow("out-of-office query")
            << "MainForm"
            << "Query5"
            << "sql"
            << "SELECT Name, Department, Destination, Date_Left, Time_Left, Return_Date, Return_Time, "
               "Contact_Phone, Status|"
               "FROM Staff Staff|WHERE  Status = 'Out' |ORDER BY Name, Department, Date_Left";
        // A string field is written as its name, a space and its size; a field of any other type,
        // such as Transaction_Id here, is its name alone.
        QTest::newRow("history fields")
            << "MainForm"
            << "Query1"
            << "fields"
            << "Transaction_Id,Transaction_Date 20,Transaction_Time 20,Name 25,Department 25,Destination 25,"
               "Date Left 15,Time_Left 15,Return_Date 15,Return_Time 15,Status 3,Contact_Phone 13";
        // Field order follows the dataset's field definitions, not the SELECT list, which is why
        // Status comes second here.
        QTest::newRow("alphabetical fields")
            << "MainForm"
            << "Query2"
            << "fields"
            << "Name 25,Status 3,Department 25,Destination 25,Date_Left 15,Time_Left 15,Return_Date "
               "15,Return_Time 15,Contact_Phone 13";
        QTest::newRow("in-office fields") << "MainForm"
                                          << "Query4"
                                          << "fields"
                                          << "Name 25,Department 25,Destination 25,Date_Left 15,Time_Left "
                                             "15,Return_Date 15,Return_Time 15,Status 3";
        QTest::newRow("name picker query") << "CheckInForm"
                                           << "Query1"
                                           << "sql"
                                           << "SELECT Name|FROM Staff Staff|ORDER BY Name";
        QTest::newRow("department list query") << "LocatorForm2"
                                               << "Query3"
                                               << "sql"
                                               << "SELECT Department|FROM Dept Dept|ORDER BY Department";
        QTest::newRow("department list field") << "LocatorForm2"
                                               << "Query3"
                                               << "fields"
                                               << "Department 30";
        // Orders, filters, re-reading.
        QTest::newRow("search window index") << "EmployeeForm"
                                             << "Table1"
                                             << "order"
                                             << "index NAMEIndex";
        // With no index name set, the order is reported as "fields " followed by the index field
        // names.
        QTest::newRow("locator order") << "UpdateForm"
                                       << "StaffTable"
                                       << "order"
                                       << "fields Name";
        // Expected as the text true or false, as the autoRefresh branch writes it.
        QTest::newRow("locator refresh") << "UpdateForm"
                                         << "StaffTable"
                                         << "autoRefresh"
                                         << "true";
        // A filter is reported as its text followed by " on" or " off" for whether filtering is
        // enabled.
        QTest::newRow("in-office filter") << "InOfficeForm"
                                          << "StaffTable"
                                          << "filter"
                                          << "Status = 'IN' on";
        QTest::newRow("out-of-office filter") << "EmployeeOutForm"
                                              << "StaffTable"
                                              << "filter"
                                              << "Status = 'Out' on";
        // An empty filter text with filtering off gives " off" with its leading space.
        QTest::newRow("department board filter") << "LocatorForm2"
                                                 << "Table1"
                                                 << "filter"
                                                 << " off";
        QTest::newRow("message reader filter") << "MsgForm"
                                               << "Table1"
                                               << "filter"
                                               << " off";
        QTest::newRow("message type order") << "MsgTypeForm"
                                            << "Table1"
                                            << "order"
                                            << "fields Message Type";
        QTest::newRow("media order") << "AddMsgForm"
                                     << "Table4"
                                     << "order"
                                     << "fields Media_Type";
        // Neither an index name nor index field names are set, leaving "fields " with its trailing
        // space.
        QTest::newRow("message entry types unordered") << "AddMsgForm"
                                                       << "Table5"
                                                       << "order"
                                                       << "fields ";
        QTest::newRow("import staff unordered") << "ImportForm"
                                                << "Table1"
                                                << "order"
                                                << "fields ";
        // The import source table has an empty table name and must also be inactive, which the
        // table branch checks.
        QTest::newRow("import source") << "ImportForm"
                                       << "SourceTable"
                                       << "table"
                                       << "";
        // Field objects: sizes and masks of the windows that declare them.
        QTest::newRow("check-out phone mask") << "CheckInForm"
                                              << "StaffTableContact_Phone"
                                              << "field"
                                              << "13 !\\(999\\)000-0000;1;_";
        // A size of 13 followed by a space and nothing more means the field has no edit mask.
        QTest::newRow("check-in phone no mask") << "Form12"
                                                << "StaffTableContact_Phone"
                                                << "field"
                                                << "13 ";
        QTest::newRow("check-in date mask") << "Form12"
                                            << "StaffTableDate_Left"
                                            << "field"
                                            << "15 !99/99/00;1;_";
        QTest::newRow("locator time mask") << "UpdateForm"
                                           << "StaffTableTime_Left"
                                           << "field"
                                           << "15 !90:00;1;_";
        QTest::newRow("board no mask") << "LocatorForm"
                                       << "StaffTableReturn_Date"
                                       << "field"
                                       << "15 ";
        QTest::newRow("profile social security") << "DSKSTAFF"
                                                 << "Table1Social_Security"
                                                 << "field"
                                                 << "12 000\\-00\\-0000;1;_";
        QTest::newRow("profile fax") << "DSKSTAFF"
                                     << "Table1Fax"
                                     << "field"
                                     << "13 !\\(999\\)000-0000;1;_";
        // Reported as 0 because the field is not text, although its edit mask is still stored.
        QTest::newRow("profile birth date") << "DSKSTAFF"
                                            << "Table1DOB"
                                            << "field"
                                            << "0 !99/99/00;1;_";
        QTest::newRow("history date default width") << "Form12"
                                                    << "Table5Transaction_Date"
                                                    << "field"
                                                    << "20 ";
        QTest::newRow("history date left") << "CheckInForm"
                                           << "Table1DateLeft"
                                           << "field"
                                           << "15 ";
        QTest::newRow("import city width") << "ImportForm"
                                           << "Table1City"
                                           << "field"
                                           << "50 ";
        QTest::newRow("import address2 width") << "ImportForm"
                                               << "Table1Address2"
                                               << "field"
                                               << "50 ";
        QTest::newRow("message phone mask") << "AddMsgForm"
                                            << "Table2Phone"
                                            << "field"
                                            << "14 !\\(999\\)000-0000;1;_";
        QTest::newRow("reader phone no mask") << "MsgForm"
                                              << "Table1Phone"
                                              << "field"
                                              << "14 ";
        QTest::newRow("reader message type") << "MsgForm"
                                             << "Table1MessageType"
                                             << "field"
                                             << "25 ";
        QTest::newRow("entry media list") << "AddMsgForm"
                                          << "Table4Media_Type"
                                          << "field"
                                          << "35 ";
        // Compares the field's display width written as a plain number.
        QTest::newRow("media list width") << "MediaForm"
                                          << "Table1Media_Type"
                                          << "display"
                                          << "57";
        QTest::newRow("type list width") << "MsgTypeForm"
                                         << "Table1MessageType"
                                         << "display"
                                         << "51";
        // Only Name, Password and Login_Name carry sizes here, so Employee_No is not a string
        // field.
        QTest::newRow("password fields") << "PasswordForm"
                                         << "StaffTable"
                                         << "fields"
                                         << "Employee_No,Name 25,Password 8,Login_Name 8";
        QTest::newRow("entry staff fields") << "AddMsgForm"
                                            << "Table1"
                                            << "fields"
                                            << "Employee_No,Name 25,Password 8,EMail 35";
        // Reported as the text true or false for the field's ReadOnly flag.
        QTest::newRow("entry staff key read-only") << "AddMsgForm"
                                                   << "Table1Employee_No"
                                                   << "readOnly"
                                                   << "true";
        // Data sources.
        QTest::newRow("password source") << "PasswordForm"
                                         << "DataSource1"
                                         << "dataSet"
                                         << "StaffTable";
        // Data-source rows name the dataset each source is linked to.
        QTest::newRow("media source") << "AddMsgForm"
                                      << "MediaDataSource"
                                      << "dataSet"
                                      << "Table4";
        QTest::newRow("message type source") << "AddMsgForm"
                                             << "MsgSource"
                                             << "dataSet"
                                             << "Table5";
        QTest::newRow("picker source") << "AddMsgForm"
                                       << "DataSource4"
                                       << "dataSet"
                                       << "Table3";
        QTest::newRow("reader names") << "MsgForm"
                                      << "DataSource2"
                                      << "dataSet"
                                      << "Query1";
        QTest::newRow("department names") << "LocatorForm2"
                                          << "DataSource3"
                                          << "dataSet"
                                          << "Query3";
        QTest::newRow("search window source") << "EmployeeForm"
                                              << "DataSource1"
                                              << "dataSet"
                                              << "Table1";
        QTest::newRow("import source table") << "ImportForm"
                                             << "DataSource4"
                                             << "dataSet"
                                             << "SourceTable";
    }

    // Reads the property chosen by the row's what column, turns it into text and compares it with
    // the row's expected value.
    void storedDataObjects() {
        QFETCH(QString, window);
        QFETCH(QString, object);
        QFETCH(QString, what);
        QFETCH(QString, expected);
        controls::Form* form = apptest::instance(window);
        QVERIFY(form);
        QString actual;
        if (what == "sql") {
            // A query's stored SQL lines are joined with "|", matching how the rows write
            // multi-line statements.
            actual = form->query(object).SQL().join(u'|');
        } else if (what == "fields") {
            QStringList list;
            // Walks the dataset's field definitions in their stored order.
            for (const data::FieldDef& d : form->dataSet(object).fieldDefs())
                list << (d.type == data::FieldType::String ? d.fieldName + u' ' + QString::number(d.size)
                                                           : d.fieldName);
            actual = list.join(u',');
        } else if (what == "order") {
            data::Table& t = form->table(object);
            // An index name wins when set; otherwise the field names are reported, and the "fields
            // " prefix stays even when they are empty.
            actual = t.IndexName().isEmpty() ? "fields " + t.IndexFieldNames() : "index " + t.IndexName();
        } else if (what == "autoRefresh") {
            actual = form->table(object).AutoRefresh() ? "true" : "false";
        } else if (what == "filter") {
            data::Table& t = form->table(object);
            actual = t.Filter() + (t.Filtered() ? " on" : " off");
        } else if (what == "table") {
            actual = form->table(object).TableName();
            // Besides its name, the table must still be closed after start-up.
            QVERIFY(!form->table(object).Active());
        } else if (what == "field") {
            data::Field& f = form->field(object);
            // A field that is not text is reported with size 0 whatever its Size, followed by a
            // space and its edit mask text.
            actual = QString::number(f.isText() ? f.Size() : 0) + u' ' + f.EditMaskText();
        } else if (what == "display") {
            actual = QString::number(form->field(object).DisplayWidth());
        } else if (what == "readOnly") {
            actual = form->field(object).ReadOnly() ? "true" : "false";
        } else if (what == "dataSet") {
            // A data source with no dataset gives an empty name, which matches no row here.
            data::DataSet* ds = form->dataSource(object).dataSet();
            actual = ds ? ds->name() : QString();
        }
        // A what value matching no branch leaves actual empty, so such a row passes only with an
        // empty expected value.
        QCOMPARE(actual, expected);
    }

    // The employee search window opens its staff table during creation while staying hidden.
    void theSearchWindowKeepsStaffOpenUnseen() {
        // A direct database handle, so the expected record comes from the data rather than through
        // the window's table.
        auto& db = session->db();
        controls::Form* form = apptest::instance("EmployeeForm");
        QCOMPARE(form->windowTitle(), QStringLiteral("Employee Shearch Form"));
        // The table must already be open and ordered by its stored index after creation alone.
        data::Table& t = form->table("Table1");
        QVERIFY(t.Active());
        QCOMPARE(t.IndexName(), QStringLiteral("NAMEIndex"));
        // It stands on the first employee in name order, shown in its name box.
        const QString first = db.scalar("SELECT MIN(Name) FROM Staff").toString();
        // An empty Staff table would leave both sides empty and let the comparisons below pass, so
        // it is rejected first.
        QVERIFY(!first.isEmpty());
        QCOMPARE(t.FieldByName("Name")->AsString(), first);
        // The name combo box shows the same current record as the table.
        QCOMPARE(form->child<QComboBox>("DBComboBox1")->currentText(), first);
        QCOMPARE(form->child<QPushButton>("Button1")->text(), QStringLiteral("Select"));
        // The button has no stored onClick property, so pressing it runs no handler.
        QVERIFY(!form->child<QPushButton>("Button1")->property("onClick").isValid());
        // The window itself stays hidden even though its table is open.
        QVERIFY(!form->isVisible());
    }

    // The application title, name, version and organization set at start-up, and the main window's
    // title.
    void identityOfTheProgram() {
        QCOMPARE(controls::applicationTitle(), QStringLiteral("The Quorvale"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("The Quorvale"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("8.1.0.0"));
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Brindlow Development Group"));
        QCOMPARE(MainForm->windowTitle(), QStringLiteral("Main Menu"));
    }
};

// QTEST_MAIN creates the application object and runs every private slot; the moc include supplies
// the Q_OBJECT code for a class declared in this .cpp file.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
