/*
 * Creates the locator screen and the four boards for board tests, and reads back what a DBGrid
 * shows. The readers find a column by its shown title through titles(), so a title that changed
 * gives an "<no column ...>" text instead of a wrong column, and column() returns only stored
 * rows, never a grid's insert line.
 */
#include "boardtest.h"
#include "locator/employeeoutform.h"
#include "locator/inofficeform.h"
#include "locator/locatorform.h"
#include "locator/locatorform2.h"
#include "locator/updateform.h"
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include "data/dataset.h"

namespace boardtest {

void Desk::createWindows() {
    make<TUpdateForm>();
    make<TLocatorForm>();
    make<TLocatorForm2>();
    make<TInOfficeForm>();
    make<TEmployeeOutForm>();
}

QStringList titles(const controls::DBGrid* grid) {
    QStringList out;
    for (int c = 0; c < grid->shownColumnCount(); ++c)
        out << grid->columnTitle(c);
    return out;
}

int columnOf(const controls::DBGrid* grid, const QString& title) { return int(titles(grid).indexOf(title)); }

QStringList column(const controls::DBGrid* grid, const QString& title) {
    QStringList out;
    const int c = columnOf(grid, title);
    // A missing title gives one marker entry, so a comparison fails naming the title.
    if (c < 0) return {QStringLiteral("<no column %1>").arg(title)};
    const data::DataSet* ds = grid->dataSet();
    if (!ds || !ds->Active() || (ds->IsEmpty() && ds->State() != data::DataSetState::Insert))
        return {}; // the one blank line an empty grid offers is no row
    for (int r = 0; r < grid->shownRowCount(); ++r)
        if (!grid->isInsertRow(r)) out << grid->cellText(r, c);
    return out;
}

QString currentCell(const controls::DBGrid* grid, const QString& title) {
    const int c = columnOf(grid, title);
    return c < 0 ? QStringLiteral("<no column %1>").arg(title) : grid->cellText(grid->currentShownRow(), c);
}

} // namespace boardtest
