/*
 * Shows a window of a dataset's rows in a table view through a GridRows model, and moves the
 * dataset itself for every row move: keys, wheel, the grid's own scroll bar and clicks on other
 * rows. Each dataset operation goes through run(), which batches model updates and shows any
 * exception in the default error box. Cells are edited by a GridEditor that the GridDelegate
 * creates; the editor puts the dataset into edit, and the grid writes the editor's text into the
 * field itself. syncCurrentIndex keeps the view's current row on the dataset's current row, with
 * syncing_ stopping currentChanged from feeding that move back.
 */
#include "controls/db/dbgrid.h"

#include "controls/application.h"
#include "controls/db/fieldlink.h"
#include "controls/dialogs.h"
#include "data/editmask.h"
#include <QApplication>
#include <QHeaderView>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <algorithm>

namespace controls {
namespace dbctl {

// ------------------------------------------------------------------- the cell editor

class GridEditor : public QLineEdit {
public:
    // The grid is kept so that the editor can reach its model's field for the column and its
    // ensureEditing; the frameless line fills the cell.
    GridEditor(QWidget* parent, DBGrid* grid, int column) : QLineEdit(parent), grid_(grid), column_(column) {
        setFrame(false);
    }

    int column() const { return column_; }
    // Stays empty unless the column's field has edit mask text (set by createEditor).
    data::EditMask mask;
    // Set by the first setEditorData, so that later calls leave the typed text alone.
    bool loaded = false;

    int limit = 0; // characters, 0: none

    // With a mask, the value the mask stores for the shown text; without one, the plain text.
    QString pendingValue() const { return mask.isEmpty() ? text() : mask.storedValue(displayText()); }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (isEditingKey(e)) {
            const QString typed = e->text();
            // Only printable text can be refused: either a number field rejects it, or an unmasked
            // editor would pass its character limit once the selection gives way to the typed
            // text.
            const bool refused =
                isPrintableText(typed) &&
                ((isNumberField(grid_->model_->fieldOf(column_)) && !acceptsNumberText(typed)) ||
                 (mask.isEmpty() && overflowsLimit(text(), selectedText(), typed, limit)));
            if (refused) {
                beep();
                e->accept();
                return;
            }
            // An accepted editing key first puts the dataset into edit; when that fails
            // (read-only, no AutoEdit, or Edit raised), the key is swallowed so that the cell
            // never shows text the row will not take.
            if (!grid_->ensureEditing()) {
                e->accept();
                return;
            }
        }
        QLineEdit::keyPressEvent(e);
    }

    void mousePressEvent(QMouseEvent* e) override {
        QLineEdit::mousePressEvent(e);
        // The line places the cursor first; a plain left click is then moved by placeClickInMask,
        // while a shift-click, which extends the selection, is left as it is.
        if (e->button() == Qt::LeftButton && !(e->modifiers() & Qt::ShiftModifier))
            placeClickInMask(this, mask);
    }

private:
    DBGrid* grid_;
    int column_;
};

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        // Recorded in the grid's editor_ so that the grid can write it, drop it or forward keys to
        // it.
        auto* editor = new GridEditor(parent, grid_, index.column());
        if (const data::Field* f = grid_->model_->fieldOf(index.column())) {
            // Only string fields with a positive size get a limit; every other field keeps 0, no
            // limit.
            if (f->dataType() == data::FieldType::String && f->Size() > 0) editor->limit = f->Size();
            dbctl::limitCharacters(editor, [editor] { return editor->limit; });
            if (!f->EditMaskText().isEmpty()) {
                editor->mask = f->editMask();
                editor->setInputMask(editor->mask.qtInputMask());
            }
        }
        grid_->editor_ = editor;
        return editor;
    }

    // The editor is filled once, when it opens; later reloads of the row do not overwrite
    // what is being typed.
    void setEditorData(QWidget* w, const QModelIndex& index) const override {
        // Any widget other than a GridEditor is left untouched.
        auto* editor = dynamic_cast<GridEditor*>(w);
        if (!editor || editor->loaded) return;
        editor->loaded = true;
        const QString value = index.data(Qt::EditRole).toString();
        editor->setText(editor->mask.isEmpty() ? value : editor->mask.displayText(value));
        editor->setModified(false);
        editor->selectAll();
    }

    // The grid writes the cell itself (commitData), where the layer's errors are handled.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

private:
    DBGrid* grid_;
};

} // namespace dbctl

using dbctl::GridEditor;

namespace {

// Trimmed and case-insensitive: "center", "centre" and "tacenter" centre the column, "right" and
// "tarightjustify" align it right, and anything else, empty included, aligns it left.
Qt::Alignment alignmentOf(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == "center" || t == "centre" || t == "tacenter") return Qt::AlignHCenter;
    if (t == "right" || t == "tarightjustify") return Qt::AlignRight;
    return Qt::AlignLeft;
}

// done is set only after f returns, so an exception that runGuarded caught (and showed) makes this
// return false.
bool guardedRun(const std::function<void()>& f) {
    bool done = false;
    runGuarded([&] {
        f();
        done = true;
    });
    return done;
}

bool isEditState(data::DataSetState s) {
    return s == data::DataSetState::Edit || s == data::DataSetState::Insert;
}

// Shows the new row begun by Down on the last row after it, also when a handler of the
// dataset raises after the row is begun.
struct NewRowLast {
    GridRows* rows;
    // Runs whether Insert returns or throws, so the new row is shown after the last row in both
    // cases.
    ~NewRowLast() { rows->showNewRowLast(); }
};

} // namespace

// ------------------------------------------------------------------------------ DBGrid

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent), model_(new GridRows(this)), delegate_(new dbctl::GridDelegate(this)),
      bar_(new QScrollBar(Qt::Vertical, this)) {
    setModel(model_);
    setItemDelegate(delegate_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on the current row opens its cell at once (mouseReleaseEvent): the view's own
    // click-to-edit waits for a possible double click and drops the keys typed meanwhile.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::DoubleClicked);
    setTabKeyNavigation(false); // Tab leaves the grid, as in the rest of the window
    // The grid's own bar_ takes the place of the view's vertical scroll bar, since the model holds
    // only a window of rows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height: font height plus 6 pixels, which visibleRowCapacity divides into.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("\u25B6")) + 12);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    // syncing_ is true during a model reset, while applyColumnWidths resizes the sections, so
    // those resizes are not recorded as user widths.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // A width the user dragged stays for this column.
        if (!syncing_) model_->setUserWidth(section, size);
    });
    // A new window of rows: the editor of the old one goes first, and the columns lose
    // their widths with the reset.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        dropEditor();
        syncing_ = true;
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnWidths();
        syncing_ = false;
    });
    // A new window of rows moves the current index and the bar to the dataset's position.
    connect(model_, &GridRows::windowChanged, this, [this] {
        syncCurrentIndex();
        updateBar();
    });

    // The bar shows a position, not a row number: 0 at Bof, 4 at Eof, 2 anywhere between (see
    // updateBar).
    bar_->setRange(0, 4);
    bar_->setPageStep(1);
    bar_->setSingleStep(1);
    bar_->setFocusPolicy(Qt::NoFocus);
    connect(bar_, &QScrollBar::actionTriggered, this, &DBGrid::onBarAction);
    connect(bar_, &QScrollBar::sliderReleased, this, [this] {
        // Only a thumb released at an end reaches First or Last; a release in the middle moves
        // nothing, and updateBar puts the thumb back at 2.
        const int v = bar_->sliderPosition();
        if (v <= bar_->minimum())
            run([](data::DataSet& ds) { ds.First(); });
        else if (v >= bar_->maximum())
            run([](data::DataSet& ds) { ds.Last(); });
        updateBar();
    });
    // Disconnected first thing in the destructor, so focus changes during the teardown of the
    // children never reach onFocusChanged.
    focusConnection_ = connect(qApp, &QApplication::focusChanged, this, &DBGrid::onFocusChanged);
    model_->setTitleFont(horizontalHeader()->font());
    // The model asks the grid how many rows fit whenever it needs its capacity.
    model_->setCapacitySource([this] { return visibleRowCapacity(); });
    updateBar();
}

DBGrid::~DBGrid() { disconnect(focusConnection_); }

void DBGrid::bindData(const FormObjects& objects) {
    // Starts from the model's stored columns; a "columns" property replaces them and may arrive as
    // a QJsonArray, a QJsonValue holding an array, or a variant list.
    QVector<Column> columns = model_->storedColumns();
    const QVariant cols = property("columns");
    if (cols.isValid()) {
        if (cols.canConvert<QJsonArray>() && cols.typeId() == QMetaType::QJsonArray)
            columns = columnsFromJson(cols.value<QJsonArray>());
        else if (cols.typeId() == QMetaType::QJsonValue)
            columns = columnsFromJson(cols.toJsonValue().toArray());
        else
            columns = columnsFromJson(QJsonArray::fromVariantList(cols.toList()));
    }
    model_->setReadOnly(dbctl::boolProperty(this, "readOnly", false));
    data::DataSource* source = dbctl::sourceProperty(this, "dataSource", objects);
    setDataSource(source);
    model_->show(source, columns);
}

void DBGrid::bind(data::DataSource* source) {
    setDataSource(source);
    // Binding by code keeps the model's current columns.
    model_->setDataSource(source);
}

// Missing keys take defaults: visible true, titleBold false, width 0, left alignment; an entry
// that is not an object gives a column with an empty field.
QVector<DBGrid::Column> DBGrid::columnsFromJson(const QJsonArray& array) {
    QVector<Column> out;
    for (const QJsonValue& v : array) {
        const QJsonObject o = v.toObject();
        Column c;
        c.field = o.value("field").toString();
        c.title = o.value("title").toString();
        c.alignment = alignmentOf(o.value("alignment").toString());
        c.titleBold = o.value("titleBold").toBool(false);
        c.visible = o.value("visible").toBool(true);
        c.width = o.value("width").toInt(0);
        out.append(c);
    }
    return out;
}

// Keeps the model's current data source.
void DBGrid::setColumns(const QVector<Column>& columns) { model_->show(model_->dataSource(), columns); }

void DBGrid::setColumns(const QJsonArray& columns) { setColumns(columnsFromJson(columns)); }

void DBGrid::SetReadOnly(bool on) { model_->setReadOnly(on); }

// --- what the grid shows ---

int DBGrid::shownRowCount() const { return model_->rowCount(); }
int DBGrid::currentShownRow() const { return model_->currentRow(); }
int DBGrid::shownColumnCount() const { return model_->columnCount(); }
QString DBGrid::columnTitle(int column) const { return model_->columnTitle(column); }
QString DBGrid::cellText(int row, int column) const { return model_->text(row, column); }
bool DBGrid::isInsertRow(int row) const { return model_->isNewRow(row); }

// Example: a viewport 200 pixels high with 26-pixel rows gives 200 / 26 = 7 rows; the result is
// never below 1.
int DBGrid::visibleRowCapacity() const {
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    int height;
    if (isVisible() && !testAttribute(Qt::WA_PendingResizeEvent)) {
        height = viewport()->height();
    } else {
        // Not laid out yet (a window created hidden): what the stored size leaves for rows.
        height = contentsRect().height();
        if (!horizontalHeader()->isHidden()) height -= horizontalHeader()->sizeHint().height();
        // Columns wider than the grid will bring a horizontal scroll bar at the first showing;
        // count it now, so that showing does not change the capacity and re-read the rows.
        const int width = contentsRect().width() - verticalHeader()->sizeHint().width();
        // horizontalHeader()->length() is the sum of the section widths.
        if (horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && horizontalHeader()->length() > width)
            height -= horizontalScrollBar()->sizeHint().height();
    }
    return std::max(1, height / rowHeight);
}

// --- binding ---

bool DBGrid::ensureEditing() {
    // Checked in order: a model that cannot modify refuses; a dataset already in Edit or Insert
    // accepts; without AutoEdit it refuses; otherwise Edit runs under runGuarded, and the state
    // afterwards decides the result.
    data::DataSet* ds = dataSet();
    if (!model_->canModify()) return false;
    if (isEditState(ds->State())) return true;
    if (!dataSource()->AutoEdit()) return false;
    runGuarded([ds] { ds->Edit(); });
    return isEditState(ds->State());
}

// Returns false without running op when there is no active dataset. Because the exception is
// captured, endBatch always pairs with beginBatch, and the error box appears only after the model
// has caught up. Returns true only when op finished without throwing.
bool DBGrid::run(const std::function<void(data::DataSet&)>& op) {
    data::DataSet* ds = dataSet();
    if (!ds || !ds->Active()) return false;
    std::exception_ptr error;
    model_->beginBatch();
    try {
        op(*ds);
    } catch (...) {
        error = std::current_exception();
    }
    model_->endBatch();
    if (error) runGuarded([&] { std::rethrow_exception(error); }); // the default error box
    return !error;
}

// A negative width is pixels, so -90 gives 90 px. A positive width counts '0' characters; 0 takes
// the field's DisplayWidth, or 10 without a field. Example: 5 characters with a 7-pixel '0' give
// 5*7+8 = 43 px, raised to at least the title width plus 12 in the header font, bold when
// titleBold is set.
void DBGrid::applyColumnWidths() {
    const QFontMetrics cell = fontMetrics();
    for (int i = 0; i < model_->columnCount(); ++i) {
        const Column& c = model_->column(i);
        int px;
        if (c.width < 0) {
            px = -c.width;
        } else {
            int chars = c.width;
            if (chars <= 0) {
                const data::Field* f = model_->fieldOf(i);
                chars = f ? f->DisplayWidth() : 10;
            }
            px = chars * cell.horizontalAdvance(QLatin1Char('0')) + 8;
            QFont tf = horizontalHeader()->font();
            tf.setBold(c.titleBold);
            px = std::max(px, QFontMetrics(tf).horizontalAdvance(model_->columnTitle(i)) + 12);
        }
        horizontalHeader()->resizeSection(i, px);
    }
}

// --- keeping up with the rows ---

void DBGrid::dropEditor() {
    if (!editor_) return;
    QWidget* editor = editor_;
    const bool hadFocus = editor->hasFocus();
    // suppressCommit_ makes commitData write nothing and keeps closeEditor from taking this close
    // for an Esc; editor_ is cleared before the close.
    suppressCommit_ = true;
    editor_ = nullptr;
    if (hadFocus) setFocus(Qt::OtherFocusReason); // the editor's focus-out closes it (nothing written)
    // The editor may still be open when it never had the focus, so it is closed explicitly.
    if (indexWidget(currentIndex()) == editor || state() == QAbstractItemView::EditingState)
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    suppressCommit_ = false;
}

void DBGrid::syncCurrentIndex() {
    const int row = model_->currentRow();
    // Nothing to do when the dataset's row is not among the shown ones, or when there are no
    // columns.
    if (row < 0 || model_->columnCount() == 0) return;
    int col = currentIndex().isValid() ? currentIndex().column() : 0;
    col = std::clamp(col, 0, model_->columnCount() - 1);
    const QModelIndex idx = model_->index(row, col);
    // Already current and selected: re-setting the index would only repaint.
    if (currentIndex() == idx && selectionModel()->isRowSelected(idx.row(), {})) return;
    if (currentIndex().row() != row) dropEditor(); // it edits the row being left
    syncing_ = true;
    // syncing_ keeps currentChanged from queueing a gotoShownRow for this move.
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    syncing_ = false;
}

void DBGrid::updateBar() {
    const data::DataSet* ds = dataSet();
    // An inactive or empty dataset disables the bar and puts its thumb at 0.
    const bool active = ds && ds->Active() && !ds->IsEmpty();
    bar_->setEnabled(active);
    int v = 2;
    if (!active || ds->Bof())
        v = 0;
    else if (ds->Eof())
        v = 4;
    bar_->setSliderPosition(v);
    bar_->setValue(v);
}

// --- data::DataLink ---

void DBGrid::updateData() {
    // Unguarded here: an exception from the field reaches whoever asked the link for its data.
    if (editor_ && editor_->isModified()) writeEditor(editor_);
}

// Without a field the pending text is dropped. The mask is validated before SetAsString, and the
// modified flag is cleared only after both succeed, so a throw leaves the text pending for another
// try.
void DBGrid::writeEditor(GridEditor* editor) {
    data::Field* f = model_->fieldOf(editor->column());
    if (!f) {
        editor->setModified(false);
        return;
    }
    if (!editor->mask.isEmpty()) editor->mask.validate(editor->displayText());
    f->SetAsString(editor->pendingValue());
    editor->setModified(false);
}

// --- editing in place ---

bool DBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Cells open only on the dataset's current row.
    if (!index.isValid() || index.row() != model_->currentRow()) return false;
    return QTableView::edit(index, trigger, event);
}

void DBGrid::commitData(QWidget* editor) {
    if (suppressCommit_) return;
    auto* e = dynamic_cast<GridEditor*>(editor);
    if (!e || !e->isModified()) return;
    // closeEditor, which the view calls next, reads commitFailed_.
    commitFailed_ = !guardedRun([&] { writeEditor(e); });
}

void DBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    auto* e = dynamic_cast<GridEditor*>(editor);
    if (commitFailed_ && !suppressCommit_) {
        // The cell's text was refused: the editor stays, selected, for the user to mend.
        commitFailed_ = false;
        if (e) {
            e->setFocus(Qt::OtherFocusReason);
            e->selectAll();
        }
        return;
    }
    commitFailed_ = false;
    // RevertModelCache is the hint the delegate gives for Esc; a close made by dropEditor never
    // counts as an escape.
    const bool escaped = hint == QAbstractItemDelegate::RevertModelCache && !suppressCommit_;
    const bool typed = e && e->isModified();
    if (editor_ == e) editor_ = nullptr;
    // Tab moves the focus on from the grid instead of moving to the next cell.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        // Tab in a cell leaves the grid, as Tab on the grid does.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
        return;
    }
    QTableView::closeEditor(editor, hint);
    // Esc on a cell with nothing typed abandons the row's edit or the new row.
    if (escaped && !typed) {
        data::DataSet* ds = dataSet();
        if (ds && ds->Active() && isEditState(ds->State())) run([](data::DataSet& d) { d.Cancel(); });
    }
}

// --- moving ---

void DBGrid::gotoShownRow(int row) {
    if (row == model_->currentRow()) return;
    const data::RowKey key = model_->keyOfRow(row);
    // keyOfRow gives an empty key for a row that is out of range or blank.
    if (key.isEmpty()) return; // no such row, or a blank one
    run([&](data::DataSet& ds) { ds.GotoKey(key); });
    syncCurrentIndex();
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Moves made by syncCurrentIndex, or to the row the dataset is already on, need no dataset
    // move.
    if (syncing_ || !current.isValid() || current.row() == model_->currentRow()) return;
    // The view moved to another row on its own: move the dataset there afterwards (never
    // from inside the selection change).
    const int row = current.row();
    // Queued: moving the dataset resets the model, which must not happen inside the view's
    // selection change.
    QMetaObject::invokeMethod(
        this, [this, row] { gotoShownRow(row); }, Qt::QueuedConnection);
}

QModelIndex DBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex cur = currentIndex();
    switch (action) {
    case MoveUp:
    case MoveDown:
    case MovePageUp:
    case MovePageDown:
        // The view itself never changes rows; plain keys move the dataset in keyPressEvent, and
        // modified ones end here and stay put.
        return cur; // rows are moved through the dataset (keyPressEvent)
    case MoveNext:
    case MovePrevious: {
        if (!cur.isValid()) return cur;
        const int step = action == MoveNext ? 1 : -1;
        for (int c = cur.column() + step; c >= 0 && c < model_->columnCount(); c += step)
            if (!isColumnHidden(c)) return model_->index(cur.row(), c);
        return cur;
    }
    case MoveHome:
    case MoveEnd:
        if (cur.isValid())
            return model_->index(cur.row(), action == MoveHome ? 0 : model_->columnCount() - 1);
        return cur;
    default:
        // Ctrl is removed, so that Ctrl+Home and Ctrl+End in the view never move the row.
        return QTableView::moveCursor(action, modifiers & ~Qt::ControlModifier);
    }
}

// Typed letters never jump to a row; they reach the edit triggers instead.
void DBGrid::keyboardSearch(const QString&) {}

void DBGrid::keyPressEvent(QKeyEvent* e) {
    data::DataSet* ds = dataSet();
    if (!ds || !ds->Active()) {
        QTableView::keyPressEvent(e);
        return;
    }
    // The keypad flag is ignored, so keypad arrows count as plain keys.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    const bool plain = mods == Qt::NoModifier;
    // A new row nothing has been typed into, neither in the dataset nor in an open cell.
    const auto untouchedInsert = [&] {
        return ds->State() == data::DataSetState::Insert && !ds->Modified() &&
               !(editor_ && editor_->isModified());
    };
    switch (e->key()) {
    case Qt::Key_Up:
        if (!plain) break;
        e->accept();
        // Up on an untouched new row drops that row rather than moving above it.
        if (untouchedInsert())
            run([](data::DataSet& d) { d.Cancel(); });
        else
            run([](data::DataSet& d) { d.Prior(); });
        return;
    case Qt::Key_Down:
        if (!plain) break;
        e->accept();
        if (untouchedInsert() && model_->newRowIsLast()) return; // already on the appended row
        run([&](data::DataSet& d) {
            d.CheckBrowseMode(); // the row being left is written (or dropped) first
            const data::RowKey before = d.CurrentKey();
            d.Next();
            // Past the last row: a new, empty row after it.
            if (d.Eof() && d.CurrentKey() == before && d.State() == data::DataSetState::Browse &&
                model_->canModify()) {
                const NewRowLast last{model_};
                d.Insert();
            }
        });
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (!plain) break;
        e->accept();
        // A page is the model's row capacity, at least 1.
        const int n = std::max(1, model_->capacity());
        run([&](data::DataSet& d) { d.MoveBy(e->key() == Qt::Key_PageUp ? -n : n); });
        return;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!ctrl) break;
        e->accept();
        if (e->key() == Qt::Key_Home)
            run([](data::DataSet& d) { d.First(); });
        else
            run([](data::DataSet& d) { d.Last(); });
        return;
    case Qt::Key_Insert:
        if (!plain) break;
        e->accept();
        if (model_->canModify()) run([](data::DataSet& d) { d.Insert(); });
        return;
    case Qt::Key_Delete:
        if (!ctrl) break;
        e->accept();
        // Only when there is a row, or a new row to drop; the confirmation runs inside run, and
        // only OK deletes.
        if (model_->canModify() && (!ds->IsEmpty() || ds->State() == data::DataSetState::Insert)) {
            run([](data::DataSet& d) {
                if (MessageDlg(QStringLiteral("Delete record?"), MsgDlgType::Confirmation,
                               MsgButtons::OKCancel) == ModalResult::OK)
                    d.Delete();
            });
        }
        return;
    case Qt::Key_Escape:
        if (!plain) break;
        if (isEditState(ds->State())) {
            e->accept();
            run([](data::DataSet& d) { d.Cancel(); });
            return;
        }
        // Ignored, so that Esc outside an edit reaches the window.
        e->ignore();
        return;
    default:
        break;
    }
    // A key that comes to the grid while its cell is open (the focus went back to the grid
    // meanwhile) goes on to the cell, not lost.
    if (editor_ && editor_->isVisible() && dbctl::isEditingKey(e)) {
        editor_->setFocus(Qt::OtherFocusReason);
        QCoreApplication::sendEvent(editor_, e);
        return;
    }
    QTableView::keyPressEvent(e);
}

void DBGrid::mousePressEvent(QMouseEvent* e) {
    const QModelIndex idx = indexAt(e->position().toPoint());
    // An empty key (no cell, or a blank row) falls through to the view.
    const data::RowKey key = idx.isValid() ? model_->keyOfRow(idx.row()) : data::RowKey();
    if (idx.row() != model_->currentRow() && !key.isEmpty()) {
        // Pending cell text is written first; if it is refused, the click is dropped and the
        // editor stays.
        if (editor_ && editor_->isModified() && !guardedRun([&] { writeEditor(editor_); })) {
            e->accept();
            return;
        }
        const int column = idx.column();
        bool moved = false;
        // GotoKey may refuse the move, and so may an exception that run shows; the click then does
        // nothing more.
        run([&](data::DataSet& d) { moved = d.GotoKey(key); });
        if (!moved) {
            e->accept();
            return;
        }
        if (model_->currentRow() >= 0) {
            syncing_ = true;
            // The clicked column becomes current on the new row.
            selectionModel()->setCurrentIndex(model_->index(model_->currentRow(), column),
                                              QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
            syncing_ = false;
        }
        // A click that moves to another row only moves there: handing the press to the view
        // now would find the row selected and arm its delayed click-to-edit, which would
        // swallow the keys typed next and open an editor by itself.
        pressMovedRow_ = true;
        setFocus(Qt::MouseFocusReason);
        e->accept();
        return;
    }
    pressMovedRow_ = false;
    // A plain click on a cell of the current row, with no cell open, opens that cell.
    pressedCell_ = QPersistentModelIndex();
    // Remembered so that a release on the same cell opens it at once.
    if (e->button() == Qt::LeftButton && e->modifiers() == Qt::NoModifier && idx.isValid() &&
        idx.row() == model_->currentRow() && state() != QAbstractItemView::EditingState)
        pressedCell_ = idx;
    QTableView::mousePressEvent(e);
}

void DBGrid::mouseReleaseEvent(QMouseEvent* e) {
    if (pressMovedRow_) {
        pressMovedRow_ = false;
        e->accept();
        return;
    }
    const QModelIndex pressed = pressedCell_;
    pressedCell_ = QPersistentModelIndex();
    QTableView::mouseReleaseEvent(e);
    const QModelIndex idx = indexAt(e->position().toPoint());
    // Opens the cell only when the press and the release hit the same cell and no editor is open.
    if (e->button() == Qt::LeftButton && pressed.isValid() && idx == pressed &&
        state() != QAbstractItemView::EditingState)
        edit(idx, QAbstractItemView::AllEditTriggers, nullptr);
}

void DBGrid::wheelEvent(QWheelEvent* e) {
    // Angle deltas add up to 120 per step. Example: deltas of 60 and 60 make one step; -200 gives
    // -1 step, keeping -80. Rolling forward (positive) moves back with MoveBy(-steps).
    wheelRest_ += e->angleDelta().y();
    const int steps = wheelRest_ / 120;
    wheelRest_ -= steps * 120;
    e->accept();
    if (steps != 0) run([steps](data::DataSet& d) { d.MoveBy(-steps); });
}

void DBGrid::onBarAction(int action) {
    // A page step on the bar is the row capacity, as PageUp and PageDown are.
    const int n = std::max(1, model_->capacity());
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        run([](data::DataSet& d) { d.Next(); });
        break;
    case QAbstractSlider::SliderSingleStepSub:
        run([](data::DataSet& d) { d.Prior(); });
        break;
    case QAbstractSlider::SliderPageStepAdd:
        run([n](data::DataSet& d) { d.MoveBy(n); });
        break;
    case QAbstractSlider::SliderPageStepSub:
        run([n](data::DataSet& d) { d.MoveBy(-n); });
        break;
    case QAbstractSlider::SliderToMinimum:
        run([](data::DataSet& d) { d.First(); });
        break;
    case QAbstractSlider::SliderToMaximum:
        run([](data::DataSet& d) { d.Last(); });
        break;
    default:
        return; // dragging: decided when released
    }
    updateBar();
}

// Leaving the grid for another control of the window drops a new row nothing was typed
// into; what was typed into a cell was written into the row when its editor closed.
void DBGrid::onFocusChanged(QWidget* old, QWidget* now) {
    // Only focus moves within the grid's window count, and only those from inside the grid to
    // outside it.
    if (!old || !now || now->window() != window()) return;
    const bool wasIn = old == this || isAncestorOf(old);
    const bool isIn = now == this || isAncestorOf(now);
    if (!wasIn || isIn) return;
    data::DataSet* ds = dataSet();
    if (!ds || !ds->Active()) return;
    if (ds->State() == data::DataSetState::Insert && !ds->Modified() && !(editor_ && editor_->isModified()))
        run([](data::DataSet& d) { d.Cancel(); });
}

// --- geometry ---

void DBGrid::changeEvent(QEvent* e) {
    QTableView::changeEvent(e);
    // The model is given the header's new font for the titles.
    if (e->type() == QEvent::FontChange) model_->setTitleFont(horizontalHeader()->font());
}

void DBGrid::updateGeometries() {
    // setViewportMargins below triggers geometry updates again; inGeometry_ turns these into
    // no-ops.
    if (inGeometry_) return;
    inGeometry_ = true;
    QTableView::updateGeometries();
    // Room for the grid's own row bar on the right of the rows.
    const int w = bar_->sizeHint().width();
    const QMargins m = viewportMargins();
    // The right margin makes room for the bar's width.
    if (m.right() != w) setViewportMargins(m.left(), m.top(), w, m.bottom());
    const QRect vg = viewport()->geometry();
    // The header height is the gap between the top of the viewport and the contents, or 0 when the
    // header is hidden.
    const int hh = horizontalHeader()->isHidden() ? 0 : vg.top() - contentsRect().top();
    horizontalHeader()->setGeometry(vg.left(), vg.top() - hh, vg.width(), hh);
    // The bar runs down the right of the viewport, from the header's top to the last row.
    bar_->setGeometry(vg.right() + 1, vg.top() - hh, w, vg.height() + hh);
    bar_->show();
    inGeometry_ = false;
}

void DBGrid::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    // Resizes caused inside updateGeometries do not recount the capacity.
    if (!inGeometry_) model_->updateCapacity();
}

void DBGrid::showEvent(QShowEvent* e) {
    QTableView::showEvent(e);
    // The first showing lays out the real viewport, which may change the capacity that
    // visibleRowCapacity estimated before.
    model_->updateCapacity();
}

bool DBGrid::viewportEvent(QEvent* e) {
    const bool r = QTableView::viewportEvent(e);
    // A viewport resize, like a resize of the grid, recounts how many rows fit.
    if (e->type() == QEvent::Resize && !inGeometry_) model_->updateCapacity();
    return r;
}

} // namespace controls
