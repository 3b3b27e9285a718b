/*
 * Scripted report windows for tests: each of the three windows adds its title to shown, "Output
 * Options" hands back the preset next and answers Cancel when cancelOptions is set, and each
 * "Report Status" progress is logged as "phase pages rows". The preview draws page 1 first, then
 * counts pages ten at a time and draws the last one. pdfText reads a PDF's text back through
 * pdftotext.
 */
#include "reporttest.h"
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>

namespace reporttest {

namespace {
class ScriptedStatus : public reports::StatusWindow {
public:
    explicit ScriptedStatus(ScriptedReportWindows& w) : w_(w) {}
    bool progress(const QString& phase, int pages, qint64 rows) override {
        w_.progress << QStringLiteral("%1 %2 %3").arg(phase).arg(pages).arg(rows);
        // Returning false presses Cancel; this happens on each progress whose phase equals
        // cancelInPhase.
        return !(phase == w_.cancelInPhase);
    }

private:
    ScriptedReportWindows& w_;
};
} // namespace

std::unique_ptr<reports::StatusWindow> quietStatus() {
    struct Quiet : reports::StatusWindow {
        bool progress(const QString&, int, qint64) override { return true; }
    };
    return std::make_unique<Quiet>();
}

bool ScriptedReportWindows::outputOptions(const QString& title, reports::OutputOptions& options) {
    shown << QStringLiteral("Output Options");
    options = next;
    return !cancelOptions;
}

std::unique_ptr<reports::StatusWindow> ScriptedReportWindows::status(const QString&) {
    shown << QStringLiteral("Report Status");
    return std::make_unique<ScriptedStatus>(*this);
}

void ScriptedReportWindows::preview(reports::ReportDocument& document) {
    shown << QStringLiteral("Report Preview");
    auto draw = [&](int page) {
        QImage img(document.pageSizePoints().toSize(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        document.drawPage(page, p);
        return img;
    };
    // Taken before drawing, so a test can tell whether the preview opened before counting
    // finished.
    previewCountedAtFirst = document.pagesCounted();
    previewFirstPage = draw(0);
    while (!document.pagesCounted())
        document.countPages(10);
    previewPages = document.pageCount();
    previewLastPage = draw(previewPages - 1);
}

QString pdfText(const QString& file) {
    if (!QFile::exists(file)) return {};
    QProcess p;
    p.start(QStringLiteral(QUORVALE_PDFTOTEXT), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // Waits up to 60 seconds for the tool to finish.
    p.waitForFinished(60000);
    // Ligatures ("ﬃ") read back as their letters.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

} // namespace reporttest
