// A report reads the rows of one moment: another desk (a process of its own) adds and changes
// history rows all through a run of 20,000 rows, and the PDF holds exactly the rows as they
// stood at one moment, with totals and page numbers that agree with what is drawn.
#include "app/mainform.h"
#include "apptest.h"
#include "data/database.h"
#include "reports/reportwindows.h"
#include "reporttest.h"
#include <QAction>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kRows = 20000;  // history rows before the other desk starts
constexpr int kGroups = 2000; // employees, ten rows each
constexpr int kAdded = 20;    // rows the other desk adds at each step

QString pad(qint64 n) { return QStringLiteral("%1").arg(n, 5, 10, QChar('0')); }
QString groupName(qint64 g) { return QStringLiteral("Person %1, P").arg(g, 4, 10, QChar('0')); }

// The other desk (report_writer): its steps, as it reports them once stored.
class Writer {
public:
    Writer() {
        p_.start(QStringLiteral(QUORVALE_REPORT_WRITER),
                 {QString::number(kRows), QString::number(kGroups), QString::number(kAdded)});
    }
    ~Writer() { stop(); }
    void stop() {
        if (p_.state() == QProcess::NotRunning) return;
        p_.kill();
        p_.waitForFinished(10000);
    }
    // The last step stored so far (waiting up to ms for news).
    qint64 steps(int ms = 0) {
        if (ms > 0) p_.waitForReadyRead(ms);
        while (p_.canReadLine()) {
            const QString line = QString::fromUtf8(p_.readLine()).trimmed();
            if (line.startsWith(QLatin1String("step "))) last_ = line.mid(5).toLongLong();
        }
        return last_;
    }
    // Waits until the writer has stored step n.
    bool reach(qint64 n) {
        QElapsedTimer t;
        t.start();
        while (steps(100) < n && t.elapsed() < 60000 && p_.state() != QProcess::NotRunning) {
        }
        if (last_ < n) qWarning("writer: %s", p_.readAllStandardError().constData());
        return last_ >= n;
    }

private:
    QProcess p_;
    qint64 last_ = 0;
};

// "Output Options" answers with preset options. The preview shows its first page, lets the
// other desk store steps while it is open, notes whether a read is held meanwhile, then
// prints the whole report to a PDF file as its Print command does.
class Windows : public reports::ReportWindows {
public:
    reports::OutputOptions options;
    QString previewPdf;
    std::function<void()> whilePreviewOpen;
    bool outputOptions(const QString&, reports::OutputOptions& o) override {
        o = options;
        return true;
    }
    std::unique_ptr<reports::StatusWindow> status(const QString&) override {
        return reporttest::quietStatus();
    }
    void preview(reports::ReportDocument& document) override {
        QImage page(document.pageSizePoints().toSize(), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        document.drawPage(0, painter);
        painter.end();
        if (whilePreviewOpen) whilePreviewOpen();
        reports::OutputOptions print;
        print.destination = reports::Destination::File;
        print.fileName = previewPdf;
        document.print(print);
    }
};

} // namespace

class TestReportSnapshot : public QObject {
    Q_OBJECT

    std::unique_ptr<apptest::Session> session;
    std::shared_ptr<Windows> windows;
    std::unique_ptr<QTemporaryDir> out;

    testsupport::TestDatabase& db() { return session->db(); }

    // kRows history rows "b00001".. of kGroups employees, all to "Bank".
    void fillHistory() {
        QSqlDatabase raw = db().raw();
        QVERIFY(raw.transaction());
        constexpr int chunk = 500;
        for (int from = 1; from <= kRows; from += chunk) {
            QStringList values;
            QVariantList binds;
            for (int n = from; n < from + chunk && n <= kRows; ++n) {
                values << QStringLiteral("(?, ?, ?, 'Sales', 'Bank', ?)");
                binds << QStringLiteral("3/10/26") << QStringLiteral("b") + pad(n) << groupName((n - 1) / 10)
                      << (n % 2 ? QStringLiteral("Out") : QStringLiteral("IN"));
            }
            db().exec(QStringLiteral("INSERT INTO Staff_Log (Transaction_Date, Transaction_Time, Name, "
                                     "Department, Destination, Status) VALUES ") +
                          values.join(u','),
                      binds);
        }
        QVERIFY(raw.commit());
    }

    // Whether a connection of the desk holds a read open: on SQLite a checkpoint cannot pass
    // its snapshot; on PostgreSQL its transaction has lasted longer than any of the writer's.
    bool readHeld() {
        if (db().postgres())
            return db().scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                              "current_database() AND pid <> pg_backend_pid() AND "
                                              "xact_start < clock_timestamp() - interval '400 milliseconds'"))
                       .toInt() > 0;
        const QList<QVariantMap> r = db().rows(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
        return !r.isEmpty() && r.first().value("checkpointed").toInt() < r.first().value("log").toInt();
    }

    // Checks that the report's text holds the rows of one moment of the writer, at or after
    // step from and at or before step to, and that its totals and page numbers agree with
    // what it draws. The moment (the writer's last step in it) is given back.
    qint64 checkOneMoment(const QString& text, qint64 from, qint64 to) {
        static const QRegularExpression rowLine(
            QStringLiteral("^\\s*3/(?:09|10)/"
                           "26\\s+([bw])(\\d{5})(?:\\.(\\d\\d))?\\s+(?:IN|Out)\\s+Sales\\s+(Bank|Added|Moved "
                           "\\d{5})"));
        static const QRegularExpression heading(
            QStringLiteral("^\\s*(Person \\d{4}, P)(?: \\(continued\\))?\\s*$"));
        static const QRegularExpression groupTotal(QStringLiteral("Entries for (Person \\d{4}, P): (\\d+)"));
        static const QRegularExpression total(QStringLiteral("Entries listed: (\\d+)"));
        static const QRegularExpression pageLine(QStringLiteral("Page (\\d+) of (\\d+)"));
        QHash<qint64, QString> base;              // row n -> its destination as drawn
        QHash<qint64, QHash<int, QString>> added; // writer step -> its rows -> the employee drawn above
        QString group;
        qint64 inGroup = 0, drawn = 0, listed = -1;
        QList<QPair<int, int>> pages;
        bool ok = true;
        auto fail = [&](const QString& what) {
            if (ok) qWarning("%s", qPrintable(what));
            ok = false;
        };
        for (const QString& line : text.split(u'\n')) {
            if (const auto m = rowLine.match(line); m.hasMatch()) {
                const qint64 n = m.captured(2).toLongLong();
                const bool ours = m.captured(1) == u'b';
                const int j = m.captured(3).toInt();
                if (ours ? base.contains(n) : added.value(n).contains(j))
                    fail(QStringLiteral("row %1 drawn twice").arg(m.captured(0).trimmed()));
                if (ours)
                    base.insert(n, m.captured(4));
                else
                    added[n].insert(j, group);
                if (ours && group != groupName((n - 1) / 10))
                    fail(QStringLiteral("row b%1 under %2").arg(pad(n), group));
                ++inGroup;
                ++drawn;
            } else if (const auto h = heading.match(line); h.hasMatch()) {
                if (h.captured(1) != group) inGroup = 0;
                group = h.captured(1);
            } else if (const auto g = groupTotal.match(line); g.hasMatch()) {
                if (g.captured(1) != group || g.captured(2).toLongLong() != inGroup)
                    fail(QStringLiteral("\"%1\" after %2 rows of %3")
                             .arg(g.captured(0))
                             .arg(inGroup)
                             .arg(group));
            } else if (const auto t = total.match(line); t.hasMatch()) {
                listed = t.captured(1).toLongLong();
            }
            if (const auto p = pageLine.match(line); p.hasMatch())
                pages << qMakePair(p.captured(1).toInt(), p.captured(2).toInt());
        }
        // The moment: every row of the writer's steps 1..k is there, none of a later one.
        const qint64 k = added.size();
        for (qint64 i = 1; i <= k; ++i) {
            const QHash<int, QString> rows = added.value(i);
            if (rows.size() != kAdded)
                fail(QStringLiteral("%1 of the %2 rows of step %3 drawn, %4 steps in all")
                         .arg(rows.size())
                         .arg(kAdded)
                         .arg(i)
                         .arg(k));
            for (const QString& under : rows)
                if (under != groupName((i * 7919) % kGroups))
                    fail(QStringLiteral("a row of step %1 under %2").arg(i).arg(under));
        }
        if (k < from || k > to)
            fail(QStringLiteral("moment %1 outside the run (%2..%3)").arg(k).arg(from).arg(to));
        // Every row of before, each with its destination as it stood at that moment.
        QHash<qint64, qint64> movedAt;
        for (qint64 i = 1; i <= k; ++i)
            movedAt.insert(1 + (i * 104729) % kRows, i);
        if (base.size() != kRows) fail(QStringLiteral("%1 of %2 rows drawn").arg(base.size()).arg(kRows));
        for (auto it = base.cbegin(); it != base.cend(); ++it) {
            const QString want = movedAt.contains(it.key())
                                     ? QStringLiteral("Moved ") + pad(movedAt.value(it.key()))
                                     : QStringLiteral("Bank");
            if (it.value() != want)
                fail(QStringLiteral("b%1 shows %2, at step %3 it was %4")
                         .arg(pad(it.key()), it.value())
                         .arg(k)
                         .arg(want));
        }
        if (listed != drawn)
            fail(QStringLiteral("\"Entries listed: %1\" with %2 rows drawn").arg(listed).arg(drawn));
        // "Page N of M" on every page, N counting up, M the pages of the file.
        const int inFile = int(text.count(u'\f'));
        if (pages.size() != inFile)
            fail(QStringLiteral("%1 page numbers on %2 pages").arg(pages.size()).arg(inFile));
        for (int i = 0; i < pages.size(); ++i)
            if (pages[i] != qMakePair(i + 1, inFile)) {
                fail(QStringLiteral("page %1 reads \"Page %2 of %3\"")
                         .arg(i + 1)
                         .arg(pages[i].first)
                         .arg(pages[i].second));
                break;
            }
        return ok ? k : -1;
    }

private slots:
    void init() {
        session = std::make_unique<apptest::Session>(false);
        out = std::make_unique<QTemporaryDir>();
        windows = std::make_shared<Windows>();
        reports::setReportWindows(windows);
    }
    void cleanup() {
        session.reset();
        reports::setReportWindows(nullptr);
        windows.reset();
        out.reset();
    }

    // To a file, and printed from the preview after the other desk stored more while it was
    // open: the rows of one moment, from the start of the run; while the report's window is
    // open the desk holds a read, afterwards none.
    void rowsOfOneMomentWhileAnotherDeskWrites_data() {
        QTest::addColumn<bool>("preview");
        QTest::newRow("to a file") << false;
        QTest::newRow("preview, then print") << true;
    }
    void rowsOfOneMomentWhileAnotherDeskWrites() {
        QFETCH(bool, preview);
        fillHistory();
        session->createWindows();
        Writer writer;
        QVERIFY(writer.reach(5));
        const QString pdf = out->filePath(QStringLiteral("history.pdf"));
        windows->options.destination = preview ? reports::Destination::Preview : reports::Destination::File;
        windows->options.fileName = pdf;
        windows->previewPdf = pdf;
        qint64 opened = -1, whileOpen = -1;
        bool heldWhileOpen = false;
        windows->whilePreviewOpen = [&] {
            opened = writer.steps(50);
            QElapsedTimer open;
            open.start();
            QVERIFY(writer.reach(opened + 40));
            while (open.elapsed() < 600)
                writer.steps(50);
            whileOpen = writer.steps();
            heldWhileOpen = readHeld();
        };
        const qint64 before = writer.steps();
        MainForm->menuItem(QStringLiteral("INOutHistory1"))->trigger();
        const qint64 after = writer.steps(50);
        writer.stop();
        QVERIFY2(after > before, "the other desk stored nothing during the run");
        if (preview) {
            QVERIFY(whileOpen >= opened + 40);
            QVERIFY(heldWhileOpen);
        }
        // (a step is told a moment after it is stored: one step of slack at the preview's opening)
        const qint64 moment = checkOneMoment(reporttest::pdfText(pdf), before, preview ? opened + 1 : after);
        QVERIFY(moment >= 0);
        // The idle desk holds no read, and nothing is lent.
        data::Database& desk = data::Database::forAlias(QStringLiteral("Corvane2003"));
        QVERIFY(!desk.Reading());
        QTRY_COMPARE_WITH_TIMEOUT(desk.snapshotsInUse(), 0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!readHeld(), 5000);
    }

    // Nothing is stored while a report reads: the read stays as it was.
    void noWriteWhileReading() {
        session->createWindows();
        data::Database& desk = data::Database::forAlias(QStringLiteral("Corvane2003"));
        {
            data::ReadTransaction read(desk);
            QVERIFY(desk.Reading());
            try {
                data::Database::WriteScope write(desk);
                QFAIL("a write began while reading");
            } catch (const data::EngineError& e) {
                QCOMPARE(e.kind(), data::ErrorKind::InvalidState);
            }
            QVERIFY(desk.Reading());
        }
        QVERIFY(!desk.Reading());
    }
};

QTEST_MAIN(TestReportSnapshot)
#include "tst_reportsnapshot.moc"
