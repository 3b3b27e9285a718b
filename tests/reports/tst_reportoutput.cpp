// The report engine's own windows and its output: the preview's zoom, the choice of a PDF
// file, failures inside the engine's windows, PDF files on a full or read-only disk, and the
// system's printer through a CUPS queue of the tests' own.
#include "app/mainform.h"
#include "data/query.h"
#include "apptest.h"
#include "controls/application.h"
#include "controls/dialogs.h"
#include "cupsqueue.h"
#include "reports/reportwindows.h"
#include "reporttest.h"
#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <unistd.h>

using reports::Destination;

namespace {

// The engine's windows with "Report Status" quiet; "Output Options" answers with preset
// options unless a test drives the real one, and the real preview is shown without blocking
// while the test drives it.
class Windows : public reports::EngineWindows {
public:
    reports::OutputOptions next;
    std::function<void(QDialog&)> drivePreview;
    std::function<void(QDialog&)> driveOptions; // set: the real "Output Options"
    int previews = 0;

    bool outputOptions(const QString& title, reports::OutputOptions& options) override {
        if (!driveOptions) {
            options = next;
            return true;
        }
        bool driven = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(d && d->objectName() == "OutputOptions");
            driven = true;
            driveOptions(*d);
            if (d->isVisible()) d->reject(); // a test that failed half way leaves no dialog open
        });
        const bool ok = EngineWindows::outputOptions(title, options);
        if (!driven) qWarning("Output Options was not driven");
        return ok;
    }
    std::unique_ptr<reports::StatusWindow> status(const QString&) override {
        return reporttest::quietStatus();
    }
    void preview(reports::ReportDocument& document) override {
        ++previews;
        std::unique_ptr<QDialog> w = previewWindow(document);
        w->show();
        if (QTest::qWaitForWindowExposed(w.get()) && drivePreview) drivePreview(*w);
    }
};

template <class T> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QLatin1String(name));
    if (!c) qWarning("no %s", name);
    return c;
}

QSize shownPage(QDialog& preview) {
    const QPixmap pm = child<QLabel>(preview, "PreviewPage")->pixmap();
    return (QSizeF(pm.size()) / pm.devicePixelRatio()).toSize();
}

QSize viewport(QDialog& preview) { return child<QScrollArea>(preview, "PreviewArea")->viewport()->size(); }

void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Records every message box instead of answering from a script, for runs where the number
// of error boxes is not the point.
class RecordingPrompter : public controls::Prompter {
public:
    QStringList errors;
    controls::ModalResult ask(const QString& text, controls::MsgDlgType type, controls::MsgButtons,
                              const QString& caption) override {
        errors << (type == controls::MsgDlgType::Error && caption == controls::applicationTitle()
                       ? text
                       : QStringLiteral("(not the default error box) ") + text);
        return controls::ModalResult::OK;
    }
};

} // namespace

class TestReportOutput : public QObject {
    Q_OBJECT

    std::unique_ptr<apptest::Session> session;
    std::shared_ptr<Windows> windows;
    std::unique_ptr<QTemporaryDir> out;
    QStringList saveDialogs; // the paths the save dialog was opened on
    QStringList saveAnswers; // what it answers, in turn

    testsupport::TestDatabase& db() { return session->db(); }
    testsupport::ScriptedPrompter& prompter() { return session->env().prompter(); }

    void addHistory(int rows) {
        for (int i = 0; i < rows; ++i)
            db().insert("Staff_Log",
                        {{"Name", QStringLiteral("Person %1, P").arg(i / 7, 4, 10, QChar('0'))},
                         {"Transaction_Date", "12/14/26"},
                         {"Transaction_Time", QStringLiteral("9:%1:00 AM").arg(i % 60, 2, 10, QChar('0'))},
                         {"Department", "Research and Development"},
                         {"Destination", "Client visit downtown"},
                         {"Status", i % 2 ? "IN" : "Out"},
                         {"Contact_Phone", "(555)123-4567"}});
    }

    static QByteArray contents(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Runs this test function once more in a child process, started through a wrapper
    // command, with some environment of its own. True in the child (the test goes on there);
    // false in the parent once the child is done.
    bool inChild(const char* function, const QStringList& wrapper, const QMap<QString, QString>& env) {
        if (qEnvironmentVariableIsSet("QUORVALE_TEST_CHILD")) return true;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("QUORVALE_TEST_CHILD", "1");
        for (auto it = env.begin(); it != env.end(); ++it)
            e.insert(it.key(), it.value());
        QProcess p;
        p.setProcessEnvironment(e);
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList command = wrapper + QStringList{QCoreApplication::applicationFilePath(), function};
        p.start(command.first(), command.mid(1));
        if (!p.waitForFinished(240000)) qFatal("the test in a child process did not end");
        const QString said = QString::fromLocal8Bit(p.readAll());
        if (p.exitCode() != 0 && !said.contains("Totals:"))
            QTest::qSkip(qPrintable("the child process cannot run here: " + said.trimmed()), __FILE__,
                         __LINE__);
        else if (p.exitCode() != 0 || !said.contains(" 0 failed"))
            QTest::qFail(qPrintable("in the child process:\n" + said), __FILE__, __LINE__);
        if (said.contains("SKIP")) qWarning("%s", qPrintable(said));
        return false;
    }

    // In a child process with disks of its own: 256 KB at <mounts>/small and a read-only one at
    // <mounts>/readonly (root needs only a mount namespace; anyone else maps to root in a user
    // namespace).
    bool inOwnMounts(const char* function) {
        if (qEnvironmentVariableIsSet("QUORVALE_TEST_CHILD")) {
            mounts = qEnvironmentVariable("QUORVALE_TEST_MOUNTS");
            return true;
        }
        QTemporaryDir dir;
        const QString script = QStringLiteral(
            "mkdir -p \"$0/small\" \"$0/readonly\" && mount -t tmpfs -o size=256k tmpfs \"$0/small\" && "
            "mount -t tmpfs -o ro,size=64k tmpfs \"$0/readonly\" && exec \"$@\"");
        return inChild(function, {"unshare", geteuid() == 0 ? "-m" : "-rm", "sh", "-c", script, dir.path()},
                       {{"QUORVALE_TEST_MOUNTS", dir.path()}});
    }
    QString mounts;

private slots:
    void init() {
        session = std::make_unique<apptest::Session>(false);
        out = std::make_unique<QTemporaryDir>();
        windows = std::make_shared<Windows>();
        reports::setReportWindows(windows);
        saveDialogs.clear();
        saveAnswers.clear();
        reports::setSaveFileDialog([this](QWidget*, const QString& suggested) {
            saveDialogs << suggested;
            return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
        });
        reports::setReportPrinterDialog([](QPrinter&, QWidget*) { return true; });
        reports::setPdfFolder({});
    }
    void cleanup() {
        const bool answered = prompter().verifyAllAnswered();
        session.reset();
        reports::setReportWindows(nullptr);
        reports::setSaveFileDialog({});
        reports::setReportPrinterDialog({});
        reports::resetReportPrinter();
        windows.reset();
        out.reset();
        QVERIFY(answered);
    }

    // Every board report opens its preview with the page's whole width in view, in a window
    // that fits the screen; the zoom keys and buttons change it, and paging keeps the zoom.
    void previewShowsTheWholeWidth_data() {
        QTest::addColumn<QString>("item");
        for (const char* item :
             {"EmployeeView1", "DepartmentView1", "EmployeesIN1", "EmployeesOut1", "INOutHistory1"})
            QTest::newRow(item) << item;
    }
    void previewShowsTheWholeWidth() {
        QFETCH(QString, item);
        for (int i = 0; i < 120; ++i)
            db().addStaff(QStringLiteral("Person %1, P").arg(i, 3, 10, QChar('0')),
                          {{"Status", i % 2 ? "IN" : "Out"}, {"Department", i < 60 ? "Admin" : "Sales"}});
        addHistory(120);
        session->createWindows();
        windows->next.destination = Destination::Preview;
        windows->drivePreview = [](QDialog& w) {
            const QRect screen = w.screen()->availableGeometry();
            QVERIFY(w.frameGeometry().width() <= screen.width() &&
                    w.frameGeometry().height() <= screen.height());
            QVERIFY(screen.contains(w.frameGeometry()));
            QTRY_VERIFY(shownPage(w).width() > viewport(w).width() / 2);
            const QSize fitted = shownPage(w);
            QVERIFY2(fitted.width() <= viewport(w).width(),
                     qPrintable(QStringLiteral("%1 > %2").arg(fitted.width()).arg(viewport(w).width())));
            QCOMPARE(child<QScrollArea>(w, "PreviewArea")->horizontalScrollBar()->maximum(), 0);
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QTest::keyClick(&w, Qt::Key_Plus, Qt::ControlModifier);
            const QSize larger = shownPage(w);
            QVERIFY(larger.width() > fitted.width());
            const QString zoom = child<QLabel>(w, "ZoomLevel")->text();
            QVERIFY(zoom.endsWith(" %"));
            // Paging keeps the zoom chosen.
            QTest::mouseClick(child<QAbstractButton>(w, "NextPage"), Qt::LeftButton);
            settle();
            QCOMPARE(child<QLabel>(w, "PageNumber")->text().left(6), QString("Page 2"));
            QCOMPARE(shownPage(w), larger);
            QCOMPARE(child<QLabel>(w, "ZoomLevel")->text(), zoom);
            QTest::keyClick(&w, Qt::Key_Minus, Qt::ControlModifier);
            QTest::keyClick(&w, Qt::Key_Minus, Qt::ControlModifier);
            QVERIFY(shownPage(w).width() < fitted.width());
            QTest::keyClick(&w, Qt::Key_0, Qt::ControlModifier);
            QCOMPARE(shownPage(w), fitted);
            QTest::mouseClick(child<QAbstractButton>(w, "FitPage"), Qt::LeftButton);
            QVERIFY(shownPage(w).width() <= viewport(w).width());
            QVERIFY(shownPage(w).height() <= viewport(w).height());
            QTest::mouseClick(child<QAbstractButton>(w, "ZoomIn"), Qt::LeftButton);
            QTest::mouseClick(child<QAbstractButton>(w, "FitWidth"), Qt::LeftButton);
            QCOMPARE(shownPage(w), fitted);
            // A fitted page follows the window's size.
            w.resize(w.width() - 200, w.height());
            QTRY_VERIFY(shownPage(w).width() < fitted.width());
            QVERIFY(shownPage(w).width() <= viewport(w).width());
        };
        MainForm->menuItem(item)->trigger();
        QCOMPARE(windows->previews, 1);
    }

    // "Output Options" offers no file of an earlier report; the save dialog opens in the
    // documents folder, then where the last PDF went, on the report's title; ".pdf" is added;
    // typing a name chooses "File".
    void outputOptionsChooseTheFileAfresh() {
        db().addStaff("Inman, Ida", {{"Status", "IN"}, {"Department", "Sales"}});
        session->createWindows();
        const QString documents = out->filePath("My Documents");
        QVERIFY(QDir().mkpath(documents));
        QVERIFY(QDir().mkpath(out->filePath("config")));
        QFile dirs(out->filePath("config/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"%1\"\n").arg(documents).toUtf8());
        dirs.close();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(out->filePath("config")));
        QCOMPARE(reports::pdfFolder(), documents);
        const QString other = out->filePath("Reports");
        QVERIFY(QDir().mkpath(other));

        // The first report: Browse, a name without extension.
        saveAnswers << other + "/board";
        windows->driveOptions = [&](QDialog& d) {
            QCOMPARE(child<QLineEdit>(d, "FileName")->text(), QString());
            QTest::mouseClick(child<QPushButton>(d, "Browse"), Qt::LeftButton);
            QCOMPARE(saveDialogs, QStringList{documents + "/Employee In - Out View.pdf"});
            QVERIFY(child<QRadioButton>(d, "File")->isChecked());
            QCOMPARE(child<QLineEdit>(d, "FileName")->text(), other + "/board.pdf");
            QTest::keyClick(&d, Qt::Key_Return);
        };
        MainForm->menuItem("EmployeeView1")->trigger();
        QVERIFY(reporttest::pdfText(other + "/board.pdf").contains("Employee In / Out View"));

        // The next report: nothing carried over; a typed name goes where the last PDF went.
        windows->driveOptions = [&](QDialog& d) {
            QCOMPARE(child<QLineEdit>(d, "FileName")->text(), QString());
            QTest::mouseClick(child<QRadioButton>(d, "Preview"), Qt::LeftButton);
            QTest::keyClicks(child<QLineEdit>(d, "FileName"), "department");
            QVERIFY(child<QRadioButton>(d, "File")->isChecked());
            QTest::keyClick(&d, Qt::Key_Return);
        };
        MainForm->menuItem("DepartmentView1")->trigger();
        QVERIFY(reporttest::pdfText(other + "/department.pdf").contains("Department IN / Out View"));
        QCOMPARE(windows->previews, 0);

        // The save dialog now opens where the last PDF went.
        saveDialogs.clear();
        windows->driveOptions = [&](QDialog& d) {
            QTest::mouseClick(child<QPushButton>(d, "Browse"), Qt::LeftButton);
            QCOMPARE(saveDialogs, QStringList{other + "/Employees IN View.pdf"});
            d.reject();
        };
        MainForm->menuItem("EmployeesIN1")->trigger();
        QCOMPARE(QDir(other).entryList(QDir::Files), (QStringList{"board.pdf", "department.pdf"}));
    }

    // An existing file is replaced only after "… already exists. Replace it?" answered Yes,
    // whether it is chosen in the save dialog, typed in "Output Options" or saved from the
    // preview; No keeps the old file.
    void existingFileReplacedOnlyOnYes() {
        db().addStaff("Inman, Ida", {{"Status", "IN"}});
        session->createWindows();
        const QString file = out->filePath("old.pdf");
        const QString question = QStringLiteral("The file \"%1\" already exists. Replace it?").arg(file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the old report");
        f.close();
        using controls::ModalResult;
        const auto ask = [&](ModalResult answer) {
            prompter().expect(question, controls::MsgDlgType::Confirmation, controls::MsgButtons::YesNo,
                              answer);
        };
        // Chosen in the save dialog, then typed: No, No; the dialog stays open until Cancel.
        ask(ModalResult::No);
        ask(ModalResult::No);
        saveAnswers << out->filePath("old");
        windows->driveOptions = [&](QDialog& d) {
            QTest::mouseClick(child<QPushButton>(d, "Browse"), Qt::LeftButton);
            QCOMPARE(child<QLineEdit>(d, "FileName")->text(), QString());
            QTest::keyClicks(child<QLineEdit>(d, "FileName"), file);
            QTest::keyClick(&d, Qt::Key_Return);
            QVERIFY(d.isVisible());
            d.reject();
        };
        MainForm->menuItem("EmployeesIN1")->trigger();
        QVERIFY(prompter().verifyAllAnswered());
        QCOMPARE(contents(file), QByteArray("the old report"));

        // The preview's Save as PDF: No keeps the file, Yes replaces it.
        windows->driveOptions = nullptr;
        windows->next.destination = Destination::Preview;
        windows->drivePreview = [&](QDialog& w) {
            ask(ModalResult::No);
            saveAnswers << file;
            QTest::mouseClick(child<QAbstractButton>(w, "SaveAsPdf"), Qt::LeftButton);
            QVERIFY(prompter().verifyAllAnswered());
            QCOMPARE(contents(file), QByteArray("the old report"));
            ask(ModalResult::Yes);
            saveAnswers << file;
            QTest::mouseClick(child<QAbstractButton>(w, "SaveAsPdf"), Qt::LeftButton);
            QVERIFY(prompter().verifyAllAnswered());
            QVERIFY(w.isVisible());
        };
        MainForm->menuItem("EmployeesIN1")->trigger();
        QVERIFY(reporttest::pdfText(file).contains("Inman, Ida"));
        QCOMPARE(QDir(out->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.pdf"});
    }

    // A PDF that does not fit the disk: the error box names the file and the full disk, no
    // temporary file is left and the file that was there stays as it was; a read-only folder
    // is named the same way from the preview's Save as PDF, and the preview goes on.
    void pdfOnAFullOrReadOnlyDisk() {
        if (!inOwnMounts("pdfOnAFullOrReadOnlyDisk")) return;
        addHistory(3000);
        session->createWindows();
        const QString small = mounts + "/small";
        const QString target = small + "/history.pdf";
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(20000, 'x'));
        f.close();
        prompter().expect(
            QStringLiteral("The file \"%1\" could not be written: the disk is full.").arg(target),
            controls::MsgDlgType::Error, controls::MsgButtons::OK, controls::ModalResult::OK);
        windows->next.destination = Destination::File;
        windows->next.fileName = target;
        MainForm->menuItem("INOutHistory1")->trigger();
        QVERIFY(prompter().verifyAllAnswered());
        QCOMPARE(contents(target), QByteArray(20000, 'x'));
        QCOMPARE(QDir(small).entryList(QDir::Files | QDir::Hidden), QStringList{"history.pdf"});
        // The disk has room again for what fits.
        QVERIFY(!MainForm->query("Query1").ControlsDisabled());

        const QString readOnly = mounts + "/readonly/history.pdf";
        windows->next.destination = Destination::Preview;
        windows->drivePreview = [&](QDialog& w) {
            prompter().expect(
                QStringLiteral("The file \"%1\" could not be written: read-only file system.").arg(readOnly),
                controls::MsgDlgType::Error, controls::MsgButtons::OK, controls::ModalResult::OK);
            saveAnswers << readOnly;
            QTest::mouseClick(child<QAbstractButton>(w, "SaveAsPdf"), Qt::LeftButton);
            QVERIFY(prompter().verifyAllAnswered());
            QVERIFY(w.isVisible());
            // The preview goes on: another page, then the PDF where it can be written.
            QTest::mouseClick(child<QAbstractButton>(w, "NextPage"), Qt::LeftButton);
            QCOMPARE(child<QLabel>(w, "PageNumber")->text().left(6), QString("Page 2"));
            saveAnswers << out->filePath("history.pdf");
            QTest::mouseClick(child<QAbstractButton>(w, "SaveAsPdf"), Qt::LeftButton);
        };
        MainForm->menuItem("INOutHistory1")->trigger();
        QVERIFY(reporttest::pdfText(out->filePath("history.pdf")).contains("Person 0428, P"));
    }

    // A table dropped while its report is in the preview, and on PostgreSQL the program's
    // server connections cut as well: the preview shows the rows of its moment or says what
    // failed in the default error box; either way it goes on, and so does the program.
    void tableDroppedUnderThePreview() {
        addHistory(3000);
        db().addStaff("Inman, Ida", {{"Status", "IN"}});
        session->createWindows();
        auto recorder = std::make_shared<RecordingPrompter>();
        controls::setPrompter(recorder);
        windows->next.destination = Destination::Preview;
        windows->drivePreview = [&](QDialog& w) {
            try {
                if (db().postgres()) db().exec("SET lock_timeout = '1s'");
                db().exec("DROP TABLE Staff_Log");
            } catch (const std::runtime_error&) {
                // the report's snapshot keeps the table until the report ends
            }
            if (db().postgres())
                db().exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                          "WHERE datname = current_database() AND pid <> pg_backend_pid()");
            QTest::qWait(200); // the preview counts its pages meanwhile
            for (const char* b : {"LastPage", "FirstPage", "NextPage", "SaveAsPdf", "Print"}) {
                saveAnswers << out->filePath("dropped.pdf");
                QTest::mouseClick(child<QAbstractButton>(w, b), Qt::LeftButton);
                settle();
            }
            QVERIFY(w.isVisible());
        };
        MainForm->menuItem("INOutHistory1")->trigger();
        QCOMPARE(windows->previews, 1);
        for (const QString& e : recorder->errors)
            QVERIFY2(!e.startsWith("(not"), qPrintable(e));
        if (recorder->errors.isEmpty()) {
            QVERIFY2(!db().postgres(), "the cut connections went unnoticed");
            const QString text = reporttest::pdfText(out->filePath("dropped.pdf"));
            QVERIFY(text.contains("Person 0000, P") && text.contains("Person 0428, P"));
        }
        recorder->errors.clear();
        windows->next.destination = Destination::File;
        windows->next.fileName = out->filePath("in.pdf");
        MainForm->menuItem("EmployeesIN1")->trigger();
        QCOMPARE(recorder->errors, QStringList{});
        QVERIFY(reporttest::pdfText(out->filePath("in.pdf")).contains("Inman, Ida"));
    }

    // With no printer at all, "Printer" says so and cannot be chosen, and the preview's Print
    // says it in the error box.
    void noPrinterAtAll() {
        // The printing system's client keeps the server it first asked: a process of its own.
        if (!inChild("noPrinterAtAll", {}, {{"CUPS_SERVER", out->filePath("no-such-cups.sock")}})) return;
        db().addStaff("Inman, Ida", {{"Status", "IN"}});
        session->createWindows();
        QCOMPARE(reports::reportPrinterName(), QString());
        windows->next.destination = Destination::Printer;
        windows->driveOptions = [&](QDialog& d) {
            QCOMPARE(child<QLabel>(d, "PrinterName")->text(),
                     QString("No printer is set up on this computer; choose Preview or File."));
            QVERIFY(!child<QRadioButton>(d, "Printer")->isEnabled());
            QVERIFY(!child<QPushButton>(d, "PrinterSetup")->isEnabled());
            QVERIFY(child<QRadioButton>(d, "Preview")->isChecked());
            QTest::keyClick(&d, Qt::Key_Return);
        };
        windows->drivePreview = [&](QDialog& w) {
            prompter().expect("No printer is set up on this computer; choose Preview or File.",
                              controls::MsgDlgType::Error, controls::MsgButtons::OK,
                              controls::ModalResult::OK);
            QTest::mouseClick(child<QAbstractButton>(w, "Print"), Qt::LeftButton);
            QVERIFY(w.isVisible());
        };
        MainForm->menuItem("EmployeesIN1")->trigger();
        QCOMPARE(windows->previews, 1);
    }

    // Through a CUPS server of the test's own: the report follows the system's default
    // printer at the time it prints, a queue added while the program runs included, on that
    // printer's A4 paper; a printer picked in "Output Options" stays picked.
    void printsThroughACupsQueue() {
        if (!qEnvironmentVariableIsSet("QUORVALE_TEST_CHILD")) {
            cupstest::Server server;
            if (!server.start()) QSKIP(qPrintable("no CUPS server of the test's own: " + server.why()));
            inChild("printsThroughACupsQueue", {},
                    {{"CUPS_SERVER", server.socket()}, {"QUORVALE_TEST_CUPS", server.folder()}});
            return;
        }
        cupstest::Server cups(qEnvironmentVariable("QUORVALE_TEST_CUPS"));
        db().addStaff("Vanderbilt, Al", {{"Status", "Out"}, {"Destination", "Bank"}});
        session->createWindows();
        QCOMPARE(reports::reportPrinterName(), QString());
        // Added while the program runs.
        QVERIFY2(cups.addPdfQueue("Desk", "A4", true), qPrintable(cups.why()));
        windows->next.destination = Destination::Printer;
        MainForm->menuItem("EmployeesOut1")->trigger();
        const QString pdf = cups.waitForPdf();
        QVERIFY2(!pdf.isEmpty(), qPrintable(cups.why()));
        const QString text = reporttest::pdfText(pdf);
        QVERIFY2(text.contains("Vanderbilt, Al") && text.contains("Employees Out View"), qPrintable(text));
        // The Letter layout placed whole on the smaller paper: its far corners are on it.
        QVERIFY2(text.contains("Contact Phone") && text.contains("Page 1 of 1") && text.contains("Printed "),
                 qPrintable(text));
        QCOMPARE(cupstest::pageSizeOf(pdf), QString("595 x 842")); // A4, as it goes through the printer

        // A new default is followed; a printer picked in "Output Options" is kept.
        QVERIFY2(cups.addPdfQueue("Letter", "Letter", true), qPrintable(cups.why()));
        QCOMPARE(reports::reportPrinterName(), QString("Letter"));
        windows->driveOptions = [&](QDialog& d) {
            QCOMPARE(child<QLabel>(d, "PrinterName")->text(), QString("Letter"));
            reports::setReportPrinterDialog([](QPrinter& p, QWidget*) {
                p.setPrinterName("Desk");
                return true;
            });
            QTest::mouseClick(child<QPushButton>(d, "PrinterSetup"), Qt::LeftButton);
            QCOMPARE(child<QLabel>(d, "PrinterName")->text(), QString("Desk"));
            QTest::keyClick(&d, Qt::Key_Return);
        };
        MainForm->menuItem("EmployeesOut1")->trigger();
        QCOMPARE(reports::reportPrinterName(), QString("Desk"));
        QVERIFY(!cups.waitForPdf().isEmpty());
        QCOMPARE(cups.jobsOn("Desk"), 2);
        QCOMPARE(cups.jobsOn("Letter"), 0);
    }
};

QTEST_MAIN(TestReportOutput)
#include "tst_reportoutput.moc"
