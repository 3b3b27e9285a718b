/*
 * Turns the dataset's notifications into a window of rows for the grid's view. Each notification
 * becomes a Sync request; request() keeps the strongest one, and flush() runs it at once or,
 * inside beginBatch()/endBatch(), once at the end. A reload runs readWindow(), which calls
 * insertWindow() or browseWindow(), which call around() and FetchRows; show() then swaps in the
 * result and resets the model only when rows moved. A scroll goes through follow(), which only
 * moves current_ when the new current row is already held. lines_, current_ and insertAt_ are the
 * state every model method reads.
 */
#include "controls/db/gridrows.h"

#include "controls/application.h"
#include "controls/db/lookuplist.h"
#include <algorithm>

namespace controls {

namespace {

// Edit and Insert both hold a row whose field values may differ from what was read, so
// cellEditable() treats them alike.
bool isEditState(data::DataSetState s) {
    return s == data::DataSetState::Edit || s == data::DataSetState::Insert;
}

} // namespace

GridRows::GridRows(QObject* parent) : QAbstractTableModel(parent) {}

void GridRows::show(data::DataSource* source, const QVector<GridColumn>& columns) {
    stored_ = columns;
    // The same source is not set again; activeChanged() is called here so the new columns still
    // take effect and the window is read afresh.
    if (source == dataSource())
        activeChanged();
    else
        setDataSource(source); // tells activeChanged()
}

void GridRows::setCapacitySource(std::function<int()> capacity) {
    capacitySource_ = std::move(capacity);
    // The capacity is taken at once but the window is not read again; updateCapacity() does that
    // when the number changes.
    if (capacitySource_) capacity_ = capacitySource_();
}

void GridRows::updateCapacity() {
    if (!capacitySource_) return;
    const int cap = capacitySource_();
    // An unchanged capacity keeps the window as it is, so a resize that leaves room for the same
    // number of rows costs no FetchRows.
    if (cap == capacity_) return;
    capacity_ = cap;
    reload();
}

void GridRows::setReadOnly(bool on) {
    readOnly_ = on;
    // Every held row is refreshed so that views ask flags() again and offer or withdraw editable
    // cells; with no lines, rowsChanged() does nothing.
    rowsChanged(0, int(lines_.size()) - 1);
}

bool GridRows::canModify() const {
    const data::DataSet* ds = dataSet();
    return ds && ds->Active() && ds->CanModify() && !readOnly_;
}

bool GridRows::cellEditable(int column) const {
    const data::Field* f = fieldOf(column);
    // An AutoInc field is never typed into, whatever the other switches say.
    if (!f || f->ReadOnly() || f->dataType() == data::FieldType::AutoInc || !canModify()) return false;
    // Outside Edit and Insert, a cell is editable only when the data source's AutoEdit is on.
    return isEditState(dataSet()->State()) || dataSource()->AutoEdit();
}

void GridRows::endBatch() {
    // Nested batches count down; only the outermost endBatch() runs the collected request.
    if (--batch_ == 0) flush();
}

void GridRows::request(Sync s) {
    // Reload outranks Scroll by the enum's order. For example, Scroll then Reload within one batch
    // ends as Reload, and Reload then Scroll stays Reload.
    if (int(s) > int(pending_)) pending_ = s;
    if (batch_ == 0) flush();
}

void GridRows::flush() {
    const Sync s = pending_;
    // pending_ is cleared before acting, so a request made during the reload or follow below is
    // judged on its own and not merged into this one.
    pending_ = Sync::None;
    if (s == Sync::Reload)
        reload();
    else if (s == Sync::Scroll)
        follow();
}

void GridRows::showNewRowLast() {
    const data::DataSet* ds = dataSet();
    // Outside Insert there is no new row to place, so the call does nothing.
    if (!ds || ds->State() != data::DataSetState::Insert) return;
    // With appending_ set, insertWindow() reads the table's last rows and puts the blank row after
    // them.
    appending_ = true;
    insertAnchor_.clear();
    request(Sync::Reload);
}

// --- what the window shows ---

data::RowKey GridRows::keyOfRow(int row) const {
    // Blank lines (the new row, or the empty dataset's row) have no key, so they answer an empty
    // key, just like a row outside the window.
    if (row < 0 || row >= lines_.size() || lines_[row].blank) return {};
    return lines_[row].key;
}

int GridRows::rowOfKey(const data::RowKey& key) const {
    // Blank lines are skipped, so an empty key never matches the new row.
    for (int i = 0; i < lines_.size(); ++i)
        if (!lines_[i].blank && lines_[i].key == key) return i;
    return -1;
}

QString GridRows::text(int row, int column) const {
    if (row < 0 || row >= lines_.size() || column < 0 || column >= cols_.size()) return {};
    const int fi = cols_[column].fieldIndex;
    if (fi < 0) return {};
    const data::DataSet* ds = dataSet();
    // For example, while "Smith" is being changed to "Smyth", the current line shows "Smyth" from
    // the field, while its stored line still holds "Smith".
    if (row == current_ && ds && ds->Active() && fi < ds->fields().size()) return ds->fields()[fi]->Text();
    if (lines_[row].blank) return {};
    // A line with no values, such as browseWindow()'s line for the current key, reads as empty
    // text through value()'s default instead of going out of range.
    return dbctl::valueText(lines_[row].values.value(fi));
}

QString GridRows::columnTitle(int column) const { return cols_.value(column).title; }

data::Field* GridRows::fieldOf(int column) const {
    const data::DataSet* ds = dataSet();
    if (!ds || !ds->Active() || column < 0 || column >= cols_.size()) return nullptr;
    const int fi = cols_[column].fieldIndex;
    return fi >= 0 && fi < ds->fields().size() ? ds->fields()[fi] : nullptr;
}

void GridRows::setUserWidth(int column, int pixels) {
    // The width is stored negated: 120 pixels are kept as -120, which resolveColumns() carries
    // over when it resolves the same field again.
    if (column >= 0 && column < cols_.size()) cols_[column].column.width = -pixels;
}

// A flat table: any valid parent has no children.
int GridRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(lines_.size()); }

int GridRows::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(cols_.size());
}

QVariant GridRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // Each cell takes its column's horizontal alignment and is always centred vertically.
        return int(cols_[index.column()].column.alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant GridRows::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= cols_.size()) return {};
        switch (role) {
        case Qt::DisplayRole:
            return cols_[section].title;
        case Qt::TextAlignmentRole:
            return int(cols_[section].column.alignment | Qt::AlignVCenter);
        case Qt::FontRole:
            if (cols_[section].column.titleBold) {
                // A copy of titleFont_ is made bold, so the stored font stays as it was set.
                QFont f = titleFont_;
                f.setBold(true);
                return f;
            }
            return {};
        default:
            return {};
        }
    }
    if (role == Qt::DisplayRole) {
        // The marker of the current row: browsing, editing, or the new row.
        if (section != current_) return QString();
        const data::DataSet* ds = dataSet();
        const auto s = ds ? ds->State() : data::DataSetState::Inactive;
        // The marker is "*" while inserting, "I" while editing, and an arrow in any other state,
        // including a closed dataset.
        if (s == data::DataSetState::Insert) return QStringLiteral("*");
        if (s == data::DataSetState::Edit) return QStringLiteral("I");
        return QStringLiteral("\u25B6");
    }
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags GridRows::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the current row's cells can open an editor, since only that row shows the dataset's
    // fields.
    if (index.row() == current_ && cellEditable(index.column())) f |= Qt::ItemIsEditable;
    return f;
}

void GridRows::rowsChanged(int first, int last) {
    if (lines_.isEmpty() || cols_.isEmpty()) return;
    // Out-of-range rows are clamped. With 5 lines, (-1, 9) refreshes rows 0 to 4, so a call with
    // current_ at -1 refreshes row 0 and does not fail.
    first = std::clamp(first, 0, int(lines_.size()) - 1);
    last = std::clamp(last, 0, int(lines_.size()) - 1);
    emit dataChanged(index(first, 0), index(last, int(cols_.size()) - 1));
    // The vertical header is refreshed too, because the state marker lives there.
    emit headerDataChanged(Qt::Vertical, first, last);
}

// --- following the dataset ---

void GridRows::activeChanged() {
    const data::DataSet* ds = dataSet();
    // lastState_ is reset here so that stateChanged() compares against the newly opened dataset's
    // state.
    lastState_ = ds ? ds->State() : data::DataSetState::Inactive;
    appending_ = false;
    insertAnchor_.clear();
    // The columns are resolved inside the reset, so views see the column count and the rows change
    // together.
    beginResetModel();
    resolveColumns();
    lines_.clear();
    current_ = -1;
    insertAt_ = -1;
    endResetModel();
    // Asked after the columns are laid out: their widths may take room from the rows.
    if (capacitySource_) capacity_ = capacitySource_();
    reload();
}

void GridRows::stateChanged() {
    const data::DataSet* ds = dataSet();
    const auto now = ds ? ds->State() : data::DataSetState::Inactive;
    const auto before = lastState_;
    lastState_ = now;
    // On entering Insert, the row the insert began on becomes the anchor that the blank row stands
    // in front of; showNewRowLast() can still move the blank row to the end.
    if (now == data::DataSetState::Insert && before != data::DataSetState::Insert) {
        appending_ = false;
        // lastKey_ still holds the row that was current before Insert, since follow() and
        // browseWindow() set it only outside Insert.
        insertAnchor_ = lastKey_;
        request(Sync::Reload);
    } else if (now == data::DataSetState::Edit && before == data::DataSetState::Browse) {
        // Same row, now being edited: only the marker and the values change.
        rowsChanged(current_, current_);
    } else {
        // Leaving Insert, by post or cancel, ends the appended placement, while Insert to Insert
        // keeps it. Either way the window is read again, since rows may have come or gone.
        if (now != data::DataSetState::Insert) appending_ = false;
        request(Sync::Reload);
    }
}

void GridRows::recordChanged(data::Field*) {
    // A field change touches only the current row, the one that shows the live field text.
    if (current_ >= 0) rowsChanged(current_, current_);
}

void GridRows::dataSetScrolled() { request(Sync::Scroll); }

void GridRows::dataSetChanged() { request(Sync::Reload); }

void GridRows::resolveColumns() {
    QVector<Col> cols;
    const data::DataSet* ds = dataSet();
    const bool open = ds && ds->Active();
    QVector<GridColumn> wanted = stored_;
    // With no stored columns, each field gets a column in field order; a closed dataset then has
    // no columns.
    if (wanted.isEmpty() && open) {
        for (const data::Field* f : ds->fields()) {
            GridColumn c;
            c.field = f->FieldName();
            wanted.append(c);
        }
    }
    for (const GridColumn& c : wanted) {
        // A hidden column gets no Col, so the model's column numbers count only visible columns.
        if (!c.visible) continue;
        Col col;
        col.column = c;
        col.title = c.title.isEmpty() ? c.field : c.title;
        if (open) {
            // A field that is not found keeps fieldIndex -1, and its column shows empty text.
            if (const data::Field* f = ds->FindField(c.field)) col.fieldIndex = f->index();
        }
        // Keep a width the user set for the same column.
        for (const Col& old : cols_)
            if (old.column.field == c.field && old.column.width < 0) col.column.width = old.column.width;
        cols.append(col);
    }
    cols_ = cols;
}

// A move within the window only moves the current row; anything else reads it again.
void GridRows::follow() {
    data::DataSet* ds = dataSet();
    // In Insert the blank row's place depends on the whole window, and an empty dataset shows its
    // one blank row, so these cases always read the window again.
    if (!ds || !ds->Active() || ds->State() == data::DataSetState::Insert || ds->IsEmpty()) {
        reload();
        return;
    }
    const data::RowKey key = ds->CurrentKey();
    const int row = rowOfKey(key);
    // A key outside the window, or a window still holding a new row, needs a fresh read.
    if (row < 0 || insertAt_ >= 0) {
        reload();
        return;
    }
    lastKey_ = key;
    if (row != current_) {
        const int old = current_;
        current_ = row;
        // Both rows are refreshed so the marker leaves one and appears on the other; an old
        // current_ of -1 is clamped to row 0.
        rowsChanged(old, old);
        rowsChanged(row, row);
    }
    // The signal goes out even when the row did not move, so views put their current row back on
    // it.
    emit windowChanged();
}

QVector<GridRows::Line> GridRows::toLines(const QVector<data::Row>& rows, bool reverse) {
    QVector<Line> out;
    out.reserve(rows.size());
    for (const data::Row& r : rows)
        out.append({r.key, r.values(), false});
    // Rows read backward arrive nearest the key first; reversing them puts them in table order.
    if (reverse) std::reverse(out.begin(), out.end());
    return out;
}

void GridRows::around(data::DataSet& ds, const data::RowKey& key, int before, int total, QVector<Line>& above,
                      QVector<Line>& below) {
    // above asks for before rows read backward from the key, and below fills the rest of total
    // reading forward.
    above = before > 0 ? toLines(ds.FetchRows(key, false, before, false), true) : QVector<Line>();
    below = toLines(ds.FetchRows(key, true, total - int(above.size()), true), false);
    const int missing = total - int(above.size() + below.size());
    // Example: before 3, total 10, and only 4 rows from the key on, so above has 3, below has 4
    // and missing is 3. Because above came back full, 3 more rows are read backward from its top,
    // giving 6 above. A short above means the table begins there; when both reads are empty,
    // nothing more is read.
    if (missing > 0 && int(above.size()) == before && !(above.isEmpty() && below.isEmpty())) {
        const data::RowKey top = above.isEmpty() ? key : above.front().key;
        above = toLines(ds.FetchRows(top, false, missing, false), true) + above;
    }
}

GridRows::Window GridRows::insertWindow(data::DataSet& ds, int pos, int cap) {
    QVector<Line> above, below;
    if (appending_) {
        // An empty key read backward gives the last rows; one line of cap is kept for the new row.
        above = toLines(ds.FetchRows({}, false, cap - 1, false), true);
    } else if (!insertAnchor_.isEmpty()) {
        // cap-1 rows are read around the anchor, and the blank line then stands in front of it.
        // For example, with cap 10 and pos 4: up to 4 rows, the blank line, then the anchor and
        // the rows after it.
        around(ds, insertAnchor_, pos, cap - 1, above, below);
        if (!below.isEmpty() && below.front().key != insertAnchor_)
            below.clear(); // the anchor is gone: the new row stands last
    } else {
        // With no anchor, the first cap-1 rows follow the blank row.
        below = toLines(ds.FetchRows({}, true, cap - 1, false), false);
    }
    Window w;
    w.lines = above;
    w.insertAt = int(w.lines.size());
    // The new row is a blank line with neither key nor values; as the current row, text() fills it
    // from the fields.
    w.lines.append({{}, {}, true});
    w.lines += below;
    w.current = w.insertAt;
    return w;
}

GridRows::Window GridRows::browseWindow(data::DataSet& ds, int pos, int cap) {
    Window w;
    if (ds.IsEmpty()) {
        w.lines.append({{}, {}, true}); // an empty dataset still offers a row to type into
        w.current = 0;
        return w;
    }
    const data::RowKey key = ds.CurrentKey();
    QVector<Line> above, below;
    around(ds, key, pos, cap, above, below);
    // The current row is always in the window: when the forward read does not begin at its key, a
    // line with that key and no values is put in front.
    if (below.isEmpty() || below.front().key != key) below.prepend({key, {}, false}); // shown from the fields
    w.lines = above + below;
    w.current = int(above.size());
    // Surplus lines are dropped from the top while the current row is not first. For example, with
    // cap 5, 6 lines and current 3, one line goes and current becomes 2.
    while (w.lines.size() > cap && w.current > 0) {
        w.lines.removeFirst();
        --w.current;
    }
    // Whatever is still over the capacity is cut from the bottom; the current row is never cut.
    w.lines.resize(std::min<int>(int(w.lines.size()), std::max(cap, w.current + 1)));
    // The key is kept as the anchor for an insert that may begin from this row.
    lastKey_ = key;
    return w;
}

GridRows::Window GridRows::readWindow(data::DataSet& ds) {
    // A capacity below 1 still reads one row.
    const int cap = std::max(1, capacity_);
    // The current row keeps its place in the window where the table allows.
    const int pos = std::clamp(current_ < 0 ? 0 : current_, 0, cap - 1);
    Window w;
    runGuarded([&] {
        w = ds.State() == data::DataSetState::Insert ? insertWindow(ds, pos, cap)
                                                     : browseWindow(ds, pos, cap);
    });
    return w; // empty when the rows could not be read
}

void GridRows::reload() {
    data::DataSet* ds = dataSet();
    // A closed or missing dataset shows an empty window.
    show(ds && ds->Active() ? readWindow(*ds) : Window{});
}

void GridRows::show(const Window& w) {
    // Rows are compared by key and blank flag only; their values may differ and are refreshed in
    // place.
    bool same = w.lines.size() == lines_.size() && w.current == current_;
    for (int i = 0; same && i < w.lines.size(); ++i)
        same = w.lines[i].blank == lines_[i].blank && w.lines[i].key == lines_[i].key;
    if (same) {
        // The same rows in the same places: refresh in place, so an open editor stays.
        lines_ = w.lines;
        insertAt_ = w.insertAt;
        rowsChanged(0, int(w.lines.size()) - 1);
    } else {
        // Any other change resets the model, since rows moved and the indexes views hold would
        // point at other rows.
        beginResetModel();
        lines_ = w.lines;
        current_ = w.current;
        insertAt_ = w.insertAt;
        endResetModel();
    }
    emit windowChanged();
}

} // namespace controls
