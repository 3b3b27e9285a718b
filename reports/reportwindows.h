#pragma once
// The report engine's own windows: "Output Options", "Report Status" and "Report Preview".
// They go through one replaceable object, so tests choose the output and script a Cancel.
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QPainter;
class QPrinter;
class QRectF;
class QWidget;

namespace reports {

enum class Destination { Printer, Preview, File };

struct OutputOptions {
    Destination destination = Destination::Preview;
    QString fileName; // the PDF file for Destination::File
    int copies = 1;
    int fromPage = 0, toPage = 0; // 0: all pages
};

// A report laid out and ready to draw: what the preview shows and prints. The pages are
// counted as the rows stream in; the preview shows the first ones while the rest are counted.
class ReportDocument {
public:
    virtual ~ReportDocument() = default;
    virtual QString title() const = 0;
    // The pages laid out so far; every page once pagesCounted().
    virtual int pageCount() const = 0;
    virtual bool pagesCounted() const = 0;
    // Lays out up to pages further pages without drawing them.
    virtual void countPages(int pages) = 0;
    virtual QSizeF pageSizePoints() const = 0;
    // Draws a counted page (0-based) onto a painter whose device is one whole page. Before
    // the count is done, "Page N of M" shows M as "...".
    virtual void drawPage(int page, QPainter& painter) = 0;
    // The whole report (or a page range) to the engine's printer or to a PDF file, under
    // "Report Status" (the pages left to count are counted first); false when cancelled.
    virtual bool print(const OutputOptions& options) = 0;
};

// "Report Status": shown while the report is written; progress() answers false once the
// user pressed Cancel.
class StatusWindow {
public:
    virtual ~StatusWindow() = default;
    virtual bool progress(const QString& phase, int pages, qint64 rows) = 0;
};

class ReportWindows {
public:
    virtual ~ReportWindows() = default;
    // "Output Options": false when cancelled. The options come preset with the last choice of
    // destination, copies and pages; the file name is chosen afresh for each report.
    virtual bool outputOptions(const QString& reportTitle, OutputOptions& options) = 0;
    virtual std::unique_ptr<StatusWindow> status(const QString& reportTitle) = 0;
    // "Report Preview", modal until the user closes it.
    virtual void preview(ReportDocument& document) = 0;
};

// The windows the user sees; tests derive from it to script some windows and keep others.
class EngineWindows : public ReportWindows {
public:
    bool outputOptions(const QString& reportTitle, OutputOptions& options) override;
    std::unique_ptr<StatusWindow> status(const QString& reportTitle) override;
    void preview(ReportDocument& document) override;
    // "Report Preview" made but not shown, for preview() and for tests that drive it.
    static std::unique_ptr<QDialog> previewWindow(ReportDocument& document);
};

ReportWindows& reportWindows();
void setReportWindows(std::shared_ptr<ReportWindows> windows); // nullptr: the engine's own

// The engine's printer, a selection of its own apart from the program's Print Setup: the
// system's default printer at the time of printing, on its own paper, until the user picks
// another in "Output Options". Throws ReportError when the computer has no printer.
QPrinter& reportPrinter();
// The printer a report would go to now; empty when there is none.
QString reportPrinterName();
// Follows the system's default printer again, as at the start.
void resetReportPrinter();
// The printer dialog of "Output Options" and of the preview's Print, replaceable for tests:
// edits the printer in place, true on OK.
using ReportPrinterDialog = std::function<bool(QPrinter& printer, QWidget* parent)>;
void setReportPrinterDialog(ReportPrinterDialog dialog); // empty: the platform's dialog

// The save dialog of a report's PDF file, replaceable for tests: opened on a suggested path
// (folder and name), answers the path chosen or an empty text.
using SaveFileDialog = std::function<QString(QWidget* parent, const QString& suggested)>;
void setSaveFileDialog(SaveFileDialog dialog); // empty: the platform's dialog
// Where the next PDF is offered: the folder of the last PDF chosen, else the documents folder.
QString pdfFolder();
void setPdfFolder(const QString& folder); // empty: forget the last PDF's folder

} // namespace reports
