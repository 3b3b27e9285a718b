#include "reports/engine.h"
#include "data/clock.h"
#include "data/formatsettings.h"
#include "reports/connection.h"
#include "reports/measure.h"
#include "reports/outputfile.h"
#include "reports/reporterror.h"
#include "controls/dialogs.h"
#include <QDateTime>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <deque>
#include <optional>

namespace reports {

namespace {

constexpr int kBlockRows = 256; // rows fetched from the connection at a time
// Page starts kept to draw any page again; past that, every other one is dropped, so the
// pages between two kept starts are laid out again (without drawing) to reach a page.
constexpr size_t kMaxMarks = 512;
constexpr int kProgressMs = 100; // "Report Status" is brought up to date this often

enum class BandKind { GroupHeader, Detail, GroupFooter, Total, Empty };

struct Band {
    BandKind kind = BandKind::Detail;
    QVector<QVariant> values; // detail: the row's values, in the order of the columns
    QString value;            // the group's value (also of a detail row in a group)
    qint64 count = 0;         // group footer / total: the count; detail: the row's number
    // Table detail: each cell's lines when a value wraps in its cell (else empty), and the
    // lines of the row.
    QVector<QStringList> wrapped;
    int lines = 1;
};

// Where the band stream stands: small, so one is kept per page to draw any page again.
struct StreamState {
    data::RowKey lastKey; // the last row taken from the connection
    bool rowsDone = false;
    bool started = false;
    bool endQueued = false;
    QString groupValue;
    qint64 groupCount = 0;
    qint64 total = 0;
    std::deque<Band> queue; // bands of the row taken last, not yet placed
};

Band band(BandKind kind, const QString& value = {}, qint64 count = 0) {
    Band b;
    b.kind = kind;
    b.value = value;
    b.count = count;
    return b;
}

// Where a stream of bands stands, with the rows it has read ahead.
struct Cursor {
    StreamState st;
    std::deque<data::Row> buffer;
    void reset(const StreamState& s) {
        st = s;
        buffer.clear();
    }
};

QString placeholders(QString text, const QHash<QString, QString>& values) {
    for (auto it = values.begin(); it != values.end(); ++it)
        text.replace(u'{' + it.key() + u'}', it.value());
    return text;
}

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// The painter's state saved for one page and put back, also when the page fails half way.
struct SavedPainter {
    QPainter& p;
    explicit SavedPainter(QPainter& painter) : p(painter) { p.save(); }
    ~SavedPainter() { p.restore(); }
};

} // namespace

class ReportRun : public ReportDocument {
public:
    ReportRun(const ReportLayout& layout, DataConnection& connection) : layout_(layout), conn_(connection) {
        const auto& fields = conn_.fields();
        auto indexOf = [&](const QString& name) {
            for (int i = 0; i < fields.size(); ++i)
                if (fields[i]->FieldName().compare(name, Qt::CaseInsensitive) == 0) return i;
            throw ReportError(
                QStringLiteral("The reporting project \"%1\" names the field \"%2\", which the data "
                               "connection \"%3\" does not have")
                    .arg(layout_.fileName, name, conn_.name()));
        };
        for (const ReportColumn& c : layout_.columns)
            columnIndex_ << indexOf(c.field);
        if (!layout_.groupField.isEmpty()) groupIndex_ = indexOf(layout_.groupField);

        QPageSize size(layout_.pageSize);
        QSizeF pts = size.size(QPageSize::Point);
        if (layout_.orientation == QPageLayout::Landscape) pts.transpose();
        page_ = pts;
        const double m = layout_.marginMm * 72.0 / 25.4;
        content_ = QRectF(m, m, pts.width() - 2 * m, pts.height() - 2 * m);
        line_ = layout_.fontSize * 1.55;
        titleH_ = 14 * 1.5;
        headerH_ = layout_.fontSize * 1.4;
        block_ = layout_.style == ReportLayout::Style::Block;
        footerH_ = layout_.fontSize * 2.2;
        double x = content_.left();
        if (block_) {
            // Cells run left to right over lines of 100 units; a cell that does not fit on
            // the line begins the next one.
            double used = 0;
            int cellLine = 0;
            for (const ReportColumn& c : layout_.columns) {
                if (used > 0 && used + c.width > 100.0001) {
                    ++cellLine;
                    used = 0;
                }
                columnX_ << QRectF(content_.left() + content_.width() * used / 100, 0,
                                   content_.width() * c.width / 100, 1);
                cellLine_ << cellLine;
                used += c.width;
            }
            blockLines_ = cellLine + 1;
        } else {
            // Headings too long for their column wrap within it, under a taller bar.
            int headingLines = 1;
            const QVector<double> widths = layout_.columnWidths();
            for (int i = 0; i < widths.size(); ++i) {
                columnX_ << QRectF(x, 0, widths[i], 1);
                x += widths[i];
                headingLines_ << headingMeasure_.fit(layout_.columns[i].heading, cellWidth(i));
                headingLines = qMax(headingLines, int(headingLines_.last().size()));
            }
            headingsH_ = line_ * (headingLines + 0.4);
        }
        bodyTop_ = content_.top() + headerH_ + titleH_ + 6 + headingsH_;
        bodyBottom_ = content_.bottom() - footerH_;
        // One moment, in the formats every window fills its dates and times in.
        const QDateTime now = data::Clock::currentDateTime();
        printDate_ = data::formatSettings().shortDate(now.date());
        printTime_ = data::formatSettings().longTime(now.time());
    }

    QString title() const override { return layout_.title; }
    int pageCount() const override { return pages_; }
    bool pagesCounted() const override { return counted_; }
    QSizeF pageSizePoints() const override { return page_; }
    qint64 rowCount() const { return counted_ ? rows_ : frontier_.st.total; }

    // The counting pass: lays pages out without drawing and keeps where some of them start.
    void countPages(int pages) override {
        for (int i = 0; i < pages && !counted_; ++i) {
            // A read that fails half way leaves the count where the page began, so a later
            // try lays out the same page again.
            StreamState start = frontier_.st;
            bool more = false;
            try {
                more = fillPage(frontier_, nullptr, pages_);
            } catch (...) {
                frontier_.reset(start);
                throw;
            }
            if (pages_ % stride_ == 0) {
                marks_.push_back(std::move(start));
                if (marks_.size() > kMaxMarks) {
                    // keeps the starts of pages 0, 2*stride, 4*stride, ...
                    size_t kept = 0;
                    for (size_t m = 0; m < marks_.size(); m += 2)
                        marks_[kept++] = std::move(marks_[m]);
                    marks_.resize(kept);
                    stride_ *= 2;
                }
            }
            ++pages_;
            if (!more) {
                counted_ = true;
                rows_ = frontier_.st.total;
                frontier_.reset(StreamState{});
            }
        }
    }

    // Counts every page under "Report Status"; false when cancelled there.
    bool countAll(StatusWindow* status) {
        bool first = true;
        while (!counted_) {
            countPages(1);
            if (!report(status, QStringLiteral("Counting pages"), pages_, rowCount(), first || counted_))
                return false;
            first = false;
        }
        return true;
    }

    void drawPage(int page, QPainter& painter) override {
        if (page < 0 || page >= pages_) return;
        // Pages shown one after the other go on from where the last one ended; after a
        // failure the page is found again from a kept start.
        int at = drawNext_;
        drawNext_ = -1;
        if (at != page) position(drawCursor_, page, at);
        const SavedPainter saved(painter);
        setupPainter(painter);
        fillPage(drawCursor_, &painter, page);
        drawNext_ = page + 1;
    }

    bool print(const OutputOptions& options) override {
        std::unique_ptr<StatusWindow> status = reportWindows().status(layout_.title);
        return write(options, status.get());
    }

    bool write(const OutputOptions& options, StatusWindow* status) {
        if (!countAll(status)) return false;
        const int first = options.fromPage > 0 ? qMin(options.fromPage, pageCount()) - 1 : 0;
        const int last = options.toPage > 0 ? qMin(options.toPage, pageCount()) - 1 : pageCount() - 1;
        std::unique_ptr<OutputFile> file;
        std::unique_ptr<QPdfWriter> pdf;
        QPrinter* printer = nullptr;
        QPagedPaintDevice* device = nullptr;
        if (options.destination == Destination::File) {
            file = std::make_unique<OutputFile>(options.fileName);
            file->begin();
            pdf = std::make_unique<QPdfWriter>(file.get());
            pdf->setResolution(300);
            pdf->setTitle(layout_.title);
            pdf->setCreator(QStringLiteral("The Quorvale"));
            pdf->setPageLayout(
                QPageLayout(QPageSize(layout_.pageSize), layout_.orientation, QMarginsF(0, 0, 0, 0)));
            device = pdf.get();
        } else {
            // The printer's own paper, turned as the layout is.
            printer = &reportPrinter();
            printer->setFullPage(true);
            printer->setPageOrientation(layout_.orientation);
            printer->setCopyCount(qMax(1, options.copies));
            printer->setDocName(layout_.title);
            device = printer;
        }
        QPainter painter;
        if (!painter.begin(device)) {
            if (file) file->fail();
            throw ReportError(
                QStringLiteral("The printer \"%1\" cannot be opened").arg(printer->printerName()));
        }
        const QRectF target = printer ? placement(*printer) : QRectF(0, 0, device->width(), device->height());
        const int copies = pdf ? qMax(1, options.copies) : 1;
        bool cancelled = false;
        bool firstPage = true;
        Cursor cursor;
        // A failure half way sends no half report to the printer.
        struct Aborter {
            QPrinter* printer;
            ~Aborter() {
                if (printer) printer->abort();
            }
        } aborter{printer};
        for (int c = 0; c < copies && !cancelled; ++c) {
            int at = -1;
            position(cursor, first, at);
            for (int p = first; p <= last; ++p) {
                if (!firstPage) device->newPage();
                {
                    const SavedPainter saved(painter);
                    setupPainter(painter, target);
                    fillPage(cursor, &painter, p);
                }
                if (file && file->failed()) {
                    // A full disk: no use drawing the pages left.
                    painter.end();
                    file->fail();
                }
                if (!report(status, QStringLiteral("Printing"), p - first + 1, cursor.st.total, firstPage)) {
                    cancelled = true;
                    break;
                }
                firstPage = false;
            }
        }
        if (cancelled && printer) printer->abort();
        aborter.printer = nullptr;
        painter.end();
        if (file) {
            pdf.reset();
            // Cancelled: the temporary file goes, an existing file stays as it was.
            if (cancelled)
                file->discard();
            else
                file->commit();
        }
        return !cancelled;
    }

private:
    // Brings "Report Status" up to date now and then (always when forced); false: cancelled.
    bool report(StatusWindow* status, const QString& phase, int pages, qint64 rows, bool force) {
        if (!status) return true;
        if (!force && progressTimer_.isValid() && progressTimer_.elapsed() < kProgressMs) return true;
        progressTimer_.start();
        return status->progress(phase, pages, rows);
    }

    // Puts the cursor at the start of a counted page, from the nearest kept start before it
    // (or from where the cursor stands, at the start of page at, when that is nearer).
    void position(Cursor& cursor, int page, int& at) {
        const int mark = page / stride_;
        if (at < mark * stride_ || at > page) {
            cursor.reset(marks_[size_t(mark)]);
            at = mark * stride_;
        }
        for (; at < page; ++at)
            fillPage(cursor, nullptr, at);
    }

    // Where a page of the layout goes on the printer's paper, in device pixels: its printed
    // part within the paper's printable area and the layout's margins, made smaller when
    // the paper is smaller than the layout's, never larger; centred across, at the top.
    QRectF placement(QPrinter& printer) const {
        QPageLayout paper = printer.pageLayout();
        paper.setUnits(QPageLayout::Point);
        const QRectF full = paper.fullRectPoints();
        const QMarginsF hard = paper.minimumMargins();
        const double m = layout_.marginMm * 72.0 / 25.4;
        const QRectF area = full.marginsRemoved(QMarginsF(qMax(m, hard.left()), qMax(m, hard.top()),
                                                          qMax(m, hard.right()), qMax(m, hard.bottom())));
        const double s = qMin(1.0, qMin(area.width() / content_.width(), area.height() / content_.height()));
        const double x = area.left() + (area.width() - content_.width() * s) / 2 - content_.left() * s;
        const double y = area.top() - content_.top() * s;
        const double px = printer.width() / full.width();
        return QRectF(x * px, y * px, page_.width() * s * px, page_.height() * s * px);
    }

    void setupPainter(QPainter& painter) {
        QPaintDevice* dev = painter.device();
        setupPainter(painter, QRectF(0, 0, dev->width(), dev->height()));
    }
    // Draws the layout's page onto target, a rectangle of the device.
    void setupPainter(QPainter& painter, const QRectF& target) {
        QPaintDevice* dev = painter.device();
        painter.translate(target.topLeft());
        painter.scale(target.width() / page_.width(), target.height() / page_.height());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const int dpi = dev->logicalDpiY();
        if (!fonts_ || fonts_->dpi != dpi) fonts_.emplace(*this, dev);
    }

    // The fonts of the bands, sized for one device: the painter is scaled to points, so a
    // font is sized that it comes out at its points after the device's own conversion.
    struct Font {
        QFont font;
        QFontMetricsF metrics;
        Font(double points, double dpi, QPaintDevice* dev, bool bold = false, bool italic = false)
            : font(reportFont(points * 72.0 / dpi, bold, italic)), metrics(font, dev) {}
    };
    struct Fonts {
        int dpi;
        Font small, detail, heading, title, group, note;
        Fonts(const ReportRun& r, QPaintDevice* dev)
            : dpi(dev->logicalDpiY()), small(r.layout_.fontSize - 1, dpi, dev),
              detail(r.layout_.fontSize, dpi, dev), heading(r.layout_.fontSize, dpi, dev, true),
              title(14, dpi, dev, true), group(r.layout_.fontSize + 1, dpi, dev, true),
              note(r.layout_.fontSize, dpi, dev, false, true) {}
    };

    // One line of text in a box, vertically centred. A page's own text (header, title)
    // too long for it ends in "..."; a value was fitted to its cell beforehand and is drawn whole.
    static void text(QPainter& p, const Font& f, const QRectF& r, const QString& s, Qt::Alignment a,
                     bool elide = true) {
        if (s.isEmpty()) return;
        QString shown = s;
        double w = 0;
        // A text on the left is measured only to be cut, which one far shorter than its box
        // never is (no character is wider than the font's widest).
        const bool roomy = s.size() * f.metrics.maxWidth() * 1.1 < r.width();
        if (!(a & Qt::AlignLeft) || (elide && !roomy)) w = f.metrics.horizontalAdvance(s);
        if (elide && w > r.width()) {
            shown = f.metrics.elidedText(s, Qt::ElideRight, r.width());
            w = f.metrics.horizontalAdvance(shown);
        }
        const double x = a & Qt::AlignRight     ? r.right() - w
                         : a & Qt::AlignHCenter ? r.left() + (r.width() - w) / 2
                                                : r.left();
        const double y = r.top() + (r.height() - f.metrics.height()) / 2 + f.metrics.ascent();
        p.drawText(QPointF(x, y), shown);
    }

    // The room for a value in a table column, in points.
    double cellWidth(int column) const { return columnX_[column].width() - 2 * kCellPadding; }

    static void use(QPainter& p, const Font& f) {
        if (p.font() != f.font) p.setFont(f.font);
    }

    // The band n places ahead (0: the next one): takes rows until it is queued, or the rows
    // end (then the closing bands); nullptr past the last band.
    Band* peek(Cursor& c, size_t n = 0) {
        StreamState& st = c.st;
        while (st.queue.size() <= n) {
            if (st.rowsDone) {
                if (st.endQueued) return nullptr;
                st.endQueued = true;
                if (groupIndex_ >= 0 && st.started && !layout_.groupFooter.isEmpty())
                    st.queue.push_back(band(BandKind::GroupFooter, st.groupValue, st.groupCount));
                if (st.total == 0 && !layout_.emptyText.isEmpty()) st.queue.push_back(band(BandKind::Empty));
                if (!layout_.total.isEmpty()) st.queue.push_back(band(BandKind::Total, {}, st.total));
                continue;
            }
            if (c.buffer.empty()) {
                QVector<data::Row> rows = conn_.fetch(st.lastKey, kBlockRows);
                for (data::Row& r : rows)
                    c.buffer.push_back(std::move(r));
                if (c.buffer.empty()) {
                    st.rowsDone = true;
                    continue;
                }
            }
            data::Row row = std::move(c.buffer.front());
            c.buffer.pop_front();
            st.lastKey = std::move(row.key);
            if (groupIndex_ >= 0) {
                const QString g = textOf(row.values().value(groupIndex_));
                if (st.started && g != st.groupValue) {
                    if (!layout_.groupFooter.isEmpty())
                        st.queue.push_back(band(BandKind::GroupFooter, st.groupValue, st.groupCount));
                    st.groupCount = 0;
                }
                if (!st.started || g != st.groupValue) st.queue.push_back(band(BandKind::GroupHeader, g, 0));
                st.groupValue = g;
            }
            st.started = true;
            Band d = band(BandKind::Detail, st.groupValue, st.total);
            d.values.reserve(columnIndex_.size());
            for (int i : columnIndex_)
                d.values << row.values().value(i);
            if (!block_) fitCells(d);
            st.queue.push_back(std::move(d));
            ++st.groupCount;
            ++st.total;
        }
        return &st.queue[n];
    }

    // Wraps the values too long for their cells; the row is as tall as its tallest cell.
    void fitCells(Band& d) const {
        for (int i = 0; i < d.values.size(); ++i) {
            const QString v = textOf(d.values[i]);
            if (v.isEmpty()) continue;
            const QStringList lines = detailMeasure_.fit(v, cellWidth(i));
            if (lines.size() < 2) continue;
            if (d.wrapped.isEmpty()) d.wrapped.resize(d.values.size());
            d.wrapped[i] = lines;
            d.lines = qMax(d.lines, int(lines.size()));
        }
    }

    // Whether the band n places ahead must stand on the same page as the one after it: a
    // group heading with its first row, and a group's or the report's last row with the
    // totals that follow it, so that no page ends on a bare heading or begins with a bare total.
    bool keepsWithNext(Cursor& c, size_t n) {
        const Band* b = peek(c, n);
        const Band* next = b ? peek(c, n + 1) : nullptr;
        if (!next) return false;
        switch (b->kind) {
        case BandKind::GroupHeader:
            return true;
        case BandKind::Detail:
        case BandKind::GroupFooter:
        case BandKind::Empty:
            return next->kind == BandKind::GroupFooter || next->kind == BandKind::Total;
        case BandKind::Total:
            return false;
        }
        return false;
    }

    double heightOf(const Band& b) const {
        switch (b.kind) {
        case BandKind::GroupHeader:
            return groupHeaderHeight();
        case BandKind::Detail:
            return block_ ? wrapBlock(b).height : b.lines * line_;
        case BandKind::GroupFooter:
            return line_ * 1.5;
        case BandKind::Total:
            return line_ * 2.2;
        case BandKind::Empty:
            return line_ * 2;
        }
        return line_;
    }

    // Places bands on one page (drawing them when painter is set); true when bands remain.
    bool fillPage(Cursor& c, QPainter* painter, int page) {
        if (painter) drawFrame(*painter, page);
        double y = bodyTop_;
        // A group that goes on from the page before says again whose it is.
        if (const Band* b = peek(c);
            groupIndex_ >= 0 && b && (b->kind == BandKind::Detail || b->kind == BandKind::GroupFooter)) {
            const double h = groupHeaderHeight();
            if (painter) drawGroupHeader(*painter, b->value, true, y, h);
            y += h;
        }
        bool placed = false;
        while (Band* b = peek(c)) {
            const double h = heightOf(*b);
            double need = h;
            for (size_t n = 0; keepsWithNext(c, n); ++n)
                need += heightOf(*peek(c, n + 1));
            // What does not fit goes on the next page, unless the page is still empty.
            if (placed && y + need > bodyBottom_) return true;
            if (painter) drawBand(*painter, *b, y, h);
            y += h;
            placed = true;
            c.st.queue.pop_front();
        }
        return false;
    }

    void drawFrame(QPainter& p, int page) {
        const Fonts& f = *fonts_;
        const QHash<QString, QString> values = {
            {QStringLiteral("title"), layout_.title},
            {QStringLiteral("date"), printDate_},
            {QStringLiteral("time"), printTime_},
            {QStringLiteral("page"), QString::number(page + 1)},
            {QStringLiteral("pages"), counted_ ? QString::number(pageCount()) : QStringLiteral("...")},
        };
        const QColor ink(0x20, 0x20, 0x20);
        const QColor accent(0x1f, 0x3a, 0x5f);
        p.setPen(ink);
        // Page header: a small line of texts, then the title.
        double y = content_.top();
        use(p, f.small);
        const QRectF hr(content_.left(), y, content_.width(), headerH_);
        text(p, f.small, hr, placeholders(layout_.headerLeft, values), Qt::AlignLeft);
        text(p, f.small, hr, placeholders(layout_.headerCenter, values), Qt::AlignHCenter);
        text(p, f.small, hr, placeholders(layout_.headerRight, values), Qt::AlignRight);
        y += headerH_;
        use(p, f.title);
        p.setPen(accent);
        text(p, f.title, QRectF(content_.left(), y, content_.width(), titleH_), layout_.title, Qt::AlignLeft);
        y += titleH_;
        p.setPen(QPen(accent, 1.2));
        p.drawLine(QPointF(content_.left(), y + 2), QPointF(content_.right(), y + 2));
        y += 6;
        // Column headings on a shaded bar; blocks label their own cells.
        if (!block_)
            p.fillRect(QRectF(content_.left(), y, content_.width(), headingsH_), QColor(0xdc, 0xe3, 0xec));
        p.setPen(accent);
        use(p, f.heading);
        for (int i = 0; i < layout_.columns.size() && !block_; ++i) {
            const QStringList& lines = headingLines_[i];
            double top = y + (headingsH_ - lines.size() * line_) / 2;
            for (const QString& l : lines) {
                const QRectF r(columnX_[i].left() + kCellPadding, top, cellWidth(i), line_);
                text(p, f.heading, r, l, layout_.columns[i].align, false);
                top += line_;
            }
        }
        // Page footer.
        const double fy = content_.bottom() - footerH_;
        p.setPen(QPen(QColor(0x90, 0x90, 0x90), 0.6));
        p.drawLine(QPointF(content_.left(), fy + 4), QPointF(content_.right(), fy + 4));
        p.setPen(ink);
        use(p, f.small);
        const QRectF fr(content_.left(), fy + 6, content_.width(), footerH_ - 6);
        text(p, f.small, fr, placeholders(layout_.footerLeft, values), Qt::AlignLeft);
        text(p, f.small, fr, placeholders(layout_.footerCenter, values), Qt::AlignHCenter);
        text(p, f.small, fr, placeholders(layout_.footerRight, values), Qt::AlignRight);
    }

    QString bandText(const QString& text, const Band& b) const {
        QString s = text;
        s.replace(QLatin1String("{value}"), b.value.isEmpty() ? QStringLiteral("(none)") : b.value);
        s.replace(QLatin1String("{count}"), QString::number(b.count));
        return s;
    }

    double groupHeaderHeight() const { return line_ * 1.9; }

    // A group's heading; at the top of a page that the group goes on to, marked "(continued)".
    void drawGroupHeader(QPainter& p, const QString& value, bool continued, double y, double h) {
        const QColor accent(0x1f, 0x3a, 0x5f);
        p.setPen(accent);
        use(p, fonts_->group);
        Band b;
        b.value = value;
        QString heading =
            bandText(layout_.groupHeader.isEmpty() ? QStringLiteral("{value}") : layout_.groupHeader, b);
        if (continued) heading += QStringLiteral(" (continued)");
        const QRectF r(content_.left(), y + h - line_ * 1.3, content_.width(), line_ * 1.2);
        text(p, fonts_->group, r, heading, Qt::AlignLeft);
        p.setPen(QPen(accent, 0.6));
        p.drawLine(QPointF(content_.left(), y + h - 0.5), QPointF(content_.right(), y + h - 0.5));
    }

    void drawBand(QPainter& p, const Band& b, double y, double h) {
        const Fonts& f = *fonts_;
        const QColor ink(0x20, 0x20, 0x20);
        const QColor accent(0x1f, 0x3a, 0x5f);
        switch (b.kind) {
        case BandKind::Detail: {
            if (block_) {
                drawBlock(p, b, y, h);
                break;
            }
            if (b.count % 2 == 1)
                p.fillRect(QRectF(content_.left(), y, content_.width(), h), QColor(0xf3, 0xf5, 0xf8));
            p.setPen(ink);
            use(p, f.detail);
            for (int i = 0; i < b.values.size(); ++i) {
                const Qt::Alignment align = layout_.columns[i].align;
                const double left = columnX_[i].left() + kCellPadding;
                if (b.wrapped.isEmpty() || b.wrapped[i].isEmpty()) {
                    text(p, f.detail, QRectF(left, y, cellWidth(i), line_), textOf(b.values[i]), align,
                         false);
                    continue;
                }
                for (int k = 0; k < b.wrapped[i].size(); ++k)
                    text(p, f.detail, QRectF(left, y + k * line_, cellWidth(i), line_), b.wrapped[i][k],
                         align, false);
            }
            break;
        }
        case BandKind::GroupHeader:
            drawGroupHeader(p, b.value, false, y, h);
            break;
        case BandKind::GroupFooter: {
            p.setPen(ink);
            use(p, f.note);
            text(p, f.note, QRectF(content_.left(), y, content_.width(), line_ * 1.1),
                 bandText(layout_.groupFooter, b), Qt::AlignRight);
            break;
        }
        case BandKind::Total: {
            p.setPen(QPen(accent, 1));
            p.drawLine(QPointF(content_.left(), y + 3), QPointF(content_.right(), y + 3));
            p.setPen(accent);
            use(p, f.group);
            text(p, f.group, QRectF(content_.left(), y + 4, content_.width(), h - 4),
                 bandText(layout_.total, b), Qt::AlignRight);
            break;
        }
        case BandKind::Empty: {
            p.setPen(ink);
            use(p, f.note);
            text(p, f.note, QRectF(content_.left(), y, content_.width(), h), layout_.emptyText,
                 Qt::AlignHCenter);
            break;
        }
        }
    }

    double labelWidth(int cell) const {
        const QString& heading = layout_.columns[cell].heading;
        if (heading.isEmpty()) return 0;
        return headingMeasure_.width(heading + u':') + layout_.fontSize * 0.6;
    }

    struct BlockText {
        QVector<QStringList> cellLines; // each cell's value, wrapped
        double height = 0;
    };
    // Wraps each cell's value of a row; a block never grows past one page: a cell too long
    // for it ends in "…". Worked out afresh wherever needed, so no pass keeps it.
    BlockText wrapBlock(const Band& b) const {
        BlockText d;
        const int cells = int(columnX_.size());
        QVector<int> lineHeight(blockLines_, 1);
        d.cellLines.resize(cells);
        for (int i = 0; i < cells; ++i) {
            const double w = columnX_[i].width() - 6 - labelWidth(i);
            // A little room spare for the output's own rounding of the glyphs.
            d.cellLines[i] = detailMeasure_.wrap(textOf(b.values.value(i)), w * 0.97);
        }
        const int maxLines = qMax(1, int((bodyBottom_ - bodyTop_ - line_) / line_) - blockLines_);
        int total = 0;
        for (int i = 0; i < cells; ++i) {
            QStringList& lines = d.cellLines[i];
            if (lines.size() > maxLines) {
                lines = lines.mid(0, maxLines);
                lines.last() += QStringLiteral(" \u2026");
            }
            lineHeight[cellLine_[i]] = qMax(lineHeight[cellLine_[i]], int(lines.size()));
        }
        for (int n : lineHeight)
            total += n;
        if (total > maxLines + blockLines_) {
            // Lines of several cells together still too many: cut the tallest cells further.
            for (int i = cells - 1; i >= 0 && total > maxLines + blockLines_; --i) {
                QStringList& lines = d.cellLines[i];
                const int over = total - (maxLines + blockLines_);
                const int keep = qMax(1, int(lines.size()) - over);
                if (keep < lines.size()) {
                    lines = lines.mid(0, keep);
                    lines.last() += QStringLiteral(" \u2026");
                }
                lineHeight.fill(1);
                for (int j = 0; j < cells; ++j)
                    lineHeight[cellLine_[j]] = qMax(lineHeight[cellLine_[j]], int(d.cellLines[j].size()));
                total = 0;
                for (int n : lineHeight)
                    total += n;
            }
        }
        d.height = total * line_ + line_ * 0.8;
        return d;
    }

    void drawBlock(QPainter& p, const Band& band, double y, double h) {
        const BlockText b = wrapBlock(band);
        const QColor ink(0x20, 0x20, 0x20);
        const QColor accent(0x1f, 0x3a, 0x5f);
        QVector<int> lineHeight(blockLines_, 1);
        for (int i = 0; i < b.cellLines.size(); ++i)
            lineHeight[cellLine_[i]] = qMax(lineHeight[cellLine_[i]], int(b.cellLines[i].size()));
        QVector<double> lineTop(blockLines_);
        double top = y + line_ * 0.3;
        for (int l = 0; l < blockLines_; ++l) {
            lineTop[l] = top;
            top += lineHeight[l] * line_;
        }
        // The first line of each block on a shaded bar, a rule under the block.
        p.fillRect(QRectF(content_.left(), lineTop[0], content_.width(), lineHeight[0] * line_),
                   QColor(0xe8, 0xed, 0xf3));
        p.setPen(QPen(QColor(0xa0, 0xa8, 0xb4), 0.6));
        p.drawLine(QPointF(content_.left(), y + h - 0.5), QPointF(content_.right(), y + h - 0.5));
        for (int i = 0; i < b.cellLines.size(); ++i) {
            const double x = columnX_[i].left() + 2;
            const double lw = labelWidth(i);
            const double ty = lineTop[cellLine_[i]];
            if (lw > 0) {
                p.setPen(accent);
                use(p, fonts_->heading);
                text(p, fonts_->heading, QRectF(x, ty, lw, line_), layout_.columns[i].heading + u':',
                     Qt::AlignLeft);
            }
            p.setPen(ink);
            use(p, fonts_->detail);
            const QStringList& lines = b.cellLines[i];
            for (int k = 0; k < lines.size(); ++k)
                text(p, fonts_->detail,
                     QRectF(x + lw, ty + k * line_, columnX_[i].width() - 4 - lw + 2, line_), lines[k],
                     layout_.columns[i].align);
        }
    }

    const ReportLayout& layout_;
    DataConnection& conn_;
    QVector<int> columnIndex_;
    int groupIndex_ = -1;
    QSizeF page_;
    QRectF content_;
    QVector<QRectF> columnX_;
    bool block_ = false;
    QVector<int> cellLine_;             // block style: the line of the block each cell stands on
    QVector<QStringList> headingLines_; // table style: each column's heading, wrapped
    TextMeasure detailMeasure_{reportFont(layout_.fontSize)};
    TextMeasure headingMeasure_{reportFont(layout_.fontSize, true)};
    int blockLines_ = 1;
    double line_ = 12, titleH_ = 20, headerH_ = 12, headingsH_ = 16, footerH_ = 20;
    double bodyTop_ = 0, bodyBottom_ = 0;
    std::optional<Fonts> fonts_;
    QString printDate_, printTime_;
    // The count: pages laid out, the start of every stride-th page, and where it goes on.
    int pages_ = 0;
    bool counted_ = false;
    qint64 rows_ = 0;
    std::vector<StreamState> marks_;
    int stride_ = 1;
    Cursor frontier_;
    // The preview's drawing: the page the cursor stands at the start of.
    Cursor drawCursor_;
    int drawNext_ = -1;
    QElapsedTimer progressTimer_;
};

void executeReport(const ReportLayout& layout) {
    const QList<DataConnection*> found = DataConnection::named(layout.connection);
    if (found.size() != 1) {
        const QString text =
            found.isEmpty()
                ? QStringLiteral("Error!  Could not open data connection \"%1\".  Aborting report.")
                : QStringLiteral(
                      "Error!  Duplicate data connections found with name \"%1\".  Aborting report.");
        controls::prompter().ask(text.arg(layout.connection), controls::MsgDlgType::Error,
                                 controls::MsgButtons::OK);
        return;
    }
    DataConnection& connection = *found.first();
    struct Closer {
        DataConnection& c;
        ~Closer() { c.close(); }
    } closer{connection};
    connection.open();
    // Every field is checked before any window shows, so a faulty project shows nothing.
    ReportRun run(layout, connection);
    static OutputOptions last;
    OutputOptions options = last;
    if (!reportWindows().outputOptions(layout.title, options)) return;
    last = options;
    last.fileName.clear(); // the next report's file is chosen afresh, never replaced unasked
    std::unique_ptr<StatusWindow> status = reportWindows().status(layout.title);
    if (options.destination == Destination::Preview) {
        // The preview opens on the first page and counts the others while it shows.
        run.countPages(1);
        if (!status->progress(QStringLiteral("Counting pages"), run.pageCount(), run.rowCount())) return;
        status.reset();
        reportWindows().preview(run);
        return;
    }
    run.write(options, status.get());
}

} // namespace reports
