// The board reports from the main window's menu, written to PDF files and read back; the
// report engine's project loading, connections, status window and project file reader.
#include "app/mainform.h"
#include "apptest.h"
#include "controls/application.h"
#include "data/formatsettings.h"
#include "data/query.h"
#include "data/table.h"
#include "reports/connection.h"
#include "reports/project.h"
#include "reporttest.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using reports::Destination;

// Each test starts from a fresh session whose report windows are scripted rather than shown.
// Output goes to PDF files in a temporary folder, and those files are read back as text. Any
// message box a test expects must be scripted through the prompter before the run, and cleanup
// fails the test if one was left unanswered.
class TestReports : public QObject {
    Q_OBJECT

    std::unique_ptr<apptest::Session> session;
    // Shared with the report module through setReportWindows. A test fills next before a run and
    // afterwards reads which windows were shown and what progress they reported.
    std::shared_ptr<reporttest::ScriptedReportWindows> windows;
    // Holds the PDFs and the project files that tests write. It is dropped in cleanup, after the
    // session and the report windows.
    std::unique_ptr<QTemporaryDir> out;

    testsupport::TestDatabase& db() { return session->db(); }
    // Expectations queued here are checked in cleanup by verifyAllAnswered, so a message that
    // never came also fails the test.
    testsupport::ScriptedPrompter& prompter() { return session->env().prompter(); }
    // All runs share report.pdf unless a test passes another name, for example second.pdf or
    // again.pdf.
    QString pdfPath(const QString& name = QStringLiteral("report.pdf")) const { return out->filePath(name); }

    // Runs a menu command with the output going to a PDF file; the file's text.
    QString runToPdf(const QString& item, const QString& file = QStringLiteral("report.pdf")) {
        // Removes the previous output first, so a stale file from an earlier run in the same test
        // cannot pass for this run's output, and a cancelled or refused run reads back as empty.
        QFile::remove(pdfPath(file));
        // These must be set before the trigger, because the run starts inside the menu command and
        // takes its destination and file name from here.
        windows->next.destination = Destination::File;
        windows->next.fileName = pdfPath(file);
        MainForm->menuItem(item)->trigger();
        return reporttest::pdfText(pdfPath(file));
    }

    // Writes the text as UTF-8, replacing any earlier file of the same name, and returns the full
    // path. If the file cannot be opened, qFatal stops the whole test binary instead of letting a
    // test run on a missing project.
    QString writeProject(const QString& fileName, const QString& text) {
        const QString path = out->filePath(fileName);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
        f.write(text.toUtf8());
        return path;
    }

    // Builds the smallest project the reader accepts: a header line, then [report] with a title
    // and connection, a page footer, a row-count total and one column per line under [columns]. A
    // column line may be just a field, or "heading | field | width" as in the tests below.
    static QString simpleProject(const QString& connection, const QString& columns = QStringLiteral("Name")) {
        return QStringLiteral("Quorvale report project 1\n[report]\ntitle = Test\nconnection = %1\n"
                              "[footer]\nright = Page {page} of {pages}\n[total]\ntext = Rows: {count}\n"
                              "[columns]\n%2\n")
            .arg(connection, columns);
    }

private slots:
    // The project folder override is cleared, so stored project paths resolve to the installed
    // projects unless a test redirects them.
    void init() {
        session = std::make_unique<apptest::Session>(false);
        out = std::make_unique<QTemporaryDir>();
        windows = std::make_shared<reporttest::ScriptedReportWindows>();
        reports::setReportWindows(windows);
        reports::setProjectFolder({});
    }
    // The prompter lives in the session, so its answer is read before the session is reset.
    // QVERIFY comes last because a failing QVERIFY returns at once and would otherwise skip the
    // teardown.
    void cleanup() {
        const bool answered = prompter().verifyAllAnswered();
        session.reset();
        reports::setReportWindows(nullptr);
        reports::setProjectFolder({});
        windows.reset();
        out.reset();
        QVERIFY(answered);
    }

    // The stored folder stands for the installed projects; the build tree has all six.
    void storedPathsMapToTheInstalledProjects() {
        session->createWindows();
        // Five projects are checked in the loop; the sixth is the messages project, checked on its
        // own below.
        const QStringList files = {"IN_Out_Transactions.rav", "AlphabeticalView.rav", "DeptView.rav",
                                   "InOffice.rav", "OutOffice.rav"};
        // i runs from 0 to 4, so RvProject1 to RvProject5 pair with files[0] to files[4]; for
        // example, RvProject3 stores DeptView.rav.
        for (int i = 0; i < 5; ++i) {
            const reports::Project& p = MainForm->project(QStringLiteral("RvProject%1").arg(i + 1));
            // The stored path is kept exactly as written, and only resolveProjectFile maps it to a
            // real file.
            QCOMPARE(p.ProjectFile(), QStringLiteral("C:\\Program Files\\Corvane\\") + files[i]);
            QVERIFY2(QFileInfo(reports::resolveProjectFile(p.ProjectFile())).isFile(),
                     qPrintable(reports::resolveProjectFile(p.ProjectFile())));
        }
        QVERIFY(
            QFileInfo(reports::resolveProjectFile("C:\\Program Files\\Corvane\\EmpMessages.rav")).isFile());
        // A connection is bound to the query of the same number, and the check compares addresses,
        // not contents.
        QCOMPARE(MainForm->connection("RvQueryConnection1").dataSet(), &MainForm->query("Query1"));
        QCOMPARE(MainForm->connection("RvQueryConnection5").dataSet(), &MainForm->query("Query5"));
    }

    // Each report selects on Status exactly; "in", "OUT" and an empty status show only in the
    // reports of every employee.
    void reportsSelectOnStatusExactly_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // The all-employee views list all five rows, including the lower-case, upper-case and null
        // statuses.
        const QStringList all = {"Inman, Ida", "Outlaw, Oscar", "Lower, Lily", "Upper, Uma", "Blank, Bea"};
        QTest::newRow("Employee In / Out View") << "EmployeeView1"
                                                << "Employee In / Out View" << all << QStringList{};
        QTest::newRow("Department IN / Out View") << "DepartmentView1"
                                                  << "Department IN / Out View" << all << QStringList{};
        // Only the exact "IN" passes, so "in" is left out; the Out view below likewise keeps only
        // the exact "Out".
        QTest::newRow("Employees IN View")
            << "EmployeesIN1"
            << "Employees IN View" << QStringList{"Inman, Ida"}
            << QStringList{"Outlaw, Oscar", "Lower, Lily", "Upper, Uma", "Blank, Bea"};
        QTest::newRow("Employees Out View")
            << "EmployeesOut1"
            << "Employees Out View" << QStringList{"Outlaw, Oscar"}
            << QStringList{"Inman, Ida", "Lower, Lily", "Upper, Uma", "Blank, Bea"};
    }
    void reportsSelectOnStatusExactly() {
        QFETCH(QString, item);
        QFETCH(QString, title);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        db().addStaff("Inman, Ida", {{"Department", "Sales"}, {"Status", "IN"}});
        db().addStaff("Outlaw, Oscar", {{"Department", "Sales"}, {"Status", "Out"}, {"Destination", "Bank"}});
        db().addStaff("Lower, Lily", {{"Department", "Admin"}, {"Status", "in"}});
        db().addStaff("Upper, Uma", {{"Department", "Admin"}, {"Status", "OUT"}});
        // A null Status must match neither filter.
        db().addStaff("Blank, Bea", {{"Department", "Admin"}, {"Status", QVariant()}});
        session->createWindows();
        const QString text = runToPdf(item);
        QVERIFY2(!text.isEmpty(), "no PDF written");
        // A file destination shows no preview, so exactly these two windows appear, in this order.
        QCOMPARE(windows->shown, (QStringList{"Output Options", "Report Status"}));
        QVERIFY(text.contains(title));
        for (const QString& n : present)
            QVERIFY2(text.contains(n), qPrintable(n + " missing in:\n" + text));
        for (const QString& n : absent)
            QVERIFY2(!text.contains(n), qPrintable(n + " listed in:\n" + text));
        // Five rows fit on one page.
        QVERIFY(text.contains("Page 1 of 1"));
        // The total line ends in the number of rows listed: ": 1" for the IN and Out views, ": 5"
        // for the views of every employee.
        QVERIFY(text.contains(QStringLiteral(": %1").arg(present.size())));
    }

    // The print date and time are the program's clock in the formats every window fills in.
    void printedWithTheProgramsClockAndFormats() {
        db().addStaff("Inman, Ida", {{"Status", "IN"}});
        session->createWindows();
        // Copies the current settings and changes only the short date and long time formats, after
        // the windows exist, so the report must read the formats at print time.
        data::FormatSettings formats = data::formatSettings();
        formats.shortDateFormat = "yyyy-MM-dd";
        formats.longTimeFormat = "HH:mm:ss";
        data::setFormatSettings(formats);
        // With the fixed clock, the expected stamp is the new date format followed by the new time
        // format.
        testsupport::setFixedNow(QDateTime(QDate(2027, 1, 2), QTime(18, 7, 6)));
        const QString text = runToPdf("EmployeesIN1");
        // The test formats are put back before the check, so a failure below cannot leave the
        // altered formats behind.
        testsupport::useFixedFormats();
        QVERIFY2(text.contains("Printed 2027-01-02 18:07:06"), qPrintable(text));
    }

    // The department report groups by department in the query's order, with counts.
    void departmentReportGroups() {
        // Rows are added out of name order, so the report's ordering comes from the query and not
        // from insertion.
        db().addStaff("Zeta, Zed", {{"Department", "Admin"}});
        db().addStaff("Alpha, Al", {{"Department", "Sales"}});
        db().addStaff("Beta, Bo", {{"Department", "Admin"}});
        session->createWindows();
        const QString text = runToPdf("DepartmentView1");
        // Admin's group must come before Sales's group.
        const int admin = text.indexOf("Department: Admin"), sales = text.indexOf("Department: Sales");
        QVERIFY2(admin >= 0 && sales > admin, qPrintable(text));
        // Within Admin, Beta comes before Zeta, although Zeta was added first.
        QVERIFY(text.indexOf("Beta, Bo") > admin && text.indexOf("Zeta, Zed") > text.indexOf("Beta, Bo"));
        QVERIFY(text.indexOf("Alpha, Al") > sales);
        QVERIFY(text.contains("Employees in Admin: 2"));
        QVERIFY(text.contains("Employees in Sales: 1"));
        QVERIFY(text.contains("Employees listed: 3"));
    }

    // Each run reads the rows as they stand then, not as they stood at start-up.
    void changesAfterStartUpShowInTheNextRun() {
        // The windows are created while only this IN row exists, so the first Out run must leave
        // it out.
        db().addStaff("Early, Ed", {{"Status", "IN"}});
        session->createWindows();
        QVERIFY(!runToPdf("EmployeesOut1").contains("Early, Ed"));
        // The change goes straight to the database, behind the open query.
        db().exec("UPDATE Staff SET Status = 'Out', Destination = 'Dentist' WHERE Name = 'Early, Ed'");
        db().addStaff("Late, Liz", {{"Status", "Out"}});
        // A second file name keeps this run's output apart from the first.
        const QString text = runToPdf("EmployeesOut1", "second.pdf");
        QVERIFY2(text.contains("Early, Ed") && text.contains("Dentist"), qPrintable(text));
        QVERIFY(text.contains("Late, Liz"));
        // The query is left open, as start-up opened it.
        QVERIFY(MainForm->query("Query5").Active());
    }

    // An employee's history comes in the order it was saved, also across noon and a year end.
    void historyInTheOrderSaved() {
        // The saves span two days of one year and a day of the next, with times on both sides of
        // noon and one entry for another employee in between.
        const QList<QStringList> saves = {
            {"Cole, Cy", "12/30/26", "9:40:00 AM", "Out"},  {"Cole, Cy", "12/30/26", "10:05:00 AM", "IN"},
            {"Abel, Ann", "12/31/26", "4:00:00 PM", "Out"}, {"Cole, Cy", "12/31/26", "1:15:00 PM", "Out"},
            {"Cole, Cy", "1/2/27", "8:00:00 AM", "IN"},
        };
        for (const QStringList& s : saves)
            db().insert("Staff_Log", {{"Name", s[0]},
                                      {"Transaction_Date", s[1]},
                                      {"Transaction_Time", s[2]},
                                      {"Status", s[3]},
                                      {"Department", "Sales"}});
        session->createWindows();
        const QString text = runToPdf("INOutHistory1");
        QStringList order;
        // Captures the date and time at the start of each detail line; headings and totals do not
        // match.
        static const QRegularExpression line(
            QStringLiteral("^\\s*(\\d+/\\d+/\\d+)\\s+(\\d+:\\d+:\\d+ [AP]M)"));
        for (const QString& l : text.split(u'\n')) {
            const auto m = line.match(l);
            if (m.hasMatch()) order << m.captured(1) + u' ' + m.captured(2);
        }
        // The order is by name, then by actual date and time. A plain text sort would put 1/2/27
        // before 12/30/26 and 10:05 before 9:40, and this list rules out both.
        QCOMPARE(order, (QStringList{"12/31/26 4:00:00 PM", "12/30/26 9:40:00 AM", "12/30/26 10:05:00 AM",
                                     "12/31/26 1:15:00 PM", "1/2/27 8:00:00 AM"}));
        QVERIFY(text.indexOf("Abel, Ann") < text.indexOf("Cole, Cy"));
        // Cole has four of the five saves.
        QVERIFY(text.contains("Entries for Cole, Cy: 4"));
    }

    // A missing project is reported with the file it looked for; once the file is back, the
    // next command runs the report.
    void missingProjectThenPutBack() {
        db().addStaff("Inman, Ida", {{"Status", "IN"}});
        session->createWindows();
        // An empty folder, so the project file is not found in it.
        QTemporaryDir folder;
        // From here on, stored project paths resolve into the empty folder.
        reports::setProjectFolder(folder.path());
        const QString path = folder.filePath("InOffice.rav");
        // The message names the path inside the redirected folder, in quotes, on its own line.
        prompter().expect("The following reporting project does not exist:\n\"" + path + "\"",
                          controls::MsgDlgType::Error, controls::MsgButtons::OK, controls::ModalResult::OK);
        // The refused run writes no PDF and shows no window.
        QVERIFY(runToPdf("EmployeesIN1").isEmpty());
        QVERIFY(windows->shown.isEmpty());
        // Checked here rather than only in cleanup, so the steps below run with no expectation
        // pending.
        QVERIFY(prompter().verifyAllAnswered());
        QVERIFY(!MainForm->project("RvProject4").isLoaded());
        // Clears the redirect for a moment, so resolveProjectFile returns the installed copy to
        // copy from.
        reports::setProjectFolder({});
        QVERIFY(QFile::copy(reports::resolveProjectFile("C:\\Program Files\\Corvane\\InOffice.rav"), path));
        reports::setProjectFolder(folder.path());
        QVERIFY(runToPdf("EmployeesIN1").contains("Inman, Ida"));
        // After a run that succeeds, the project counts as loaded.
        QVERIFY(MainForm->project("RvProject4").isLoaded());
        // Loaded once: the file may go again and the report still runs.
        QFile::remove(path);
        // Once loaded, the project no longer needs its file.
        QVERIFY(runToPdf("EmployeesIN1", "again.pdf").contains("Inman, Ida"));
    }

    void connectionNotFoundOrDoubled_data() {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<bool>("duplicate");
        QTest::addColumn<QString>("message");
        // A name that matches no connection.
        QTest::newRow("missing")
            << "RvNoSuchConnection" << false
            << "Error!  Could not open data connection \"RvNoSuchConnection\".  Aborting report.";
        // A second connection whose name differs only in case counts as a duplicate.
        QTest::newRow("two of one name, other case")
            << "RvQueryConnection4" << true
            << "Error!  Duplicate data connections found with name \"RvQueryConnection4\".  Aborting report.";
    }
    void connectionNotFoundOrDoubled() {
        QFETCH(QString, connection);
        QFETCH(bool, duplicate);
        QFETCH(QString, message);
        session->createWindows();
        // Exists only for this case and is destroyed at the end of the test function.
        std::unique_ptr<reports::DataConnection> second;
        if (duplicate)
            second =
                std::make_unique<reports::DataConnection>("rvqueryconnection4", &MainForm->query("Query2"));
        // A project made in the test, pointed at a written file instead of a stored path.
        reports::Project p("RvProjectTest");
        p.SetProjectFile(writeProject("t.rav", simpleProject(connection)));
        prompter().expect(message, controls::MsgDlgType::Error, controls::MsgButtons::OK,
                          controls::ModalResult::OK);
        // The only expected outcome is the scripted error message, which must match the case's
        // text exactly.
        controls::runGuarded([&] { p.Execute(); });
        // The report aborts before the Output Options window shows.
        QVERIFY(windows->shown.isEmpty());
    }

    // A heading wider than its column wraps within it, as values do; nothing is cut.
    void longHeadingWrapsInItsColumn() {
        db().addStaff("Inman, Ida", {{"Status", "IN"}});
        session->createWindows();
        reports::Project p("RvProjectTest");
        // The Status column is 8 wide, but its heading "Present in the office" is longer, so the
        // heading must wrap inside the column.
        p.SetProjectFile(writeProject(
            "t.rav",
            simpleProject(
                "RvQueryConnection2",
                "Name | Name | 40\nDepartment | Department | 40\nStatus | Present in the office | 8")));
        windows->next.destination = Destination::File;
        windows->next.fileName = pdfPath();
        p.Execute();
        const QString text = reporttest::pdfText(pdfPath());
        // Each piece of the wrapped heading appears, and the row's value still prints.
        for (const char* word : {"Present", "in the", "office", "Inman, Ida"})
            QVERIFY2(text.contains(word), qPrintable(text));
        // The heading is never printed whole on one line, and 0x2026 is the Unicode ellipsis,
        // which must not appear either.
        QVERIFY(!text.contains("Present in the office"));
        QVERIFY(!text.contains(QChar(0x2026)));
    }

    // Names are found without regard to case.
    void connectionFoundWithoutRegardToCase() {
        db().addStaff("Inman, Ida", {{"Status", "IN"}});
        session->createWindows();
        reports::Project p("RvProjectTest");
        // RVQUERYCONNECTION4 matches the connection named RvQueryConnection4.
        p.SetProjectFile(writeProject("t.rav", simpleProject("RVQUERYCONNECTION4")));
        windows->next.destination = Destination::File;
        windows->next.fileName = pdfPath();
        p.Execute();
        QVERIFY(reporttest::pdfText(pdfPath()).contains("Inman, Ida"));
    }

    // The connection gives a table back as it found it: open or closed, filter, current row.
    void connectionRestoresTheTable_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<QStringList>("listed");
        const QStringList all = {"Adams, A", "Baker, B", "Clark, C", "Dunn, D"};
        // The filter is set on a closed table but never used, so all rows print and the table
        // stays closed.
        QTest::newRow("closed") << false << "Department = 'Sales'" << false << all;
        QTest::newRow("open, no filter") << true << "" << false << all;
        QTest::newRow("open, filter off") << true << "Department = 'Sales'" << false << all;
        // Only this case applies the filter, leaving the Sales rows.
        QTest::newRow("open, filter on")
            << true << "Department = 'Sales'" << true << QStringList{"Baker, B", "Dunn, D"};
    }
    void connectionRestoresTheTable() {
        QFETCH(bool, open);
        QFETCH(QString, filter);
        QFETCH(bool, filtered);
        QFETCH(QStringList, listed);
        db().addStaff("Adams, A", {{"Department", "Admin"}});
        db().addStaff("Baker, B", {{"Department", "Sales"}});
        db().addStaff("Clark, C", {{"Department", "Admin"}});
        db().addStaff("Dunn, D", {{"Department", "Sales"}});
        session->createWindows();
        // A table created by the test over Staff and indexed by Name, so the rows are ordered by
        // name.
        data::Table table("Table1");
        table.SetDatabaseName("Corvane2003");
        table.SetTableName("Staff");
        table.SetIndexFieldNames("Name");
        table.SetFilter(filter);
        table.SetFiltered(filtered);
        data::RowKey key;
        if (open) {
            table.Open();
            // With the Name index, the last row is Dunn in every open case, because Dunn is also
            // the last Sales row.
            table.Last();
            key = table.CurrentKey();
        }
        // Kept to prove that the same row is current again after the run.
        const QString current = open ? table.FieldByName("Name")->AsString() : QString();
        // The message reader of the running program bears RvDataSetConnection1 already.
        reports::DataConnection conn("RvTableConnection1", &table);
        reports::Project p("RvProject1");
        // The project reads the table through the connection above, listing Name and Department.
        p.SetProjectFile(writeProject("t.rav", simpleProject("RvTableConnection1", "Name\nDepartment")));
        windows->next.destination = Destination::File;
        windows->next.fileName = pdfPath();
        p.Execute();
        const QString text = reporttest::pdfText(pdfPath());
        // A name is printed exactly when the case lists it, so an open filter is honoured during
        // the run.
        for (const char* n : {"Adams, A", "Baker, B", "Clark, C", "Dunn, D"})
            QCOMPARE(text.contains(n), listed.contains(n));
        // The table's open state, filter text, filter flag, control state and current row must all
        // be as they were before the run.
        QCOMPARE(table.Active(), open);
        QCOMPARE(table.Filter(), filter);
        QCOMPARE(table.Filtered(), filtered);
        QVERIFY(!table.ControlsDisabled());
        if (open) {
            QCOMPARE(table.CurrentKey(), key);
            QCOMPARE(table.FieldByName("Name")->AsString(), current);
        }
    }

    // A query keeps its current row across a run that reads it again.
    void connectionRestoresTheQueryRow() {
        for (const char* n : {"Adams, A", "Baker, B", "Clark, C"})
            db().addStaff(n);
        session->createWindows();
        data::Query& q = MainForm->query("Query2");
        // Moves from the first row to the second, away from where a fresh read would start.
        q.Next();
        QCOMPARE(q.FieldByName("Name")->AsString(), QString("Baker, B"));
        // Clark being printed shows that the run read all rows, past the current one.
        QVERIFY(runToPdf("EmployeeView1").contains("Clark, C"));
        QVERIFY(q.Active());
        // The query is still open and back on Baker after the run.
        QCOMPARE(q.FieldByName("Name")->AsString(), QString("Baker, B"));
        QVERIFY(!q.ControlsDisabled());
    }

    // Cancel in "Report Status" stops the run: no file is left, the query is given back.
    void cancelInReportStatus_data() {
        QTest::addColumn<QString>("phase");
        QTest::newRow("while counting") << "Counting pages";
        QTest::newRow("while printing") << "Printing";
    }
    void cancelInReportStatus() {
        QFETCH(QString, phase);
        // 150 rows, enough for several pages, so both phases last long enough to be cancelled.
        for (int i = 0; i < 150; ++i)
            db().addStaff(QStringLiteral("Person %1, P").arg(i, 3, 10, QChar('0')));
        session->createWindows();
        // The scripted status window cancels once its progress text reaches this phase.
        windows->cancelInPhase = phase;
        QVERIFY(runToPdf("EmployeeView1").isEmpty());
        QVERIFY(!QFile::exists(pdfPath()));
        // The last progress text shows in which phase the run stopped.
        QVERIFY(windows->progress.last().startsWith(phase));
        QVERIFY(MainForm->query("Query2").Active());
        QVERIFY(!MainForm->query("Query2").ControlsDisabled());
        // Without the Cancel the same report has several pages.
        windows->cancelInPhase.clear();
        const QString text = runToPdf("EmployeeView1");
        // A newline is appended to the trimmed text so that $ matches after the final footer, for
        // example "Page 4 of 4". The check then needs both numbers equal and at least 2.
        const auto last = QRegularExpression("Page (\\d+) of (\\d+)\\s*$").match(text.trimmed() + u'\n');
        QVERIFY2(last.hasMatch() && last.captured(1) == last.captured(2) && last.captured(2).toInt() >= 2,
                 qPrintable(text.right(400)));
        QVERIFY(text.contains("Person 149, P"));
    }

    // Cancel in "Output Options" runs nothing.
    void cancelInOutputOptions() {
        session->createWindows();
        // Output Options answers Cancel, so neither Report Status nor a file follows.
        windows->cancelOptions = true;
        QVERIFY(runToPdf("EmployeeView1").isEmpty());
        QCOMPARE(windows->shown, QStringList{"Output Options"});
    }

    // The preview shows the first page before the others are counted, then counts them all.
    void previewShowsThePages() {
        // 80 rows run to at least two pages.
        for (int i = 0; i < 80; ++i)
            db().addStaff(QStringLiteral("Person %1, P").arg(i, 3, 10, QChar('0')));
        session->createWindows();
        windows->next.destination = Destination::Preview;
        MainForm->menuItem("EmployeeView1")->trigger();
        QCOMPARE(windows->shown, (QStringList{"Output Options", "Report Status", "Report Preview"}));
        // False means the first page appeared before the page total was known.
        QVERIFY(!windows->previewCountedAtFirst);
        QVERIFY(windows->previewPages >= 2);
        // Something other than white was drawn, on the first page and on the last.
        for (const QImage* img : {&windows->previewFirstPage, &windows->previewLastPage}) {
            // Every fourth pixel in each direction is sampled; an 800 by 1000 page gives 200 by
            // 250 samples, and more than 100 of them must be non-white.
            int inked = 0;
            for (int y = 0; y < img->height(); y += 4)
                for (int x = 0; x < img->width(); x += 4)
                    inked += img->pixel(x, y) != qRgb(255, 255, 255);
            QVERIFY(inked > 100);
        }
        QVERIFY(!MainForm->query("Query2").ControlsDisabled());
    }

    // A faulty project file is refused with a clear message before any window shows.
    void malformedProject_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fault");
        // The first line of the file must be the project header line.
        QTest::newRow("another kind of file") << "<xml/>\n"
                                              << "(line 1): the first line must read";
        QTest::newRow("unknown key") << "Quorvale report project 1\n[report]\ncolour = red\n"
                                     << "(line 3): unknown key \"colour\" in [report]";
        QTest::newRow("unknown section") << "Quorvale report project 1\n[pictures]\n"
                                         << "(line 2): unknown section [pictures]";
        // A width must be a positive number.
        QTest::newRow("bad width") << simpleProject("RvQueryConnection2", "Name | Name | wide")
                                   << "width must be a positive number, not \"wide\"";
        QTest::newRow("no columns")
            << "Quorvale report project 1\n[report]\nconnection = RvQueryConnection2\n"
            << "[columns] lists no column";
        QTest::newRow("unknown style") << "Quorvale report project 1\n[report]\nstyle = sideways\n"
                                       << "(line 3): unknown style \"sideways\" (table or block)";
        // A block style cell may be at most 100 wide, and the message names the column.
        QTest::newRow("block cell too wide")
            << "Quorvale report project 1\n[report]\nconnection = RvQueryConnection2\nstyle = block\n"
               "[columns]\nName | Name | 120\n"
            << "a block cell is at most 100 wide (Name)";
        // Three columns 40 wide are too wide for the page. In simpleProject's text the columns
        // start on the tenth line, so the third, Destination, is on the twelfth.
        QTest::newRow("columns wider than the page")
            << simpleProject("RvQueryConnection2",
                             "Name | Name | 40\nDepartment | Department | 40\nDestination | Destination | 40")
            << "(line 12): the columns up to \"Destination\" need ";
        // Each field must exist in the connection's data set.
        QTest::newRow("unknown field") << simpleProject("RvQueryConnection2", "Name\nShoe_Size")
                                       << "names the field \"Shoe_Size\", which the data connection "
                                          "\"RvQueryConnection2\" does not have";
    }
    void malformedProject() {
        QFETCH(QString, text);
        QFETCH(QString, fault);
        session->createWindows();
        reports::Project p("RvProjectTest");
        p.SetProjectFile(writeProject("bad.rav", text));
        // The fault text is escaped and wrapped in .* with DotMatchesEverything, so it may appear
        // anywhere in a message that spans several lines.
        prompter().expectMatching(QRegularExpression(".*" + QRegularExpression::escape(fault) + ".*",
                                                     QRegularExpression::DotMatchesEverythingOption),
                                  controls::MsgDlgType::Error, controls::MsgButtons::OK,
                                  controls::ModalResult::OK);
        controls::runGuarded([&] { p.Execute(); });
        QVERIFY(windows->shown.isEmpty());
        // A refused project leaves the query open and its controls enabled.
        QVERIFY(MainForm->query("Query2").Active());
        QVERIFY(!MainForm->query("Query2").ControlsDisabled());
    }
};

// Generates the main function that runs every private slot of TestReports, with each _data slot
// feeding its test.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"
