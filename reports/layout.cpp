/*
 * Turns a line-based project file into a ReportLayout: a fixed format line, then bracketed
 * sections whose lines are key = value pairs, except in [columns], where each line is a
 * pipe-separated column. Parser carries the file name and the current line, so every failure
 * leaves as one ReportError naming the place; load advances the line count, and checkColumnsFit
 * sets it itself to point at a column. Once every line is read, checkWhole applies the rules that
 * need the whole file, among them that a table's natural column widths fit the printable width,
 * and columnWidths later stretches those same widths to fill it.
 */
#include "reports/layout.h"
#include "reports/measure.h"
#include "reports/reporterror.h"
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTextStream>

namespace reports {

namespace {

struct Parser {
    QString file;
    int line = 0;
    // Reports the line held at the moment of the call, so a check made after reading names the
    // last line read unless it sets line first.
    [[noreturn]] void fail(const QString& what) const {
        throw ReportError(QStringLiteral("The reporting project \"%1\" is not valid (line %2): %3")
                              .arg(file)
                              .arg(line)
                              .arg(what));
    }
    double number(const QString& text, const QString& key) const {
        bool ok = false;
        const double v = text.toDouble(&ok);
        // Zero, negative and unreadable values are all refused, so "0" and "wide" both fail with
        // the key named.
        if (!ok || v <= 0) fail(QStringLiteral("%1 must be a positive number, not \"%2\"").arg(key, text));
        return v;
    }
};

// The points a table column needs: its characters of the detail font and the cell's padding.
QVector<double> naturalWidths(const ReportLayout& r) {
    // Widths count characters as wide as the detail font's zero; for example width 10 with a
    // 5-point zero needs 10 * 5 + 2 * 2 = 54 points.
    const double character = TextMeasure(reportFont(r.fontSize)).width(QStringLiteral("0"));
    QVector<double> widths;
    for (const ReportColumn& c : r.columns)
        widths << c.width * character + 2 * kCellPadding;
    return widths;
}

// Refuses a table whose columns need more room than the page gives, naming the first column
// that does not fit.
void checkColumnsFit(Parser& p, const ReportLayout& r) {
    const QVector<double> widths = naturalWidths(r);
    const double room = r.printableWidth();
    double used = 0;
    for (int i = 0; i < widths.size(); ++i) {
        used += widths[i];
        // The small tolerance keeps a sum that equals the room but for rounding from being
        // refused.
        if (used <= room + 1e-6) continue;
        p.line = r.columns[i].line;
        // Points to millimetres at 72 points and 25.4 mm to the inch: a Letter page's 540 points
        // between half-inch margins read as 190.5 mm.
        const double mm = 25.4 / 72;
        p.fail(QStringLiteral("the columns up to \"%1\" need %2 mm, more than the %3 mm between the "
                              "margins of the page")
                   .arg(r.columns[i].field)
                   .arg(used * mm, 0, 'f', 1)
                   .arg(room * mm, 0, 'f', 1));
    }
}

Qt::Alignment alignmentOf(const Parser& p, const QString& text) {
    const QString t = text.trimmed().toLower();
    // Case and surrounding spaces are ignored and a blank part means left, so "Right " is right
    // and "centre" equals "center".
    if (t.isEmpty() || t == QLatin1String("left")) return Qt::AlignLeft;
    if (t == QLatin1String("center") || t == QLatin1String("centre")) return Qt::AlignHCenter;
    if (t == QLatin1String("right")) return Qt::AlignRight;
    p.fail(QStringLiteral("unknown alignment \"%1\" (left, center or right)").arg(text.trimmed()));
}

// The sections of a project file and the keys each may hold.
const QHash<QString, QSet<QString>>& sectionKeys() {
    // Built once on first use; load checks lowercased section names and keys against it, and
    // [columns] lists no keys because its lines are not key = value pairs.
    static const QHash<QString, QSet<QString>> keys = {
        {QStringLiteral("report"),
         {QStringLiteral("title"), QStringLiteral("connection"), QStringLiteral("page"),
          QStringLiteral("margin"), QStringLiteral("font"), QStringLiteral("empty"),
          QStringLiteral("style")}},
        {QStringLiteral("header"),
         {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")}},
        {QStringLiteral("footer"),
         {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")}},
        {QStringLiteral("group"),
         {QStringLiteral("field"), QStringLiteral("header"), QStringLiteral("footer")}},
        {QStringLiteral("total"), {QStringLiteral("text")}},
        {QStringLiteral("columns"), {}},
    };
    return keys;
}

// A line of [columns]: field | heading | width | alignment.
ReportColumn readColumn(Parser& p, const QString& text) {
    const QStringList parts = text.split(u'|');
    if (parts.size() < 1 || parts.size() > 4)
        p.fail(QStringLiteral("a column reads: field | heading | width | alignment"));
    ReportColumn c;
    c.line = p.line;
    c.field = parts.value(0).trimmed();
    if (c.field.isEmpty()) p.fail(QStringLiteral("a column without a field"));
    // The heading falls back to the field only when the heading part is absent; a present but
    // blank part gives an empty heading.
    c.heading = parts.size() > 1 ? parts[1].trimmed() : c.field;
    // A blank width part keeps the default of 10; a given one must be positive.
    if (parts.size() > 2 && !parts[2].trimmed().isEmpty()) c.width = p.number(parts[2].trimmed(), "width");
    if (parts.size() > 3) c.align = alignmentOf(p, parts[3]);
    return c;
}

// page = <size> portrait|landscape
void readPage(Parser& p, const QString& value, ReportLayout& r) {
    // Case is ignored and runs of spaces count as one separator, so "A4  Landscape" reads as a4
    // and landscape.
    const QStringList w = value.toLower().split(u' ', Qt::SkipEmptyParts);
    if (w.size() != 2) p.fail(QStringLiteral("page reads: <size> portrait|landscape"));
    static const QHash<QString, QPageSize::PageSizeId> sizes = {
        {QStringLiteral("letter"), QPageSize::Letter},
        {QStringLiteral("legal"), QPageSize::Legal},
        {QStringLiteral("a4"), QPageSize::A4},
        {QStringLiteral("a5"), QPageSize::A5},
    };
    if (!sizes.contains(w[0]))
        p.fail(QStringLiteral("unknown page size \"%1\" (Letter, Legal, A4, A5)").arg(w[0]));
    r.pageSize = sizes.value(w[0]);
    if (w[1] == QLatin1String("portrait"))
        r.orientation = QPageLayout::Portrait;
    else if (w[1] == QLatin1String("landscape"))
        r.orientation = QPageLayout::Landscape;
    else
        p.fail(QStringLiteral("unknown orientation \"%1\" (portrait or landscape)").arg(w[1]));
}

// key = value of [report]
void readReportSetting(Parser& p, const QString& key, const QString& value, ReportLayout& r) {
    // Keys arrive lowercased and already checked against sectionKeys, so each one has a branch
    // here; a key given twice keeps its last value.
    if (key == QLatin1String("title"))
        r.title = value;
    else if (key == QLatin1String("connection"))
        r.connection = value;
    else if (key == QLatin1String("margin"))
        r.marginMm = p.number(value, key);
    else if (key == QLatin1String("font"))
        r.fontSize = p.number(value, key);
    else if (key == QLatin1String("empty"))
        r.emptyText = value;
    else if (key == QLatin1String("style")) {
        const QString v = value.toLower();
        if (v == QLatin1String("table"))
            r.style = ReportLayout::Style::Table;
        else if (v == QLatin1String("block"))
            r.style = ReportLayout::Style::Block;
        else
            p.fail(QStringLiteral("unknown style \"%1\" (table or block)").arg(value));
    } else if (key == QLatin1String("page")) {
        readPage(p, value, r);
    }
}

// key = value of any section but [columns]
void readSetting(Parser& p, const QString& section, const QString& key, const QString& value,
                 ReportLayout& r) {
    // The key is one of the section's allowed keys, so in [header] and [footer] any key other than
    // left or center is right, and in [group] any other than field or header is footer.
    if (section == QLatin1String("report")) {
        readReportSetting(p, key, value, r);
    } else if (section == QLatin1String("header") || section == QLatin1String("footer")) {
        const bool h = section == QLatin1String("header");
        QString& target = key == QLatin1String("left")     ? (h ? r.headerLeft : r.footerLeft)
                          : key == QLatin1String("center") ? (h ? r.headerCenter : r.footerCenter)
                                                           : (h ? r.headerRight : r.footerRight);
        target = value;
    } else if (section == QLatin1String("group")) {
        if (key == QLatin1String("field"))
            r.groupField = value;
        else if (key == QLatin1String("header"))
            r.groupHeader = value;
        else
            r.groupFooter = value;
    } else if (section == QLatin1String("total")) {
        r.total = value;
    }
}

// What the whole file must hold, once every line is read.
void checkWhole(Parser& p, const ReportLayout& r, bool grouped) {
    if (r.connection.isEmpty()) p.fail(QStringLiteral("[report] names no connection"));
    if (r.columns.isEmpty()) p.fail(QStringLiteral("[columns] lists no column"));
    if (r.style == ReportLayout::Style::Block)
        for (const ReportColumn& c : r.columns)
            if (c.width > 100) p.fail(QStringLiteral("a block cell is at most 100 wide (%1)").arg(c.field));
    // A [group] section must name its field; without the section an empty field is allowed.
    if (grouped && r.groupField.isEmpty()) p.fail(QStringLiteral("[group] names no field"));
    // Block style wraps its cells over lines of 100 units instead, so only table columns are
    // measured against the page.
    if (r.style == ReportLayout::Style::Table) checkColumnsFit(p, r);
}

} // namespace

ReportLayout ReportLayout::load(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw ReportError(
            QStringLiteral("The reporting project \"%1\" cannot be read: %2").arg(fileName, f.errorString()));
    ReportLayout r;
    r.fileName = fileName;
    Parser p{fileName};
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QString section;
    QSet<QString> seenSections;
    bool sawFormat = false;
    const auto& keys = sectionKeys();
    while (!in.atEnd()) {
        const QString raw = in.readLine();
        // Counted before blank and comment lines are skipped, so reported numbers match the file's
        // own lines.
        ++p.line;
        const QString text = raw.trimmed();
        // A comment must start its line; a '#' after other text stays part of the value.
        if (text.isEmpty() || text.startsWith(u'#')) continue;
        if (!sawFormat) {
            // The first line names the format, so that another kind of file is refused at once.
            if (text != QLatin1String("Quorvale report project 1"))
                p.fail(QStringLiteral("the first line must read \"Quorvale report project 1\""));
            sawFormat = true;
            continue;
        }
        if (text.startsWith(u'[')) {
            if (!text.endsWith(u']')) p.fail(QStringLiteral("a section name must end with \"]\""));
            // The brackets are stripped and the name trimmed and lowercased, so "[ Report ]" opens
            // report, while "[]" gives an empty name, refused as unknown.
            section = text.mid(1, text.size() - 2).trimmed().toLower();
            if (!keys.contains(section)) p.fail(QStringLiteral("unknown section [%1]").arg(section));
            if (seenSections.contains(section))
                p.fail(QStringLiteral("section [%1] appears twice").arg(section));
            seenSections.insert(section);
            continue;
        }
        if (section.isEmpty()) p.fail(QStringLiteral("a line before the first section"));
        if (section == QLatin1String("columns")) {
            // Column lines keep the file's order; an '=' in them is plain text.
            r.columns << readColumn(p, text);
            continue;
        }
        const int eq = text.indexOf(u'=');
        // eq is -1 without an '=' and 0 for an empty key, both refused; the value starts after the
        // first '=', so later ones stay in it.
        if (eq <= 0) p.fail(QStringLiteral("expected key = value"));
        const QString key = text.left(eq).trimmed().toLower();
        if (!keys.value(section).contains(key))
            p.fail(QStringLiteral("unknown key \"%1\" in [%2]").arg(key, section));
        readSetting(p, section, key, text.mid(eq + 1).trimmed(), r);
    }
    // A file holding only blanks and comments never reaches the format line.
    if (!sawFormat) p.fail(QStringLiteral("the file is empty"));
    // Whether [group] appeared at all, not whether it held keys, decides if its field is required.
    checkWhole(p, r, seenSections.contains(QStringLiteral("group")));
    return r;
}

double ReportLayout::printableWidth() const {
    // QPageSize gives the portrait size, so landscape swaps width and height before both margins
    // are taken off.
    QSizeF pts = QPageSize(pageSize).size(QPageSize::Point);
    if (orientation == QPageLayout::Landscape) pts.transpose();
    return pts.width() - 2 * marginMm * 72.0 / 25.4;
}

QVector<double> ReportLayout::columnWidths() const {
    QVector<double> widths = naturalWidths(*this);
    double total = 0;
    for (double w : widths)
        total += w;
    // For example natural widths totalling 400 points on 540 points of room scale each by 1.35; a
    // layout without columns gives an empty list and the guard avoids dividing by zero. Tables
    // that loaded passed checkColumnsFit, so their scale is not below 1 but for rounding.
    const double scale = total > 0 ? printableWidth() / total : 1;
    for (double& w : widths)
        w *= scale;
    return widths;
}

} // namespace reports
