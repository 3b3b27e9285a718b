// The history report written to PDF over 10,000, 100,000 and 1,000,000 Staff_Log rows, against
//   * the baseline: a bare QPainter on a QPdfWriter drawing exactly the report's pages (the same
//     texts at the same places, the same bands, shading and rules, the same page count), over
//     the rows read through the same query, twice (a first pass for the page breaks, since
//     "Page N of M" needs M before page 1, then the drawing);
//   * the limit: the rows read raw through sqlite3 once, plus the same drawing from rows held
//     in memory.
//
//   cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVALE_BENCH=ON
//   cmake --build build --target bench_reports && build/bench/bench_reports [rows...]
//
// Each run is a process of its own (the program runs itself with --one) so that the peaks of
// resident memory do not mix; up to 100,000 rows the fastest of three runs counts. The report runs as the
// menu runs it, through its project's Execute, with "Output Options" answered; another run opens the preview
// and times its first page and the count of the rest. The PDFs stay under $TMPDIR/quorvale-bench-reports; the
// report's and the baseline's are compared page by page as text (pdftotext -layout).
#include "admin/schema_admin.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/dialect.h"
#include "data/formatsettings.h"
#include "data/query.h"
#include "reports/connection.h"
#include "reports/layout.h"
#include "reports/measure.h"
#include "reports/project.h"
#include "reports/reportwindows.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

// The project file the report layout is loaded from, after resolveProjectFile maps it; the report
// run also hands this same path to its Project, so both read the one layout.
const char* const kProject = "C:\\Program Files\\Corvane\\IN_Out_Transactions.rav";
// The report's query as three pieces; joined with newlines it is also the SQL of the raw read,
// after the dialect has translated it for SQLite.
const QStringList kSql = {
    "SELECT Transaction_Id, Transaction_Date, Transaction_Time, Name, Department, "
    "Destination, [Date Left], Time_Left, Return_Date, Return_Time, Status, Contact_Phone",
    "FROM Staff_Log Staff_log", "ORDER BY Name, Transaction_Id"};

// Every database, PDF and configuration file of the runs lives here, so a later run reuses a
// database built by an earlier one.
QString dir() { return QDir::tempPath() + "/quorvale-bench-reports"; }

// The processor time this process has used, in seconds: on a machine shared with other work
// it is steadier than the time on the clock, which the other work stretches.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // User and system time are added together, each split into seconds and microseconds.
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Both clocks from one start.
struct Timer {
    QElapsedTimer wall;
    double cpu0 = 0;
    void start() {
        wall.start();
        cpu0 = cpuSeconds();
    }
    // Processor seconds since start(); start() must run first or this counts from zero.
    double cpu() const { return cpuSeconds() - cpu0; }
    double elapsed() const { return wall.elapsed() / 1000.0; }
};

long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Linux reports ru_maxrss in kilobytes, which result() divides by 1024 to print megabytes.
    return u.ru_maxrss;
}

void makeDatabase(const QString& file, int rows) {
    // A database that already exists is reused as it is, so a given row count is filled only on
    // the first run that needs it.
    if (QFileInfo::exists(file)) return;
    admin::initDatabase(file, false);
    // A connection of its own named "fill", kept apart from the connections the report's data
    // layer opens.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fill");
    db.setDatabaseName(file);
    db.open();
    // All inserts go in one transaction, so SQLite commits once instead of once per row.
    db.transaction();
    QSqlQuery q(db);
    q.prepare(
        "INSERT INTO Staff_Log (Transaction_Date, Transaction_Time, Name, Department, Destination, Status) "
        "VALUES (?, ?, ?, 'Sales', 'Bank', ?)");
    for (int i = 0; i < rows; ++i) {
        // Dates and times cycle through the row index; row 13, for example, gets "2/14/26",
        // "2:13:00 AM", "Person 0013, P" and "IN".
        q.addBindValue(QString("%1/%2/26").arg(1 + i % 12).arg(1 + i % 28));
        q.addBindValue(QString("%1:%2:00 AM").arg(1 + i % 12).arg(i % 60, 2, 10, QChar('0')));
        // Only 5000 distinct names exist, so grouping by name gives rows/5000 rows a group: 2 at
        // 10,000 rows, 200 at 1,000,000.
        q.addBindValue(QString("Person %1, P").arg(i % 5000, 4, 10, QChar('0')));
        q.addBindValue(i % 2 ? "IN" : "Out");
        q.exec();
    }
    db.commit();
}

// One print date and time for every run, so that their pages compare.
class FixedClock : public data::Clock {
protected:
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 11), QTime(14, 5, 9)); }
};

// --- rows as the baseline reads them ------------------------------------------------------

// The texts of one row: its printed columns, then the group's value.
using RowTexts = QVector<QString>;

// A forward-only stream of rows that can be restarted, so both passes of BarePages can read the
// same rows.
class RowSource {
public:
    virtual ~RowSource() = default;
    // Must put the stream back before its first row; each pass over the rows calls it once, at its
    // start.
    virtual void rewind() = 0;
    // Fills row and returns true, or returns false once no rows are left, leaving row as it was.
    virtual bool next(RowTexts& row) = 0;
};

// A null value becomes an empty string, which a group header later prints as "(none)".
QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Through the data layer: the query's rows 256 at a time, as the report's connection reads them.
class QuerySource : public RowSource {
public:
    // columns gives, for each text of a row, its place among the query's values, printed columns
    // first and the group field last.
    QuerySource(data::Query& q, const QVector<int>& columns) : q_(q), columns_(columns) {}
    // Clearing the key makes the next fetch start again from the first row.
    void rewind() override {
        key_ = {};
        buffer_.clear();
        done_ = false;
    }
    bool next(RowTexts& row) override {
        if (buffer_.empty()) {
            if (done_) return false;
            // The key of the last row handed out goes back into each FetchRows call, so every
            // batch of 256 follows on from the one before.
            for (data::Row& r : q_.FetchRows(key_, true, 256, false))
                buffer_.push_back(std::move(r));
            if (buffer_.empty()) {
                done_ = true;
                return false;
            }
        }
        data::Row r = std::move(buffer_.front());
        buffer_.pop_front();
        // Kept so the next batch can be asked for after this row.
        key_ = r.key;
        // Only the chosen columns are copied, in the order columns gives.
        row.resize(columns_.size());
        for (int i = 0; i < columns_.size(); ++i)
            row[i] = textOf(r.values().value(columns_[i]));
        return true;
    }

private:
    data::Query& q_;
    QVector<int> columns_;
    data::RowKey key_;
    std::deque<data::Row> buffer_;
    bool done_ = false;
};

// From memory: every text in one block, each row's cells as places in it.
class MemorySource : public RowSource {
public:
    // The number of texts in each row; zero means no row can be read.
    int width = 0;
    QString text;
    std::vector<quint32> starts; // width + 1 places a row
    // Each row takes width + 1 entries of starts, so dividing by that gives the row count.
    size_t rows() const { return width ? starts.size() / size_t(width + 1) : 0; }
    // The cells must number width, or the places of later rows shift.
    void add(const QVector<QString>& cells) {
        for (const QString& c : cells) {
            // Each cell's start is the length of the text so far; after the last cell its end goes
            // in too, so cell i runs from starts[i] to starts[i + 1]. Cells "ab", "" and "c" on an
            // empty block give 0, 2, 2, 3.
            starts.push_back(quint32(text.size()));
            text += c;
        }
        starts.push_back(quint32(text.size()));
    }
    void rewind() override { at_ = 0; }
    // The texts handed out share text's storage without copying it, so they stay valid only while
    // text is not changed; every add must come before the first read.
    bool next(RowTexts& row) override {
        if (at_ >= rows()) return false;
        // The first of this row's width + 1 places.
        const quint32* s = &starts[at_ * size_t(width + 1)];
        row.resize(width);
        for (int i = 0; i < width; ++i)
            row[i] = QString::fromRawData(text.constData() + s[i], qsizetype(s[i + 1] - s[i]));
        ++at_;
        return true;
    }

private:
    size_t at_ = 0;
};

// --- the report's pages, drawn bare ----------------------------------------------------------

class BarePages {
public:
    // All sizes are in points, and every page has the same layout, so the body's top and bottom
    // are worked out here, once.
    explicit BarePages(const reports::ReportLayout& l) : l_(l) {
        // The page in points, with width and height swapped for landscape.
        QSizeF pts = QPageSize(l.pageSize).size(QPageSize::Point);
        if (l.orientation == QPageLayout::Landscape) pts.transpose();
        page_ = pts;
        // Millimetres to points: 72 points an inch over 25.4 mm an inch, so a 10 mm margin is
        // about 28.35 points.
        const double m = l.marginMm * 72.0 / 25.4;
        content_ = QRectF(m, m, pts.width() - 2 * m, pts.height() - 2 * m);
        // A 9-point font gives 13.95-point lines; each band's height is a multiple of this.
        line_ = l.fontSize * 1.55;
        titleH_ = 14 * 1.5;
        headerH_ = l.fontSize * 1.4;
        footerH_ = l.fontSize * 2.2;
        const reports::TextMeasure headingMeasure(reports::reportFont(l.fontSize, true));
        double x = content_.left();
        int headingLines = 1;
        for (double w : l.columnWidths()) {
            left_ << x + reports::kCellPadding;
            cell_ << w - 2 * reports::kCellPadding;
            x += w;
            // Each heading is wrapped to its cell's width; the tallest of them sets how tall the
            // headings strip is for all columns.
            headings_ << headingMeasure.fit(l.columns[headings_.size()].heading, cell_.last());
            headingLines = qMax(headingLines, int(headings_.last().size()));
        }
        // The strip is the lines of the tallest heading plus 0.4 of a line; a heading on two lines
        // makes it 2.4 lines.
        headingsH_ = line_ * (headingLines + 0.4);
        // The body begins below the page header, the title, 6 points for the rule under the title,
        // and the headings strip.
        bodyTop_ = content_.top() + headerH_ + titleH_ + 6 + headingsH_;
        bodyBottom_ = content_.bottom() - footerH_;
        // Read once for all pages; with FixedClock installed beforehand every run prints the same
        // date and time.
        const QDateTime now = data::Clock::currentDateTime();
        date_ = data::formatSettings().shortDate(now.date());
        time_ = data::formatSettings().longTime(now.time());
    }

    // The first pass: how many bands each page holds.
    void paginate(RowSource& src) {
        // Rewinds the source, so paginate reads the rows from the start.
        bands_.reset(&src);
        perPage_.clear();
        // At least one page is always made: with no rows, peek still yields the Total band.
        while (bands_.peek(0)) {
            int n = 0;
            // A page that opens inside a group first repeats that group's header, so it has that
            // much less room.
            double y = bodyTop_ + (continues() ? groupHeaderH() : 0);
            while (const Band* b = bands_.peek(0)) {
                // A band needs room for itself and every band chained to it by keepsWithNext. For
                // a last group of one row, the header, its detail and its footer all chain on to
                // the total, and the four have to fit together.
                double need = height(*b);
                for (size_t k = 0; keepsWithNext(k); ++k)
                    need += height(*bands_.peek(k + 1));
                // The first band on a page is placed even when it does not fit, so each page takes
                // at least one band and the loop always ends.
                if (n > 0 && y + need > bodyBottom_) break;
                // Only this band's own height is used up; the bands chained to it are checked
                // again when their turn comes.
                y += height(*b);
                ++n;
                bands_.pop();
            }
            // draw relies on these counts; it lays out exactly this many bands on each page and
            // never looks at heights again.
            perPage_.push_back(n);
        }
    }

    int pages() const { return int(perPage_.size()); }

    // The second pass: every page drawn.
    void draw(RowSource& src, QPdfWriter& w) {
        // paginate must have run first: the page count comes from it, and the source is read again
        // from its first row.
        bands_.reset(&src);
        QPainter p(&w);
        for (int page = 0; page < pages(); ++page) {
            if (page > 0) w.newPage();
            p.save();
            // Scales points to the writer's device units; at 300 dpi an A4 width of about 595
            // points spans about 2480 units, a factor of about 4.17.
            p.scale(w.width() / page_.width(), w.height() / page_.height());
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            // The fonts need the writer as their device, so they are made on the first page and
            // kept for the rest.
            if (!fonts_) fonts_.emplace(l_, &w);
            frame(p, page);
            double y = bodyTop_;
            // Matches the room paginate kept for the repeated group header.
            if (continues()) {
                groupHeader(p, bands_.peek(0)->group, true, y);
                y += groupHeaderH();
            }
            // Draws the bands paginate counted for this page, using them up from the queue.
            for (int n = 0; n < perPage_[size_t(page)]; ++n) {
                const Band& b = *bands_.peek(0);
                band(p, b, y);
                y += height(b);
                bands_.pop();
            }
            p.restore();
        }
    }

private:
    // The four kinds of band in a report: each group's header and footer, one detail band for each
    // row, and one total at the end.
    enum class Kind { GroupHeader, Detail, GroupFooter, Total };
    // A band's group value, its number and its cells, as bandText and band() use them.
    struct Band {
        Kind kind;
        QString group;
        qint64 count = 0; // detail: the row's number; footers: the count
        RowTexts cells;
    };

    // The bands of the rows, as the report makes them.
    class Bands {
    public:
        // Rewinds the source and clears the queue and the counts, so paginate and draw see the
        // same bands.
        void reset(RowSource* src) {
            src_ = src;
            src_->rewind();
            queue_.clear();
            started_ = ended_ = false;
            group_.clear();
            groupCount_ = total_ = 0;
        }
        // Reads rows until the queue holds band n, creating the bands each row starts; returns
        // null only once the rows and the closing bands are all used up.
        const Band* peek(size_t n) {
            while (queue_.size() <= n) {
                if (ended_) return nullptr;
                if (!src_->next(row_)) {
                    ended_ = true;
                    // At the end, the last group's footer, if any row came, and then always one
                    // Total carrying the row count.
                    if (started_) queue_.push_back({Kind::GroupFooter, group_, groupCount_, {}});
                    // The continue loops back to check the queue; ended_ then stops further
                    // reading.
                    queue_.push_back({Kind::Total, {}, total_, {}});
                    continue;
                }
                // The group value is the last text of each row, as printedColumns puts it.
                const QString g = row_.last();
                if (started_ && g != group_) {
                    queue_.push_back({Kind::GroupFooter, group_, groupCount_, {}});
                    groupCount_ = 0;
                }
                // A change of value closes the group before and opens a new one; rows with the
                // same name must be next to each other, which the query's ORDER BY provides.
                if (!started_ || g != group_) queue_.push_back({Kind::GroupHeader, g, 0, {}});
                started_ = true;
                group_ = g;
                // A detail band's count is the row's number from zero across the whole report, not
                // within its group, so the shading alternates across group breaks.
                queue_.push_back({Kind::Detail, g, total_, row_});
                ++groupCount_;
                ++total_;
            }
            // The pointer points into the deque, so it is good only until the next pop.
            return &queue_[n];
        }
        void pop() { queue_.pop_front(); }

    private:
        RowSource* src_ = nullptr;
        std::deque<Band> queue_;
        RowTexts row_;
        bool started_ = false, ended_ = false;
        QString group_;
        qint64 groupCount_ = 0, total_ = 0;
    };

    // A font and its metrics on the device, taken together.
    struct Font {
        QFont font;
        QFontMetricsF metrics;
        // Dividing by dpi/72 undoes the painter's scale to points; 9 points at 300 dpi asks for
        // 2.16, which the scale of 300/72 brings back to 9 on the page.
        Font(double points, double dpi, QPaintDevice* dev, bool bold = false, bool italic = false)
            : font(reports::reportFont(points * 72.0 / dpi, bold, italic)), metrics(font, dev) {}
    };
    // The six faces of the report; all of them take their size from the writer's logical dpi.
    struct Fonts {
        Font small, detail, heading, title, group, note;
        Fonts(const reports::ReportLayout& l, QPaintDevice* dev)
            : small(l.fontSize - 1, dev->logicalDpiY(), dev), detail(l.fontSize, dev->logicalDpiY(), dev),
              heading(l.fontSize, dev->logicalDpiY(), dev, true), title(14, dev->logicalDpiY(), dev, true),
              group(l.fontSize + 1, dev->logicalDpiY(), dev, true),
              note(l.fontSize, dev->logicalDpiY(), dev, false, true) {}
    };

    // Group headers are 1.9 lines, footers 1.5 and the total 2.2, while a detail band is one line.
    double groupHeaderH() const { return line_ * 1.9; }
    double height(const Band& b) const {
        switch (b.kind) {
        case Kind::GroupHeader:
            return groupHeaderH();
        case Kind::Detail:
            return line_;
        case Kind::GroupFooter:
            return line_ * 1.5;
        case Kind::Total:
            return line_ * 2.2;
        }
        return line_;
    }
    // Band n must share a page with the band after it when it is a group header, or when a footer
    // or the total follows it; the total itself keeps with nothing.
    bool keepsWithNext(size_t n) {
        const Band* b = bands_.peek(n);
        const Band* next = b ? bands_.peek(n + 1) : nullptr;
        if (!next) return false;
        // A header never ends a page on its own, without its first row.
        if (b->kind == Kind::GroupHeader) return true;
        // The last row of a group goes to the page of its footer, and the last footer to the page
        // of the total.
        return b->kind != Kind::Total && (next->kind == Kind::GroupFooter || next->kind == Kind::Total);
    }
    // True when the next band is a detail or a footer, that is, when a page would start inside a
    // group.
    bool continues() {
        const Band* b = bands_.peek(0);
        return b && (b->kind == Kind::Detail || b->kind == Kind::GroupFooter);
    }

    // Skips setting the font when it is the one set last; font_ remembers that font.
    void setFont(QPainter& p, const Font& f) {
        if (font_ != &f) p.setFont(f.font);
        font_ = &f;
    }
    // A line of text in a box, vertically centred; only a text not on the left is measured.
    static void text(QPainter& p, const Font& f, const QRectF& r, const QString& s, Qt::Alignment a) {
        // An empty text draws nothing, so placeholders left empty in the layout cost nothing.
        if (s.isEmpty()) return;
        double x = r.left();
        if (a & Qt::AlignRight)
            x = r.right() - f.metrics.horizontalAdvance(s);
        else if (a & Qt::AlignHCenter)
            x = r.left() + (r.width() - f.metrics.horizontalAdvance(s)) / 2;
        // The baseline is set so that the font's height sits centred in the box: top + (box height
        // - font height) / 2 + ascent.
        p.drawText(QPointF(x, r.top() + (r.height() - f.metrics.height()) / 2 + f.metrics.ascent()), s);
    }
    // {pages} needs the total, which is why the pages are counted in a pass before any is drawn.
    QString placed(QString s, int page) const {
        s.replace(QLatin1String("{title}"), l_.title);
        s.replace(QLatin1String("{date}"), date_);
        s.replace(QLatin1String("{time}"), time_);
        s.replace(QLatin1String("{page}"), QString::number(page + 1));
        s.replace(QLatin1String("{pages}"), QString::number(pages()));
        return s;
    }

    // Draws everything that repeats on each page: the header texts, the title and its rule, the
    // shaded headings strip, and the footer's rule and texts.
    void frame(QPainter& p, int page) {
        const Fonts& f = *fonts_;
        // Each page begins with a restored painter, so the cached font is forgotten and the first
        // text on the page sets its font again.
        font_ = nullptr;
        p.setPen(ink_);
        double y = content_.top();
        setFont(p, f.small);
        const QRectF hr(content_.left(), y, content_.width(), headerH_);
        text(p, f.small, hr, placed(l_.headerLeft, page), Qt::AlignLeft);
        text(p, f.small, hr, placed(l_.headerCenter, page), Qt::AlignHCenter);
        text(p, f.small, hr, placed(l_.headerRight, page), Qt::AlignRight);
        y += headerH_;
        setFont(p, f.title);
        p.setPen(accent_);
        text(p, f.title, QRectF(content_.left(), y, content_.width(), titleH_), l_.title, Qt::AlignLeft);
        y += titleH_;
        p.setPen(QPen(accent_, 1.2));
        p.drawLine(QPointF(content_.left(), y + 2), QPointF(content_.right(), y + 2));
        y += 6;
        // The headings strip is shaded across the full content width before the headings go on it.
        p.fillRect(QRectF(content_.left(), y, content_.width(), headingsH_), QColor(0xdc, 0xe3, 0xec));
        p.setPen(accent_);
        setFont(p, f.heading);
        for (int i = 0; i < headings_.size(); ++i) {
            // Each column's heading lines are centred on their own within the strip's height.
            double top = y + (headingsH_ - headings_[i].size() * line_) / 2;
            for (const QString& h : headings_[i]) {
                text(p, f.heading, QRectF(left_[i], top, cell_[i], line_), h, l_.columns[i].align);
                top += line_;
            }
        }
        const double fy = content_.bottom() - footerH_;
        p.setPen(QPen(QColor(0x90, 0x90, 0x90), 0.6));
        p.drawLine(QPointF(content_.left(), fy + 4), QPointF(content_.right(), fy + 4));
        p.setPen(ink_);
        setFont(p, f.small);
        const QRectF fr(content_.left(), fy + 6, content_.width(), footerH_ - 6);
        text(p, f.small, fr, placed(l_.footerLeft, page), Qt::AlignLeft);
        text(p, f.small, fr, placed(l_.footerCenter, page), Qt::AlignHCenter);
        text(p, f.small, fr, placed(l_.footerRight, page), Qt::AlignRight);
    }

    // A group with an empty value is printed as "(none)"; {count} is the row number for detail
    // bands and the row count for footers and the total.
    QString bandText(QString s, const Band& b) const {
        s.replace(QLatin1String("{value}"), b.group.isEmpty() ? QStringLiteral("(none)") : b.group);
        s.replace(QLatin1String("{count}"), QString::number(b.count));
        return s;
    }

    void groupHeader(QPainter& p, const QString& value, bool continued, double y) {
        const double h = groupHeaderH();
        p.setPen(accent_);
        setFont(p, fonts_->group);
        Band b{Kind::GroupHeader, value, 0, {}};
        // With no group header text in the layout, the bare value is printed.
        QString s = bandText(l_.groupHeader.isEmpty() ? QStringLiteral("{value}") : l_.groupHeader, b);
        if (continued) s += QStringLiteral(" (continued)");
        // The text sits low in the band, from 1.3 lines above its bottom to 0.1 line above it,
        // with the rule half a point above the bottom.
        text(p, fonts_->group, QRectF(content_.left(), y + h - line_ * 1.3, content_.width(), line_ * 1.2), s,
             Qt::AlignLeft);
        p.setPen(QPen(accent_, 0.6));
        p.drawLine(QPointF(content_.left(), y + h - 0.5), QPointF(content_.right(), y + h - 0.5));
    }

    // Draws one band at y; the heights it uses are those height() gives, the ones paginate laid
    // out with.
    void band(QPainter& p, const Band& b, double y) {
        const Fonts& f = *fonts_;
        switch (b.kind) {
        case Kind::Detail:
            // Odd row numbers are shaded, so the second, fourth and so on rows of the whole
            // report.
            if (b.count % 2 == 1)
                p.fillRect(QRectF(content_.left(), y, content_.width(), line_), QColor(0xf3, 0xf5, 0xf8));
            p.setPen(ink_);
            setFont(p, f.detail);
            for (int i = 0; i < left_.size(); ++i)
                text(p, f.detail, QRectF(left_[i], y, cell_[i], line_), b.cells[i], l_.columns[i].align);
            break;
        case Kind::GroupHeader:
            groupHeader(p, b.group, false, y);
            break;
        case Kind::GroupFooter:
            p.setPen(ink_);
            setFont(p, f.note);
            text(p, f.note, QRectF(content_.left(), y, content_.width(), line_ * 1.1),
                 bandText(l_.groupFooter, b), Qt::AlignRight);
            break;
        // The rule 3 points below the band's top, then the text in the rest of the band's 2.2
        // lines.
        case Kind::Total:
            p.setPen(QPen(accent_, 1));
            p.drawLine(QPointF(content_.left(), y + 3), QPointF(content_.right(), y + 3));
            p.setPen(accent_);
            setFont(p, f.group);
            text(p, f.group, QRectF(content_.left(), y + 4, content_.width(), line_ * 2.2 - 4),
                 bandText(l_.total, b), Qt::AlignRight);
            break;
        }
    }

    // Held by reference, so the layout must outlive this object.
    const reports::ReportLayout& l_;
    QSizeF page_;
    QRectF content_;
    double line_, titleH_, headerH_, footerH_, headingsH_, bodyTop_, bodyBottom_;
    QVector<double> left_, cell_;
    QVector<QStringList> headings_;
    QString date_, time_;
    const QColor ink_{0x20, 0x20, 0x20}, accent_{0x1f, 0x3a, 0x5f};
    // Empty until draw's first page, since the fonts need the writer.
    std::optional<Fonts> fonts_;
    // The font last set on the painter; it points into fonts_.
    const Font* font_ = nullptr;
    Bands bands_;
    // The number of bands on each page, filled in by paginate.
    std::vector<int> perPage_;
};

// The printed columns of the layout, then its group field, as places in the query's fields.
QVector<int> printedColumns(const reports::ReportLayout& l, const QStringList& fields) {
    QVector<int> out;
    auto find = [&](const QString& name) {
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].compare(name, Qt::CaseInsensitive) == 0) return i;
        // A column the query does not have stops the program, since qFatal does not return.
        qFatal("no field %s", qPrintable(name));
    };
    for (const reports::ReportColumn& c : l.columns)
        out << find(c.field);
    // The group field comes last, where Bands looks for it.
    out << find(l.groupField);
    return out;
}

// The caller owns the writer; the PDF is complete once the writer is deleted.
QPdfWriter* pdfWriter(const QString& file, const reports::ReportLayout& l) {
    auto* w = new QPdfWriter(file);
    w->setResolution(300);
    w->setTitle(l.title);
    w->setCreator(QStringLiteral("The Quorvale"));
    // No page margins, since BarePages places its margins itself in content_.
    w->setPageLayout(QPageLayout(QPageSize(l.pageSize), l.orientation, QMarginsF(0, 0, 0, 0)));
    return w;
}

// "Output Options" answers with the file or the preview; the preview notes when its first
// page is drawn and then counts the rest, as the preview window does while it shows.
class BenchWindows : public reports::ReportWindows {
public:
    // What the dialog answers each time it is asked; runOne fills it in before Execute.
    reports::OutputOptions options;
    Timer clock;
    double firstPage = 0, firstPageWall = 0, counted = 0;
    int pages = 0;
    // Answers without showing anything and always goes on.
    bool outputOptions(const QString&, reports::OutputOptions& o) override {
        o = options;
        return true;
    }
    // Shows nothing; the only thing it does is note the page count as the "Counting pages" phase
    // reports it.
    std::unique_ptr<reports::StatusWindow> status(const QString&) override {
        struct Quiet : reports::StatusWindow {
            int& pages;
            explicit Quiet(int& p) : pages(p) {}
            bool progress(const QString& phase, int n, qint64) override {
                // The count comes from every progress call of this phase, so the last one wins.
                if (phase == "Counting pages") pages = n;
                return true;
            }
        };
        return std::make_unique<Quiet>(pages);
    }
    // Draws page 0 into an image, as a preview would show it, and notes the time since the clock
    // started. It then counts the remaining pages 20 at a time until the document reports them all
    // counted.
    void preview(reports::ReportDocument& doc) override {
        QImage img(QSize(1100, 850), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        doc.drawPage(0, p);
        p.end();
        firstPage = clock.cpu();
        firstPageWall = clock.elapsed();
        // The loop relies on pagesCounted becoming true, and it does not return until it does.
        while (!doc.pagesCounted())
            doc.countPages(20);
        counted = clock.cpu();
        pages = doc.pageCount();
    }
};

// One line the driver reads: RESULT kind rows pages cpu-seconds wall-seconds peakMB more
void result(const char* kind, int rows, int pages, double cpu, double wall, double more = -1) {
    // Peak memory is read as the line is printed, so it covers the whole run up to here.
    std::printf("RESULT %s %d %d %.3f %.3f %ld %.3f\n", kind, rows, pages, cpu, wall, peakKb() / 1024, more);
    std::fflush(stdout);
}

// One kind of run in a process of its own: "limit", "baseline", "report" or "preview". Any other
// kind runs the report to a file but prints its result under the name "report".
int runOne(int rows, const QString& kind) {
    QDir().mkpath(dir());
    const QString file = dir() + QString("/log%1.db").arg(rows);
    // Settings read or written through XDG paths go into the bench directory rather than the
    // user's configuration.
    qputenv("XDG_CONFIG_HOME", (dir() + "/config").toUtf8());
    makeDatabase(file, rows);
    // The alias under which the report's query finds this database.
    admin::registerAlias("Corvane2003", file);
    // Must be set before the layout and BarePages are made, so the pages print the fixed date and
    // time.
    data::Clock::setInstance(std::make_shared<FixedClock>());
    const QString pdf = dir() + QString("/%1-%2.pdf").arg(kind).arg(rows);
    // The same layout is used by every kind, so the pages can be compared.
    const reports::ReportLayout layout = reports::ReportLayout::load(reports::resolveProjectFile(kProject));

    if (kind == "limit") {
        // The rows read raw, once, every text touched.
        const QString sql = data::Dialect::forDriver("QSQLITE")->translateLocalSql(kSql.join('\n'));
        sqlite3* h = nullptr;
        sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr);
        QStringList fields;
        // The field names are read from the prepared statement, so printedColumns can find the
        // layout's columns without a row being fetched.
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            fields << QString::fromUtf8(sqlite3_column_name(st, i));
        const QVector<int> columns = printedColumns(layout, fields);
        Timer t;
        t.start();
        size_t bytes = 0;
        // Every printed text is fetched, and their byte counts are added so the reads happen and
        // are checked.
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c : columns) {
                const unsigned char* s = sqlite3_column_text(st, c);
                bytes += s ? size_t(sqlite3_column_bytes(st, c)) : 0;
            }
        // "read" is returned on its own at the end as the read time.
        const double read = t.cpu(), readWall = t.elapsed();
        // The same rows held in memory (not timed), then the same drawing from them.
        sqlite3_reset(st);
        MemorySource memory;
        memory.width = int(columns.size());
        QVector<QString> cells(columns.size());
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < columns.size(); ++i) {
                const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, columns[i]));
                cells[i] = s ? QString::fromUtf8(s, sqlite3_column_bytes(st, columns[i])) : QString();
            }
            memory.add(cells);
        }
        sqlite3_finalize(st);
        sqlite3_close(h);
        // Starting the timer again leaves out the loading into memory; only the drawing is added
        // to the read time.
        t.start();
        BarePages pages(layout);
        pages.paginate(memory);
        std::unique_ptr<QPdfWriter> w(pdfWriter(pdf, layout));
        pages.draw(memory, *w);
        // Deleting the writer here closes the PDF while the timer still runs, so the time covers
        // writing the file too.
        w.reset();
        const double draw = t.cpu(), drawWall = t.elapsed();
        // No text read from a database that should have rows means the read failed; no RESULT line
        // is printed, so the driver reports the run as failed.
        if (bytes == 0 && rows > 0) return 1;
        result("limit", rows, pages.pages(), read + draw, readWall + drawWall, read);
        return 0;
    }

    // The same query, opened in the same way, for the baseline and for the report; the time to
    // open it is left out of both.
    data::Query query("Query1");
    query.SetDatabaseName("Corvane2003");
    query.SetSQL(kSql);
    query.Open();
    // For the report kinds this timer also counts the making of the connection and the project.
    Timer t;
    t.start();
    // Reads the rows through the data layer in both passes, as QuerySource does.
    if (kind == "baseline") {
        QStringList fields;
        for (const data::Field* f : query.fields())
            fields << f->FieldName();
        QuerySource source(query, printedColumns(layout, fields));
        BarePages pages(layout);
        pages.paginate(source);
        std::unique_ptr<QPdfWriter> w(pdfWriter(pdf, layout));
        pages.draw(source, *w);
        w.reset();
        result("baseline", rows, pages.pages(), t.cpu(), t.elapsed());
        return 0;
    }
    reports::DataConnection conn("RvQueryConnection1", &query);
    reports::Project project("RvProject1");
    project.SetProjectFile(kProject);
    // Answers the report's dialogs; its clock starts before Execute, so the preview's first-page
    // time covers all the set-up.
    auto windows = std::make_shared<BenchWindows>();
    windows->clock.start();
    windows->options.destination =
        kind == "preview" ? reports::Destination::Preview : reports::Destination::File;
    windows->options.fileName = pdf;
    // Must come before Execute, so that the report asks these windows.
    reports::setReportWindows(windows);
    // Runs the report as the menu would, to the PDF or into the preview.
    project.Execute();
    if (kind == "preview")
        result("preview", rows, windows->pages, windows->firstPage, windows->firstPageWall, windows->counted);
    else
        result("report", rows, windows->pages, t.cpu(), t.elapsed());
    return 0;
}

// One run's figures as runChild reads them from its RESULT line; all zero when the run failed.
struct Figures {
    int pages = 0;
    double cpu = 0, wall = 0, more = 0;
    long peakMb = 0;
};

Figures runChild(const QString& program, int rows, const QString& kind);

// The fastest of several runs: the machine's other work only ever slows a run down.
Figures bestOf(int runs, const QString& program, int rows, const QString& kind) {
    Figures best = runChild(program, rows, kind);
    for (int i = 1; i < runs; ++i) {
        const Figures f = runChild(program, rows, kind);
        // A run counts as fastest by its processor seconds, not by the time on the clock.
        if (f.cpu < best.cpu) best = f;
    }
    return best;
}

// Runs this program again with --one and waits as long as it takes; its errors go through to this
// process's stderr.
Figures runChild(const QString& program, int rows, const QString& kind) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, {"--one", QString::number(rows), kind});
    p.waitForFinished(-1);
    Figures f;
    // Finds the RESULT line anywhere in the output and takes its pages, processor and clock
    // seconds, megabytes and the last figure, which may be -1.
    static const QRegularExpression re("^RESULT \\S+ \\d+ (\\d+) ([\\d.]+) ([\\d.]+) (\\d+) ([-\\d.]+)",
                                       QRegularExpression::MultilineOption);
    const auto m = re.match(QString::fromUtf8(p.readAllStandardOutput()));
    // A run that printed no RESULT line gives all-zero figures.
    if (!m.hasMatch()) {
        std::fprintf(stderr, "%s at %d rows failed\n", qPrintable(kind), rows);
        return f;
    }
    f.pages = m.captured(1).toInt();
    f.cpu = m.captured(2).toDouble();
    f.wall = m.captured(3).toDouble();
    f.peakMb = m.captured(4).toLong();
    f.more = m.captured(5).toDouble();
    return f;
}

// The text of a PDF laid out as its pages show it.
QString pdfText(const QString& file) {
    QProcess p;
    // "-" makes pdftotext write the text to its output, where it is read.
    p.start("pdftotext", {"-layout", file, "-"});
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // A child run does one thing and returns its status; every other call is the driver.
    if (args.value(0) == "--one") return runOne(args.value(1).toInt(), args.value(2));
    // Without arguments the three sizes are run.
    if (args.isEmpty()) args = {"10000", "100000", "1000000"};
    // Processor seconds of each run (the ratios are of these); the clock's seconds beside them.
    std::printf("%8s %6s | %14s %14s %14s %7s | %7s %7s | %5s %5s | %10s %9s\n", "rows", "pages",
                "report cpu/wall", "base cpu/wall", "limit cpu/wall", "read", "x base", "x limit", "MB",
                "same", "1st page", "counted");
    for (const QString& n : args) {
        const int rows = n.toInt();
        // Above 100,000 rows a single run is made, since one run takes long.
        const int runs = rows > 100000 ? 1 : 3;
        const QString self = app.applicationFilePath();
        const Figures report = bestOf(runs, self, rows, "report");
        const Figures base = bestOf(runs, self, rows, "baseline");
        const Figures limit = bestOf(runs, self, rows, "limit");
        const Figures preview = bestOf(runs, self, rows, "preview");
        // The same pages: as many, and the same texts in the same places.
        const QString a = pdfText(dir() + QString("/report-%1.pdf").arg(rows));
        const QString b = pdfText(dir() + QString("/baseline-%1.pdf").arg(rows));
        const QString c = pdfText(dir() + QString("/limit-%1.pdf").arg(rows));
        // The pages match only when all three have the same count and the report's text is not
        // empty and equal to both others, page layout included.
        const bool same =
            report.pages == base.pages && base.pages == limit.pages && !a.isEmpty() && a == b && b == c;
        // The ratios divide the report's processor seconds by those of the baseline and of the
        // limit; the last two columns are the preview's first-page time and the processor time
        // when all its pages were counted.
        std::printf("%8d %6d | %6.2f /%6.2f %6.2f /%6.2f %6.2f /%6.2f %7.2f | %7.2f %7.2f | %5ld %5s | "
                    "%10.3f %9.2f\n",
                    rows, report.pages, report.cpu, report.wall, base.cpu, base.wall, limit.cpu, limit.wall,
                    limit.more, report.cpu / base.cpu, report.cpu / limit.cpu, report.peakMb,
                    same ? "yes" : "NO", preview.cpu, preview.more);
        std::fflush(stdout);
    }
    return 0;
}
