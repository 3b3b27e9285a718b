// How the board reports lay their rows out on pages: groups that go on over a page break
// say whose they are, no page ends on a bare heading or begins with a bare total, and values
// as long as their fields print whole. The reports run from the main window's menu to PDF
// files that are read back page by page.
#include "app/mainform.h"
#include "apptest.h"
#include "reporttest.h"
#include <QAction>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using reports::Destination;

namespace {

// A page of a report as pdftotext lays it out: the lines between the column headings and the
// page footer.
struct Page {
    QStringList body;
};

QVector<Page> pagesOf(const QString& text, const QString& headingsLine) {
    QVector<Page> pages;
    for (const QString& sheet : text.split(u'\f')) {
        QStringList lines;
        for (const QString& l : sheet.split(u'\n'))
            if (!l.trimmed().isEmpty()) lines << l.trimmed();
        if (lines.isEmpty()) continue;
        int first = 0;
        while (first < lines.size() && !lines[first].contains(headingsLine))
            ++first;
        Page p;
        // The last line is the page footer ("… Page N of M").
        p.body = lines.mid(first + 1, lines.size() - first - 2);
        pages << p;
    }
    return pages;
}

} // namespace

class TestReportPages : public QObject {
    Q_OBJECT

    std::unique_ptr<apptest::Session> session;
    std::shared_ptr<reporttest::ScriptedReportWindows> windows;
    std::unique_ptr<QTemporaryDir> out;

    testsupport::TestDatabase& db() { return session->db(); }

    QString runToPdf(const QString& item) {
        const QString file = out->filePath(item + QStringLiteral(".pdf"));
        windows->next.destination = Destination::File;
        windows->next.fileName = file;
        MainForm->menuItem(item)->trigger();
        return reporttest::pdfText(file);
    }

private slots:
    void init() {
        session = std::make_unique<apptest::Session>(false);
        out = std::make_unique<QTemporaryDir>();
        windows = std::make_shared<reporttest::ScriptedReportWindows>();
        reports::setReportWindows(windows);
    }
    void cleanup() {
        const bool answered = session->env().prompter().verifyAllAnswered();
        session.reset();
        reports::setReportWindows(nullptr);
        windows.reset();
        out.reset();
        QVERIFY(answered);
    }

    // Groups of many sizes put page breaks at every place in a group: each page begins with
    // a group's heading (its own or the continued one of the group it goes on with) and a
    // row under it, and ends on no bare heading.
    void groupsOverPageBreaks_data() {
        QTest::addColumn<bool>("history");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("headings");     // the column headings' line
        QTest::addColumn<QString>("headerFormat"); // a group's heading, %1 its value
        QTest::addColumn<QString>("footerFormat"); // a group's footer, %1 its value
        QTest::newRow("IN / Out History View") << true << "INOutHistory1"
                                               << "Saved On"
                                               << "%1"
                                               << "Entries for %1: ";
        QTest::newRow("Department IN / Out View") << false << "DepartmentView1"
                                                  << "Destination"
                                                  << "Department: %1"
                                                  << "Employees in %1: ";
    }
    void groupsOverPageBreaks() {
        QFETCH(bool, history);
        QFETCH(QString, item);
        QFETCH(QString, headings);
        QFETCH(QString, headerFormat);
        QFETCH(QString, footerFormat);
        // Small and large groups, one of them running over several pages.
        const QList<int> sizes = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8,  9, 7, 9, 3, 2, 3, 8,
                                  4, 6, 2, 6, 4, 3, 3, 8, 3, 2, 7, 95, 1, 2, 1, 3, 4, 2, 1};
        QStringList groups;
        int person = 0;
        for (int g = 0; g < sizes.size(); ++g) {
            const QString group = g == 30 ? QStringLiteral("Ibarra, Lucia")
                                          : QStringLiteral("Group %1, G").arg(g, 2, 10, QChar('0'));
            groups << group;
            for (int i = 0; i < sizes[g]; ++i, ++person) {
                if (history)
                    db().insert("Staff_Log",
                                {{"Name", group},
                                 {"Transaction_Date", QStringLiteral("1/%1/27").arg(i / 20 + 1)},
                                 {"Transaction_Time", QStringLiteral("9:%1:00 AM").arg(i % 20 + 10)},
                                 {"Status", i % 2 ? "IN" : "Out"},
                                 {"Department", "Sales"}});
                else
                    db().addStaff(QStringLiteral("Person %1, P").arg(person, 3, 10, QChar('0')),
                                  {{"Department", group}});
            }
        }
        session->createWindows();
        const QString text = runToPdf(item);
        const QVector<Page> pages = pagesOf(text, headings);
        QVERIFY2(pages.size() >= 6, qPrintable(text.left(2000)));

        auto groupOfHeading = [&](const QString& line) -> QString {
            QString l = line;
            if (l.endsWith(QLatin1String(" (continued)"))) l.chop(12);
            for (const QString& g : groups)
                if (l == headerFormat.arg(g)) return g;
            return {};
        };
        auto isTotal = [&](const QString& line) {
            return line.startsWith(footerFormat.section(u' ', 0, 1)) ||
                   line.contains(QLatin1String(" listed: "));
        };
        QString current; // the group of the last heading seen
        QStringList pagesOfIbarra;
        for (int n = 0; n < pages.size(); ++n) {
            const QStringList& body = pages[n].body;
            const QString where = QStringLiteral("page %1:\n").arg(n + 1) + body.join(u'\n');
            QVERIFY2(body.size() >= 2, qPrintable(where));
            // The page begins with a heading: the group it goes on with, marked, or a new one.
            const QString first = groupOfHeading(body.first());
            QVERIFY2(!first.isEmpty(), qPrintable(where));
            const bool continued = body.first().endsWith(QLatin1String(" (continued)"));
            QCOMPARE(continued, n > 0 && first == current);
            // A row under it, not a bare total.
            QVERIFY2(groupOfHeading(body[1]).isEmpty() && !isTotal(body[1]), qPrintable(where));
            // No bare heading at the foot of the page.
            QVERIFY2(groupOfHeading(body.last()).isEmpty(), qPrintable(where));
            for (const QString& line : body) {
                const QString g = groupOfHeading(line);
                if (!g.isEmpty()) current = g;
            }
            if (body.join(u'\n').contains(QLatin1String("Ibarra, Lucia"))) pagesOfIbarra << body.first();
        }
        // The long group shows its name at the top of every page it goes on to.
        QVERIFY2(pagesOfIbarra.size() >= 3, qPrintable(pagesOfIbarra.join(u'\n')));
        for (int i = 1; i < pagesOfIbarra.size(); ++i)
            QCOMPARE(pagesOfIbarra[i], headerFormat.arg("Ibarra, Lucia") + QStringLiteral(" (continued)"));
        QVERIFY(text.contains(footerFormat.arg("Ibarra, Lucia") + u'9' + u'5'));
        QVERIFY(text.contains(QStringLiteral(" listed: %1").arg(person)));
    }

    // A name and a department as long as their fields print whole, on one line, in every
    // report that shows them; a value wider than its column wraps within its cell.
    void valuesAsLongAsTheirFieldsPrintWhole_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("history");
        QTest::addColumn<bool>("showsDepartment");
        QTest::newRow("Employee In / Out View") << "EmployeeView1"
                                                << "Out" << false << true;
        QTest::newRow("Department IN / Out View") << "DepartmentView1"
                                                  << "Out" << false << true;
        QTest::newRow("Employees IN View") << "EmployeesIN1"
                                           << "IN" << false << true;
        QTest::newRow("Employees Out View") << "EmployeesOut1"
                                            << "Out" << false << true;
        QTest::newRow("IN / Out History View") << "INOutHistory1"
                                               << "Out" << true << true;
    }
    void valuesAsLongAsTheirFieldsPrintWhole() {
        QFETCH(QString, item);
        QFETCH(QString, status);
        QFETCH(bool, history);
        QFETCH(bool, showsDepartment);
        const QString name = QStringLiteral("Vanderbilt-Montgomery, Al");
        const QString department = QStringLiteral("Research and Development");
        const QString destination = QStringLiteral("Northwest Regional Office");
        QCOMPARE(name.size(), 25);
        QCOMPARE(department.size(), 24);
        QCOMPARE(destination.size(), 25);
        // As wide as 25 characters can be: wider than the column, so it wraps.
        const QString wide = QStringLiteral("WWWWWWWWWWWW WWWWWWWWWWWW");
        const QVariantMap values = {{"Department", department}, {"Destination", destination},
                                    {"Status", status},         {"Date_Left", "12/31/26"},
                                    {"Time_Left", "10:05"},     {"Return_Date", "12/31/26"},
                                    {"Return_Time", "16:30"},   {"Contact_Phone", "(555)555-1234"}};
        if (history) {
            QVariantMap row = values;
            row.remove("Date_Left");
            row.insert("Date Left", "12/31/26");
            row.insert("Transaction_Date", "12/31/26");
            row.insert("Transaction_Time", "10:05:00 AM");
            row.insert("Name", name);
            db().insert("Staff_Log", row);
            row.insert("Destination", wide);
            row.insert("Name", "Zimmer, Zoe");
            db().insert("Staff_Log", row);
        } else {
            db().addStaff(name, values);
            QVariantMap other = values;
            other.insert("Destination", wide);
            db().addStaff("Zimmer, Zoe", other);
        }
        session->createWindows();
        const QString text = runToPdf(item);
        QVERIFY2(text.contains(name), qPrintable(text));
        if (showsDepartment) QVERIFY2(text.contains(department), qPrintable(text));
        QVERIFY2(text.contains(destination), qPrintable(text));
        QVERIFY2(!text.contains(QChar(0x2026)) && !text.contains(QLatin1String("...")), qPrintable(text));
        // The wide value wraps: both its words are there, each whole, on lines of their own.
        static const QRegularExpression word(QStringLiteral("(^|\\s)W{12}(\\s|$)"));
        QCOMPARE(text.split(u'\n').filter(word).size(), 2);
        QVERIFY(!text.contains(wide));
        QVERIFY(text.contains("(555)555-1234") || !text.contains("Contact Phone"));
    }
};

QTEST_MAIN(TestReportPages)
#include "tst_reportpages.moc"
