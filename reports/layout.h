#pragma once
// A report project as read from its file: the page, the bands and the columns of one report.
// The file format is described in doc/reports.md.
#include <QPageLayout>
#include <QString>
#include <QVector>

namespace reports {

struct ReportColumn {
    QString field;   // the connection's field name
    QString heading; // default: the field name
    // In characters of the detail font, each as wide as its digit zero; the columns are
    // widened alike to fill the printable width.
    double width = 10;
    Qt::Alignment align = Qt::AlignLeft;
    int line = 0; // the line of the project file that lists it
};

struct ReportLayout {
    QString fileName; // the file it was read from
    QString title;
    QString connection;
    QPageSize::PageSizeId pageSize = QPageSize::Letter;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double marginMm = 12.7;
    double fontSize = 9; // points of the detail lines
    // Table: one line per row under column headings. Block: one block per row, its columns
    // as labelled cells that run left to right over lines of 100 width units, long texts
    // wrapped within their cells.
    enum class Style { Table, Block };
    Style style = Style::Table;
    // Texts of the page header and footer: left, centre, right. Placeholders: {title},
    // {date}, {time}, {page}, {pages}.
    QString headerLeft, headerCenter, headerRight;
    QString footerLeft, footerCenter, footerRight;
    QVector<ReportColumn> columns;
    // Grouping: a new group starts when the field's value changes. {value}, {count}.
    QString groupField;
    QString groupHeader;
    QString groupFooter;
    QString total;     // {count}; empty: no total line
    QString emptyText; // shown when there are no rows

    // Reads a project file; raises ReportError with the file, line and fault, also when the
    // columns of a table do not fit between the page's margins.
    static ReportLayout load(const QString& fileName);

    double printableWidth() const; // points between the left and the right margin
    // Table style: the columns' widths in points, each holding its characters and the cell's
    // padding, widened alike to fill the printable width.
    QVector<double> columnWidths() const;
};

} // namespace reports
