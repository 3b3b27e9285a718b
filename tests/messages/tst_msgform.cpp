// Reading messages: the window's stored layout, Find and its filter texts, comments stored by
// every way that stores them or left pending, the navigator's Delete and Edit, and the
// message report written to a PDF file and read back.
#include "messages/msgform.h"
#include "messagetest.h"
#include "controls/plaincontrols.h"
#include "data/query.h"
#include "reports/connection.h"
#include "reports/project.h"
#include "reporttest.h"
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace messagetest;
using controls::DBLookupComboBox;
using controls::DBNavigator;

namespace {
// Where the layout's positions are measured from: the silver area inside the two panels.
const QPoint kArea(8, 8);
} // namespace

// Tests the message reading window against a fresh desk for each test function. The desk holds
// five staff names and seven messages, the window is created after them, and report output goes
// through scripted report windows into a temporary folder.
class TestMsgForm : public QObject {
    Q_OBJECT

    std::unique_ptr<Desk> desk;
    std::unique_ptr<TMsgForm> form;
    // Scripted report windows: each Report reads `next` for its output choice and records the
    // captions it shows in `shown`.
    std::shared_ptr<reporttest::ScriptedReportWindows> windows;
    // Temporary folder that receives the PDF written by each Report.
    std::unique_ptr<QTemporaryDir> out;

    // The window's message table, Table1; the tests read its filter, state and open flag from
    // here.
    data::Table& mess() { return form->table("Table1"); }
    DBEdit* box(const char* name) { return form->child<DBEdit>(QLatin1String(name)); }
    DBMemo* comments() { return form->child<DBMemo>("DBMemo2"); }
    DBLookupComboBox* picker() { return form->child<DBLookupComboBox>("DBLookupComboBox1"); }
    DBNavigator* navigator() { return form->child<DBNavigator>("DBNavigator1"); }
    // The caller shown in the From box is the value these tests use to identify a message, since
    // every seeded caller is different.
    QString from() { return box("EditFrom")->text(); }

    // `to` is a QVariant so that a message addressed to nobody can be stored as null; every seeded
    // message is marked "Active", and `more` can add other fields.
    void addMessage(const QVariant& to, const QString& from, const QVariantMap& more = {}) {
        QVariantMap row = more;
        row["To"] = to;
        row["From"] = from;
        row["Status"] = "Active";
        desk->db().insert("Mess", row);
    }
    // Reads the stored comment straight from the database, so a comment typed but not yet posted
    // reads as null.
    QVariant commentsOf(const QString& from) {
        return desk->db().scalar("SELECT Comments FROM Mess WHERE \"From\" = ?", {from});
    }

    void show() { QVERIFY(showActive(*form)); }
    // QVERIFY2 prints the name, so a failing pick says which name was not offered by the picker.
    void pick(const QString& name) { QVERIFY2(pickFromList(picker(), name), qPrintable(name)); }
    void find() { click(form->child<QWidget>("Button22")); }
    void findFor(const QString& name) {
        pick(name);
        find();
    }
    void press(DBNavigator::Button b) { click(navigator()->button(b)); }
    void typeComment(const QString& text) { typeInto(comments(), text); }
    void closeWindow() { click(form->child<QWidget>("BitBtn1")); }

    // The callers of the listed messages, walked with the navigator from the first.
    QStringList listed() {
        QStringList callers;
        // A closed or empty table lists nothing, and the navigator is not pressed at all.
        if (!mess().Active() || mess().IsEmpty()) return callers;
        // The walk starts from the first listed message, whatever message was current before.
        if (navigator()->button(DBNavigator::First)->isEnabled()) press(DBNavigator::First);
        callers << from();
        // Next stays enabled until a press finds no row after the last.
        while (navigator()->button(DBNavigator::Next)->isEnabled()) {
            // The row key is taken before each press so that a press that leaves the position
            // unchanged can be detected.
            const data::RowKey before = mess().CurrentKey();
            press(DBNavigator::Next);
            // A Next press on the last row moves nowhere; without this check that last caller
            // would be added again and again.
            if (mess().CurrentKey() == before) break;
            callers << from();
        }
        return callers;
    }

    bool boxesEmpty() {
        // Eleven field boxes plus the two memos; any of them holding text means a message is being
        // shown.
        for (const char* b : {"DBEdit4", "EditDate", "EditTime", "EditFrom", "EditCompany", "EditPhone",
                              "EditExt", "DBEdit2", "EditMessageTakenBy", "DBEdit3", "StatusDBEdit"})
            if (!box(b)->text().isEmpty()) return false;
        return form->child<DBMemo>("DBMemo1")->text().isEmpty() && comments()->text().isEmpty();
    }

    // Report with the output going to a PDF file; the file's text.
    QString report() {
        // The old file is removed first, so a Report that writes nothing reads back nothing
        // instead of an earlier test's output.
        const QString file = out->filePath("messages.pdf");
        QFile::remove(file);
        // Sets the output choice for the next Report only: to a file, at this path, rather than to
        // the screen or a printer.
        windows->next.destination = reports::Destination::File;
        windows->next.fileName = file;
        click(form->child<QWidget>("Button1"));
        return reporttest::pdfText(file);
    }

private slots:
    // Layouts are loaded once for the whole run, before any window is created.
    void initTestCase() { layouts::ensureLoaded(); }
    void init() {
        // Carter, the apostrophe name and "Ab*" are added to the desk's two staff names, giving
        // five names for the picker.
        desk = std::make_unique<Desk>(); // Abbott, Helen and Baker, Tom
        desk->db().addStaff("Carter, Joe");
        desk->db().addStaff("O'Brien, Pat");
        // A staff name ending in "*", so the picker can choose it and Find's prefix matching can
        // be tested.
        desk->db().addStaff("Ab*");
        addMessage("Abbott, Helen", "First Caller",
                   {{"Message Given", "Please ring back"}, {"Date", "03/11/26"}});
        addMessage("Carter, Joe", "Carter Caller");
        addMessage("Abbott, Helen", "Second Caller", {{"Company", "Acme Ltd"}});
        // An all-capitals copy of a staff name, for showing that Find compares names with case
        // counting.
        addMessage("ABBOTT, HELEN", "Shouting Caller");
        addMessage("O'Brien, Pat", "Irish Caller");
        // A name that is not on the staff and only shares the "Ab" prefix, so only the prefix pick
        // lists it.
        addMessage("Abbey, Sam", "Prefix Caller");
        // A message with a null To, which only the empty pick lists.
        addMessage(QVariant(), "Nameless Caller");
        // Created after the staff and messages exist, because the picker's names are read when the
        // window is created.
        form = std::make_unique<TMsgForm>();
        out = std::make_unique<QTemporaryDir>();
        windows = std::make_shared<reporttest::ScriptedReportWindows>();
        reports::setReportWindows(windows);
        // Reset here and again in cleanup, so a folder set by one test cannot carry over into the
        // next.
        reports::setProjectFolder({});
    }
    void cleanup() {
        // The answer is taken before teardown, and it is verified only at the end, so a failed
        // check cannot skip the resets that follow.
        const bool answered = desk->prompter().verifyAllAnswered();
        form.reset();
        // Destroying the window must also clear the global MsgForm pointer.
        QVERIFY(!MsgForm);
        reports::setReportWindows(nullptr);
        reports::setProjectFolder({});
        windows.reset();
        out.reset();
        desk.reset();
        QVERIFY(answered);
    }

    void storedDataObjects() {
        // The global MsgForm points to the one window this test created.
        QCOMPARE(MsgForm, form.get());
        QCOMPARE(form->windowTitle(), QString("Staff Telephone Messages"));
        QVERIFY(!mess().Active());
        QCOMPARE(mess().TableName(), QString("Mess"));
        QVERIFY(mess().Filter().isEmpty());
        QVERIFY(!mess().Filtered());
        QVERIFY(mess().IndexName().isEmpty() && mess().IndexFieldNames().isEmpty());
        const QStringList names = {"Mess_No", "To",           "Date",          "Time",
                                   "From",    "Company",      "Phone",         "Ext",
                                   "Media",   "Message Type", "Message Given", "Message Taken By",
                                   "Status",  "Comments",     "Response"};
        // Sizes run in step with names; a zero, as for Mess_No, means the size is not checked.
        const QList<int> sizes = {0, 35, 50, 50, 25, 30, 14, 4, 16, 25, 200, 3, 8, 1, 1};
        QCOMPARE(mess().fieldDefs().size(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            const data::FieldDef& def = mess().fieldDefs()[i];
            QCOMPARE(def.fieldName, names[i]);
            QVERIFY2(def.editMask.isEmpty(), qPrintable(names[i]));
            if (sizes[i]) QCOMPARE(def.size, sizes[i]);
        }
        QVERIFY(form->dataSource("DataSource1").AutoEdit());
        QCOMPARE(form->dataSource("DataSource1").dataSet(), &mess());
        data::Query& q = form->query("Query1");
        QVERIFY(q.Active());
        QCOMPARE(q.SQL(), (QStringList{"SELECT Name", "FROM Staff Staff", "ORDER BY Name"}));
        QCOMPARE(form->dataSource("DataSource2").dataSet(), &q);

        QCOMPARE(form->RvDataSetConnection1().name(), QString("RvDataSetConnection1"));
        QCOMPARE(form->RvDataSetConnection1().dataSet(), &mess());
        // The connection is found by a lowercase name, so the lookup ignores case, and exactly one
        // connection is registered under it.
        QCOMPARE(reports::DataConnection::named("rvdatasetconnection1").size(), 1);
        QCOMPARE(form->RvProject1().name(), QString("RvProject1"));
        QCOMPARE(form->RvProject1().ProjectFile(), QString("C:\\Program Files\\Corvane\\EmpMessages.rav"));
        // The project is not loaded when the window is created; the reporting tests check that a
        // Report loads it.
        QVERIFY(!form->RvProject1().isLoaded());

        // The picker offers the names read at creation, in name order; a name added later is
        // not among them.
        desk->db().addStaff("Zander, Zoe");
        QStringList offered;
        // The popup is opened so the list holds its rows when it is read; it is hidden again
        // afterwards.
        picker()->showPopup();
        for (int i = 0; i < picker()->view()->model()->rowCount(); ++i)
            offered << picker()->view()->model()->index(i, 0).data().toString();
        picker()->hidePopup();
        QCOMPARE(offered, (QStringList{"Ab*", "Abbott, Helen", "Baker, Tom", "Carter, Joe", "O'Brien, Pat"}));
        // The picker starts empty and is not bound to a field; it is only a chooser for Find.
        QVERIFY(picker()->text().isEmpty());
        QVERIFY(!picker()->isBound());
    }

    void boxes_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QRect>("place"); // left, top, width, height in the silver area
        QTest::addColumn<QString>("label");
        QTest::addColumn<QPoint>("labelAt");
        QTest::addColumn<QString>("hint");
        // Adds one data row named after its control, so a failure reports which box differs.
        auto row = [](const char* c, const char* f, QRect r, const char* l, QPoint lp, const char* h) {
            QTest::newRow(c) << QString(c) << QString(f) << r << QString(l) << lp << QString(h);
        };
        row("DBEdit4", "To", {8, 16, 137, 21}, "Message To:", {8, 0}, "");
        row("EditDate", "Date", {160, 16, 153, 21}, "Date Received:", {160, 0},
            "Date message was received...");
        row("EditTime", "Time", {320, 16, 81, 21}, "Time Received:", {320, 0},
            "The time the message was received...");
        row("EditFrom", "From", {8, 56, 137, 21}, "Message From:", {8, 40}, "This message was from...");
        row("EditCompany", "Company", {160, 56, 241, 21}, "Company", {160, 40},
            "The caller was from this company...");
        row("EditPhone", "Phone", {8, 96, 72, 21}, "Telephone:", {8, 80},
            "The caller's telephone number is...");
        row("EditExt", "Ext", {88, 96, 57, 21}, "Ext:", {88, 80}, "The caller's telephone extention is...");
        row("DBEdit2", "Media", {160, 96, 153, 21}, "Media:", {160, 80},
            "The media the message was recieved...");
        row("EditMessageTakenBy", "Message Taken By", {320, 96, 81, 21}, "Taken By:", {320, 80},
            "Entered by...");
        row("DBEdit3", "Message Type", {8, 144, 305, 21}, "Message Type:", {8, 125},
            "The actions the caller has left are...");
        row("StatusDBEdit", "Status", {320, 144, 81, 21}, "Status:", {320, 128}, "");
        row("DBMemo1", "Message Given", {7, 192, 394, 89}, "Message Given", {7, 173},
            "This is the entire message left...");
        row("DBMemo2", "Comments", {8, 304, 393, 57}, "Comments", {8, 288}, "");
    }
    void boxes() {
        QFETCH(QString, control);
        QFETCH(QString, field);
        QFETCH(QRect, place);
        QFETCH(QString, label);
        QFETCH(QPoint, labelAt);
        QFETCH(QString, hint);
        QWidget* w = form->child<QWidget>(control);
        auto* link = dynamic_cast<controls::dbctl::TextFieldLink*>(w);
        QVERIFY(link);
        QCOMPARE(link->dataSource(), &form->dataSource("DataSource1"));
        QCOMPARE(link->dataField(), field);
        // Only the comments memo, DBMemo2, can be typed into; every other box is read-only.
        QCOMPARE(link->ReadOnly(), control != "DBMemo2");
        // Geometry is shifted by kArea so that positions are measured from the silver area, as the
        // data rows give them.
        QCOMPARE(w->geometry().translated(-kArea), place);
        QCOMPARE(w->toolTip(), hint);
        QLabel* l = nullptr;
        // A label is found by its text, and if several labels share a text the last one is kept.
        for (QLabel* candidate : form->findChildren<QLabel*>())
            if (candidate->text() == label) l = candidate;
        QVERIFY2(l, qPrintable(label));
        QCOMPARE(l->pos() - kArea, labelAt);
        // Each label must sit in the same panel as its box, or its position would be measured from
        // a different origin.
        QCOMPARE(l->parentWidget(), w->parentWidget());
        QCOMPARE(l->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        // "Status:" and "Comments" are drawn larger than the other labels.
        const bool large = label == "Status:" || label == "Comments";
        QCOMPARE(l->font().pointSize(), large ? 8 : 7);
    }

    void windowAndGroup() {
        show();
        QCOMPARE(form->frameGeometry().size(), QSize(441, 517));
        const QRect screen = form->screen()->availableGeometry();
        // The frame's centre may be off the screen's available centre by one pixel either way,
        // because halving an odd size rounds.
        const QPoint off = form->frameGeometry().center() - screen.center();
        QVERIFY(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1);
        // The boxes sit in a lowered inner panel with the silver fill, which itself sits inside a
        // second lowered panel.
        auto* area = qobject_cast<controls::Panel*>(box("DBEdit4")->parentWidget());
        QVERIFY(area);
        QCOMPARE(area->bevelOuter(), QString("lowered"));
        QCOMPARE(area->bevelWidth(), 4);
        QCOMPARE(area->fillColor(), QColor(192, 192, 192));
        auto* outer = qobject_cast<controls::Panel*>(area->parentWidget());
        QVERIFY(outer);
        QCOMPARE(outer->bevelOuter(), QString("lowered"));
        QCOMPARE(outer->bevelWidth(), 4);

        auto* group = form->child<QGroupBox>("GroupBox1");
        QCOMPARE(group->title(), QString("Employee Last Name"));
        QVERIFY(group->font().bold());
        QCOMPARE(group->geometry().translated(-kArea), QRect(8, 368, 393, 81));
        const struct {
            const char* name;
            QPoint at;
            int width;
        } inGroup[] = {{"DBLookupComboBox1", {8, 16}, 105},
                       {"Button22", {120, 16}, 41},
                       {"DBNavigator1", {168, 16}, 208},
                       {"Button1", {168, 48}, 105},
                       {"BitBtn1", {280, 48}, 107}};
        // Each control in the group is checked for its parent, position and width, and none of
        // them may be bold.
        for (const auto& g : inGroup) {
            QWidget* w = form->child<QWidget>(g.name);
            QCOMPARE(w->parentWidget(), group);
            QCOMPARE(w->pos(), g.at);
            QCOMPARE(w->width(), g.width);
            // Only the group's caption is bold.
            QVERIFY2(!w->font().bold(), g.name);
        }
        // The picker lists and keys by Name from Query1, so the name shown is also the value Find
        // uses.
        QCOMPARE(picker()->listDataSet(), &form->dataSet("Query1"));
        QCOMPARE(picker()->list()->listField(), QString("Name"));
        QCOMPARE(picker()->list()->keyField(), QString("Name"));
        QCOMPARE(form->child<QPushButton>("Button22")->text(), QString("Find"));
        QCOMPARE(form->child<QPushButton>("Button1")->text(), QString("Report"));
        auto* close = form->child<controls::BitBtn>("BitBtn1");
        QCOMPARE(close->text(), QString("&Close"));
        // A close-kind button, so a click hides the window, which closeWindow relies on.
        QVERIFY(close->isCloseKind());

        QCOMPARE(navigator()->dataSource(), &form->dataSource("DataSource1"));
        const QList<DBNavigator::Button> shown = {DBNavigator::First, DBNavigator::Prior,  DBNavigator::Next,
                                                  DBNavigator::Last,  DBNavigator::Delete, DBNavigator::Edit,
                                                  DBNavigator::Post,  DBNavigator::Refresh};
        // Insert and Cancel are left out of the visible buttons; the order here is also the order
        // of the tooltips checked below.
        QCOMPARE(navigator()->visibleButtons(), shown);
        QStringList hints;
        for (DBNavigator::Button b : shown)
            hints << navigator()->button(b)->toolTip();
        QCOMPARE(hints, (QStringList{"First record", "Prior record", "Next record", "Last record",
                                     "Delete record", "Edit record", "Post edit", "Refresh data"}));

        // Closing only hides the window; a showing runs nothing of the window's own.
        closeWindow();
        QVERIFY(!form->isVisible());
        // Showing and closing alone leave the message table closed; only Find opens it.
        QVERIFY(!mess().Active());
    }

    // Tab runs date, time, caller, company, telephone, extension, media, taken by, message
    // type, status, the message, Find, the navigator, Close, the picker, Report, the message-to
    // box, the comments and round again.
    void tabOrder() {
        show();
        const QStringList order{"EditDate",     "EditTime",     "EditFrom",          "EditCompany",
                                "EditPhone",    "EditExt",      "DBEdit2",           "EditMessageTakenBy",
                                "DBEdit3",      "StatusDBEdit", "DBMemo1",           "Button22",
                                "DBNavigator1", "BitBtn1",      "DBLookupComboBox1", "Button1",
                                "DBEdit4",      "DBMemo2",      "EditDate"};
        // Focus may land on a child inside a composite control, such as a navigator button or the
        // picker's line edit, so focus is traced up to the nearest ancestor named in the order.
        // "(none)" means a widget of the form outside that list, and an empty name means focus has
        // left the form.
        auto owner = [&](QWidget* w) -> QString {
            for (; w && w != form.get(); w = w->parentWidget())
                if (order.contains(w->objectName())) return w->objectName();
            return w ? QString("(none)") : QString();
        };
        // The first entry of the order is recorded before any Tab is pressed.
        box("EditDate")->setFocus(Qt::TabFocusReason);
        QStringList walked{owner(QApplication::focusWidget())};
        // Eighteen Tabs for nineteen entries; the last entry repeats EditDate to show that focus
        // wraps round.
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << owner(QApplication::focusWidget());
        }
        QCOMPARE(walked, order);
    }

    // Before the first Find: empty boxes, the navigator disabled, no typing in the comments.
    void notYetSearched() {
        show();
        QVERIFY(boxesEmpty());
        // Every navigator button, including Edit and Refresh, is disabled while the table is
        // closed.
        for (int b = 0; b < DBNavigator::ButtonCount; ++b)
            QVERIFY(!navigator()->button(DBNavigator::Button(b))->isEnabled());
        typeComment("note");
        // With no message to edit, typed text is not kept in the comments.
        QVERIFY(comments()->text().isEmpty());
        QVERIFY(!mess().Active());
        // Closing and showing again changes nothing.
        closeWindow();
        // A second show still leaves the table closed and the boxes empty.
        show();
        QVERIFY(!mess().Active());
        QVERIFY(boxesEmpty());
    }

    // The filter text of each pick, and exactly the messages it lists: case counts, an
    // apostrophe is doubled, a trailing "*" compares a prefix, no name lists the messages to
    // nobody.
    void findFilters_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("callers");
        QTest::newRow("a name with messages")
            << "Abbott, Helen"
            << "To ='Abbott, Helen'" << QStringList{"First Caller", "Second Caller"};
        QTest::newRow("another name") << "Carter, Joe"
                                      << "To ='Carter, Joe'" << QStringList{"Carter Caller"};
        QTest::newRow("an apostrophe") << "O'Brien, Pat"
                                       << "To ='O''Brien, Pat'" << QStringList{"Irish Caller"};
        QTest::newRow("a prefix") << "Ab*"
                                  << "To ='Ab*'"
                                  << QStringList{"First Caller", "Second Caller", "Prefix Caller"};
        QTest::newRow("a name with none") << "Baker, Tom"
                                          << "To ='Baker, Tom'" << QStringList{};
        QTest::newRow("no name chosen") << ""
                                        << "To =''" << QStringList{"Nameless Caller"};
    }
    void findFilters() {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QStringList, callers);
        show();
        // With no name, nothing is picked, so Find runs with the picker left empty.
        if (!name.isEmpty()) pick(name);
        find();
        QCOMPARE(mess().Filter(), filter);
        QVERIFY(mess().Filtered());
        QVERIFY(mess().Active());
        // When nothing is listed, the boxes stay empty and the moving, delete and post buttons are
        // disabled; Edit is left out here because it stays enabled, as another test shows.
        if (callers.isEmpty()) {
            QVERIFY(boxesEmpty());
            for (auto b : {DBNavigator::First, DBNavigator::Prior, DBNavigator::Next, DBNavigator::Last,
                           DBNavigator::Delete, DBNavigator::Post})
                QVERIFY(!navigator()->button(b)->isEnabled());
        } else {
            // The first listed message is shown.
            QCOMPARE(from(), callers.first());
        }
        // The full walk must match the expected callers in the same order, and with nothing more.
        QCOMPARE(listed(), callers);
    }

    // A second Find on an open table goes to the first message of the new name, and the
    // window keeps name and message across closing and showing again.
    void findAgainAndReopen() {
        show();
        findFor("Abbott, Helen");
        // Moves off the first message, so the reopen below shows whether the current position
        // survives.
        press(DBNavigator::Next);
        QCOMPARE(from(), QString("Second Caller"));
        closeWindow();
        show();
        // Closing only hides the window, so both the picked name and the current message survive
        // it.
        QCOMPARE(picker()->text(), QString("Abbott, Helen"));
        QCOMPARE(from(), QString("Second Caller"));
        QCOMPARE(box("EditCompany")->text(), QString("Acme Ltd"));
        // A Find on a table that is already open starts again at the first message for the new
        // name.
        findFor("Carter, Joe");
        QCOMPARE(from(), QString("Carter Caller"));
        QCOMPARE(box("DBEdit4")->text(), QString("Carter, Joe"));
    }

    // A typed comment puts the message in edit; every one of these stores it first.
    void commentStored_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("shownAfter");
        QTest::newRow("Post") << "Post"
                              << "First Caller";
        QTest::newRow("a move") << "Next"
                                << "Second Caller";
        QTest::newRow("Refresh") << "Refresh"
                                 << "First Caller";
        QTest::newRow("Find") << "Find"
                              << "Carter Caller";
        QTest::newRow("Report") << "Report"
                                << "First Caller";
    }
    void commentStored() {
        QFETCH(QString, how);
        QFETCH(QString, shownAfter);
        show();
        findFor("Abbott, Helen");
        typeComment("Called back at noon");
        // Typing alone puts the table into edit; nothing is written to the database yet.
        QCOMPARE(mess().State(), DataSetState::Edit);
        // Still null in the database, which shows that the comment is only pending before one of
        // the actions runs.
        QVERIFY(commentsOf("First Caller").isNull());
        QString text;
        // Runs one of the five actions that store a pending comment; only Report returns text to
        // check afterwards.
        if (how == "Post")
            press(DBNavigator::Post);
        else if (how == "Next")
            press(DBNavigator::Next);
        else if (how == "Refresh")
            press(DBNavigator::Refresh);
        else if (how == "Find")
            findFor("Carter, Joe");
        else
            text = report();
        // Whichever action ran, the comment is now stored and the table is back in browse.
        QCOMPARE(commentsOf("First Caller").toString(), QString("Called back at noon"));
        QCOMPARE(mess().State(), DataSetState::Browse);
        // A move or a new Find changes the message shown; Post, Refresh and Report leave it on the
        // first caller.
        QCOMPARE(from(), shownAfter);
        if (how == "Report") {
            QVERIFY2(text.contains("Called back at noon"), qPrintable(text));
            // The report's text holds the new comment, so the comment was stored before the report
            // read the table.
            QCOMPARE(comments()->text(), QString("Called back at noon"));
        }
    }

    // A comment left pending stays pending while the window is closed, and the program's
    // end drops it.
    void commentPendingAcrossClosing() {
        show();
        findFor("Abbott, Helen");
        typeComment("Left pending");
        closeWindow();
        QVERIFY(!form->isVisible());
        show();
        // The window kept the table in edit across closing, with the typed text still shown.
        QCOMPARE(mess().State(), DataSetState::Edit);
        QCOMPARE(comments()->text(), QString("Left pending"));
        QCOMPARE(from(), QString("First Caller"));
        QVERIFY(commentsOf("First Caller").isNull());
        // Destroying the window stands for the end of the program; the pending comment is dropped
        // rather than stored.
        form.reset(); // the program's end
        QVERIFY(commentsOf("First Caller").isNull());
    }

    // A refused post shows the engine's error and leaves the comment pending in edit.
    void refusedPost() {
        show();
        findFor("Abbott, Helen");
        // The database now refuses updates to Mess, with this text as its error.
        desk->db().refuse("Mess", "UPDATE", "no comments today");
        typeComment("Will not store");
        // The pattern can match across lines, so the engine's text can sit anywhere within an
        // error message of several lines.
        desk->prompter().expectMatching(
            QRegularExpression(".*no comments today.*", QRegularExpression::DotMatchesEverythingOption),
            MsgDlgType::Error, MsgButtons::OK, ModalResult::OK);
        press(DBNavigator::Post);
        // After the refusal the table stays in edit with the text still in the memo, so nothing
        // typed is lost.
        QCOMPARE(mess().State(), DataSetState::Edit);
        QCOMPARE(comments()->text(), QString("Will not store"));
        QVERIFY(commentsOf("First Caller").isNull());
        // Updates are allowed again, and a second Post then stores the same pending comment.
        desk->db().allow("Mess");
        press(DBNavigator::Post);
        QCOMPARE(commentsOf("First Caller").toString(), QString("Will not store"));
    }

    // Delete asks first; Cancel keeps the message, OK removes it for good with its pending
    // comment, and the next listed message (the previous one after the last) is shown.
    void deleteMessages() {
        show();
        // The prefix pick lists three messages: First, Second and Prefix Caller.
        findFor("Ab*");
        // Cancel is answered first, so the delete must not happen.
        desk->prompter().expect("Delete record?", MsgDlgType::Confirmation, MsgButtons::OKCancel,
                                ModalResult::Cancel);
        press(DBNavigator::Delete);
        // All seven seeded messages are still there after Cancel.
        QCOMPARE(desk->messageCount(), 7);
        QCOMPARE(from(), QString("First Caller"));
        // A pending comment is typed first, to show that OK deletes the message with its pending
        // comment.
        typeComment("about to go");
        desk->prompter().expect("Delete record?", MsgDlgType::Confirmation, MsgButtons::OKCancel,
                                ModalResult::OK);
        press(DBNavigator::Delete);
        QCOMPARE(desk->messageCount(), 6);
        // No message in the whole table has a comment, so the pending one was never posted
        // anywhere.
        QVERIFY(!desk->db().scalar("SELECT COUNT(*) FROM Mess WHERE Comments IS NOT NULL").toInt());
        // After deleting the first listed message, the next listed one is shown.
        QCOMPARE(from(), QString("Second Caller"));
        press(DBNavigator::Last);
        // Goes to the last listed message to show what happens when the last one is deleted.
        QCOMPARE(from(), QString("Prefix Caller"));
        desk->prompter().expect("Delete record?", MsgDlgType::Confirmation, MsgButtons::OKCancel,
                                ModalResult::OK);
        press(DBNavigator::Delete);
        // Deleting the last listed message moves back to the one before it.
        QCOMPARE(from(), QString("Second Caller"));
        // Only one listed message is left after the two deletes.
        QCOMPARE(listed(), QStringList{"Second Caller"});
        QCOMPARE(desk->messageCount(), 5);
    }

    // Deleting the only listed message leaves empty boxes and no move or delete to press.
    void deleteTheOnlyListedMessage() {
        show();
        findFor("Carter, Joe");
        desk->prompter().expect("Delete record?", MsgDlgType::Confirmation, MsgButtons::OKCancel,
                                ModalResult::OK);
        press(DBNavigator::Delete);
        // With nothing left to list, the boxes are empty and no move or delete button is enabled.
        QVERIFY(boxesEmpty());
        for (auto b : {DBNavigator::Delete, DBNavigator::First, DBNavigator::Prior, DBNavigator::Next,
                       DBNavigator::Last})
            QVERIFY(!navigator()->button(b)->isEnabled());
        QCOMPARE(desk->db().scalar("SELECT COUNT(*) FROM Mess WHERE \"To\" = ?", {"Carter, Joe"}).toInt(), 0);
    }

    // After a Find that lists nothing, Edit or typing begins a new row; stored, it holds only
    // the comment and is not listed by the filter in force.
    void newRowAfterFindListingNothing_data() {
        QTest::addColumn<bool>("pressEdit");
        QTest::newRow("Edit") << true;
        QTest::newRow("typing") << false;
    }
    void newRowAfterFindListingNothing() {
        QFETCH(bool, pressEdit);
        show();
        findFor("Baker, Tom");
        // Edit stays enabled even though Find listed nothing, and it starts an insert rather than
        // an edit.
        QVERIFY(navigator()->button(DBNavigator::Edit)->isEnabled());
        if (pressEdit) {
            press(DBNavigator::Edit);
            QCOMPARE(mess().State(), DataSetState::Insert);
        }
        typeComment("A note to nobody");
        // Typing into the comments with nothing listed also starts an insert.
        QCOMPARE(mess().State(), DataSetState::Insert);
        press(DBNavigator::Post);
        // Seven seeded messages plus the new row.
        QCOMPARE(desk->messageCount(), 8);
        const QList<QVariantMap> rows = desk->messages();
        // Rows come ordered by Mess_No, and the test takes the last one as the row just posted.
        const QVariantMap& m = rows.last();
        QCOMPARE(m.value("Comments").toString(), QString("A note to nobody"));
        for (const char* f : {"To", "Date", "Time", "From", "Company", "Phone", "Ext", "Media",
                              "Message Type", "Message Given", "Message Taken By", "Status", "Response"})
            QVERIFY2(m.value(f).toString().isEmpty(), f);
        // After a Refresh the filter for the picked name is applied again, and the new row, with
        // an empty To, does not match it.
        press(DBNavigator::Refresh);
        QVERIFY(boxesEmpty());
        QCOMPARE(listed(), QStringList{});
    }

    // Before any Find the report covers every message in the table's order, and the table
    // is closed again afterwards.
    void reportBeforeAnyFind() {
        show();
        const QString text = report();
        // Two report windows are shown, the output options and then the status, in that order.
        QCOMPARE(windows->shown, (QStringList{"Output Options", "Report Status"}));
        QVERIFY2(text.contains("Staff Telephone Messages"), qPrintable(text));
        // The callers in the order they were inserted, which is the table's own order with no
        // index set.
        const QStringList order = {"First Caller", "Carter Caller", "Second Caller",  "Shouting Caller",
                                   "Irish Caller", "Prefix Caller", "Nameless Caller"};
        int last = -1;
        for (const QString& c : order) {
            const int at = text.indexOf(c);
            // indexOf gives -1 for a missing caller, so a missing caller fails here just as one
            // out of order does.
            QVERIFY2(at > last, qPrintable(c + " out of order in:\n" + text));
            last = at;
        }
        QVERIFY(text.contains("Messages listed: 7"));
        // Every field of a message is in its block.
        for (const char* v : {"Please ring back", "03/11/26", "Acme Ltd", "O'Brien, Pat", "Active"})
            QVERIFY2(text.contains(v), v);
        // The table was opened only for the report and is closed again, with no filter left in
        // force and its controls enabled again.
        QVERIFY(!mess().Active());
        QVERIFY(!mess().Filtered());
        QVERIFY(mess().Filter().isEmpty());
        QVERIFY(!mess().ControlsDisabled());
        QVERIFY(boxesEmpty());
        // The first Report loaded the project.
        QVERIFY(form->RvProject1().isLoaded());
    }

    // After a Find the report covers exactly the listed messages, and the window stays on
    // the message it showed.
    void reportAfterFind() {
        show();
        findFor("Abbott, Helen");
        press(DBNavigator::Next);
        const QString text = report();
        QVERIFY2(text.contains("First Caller") && text.contains("Second Caller"), qPrintable(text));
        for (const char* c :
             {"Carter Caller", "Shouting Caller", "Irish Caller", "Prefix Caller", "Nameless Caller"})
            QVERIFY2(!text.contains(c), c);
        // Only the two messages listed for the picked name are reported, and the count says so.
        QVERIFY(text.contains("Messages listed: 2"));
        QVERIFY(mess().Active());
        QCOMPARE(mess().Filter(), QString("To ='Abbott, Helen'"));
        QVERIFY(mess().Filtered());
        // The report leaves the window on the message it showed, with the table in browse.
        QCOMPARE(from(), QString("Second Caller"));
        QCOMPARE(mess().State(), DataSetState::Browse);

        findFor("Baker, Tom");
        const QString none = report();
        // A filter that lists nothing gives a report that says so and names no caller.
        QVERIFY2(none.contains("No messages."), qPrintable(none));
        QVERIFY(!none.contains("Caller"));
    }

    // Values as long as their fields print whole, each on one line of its cell.
    void fullLengthValuesPrintWhole() {
        const QVariantMap full = {{"Company", "Consolidated Widget Holdings X"},
                                  {"Message Type", "Please call back tomorrow"},
                                  {"Phone", "(555)555-1234"}};
        // The values are exactly as long as their fields, 30 and 25 characters, the sizes checked
        // in storedDataObjects.
        QCOMPARE(full.value("Company").toString().size(), 30);
        QCOMPARE(full.value("Message Type").toString().size(), 25);
        addMessage("Vanderbilt-Montgomery, Al", "Worthington-Smythe, Barth", full);
        show();
        const QString text = report();
        for (const QString& v :
             {QString("Vanderbilt-Montgomery, Al"), QString("Worthington-Smythe, Barth").left(25),
              full.value("Company").toString(), full.value("Message Type").toString()})
            QVERIFY2(text.contains(v), qPrintable(v + " not whole in:\n" + text));
        // An ellipsis anywhere in the text would mean that a value had been cut short.
        QVERIFY(!text.contains(QChar(0x2026)));
    }

    // A long comment with line breaks is printed whole, wrapped in its block.
    void longCommentWrapped() {
        show();
        findFor("Carter, Joe");
        QString note;
        // Forty words on one line, long enough that the report has to wrap them.
        for (int i = 1; i <= 40; ++i)
            note += QString("word%1 ").arg(i);
        typeComment(note.trimmed());
        // Return starts a second paragraph within the same comment.
        QTest::keyClick(comments(), Qt::Key_Return);
        QTest::keyClicks(comments(), "second paragraph");
        const QString text = report();
        for (int i = 1; i <= 40; ++i)
            QVERIFY2(text.contains(QString("word%1").arg(i)), qPrintable(QString::number(i) + "\n" + text));
        QVERIFY(text.contains("second paragraph"));
        QVERIFY(!text.contains(QChar(0x2026)));
        // The second paragraph prints after the last word of the first, so wrapping keeps the
        // paragraphs in order.
        QVERIFY(text.indexOf("word40") < text.indexOf("second paragraph"));
    }

    // A missing project file shows the engine's message (no period added) and changes
    // nothing; the next Report reads the file again.
    void reportProjectMissing() {
        show();
        findFor("Carter, Joe");
        // The installed project's path is resolved before the folder is changed, so it can be
        // copied in later.
        const QString installed = reports::resolveProjectFile(form->RvProject1().ProjectFile());
        QTemporaryDir folder;
        // The project is now looked for in an empty temporary folder, where it is not found.
        reports::setProjectFolder(folder.path());
        const QString path = QDir(folder.path()).filePath("EmpMessages.rav");
        desk->prompter().expect("The following reporting project does not exist:\n\"" + path + "\"",
                                MsgDlgType::Error, MsgButtons::OK, ModalResult::OK);
        // Nothing was written, and since report() removed the old file, the text read back is
        // empty.
        QVERIFY(report().isEmpty());
        // No report window appears; only the error prompt is shown.
        QVERIFY(windows->shown.isEmpty());
        QVERIFY(!form->RvProject1().isLoaded());
        QCOMPARE(from(), QString("Carter Caller"));
        // The failed report leaves the current message and the controls as they were.
        QVERIFY(!mess().ControlsDisabled());
        // The project file is copied into the folder, and the next Report finds and loads it
        // there.
        QVERIFY(QFile::copy(installed, path));
        const QString text = report();
        QVERIFY2(text.contains("Carter Caller"), qPrintable(text));
        QVERIFY(form->RvProject1().isLoaded());
    }
};

QTEST_MAIN(TestMsgForm)
#include "tst_msgform.moc"
