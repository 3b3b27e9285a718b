// The engine's own windows, as the user sees them when no test replaces them.
#include "reports/reportwindows.h"
#include "controls/application.h"
#include "controls/dialogs.h"
#include "reports/reporterror.h"
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {

namespace {

// One text both for the ReportError thrown when no printer exists and for the options dialog's
// printer label.
const QString& noPrinterText() {
    static const QString text =
        QStringLiteral("No printer is set up on this computer; choose Preview or File.");
    return text;
}

struct PrinterChoice {
    std::unique_ptr<QPrinter> printer;
    bool picked = false; // picked by the user: no longer follows the system's default
    // When set, runPrinterDialog calls it instead of showing a QPrintDialog.
    ReportPrinterDialog dialog;
    // When set, choosePdf calls it with the suggested path instead of showing a QFileDialog.
    SaveFileDialog saveDialog;
    // The last folder a PDF went to; pdfFolder checks that it still exists.
    QString pdfFolder;
};
// Kept for the whole run and never destroyed: a printer must not outlive the application
// object in a static destructor.
PrinterChoice& choice() {
    static auto* c = new PrinterChoice;
    return *c;
}

// The system's default printer as it is now (a queue added while the program runs
// included); the first printer when none is the default.
QPrinterInfo systemPrinter() {
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        // With no printers at all the result stays null: reportPrinter throws on it and
        // reportPrinterName gets an empty name.
        if (!all.isEmpty()) info = all.first();
    }
    return info;
}

bool runPrinterDialog(QPrinter& printer, QWidget* parent) {
    if (choice().dialog) return choice().dialog(printer, parent);
    QPrintDialog d(&printer, parent);
    d.setWindowTitle(QStringLiteral("Printer Setup"));
    // Page size and page range are offered; the preview's Print reads the chosen range back from
    // the printer.
    d.setOptions(QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintPageRange);
    return d.exec() == QDialog::Accepted;
}

// The printer dialog over the engine's printer; OK makes its choice the engine's printer.
bool pickPrinter(QWidget* parent) {
    // reportPrinter throws ReportError when no printer exists; in the options dialog the
    // surrounding runGuarded shows it.
    QPrinter& printer = reportPrinter();
    if (!runPrinterDialog(printer, parent)) return false;
    // Once picked, reportPrinter keeps this printer and its settings instead of building a new one
    // from the system's default on each call.
    choice().picked = true;
    return true;
}

// A report's title as a file name: no folder separators in it.
QString fileNameFor(const QString& title) {
    // simplified trims and collapses whitespace: "Q3/Q4  sales" becomes "Q3-Q4 sales.pdf", and a
    // title that is empty, "." or ".." becomes "Report.pdf".
    QString name = title.simplified();
    name.replace(u'/', u'-').replace(u'\\', u'-');
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("Report");
    return name + QStringLiteral(".pdf");
}

// A typed name: relative to the folder PDFs are offered in, ".pdf" added when it has no
// extension.
QString pdfPath(const QString& typed) {
    // A relative name lands in the PDF folder and an absolute one stays put: "sales" becomes
    // <folder>/sales.pdf, while "sales.txt" keeps its own extension.
    QString path = QDir(pdfFolder()).absoluteFilePath(QDir::fromNativeSeparators(typed.trimmed()));
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    return QDir::cleanPath(path);
}

// An existing file is replaced only when the user says so.
bool mayReplace(const QString& path) {
    // No question when the file is absent; otherwise only Yes allows it.
    if (!QFileInfo::exists(path)) return true;
    return controls::prompter().ask(QStringLiteral("The file \"%1\" already exists. Replace it?")
                                        .arg(QDir::toNativeSeparators(path)),
                                    controls::MsgDlgType::Confirmation,
                                    controls::MsgButtons::YesNo) == controls::ModalResult::Yes;
}

// The save dialog of a report's PDF: the file chosen, or empty when none was.
QString choosePdf(QWidget* parent, const QString& title, const QString& typed) {
    const QString suggested =
        typed.trimmed().isEmpty() ? QDir(pdfFolder()).filePath(fileNameFor(title)) : pdfPath(typed);
    QString chosen;
    if (choice().saveDialog) {
        chosen = choice().saveDialog(parent, suggested);
    } else {
        QFileDialog d(parent, QStringLiteral("Save Report As"), QFileInfo(suggested).absolutePath(),
                      QStringLiteral("PDF files (*.pdf)"));
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setOption(QFileDialog::DontConfirmOverwrite); // asked below, once ".pdf" is added
        d.selectFile(QFileInfo(suggested).fileName());
        if (d.exec() == QDialog::Accepted) chosen = d.selectedFiles().value(0);
    }
    if (chosen.isEmpty()) return {};
    // Normalized again, so the replace question concerns the path actually written, .pdf added.
    chosen = pdfPath(chosen);
    if (!mayReplace(chosen)) return {};
    // The folder is remembered only once a file is accepted, so a cancelled save keeps the old
    // one.
    setPdfFolder(QFileInfo(chosen).absolutePath());
    return chosen;
}

class OptionsDialog : public QDialog {
public:
    // Shows the options given and changes nothing outside itself until options() is read after OK.
    OptionsDialog(const QString& report, const OutputOptions& o) : report_(report) {
        setWindowTitle(QStringLiteral("Output Options"));
        setObjectName(QStringLiteral("OutputOptions"));
        auto* v = new QVBoxLayout(this);
        v->addWidget(new QLabel(QStringLiteral("Report: %1").arg(report)));
        printer_ = new QRadioButton(QStringLiteral("&Printer"));
        printer_->setObjectName(QStringLiteral("Printer"));
        preview_ = new QRadioButton(QStringLiteral("Pre&view"));
        preview_->setObjectName(QStringLiteral("Preview"));
        file_ = new QRadioButton(QStringLiteral("&File (PDF)"));
        file_->setObjectName(QStringLiteral("File"));
        auto* group = new QButtonGroup(this);
        for (QRadioButton* b : {printer_, preview_, file_})
            group->addButton(b);
        setup_ = new QPushButton(QStringLiteral("Printer &Setup..."));
        setup_->setObjectName(QStringLiteral("PrinterSetup"));
        connect(setup_, &QPushButton::clicked, this, [this] {
            controls::runGuarded([this] {
                if (pickPrinter(this)) showPrinter();
            });
        });
        auto* pr = new QHBoxLayout;
        pr->addWidget(printer_);
        printerName_ = new QLabel;
        printerName_->setObjectName(QStringLiteral("PrinterName"));
        pr->addWidget(printerName_, 1);
        pr->addWidget(setup_);
        v->addLayout(pr);
        v->addWidget(preview_);
        auto* fr = new QHBoxLayout;
        fr->addWidget(file_);
        fileName_ = new QLineEdit;
        fileName_->setObjectName(QStringLiteral("FileName"));
        // textEdited fires for typing only, not for setText, so only the user's edits select File
        // here.
        connect(fileName_, &QLineEdit::textEdited, this, [this] { file_->setChecked(true); });
        fr->addWidget(fileName_, 1);
        auto* browse = new QPushButton(QStringLiteral("&Browse..."));
        browse->setObjectName(QStringLiteral("Browse"));
        connect(browse, &QPushButton::clicked, this, [this] {
            controls::runGuarded([this] {
                const QString f = choosePdf(this, report_, fileName_->text());
                if (f.isEmpty()) return;
                fileName_->setText(QDir::toNativeSeparators(f));
                // Remembering the browsed path tells takeFile the replacement was agreed to, so OK
                // asks no second time.
                confirmed_ = f;
                file_->setChecked(true);
            });
        });
        fr->addWidget(browse);
        v->addLayout(fr);
        auto* form = new QFormLayout;
        copies_ = new QSpinBox;
        copies_->setRange(1, 999);
        copies_->setValue(o.copies);
        form->addRow(QStringLiteral("&Copies:"), copies_);
        from_ = new QSpinBox;
        to_ = new QSpinBox;
        for (QSpinBox* s : {from_, to_}) {
            // 0, the minimum, shows as "all".
            s->setRange(0, 99999);
            s->setSpecialValueText(QStringLiteral("all"));
        }
        from_->setValue(o.fromPage);
        to_->setValue(o.toPage);
        auto* range = new QHBoxLayout;
        range->addWidget(from_);
        range->addWidget(new QLabel(QStringLiteral("to")));
        range->addWidget(to_);
        form->addRow(QStringLiteral("Pages from:"), range);
        v->addLayout(form);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        connect(buttons, &QDialogButtonBox::accepted, this,
                [this] { controls::runGuarded([this] { takeFile(); }); });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        v->addWidget(buttons);
        // showPrinter runs before a button is checked, so a Printer choice falls back to Preview
        // when no printer exists.
        const bool printers = showPrinter();
        (o.destination == Destination::Printer && printers ? printer_
         : o.destination == Destination::File              ? file_
                                                           : preview_)
            ->setChecked(true);
    }
    OutputOptions options() const {
        OutputOptions o;
        o.destination = printer_->isChecked() ? Destination::Printer
                        : file_->isChecked()  ? Destination::File
                                              : Destination::Preview;
        // The file name returned is confirmed_, set by Browse or by takeFile on OK; a name typed
        // but never accepted is not returned.
        o.fileName = file_->isChecked() ? confirmed_ : QString();
        o.copies = copies_->value();
        o.fromPage = from_->value();
        o.toPage = to_->value();
        return o;
    }

private:
    // The printer a report goes to now; false when there is none.
    bool showPrinter() {
        const QString name = reportPrinterName();
        printerName_->setText(name.isEmpty() ? noPrinterText() : name);
        printer_->setEnabled(!name.isEmpty());
        setup_->setEnabled(!name.isEmpty());
        // Should the printer vanish while Printer is checked, Preview takes its place so OK cannot
        // choose a missing printer.
        if (name.isEmpty() && printer_->isChecked()) preview_->setChecked(true);
        return !name.isEmpty();
    }
    // OK: a file chosen or typed becomes the PDF's path, an existing one only when the user
    // agrees to replace it.
    void takeFile() {
        if (file_->isChecked()) {
            const QString typed = fileName_->text().trimmed();
            QString path;
            // An empty name opens the save dialog; cancelling it returns before accept, so the
            // options dialog stays open.
            if (typed.isEmpty()) {
                path = choosePdf(this, report_, {});
                if (path.isEmpty()) return;
                fileName_->setText(QDir::toNativeSeparators(path));
            } else {
                path = pdfPath(typed);
                // A typed path equal to the browsed one was agreed to already; any other existing
                // file needs a Yes, and No keeps the dialog open.
                if (path != confirmed_ && !mayReplace(path)) return;
                setPdfFolder(QFileInfo(path).absolutePath());
            }
            confirmed_ = path;
        }
        accept();
    }

    QString report_;
    QString confirmed_; // the PDF's path once chosen (a replacement agreed to)
    QRadioButton *printer_, *preview_, *file_;
    QPushButton* setup_;
    QLabel* printerName_;
    QLineEdit* fileName_;
    QSpinBox *copies_, *from_, *to_;
};

class StatusDialog : public StatusWindow {
public:
    // Shown modal as soon as it is built; the 0..0 range makes the bar a busy indicator, since no
    // total is known.
    explicit StatusDialog(const QString& report) {
        dialog_.setWindowTitle(QStringLiteral("Report Status"));
        dialog_.setObjectName(QStringLiteral("ReportStatus"));
        auto* v = new QVBoxLayout(&dialog_);
        v->addWidget(new QLabel(report));
        label_ = new QLabel;
        v->addWidget(label_);
        bar_ = new QProgressBar;
        bar_->setRange(0, 0);
        v->addWidget(bar_);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"));
        // Pressing Cancel only sets the flag; the next progress call reports it.
        QObject::connect(cancel, &QPushButton::clicked, [this] { cancelled_ = true; });
        v->addWidget(cancel, 0, Qt::AlignHCenter);
        dialog_.setModal(true);
        dialog_.show();
    }
    bool progress(const QString& phase, int pages, qint64 rows) override {
        label_->setText(QStringLiteral("%1: page %2, %3 rows").arg(phase).arg(pages).arg(rows));
        // Handling pending events on each call repaints the label and delivers Cancel between the
        // engine's steps; the result turns false once cancelled.
        QCoreApplication::processEvents(); // lets the Cancel button be pressed
        return !cancelled_;
    }

private:
    QDialog dialog_;
    QLabel* label_;
    QProgressBar* bar_;
    bool cancelled_ = false;
};

// "Report Preview": one page at a time, opened with the page's whole width in view.
class PreviewDialog : public QDialog {
public:
    explicit PreviewDialog(ReportDocument& doc) : doc_(doc) {
        setWindowTitle(QStringLiteral("Report Preview"));
        setObjectName(QStringLiteral("ReportPreview"));
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(6, 6, 6, 6);
        // Paging and zoom above the page, the output and Close under it.
        auto* bar = new QHBoxLayout;
        bar->setSpacing(3);
        auto* bottom = new QHBoxLayout;
        // button adds to whichever layout row points at; it is switched to the bottom row before
        // Print, Save and Close.
        QHBoxLayout* row = bar;
        // Each action runs under the default error handling: a failure shows the error box
        // and the preview stays.
        auto button = [&](const char* name, const QString& text, auto f,
                          const QList<QKeySequence>& keys = {}) {
            // Tool buttons, as wide as their texts: the whole bar fits a small screen.
            auto* b = new QToolButton;
            b->setText(text);
            b->setObjectName(QLatin1String(name));
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
            // f is copied into the slot, so it outlives this constructor; runGuarded shows any
            // error it throws.
            connect(b, &QToolButton::clicked, this, [f] { controls::runGuarded(f); });
            if (!keys.isEmpty()) {
                auto* a = new QAction(b);
                a->setShortcuts(keys);
                // Window-wide, so the shortcut works whichever widget of the preview has focus.
                a->setShortcutContext(Qt::WindowShortcut);
                connect(a, &QAction::triggered, b, &QToolButton::click);
                addAction(a);
                // The tooltip drops the & mnemonics and names the first shortcut in the platform's
                // notation.
                b->setToolTip(QStringLiteral("%1 (%2)").arg(QString(text).remove(u'&'),
                                                            keys.first().toString(QKeySequence::NativeText)));
            }
            row->addWidget(b);
            return b;
        };
        button("FirstPage", QStringLiteral("|<"), [this] { go(0); });
        // go clamps the page, so Prior on the first page stays there.
        button("PriorPage", QStringLiteral("<"), [this] { go(page_ - 1); });
        pageLabel_ = new QLabel;
        pageLabel_->setObjectName(QStringLiteral("PageNumber"));
        // As wide as its longest text, so the bar does not move while the pages are counted.
        pageLabel_->setFixedWidth(
            pageLabel_->fontMetrics().horizontalAdvance(QStringLiteral("Page 8888 of 8888 (counting...)")) +
            8);
        pageLabel_->setAlignment(Qt::AlignCenter);
        bar->addWidget(pageLabel_);
        button("NextPage", QStringLiteral(">"), [this] { go(page_ + 1); });
        button("LastPage", QStringLiteral(">|"), [this] { go(doc_.pageCount() - 1); });
        bar->addSpacing(8);
        button("ZoomOut", QStringLiteral("\u2212"), [this] { zoomBy(-1); }, {QKeySequence::ZoomOut});
        zoomLabel_ = new QLabel;
        zoomLabel_->setObjectName(QStringLiteral("ZoomLevel"));
        zoomLabel_->setMinimumWidth(zoomLabel_->fontMetrics().horizontalAdvance(QStringLiteral("0000 %")));
        zoomLabel_->setAlignment(Qt::AlignCenter);
        bar->addWidget(zoomLabel_);
        button("ZoomIn", QStringLiteral("+"), [this] { zoomBy(+1); },
               {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
        button("FitWidth", QStringLiteral("Fit &Width"), [this] { setZoom(Zoom::FitWidth); },
               {QKeySequence(Qt::CTRL | Qt::Key_0)});
        button("FitPage", QStringLiteral("Fit P&age"), [this] { setZoom(Zoom::FitPage); });
        bar->addStretch();
        bottom->addStretch();
        row = bottom;
        button("Print", QStringLiteral("&Print..."), [this] {
            QPrinter& printer = reportPrinter();
            // A cancelled dialog prints nothing; the range is taken only when the user chose one,
            // otherwise fromPage and toPage keep OutputOptions' own values.
            if (!runPrinterDialog(printer, this)) return;
            // OK here also makes this printer the one later reports use, as pickPrinter does.
            choice().picked = true;
            OutputOptions o;
            o.destination = Destination::Printer;
            o.copies = printer.copyCount();
            if (printer.printRange() == QPrinter::PageRange) {
                o.fromPage = printer.fromPage();
                o.toPage = printer.toPage();
            }
            doc_.print(o);
        });
        button("SaveAsPdf", QStringLiteral("Save as P&DF..."), [this] {
            const QString f = choosePdf(this, doc_.title(), {});
            if (f.isEmpty()) return;
            OutputOptions o;
            o.destination = Destination::File;
            o.fileName = f;
            doc_.print(o);
        });
        button("Close", QStringLiteral("&Close"), [this] { accept(); });
        v->addLayout(bar);
        image_ = new QLabel;
        image_->setObjectName(QStringLiteral("PreviewPage"));
        image_->setAlignment(Qt::AlignCenter);
        scroll_ = new QScrollArea;
        scroll_->setObjectName(QStringLiteral("PreviewArea"));
        scroll_->setWidget(image_);
        scroll_->setWidgetResizable(true);
        scroll_->setBackgroundRole(QPalette::Dark);
        scroll_->installEventFilter(this);
        v->addWidget(scroll_, 1);
        v->addLayout(bottom);
        fitScreen();
        // A failure drawing the first page shows its error box; the preview still opens.
        controls::runGuarded([this] { go(0); });
        // The pages after the first are counted while the preview shows, a slice at a time.
        counter_.setInterval(0);
        connect(&counter_, &QTimer::timeout, this, [this] {
            controls::runGuarded([this] {
                try {
                    QElapsedTimer slice;
                    slice.start();
                    while (!doc_.pagesCounted() && slice.elapsed() < 40)
                        doc_.countPages(1);
                } catch (...) {
                    counter_.stop(); // said once; Print or Save tries again
                    showPageNumber();
                    // Rethrown so runGuarded shows the error.
                    throw;
                }
                if (doc_.pagesCounted()) {
                    counter_.stop();
                    go(page_); // the page's footer now shows the number of pages
                } else {
                    showPageNumber();
                }
            });
        });
        // A document already counted needs no timer.
        if (!doc_.pagesCounted()) counter_.start();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // A fitted page follows the window's size.
        if (o == scroll_ && e->type() == QEvent::Resize && zoom_ != Zoom::Percent && !redrawQueued_) {
            redrawQueued_ = true;
            QTimer::singleShot(0, this, [this] {
                redrawQueued_ = false;
                controls::runGuarded([this] { draw(); });
            });
        }
        return QDialog::eventFilter(o, e);
    }

private:
    enum class Zoom { FitWidth, FitPage, Percent };
    static constexpr double kMargin = 8; // pixels of the dark background around the page

    // Within the screen, a 1024 x 768 one included, leaving room for the window's frame.
    void fitScreen() {
        QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        // Without any screen the available area is taken as 1024 x 768.
        const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        // For example 1024 x 768 available gives 1000 x 708.
        const QSize size(qMin(1000, avail.width() - 24), qMin(1100, avail.height() - 60));
        resize(size);
        move(avail.left() + (avail.width() - size.width()) / 2,
             avail.top() + qMax(0, (avail.height() - size.height()) / 2 - 16));
    }
    void go(int page) {
        // qMax keeps the upper bound at 0 when there are no pages, so page_ stays 0.
        page_ = qBound(0, page, qMax(0, doc_.pageCount() - 1));
        showPageNumber();
        draw();
    }
    void showPageNumber() {
        pageLabel_->setText(
            doc_.pagesCounted()
                ? QStringLiteral("Page %1 of %2").arg(page_ + 1).arg(doc_.pageCount())
                : QStringLiteral("Page %1 of %2 (counting...)").arg(page_ + 1).arg(doc_.pageCount()));
    }
    // Logical pixels per point at the zoom in force.
    double scale() const {
        const QSizeF pts = doc_.pageSizePoints();
        const QSize room = scroll_->maximumViewportSize();
        const double width = room.width() - 2 * kMargin;
        switch (zoom_) {
        case Zoom::FitWidth: // the page will be taller than the window: room for the scroll bar
            // Scales are floored at 0.05 so a tiny window still draws a page.
            return qMax(0.05, (width - style()->pixelMetric(QStyle::PM_ScrollBarExtent)) / pts.width());
        case Zoom::FitPage:
            return qMax(0.05, qMin(width / pts.width(), (room.height() - 2 * kMargin) / pts.height()));
        case Zoom::Percent:
            break;
        }
        // At 100 percent a point takes 96/72 logical pixels, the page at 96 dpi; zoomBy and draw
        // invert the same factor.
        return percent_ / 100.0 * 96.0 / 72.0;
    }
    void setZoom(Zoom zoom, double percent = 100) {
        zoom_ = zoom;
        percent_ = percent;
        draw();
    }
    // The next step of the usual zoom levels up or down from the size shown now.
    void zoomBy(int direction) {
        static const double steps[] = {25, 33, 50, 67, 75, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400};
        // Starts from the scale in force, so a fitted zoom steps from its actual size: at 83% In
        // gives 90 and Out 75. The 0.5 margin skips the level already shown, and past either end
        // the end level stays.
        const double now = scale() * 72.0 / 96.0 * 100.0;
        double next = direction > 0 ? steps[std::size(steps) - 1] : steps[0];
        for (double s : steps) {
            if (direction > 0 && s > now + 0.5) {
                next = s;
                break;
            }
            if (direction < 0 && s < now - 0.5) next = s;
        }
        setZoom(Zoom::Percent, next);
    }
    // Only the page shown is drawn.
    void draw() {
        const double s = scale();
        zoomLabel_->setText(QStringLiteral("%1 %").arg(qRound(s * 72.0 / 96.0 * 100.0)));
        const QSizeF pts = doc_.pageSizePoints();
        const double ratio = devicePixelRatioF();
        // Device pixels: the logical size times devicePixelRatio, at least 1 x 1.
        QImage img(QSize(qMax(1, int(pts.width() * s * ratio)), qMax(1, int(pts.height() * s * ratio))),
                   QImage::Format_RGB32);
        // A resolution of 72 * s * ratio dpi on both axes, that is s * ratio pixels per point.
        img.setDotsPerMeterX(int(72 / 0.0254 * s * ratio));
        img.setDotsPerMeterY(img.dotsPerMeterX());
        img.fill(Qt::white);
        {
            // The painter ends with this block, before the image is handed on.
            QPainter p(&img);
            doc_.drawPage(page_, p);
        }
        // With the ratio set, the pixmap shows at its logical size and full sharpness on
        // high-density screens.
        img.setDevicePixelRatio(ratio);
        image_->setPixmap(QPixmap::fromImage(img));
    }

    ReportDocument& doc_;
    int page_ = 0;
    Zoom zoom_ = Zoom::FitWidth;
    double percent_ = 100;
    bool redrawQueued_ = false;
    QLabel* pageLabel_;
    QLabel* zoomLabel_;
    QLabel* image_;
    QScrollArea* scroll_;
    QTimer counter_;
};

std::shared_ptr<ReportWindows>& current() {
    static std::shared_ptr<ReportWindows> w;
    return w;
}

} // namespace

bool EngineWindows::outputOptions(const QString& title, OutputOptions& options) {
    OptionsDialog d(title, options);
    // options changes only on OK; Cancel leaves the caller's values as they were.
    if (d.exec() != QDialog::Accepted) return false;
    options = d.options();
    return true;
}

std::unique_ptr<StatusWindow> EngineWindows::status(const QString& title) {
    return std::make_unique<StatusDialog>(title);
}

// Modal: returns once the preview is closed.
void EngineWindows::preview(ReportDocument& document) { previewWindow(document)->exec(); }

std::unique_ptr<QDialog> EngineWindows::previewWindow(ReportDocument& document) {
    return std::make_unique<PreviewDialog>(document);
}

ReportWindows& reportWindows() {
    // Built on first use when no windows were set, and again after setReportWindows clears them
    // with a null pointer.
    if (!current()) current() = std::make_shared<EngineWindows>();
    return *current();
}

void setReportWindows(std::shared_ptr<ReportWindows> windows) { current() = std::move(windows); }

QPrinter& reportPrinter() {
    PrinterChoice& c = choice();
    // Unless the user picked one, the printer is built anew on each call from the current default,
    // so settings made on an unpicked printer do not last.
    if (!c.picked || !c.printer) {
        // Asked afresh each time, so a printer set up while the program runs is found.
        const QPrinterInfo info = systemPrinter();
        if (info.isNull()) throw ReportError(noPrinterText());
        c.printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        // The printer's own default paper size, when it reports a valid one.
        if (info.defaultPageSize().isValid()) c.printer->setPageSize(info.defaultPageSize());
        c.picked = false;
    }
    return *c.printer;
}

QString reportPrinterName() {
    const PrinterChoice& c = choice();
    // Names the printer without building a QPrinter, so showing the options dialog never throws
    // for lack of a printer.
    if (c.picked && c.printer) return c.printer->printerName();
    return systemPrinter().printerName();
}

void resetReportPrinter() {
    // The next reportPrinter follows the system's default again.
    choice().picked = false;
    choice().printer.reset();
}

void setReportPrinterDialog(ReportPrinterDialog dialog) { choice().dialog = std::move(dialog); }

void setSaveFileDialog(SaveFileDialog dialog) { choice().saveDialog = std::move(dialog); }

QString pdfFolder() {
    const QString& last = choice().pdfFolder;
    // The last folder counts only while it still exists; then Documents, then home.
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

// Only stores the folder; pdfFolder checks it each time it is read.
void setPdfFolder(const QString& folder) { choice().pdfFolder = folder; }

} // namespace reports
