// The dataset state machine: open/close, browse/edit/insert, the browse check, posting,
// and telling the data sources. The cursor itself is Table's or Query's.
#include "dataset.h"
#include "database.h"
#include "database_p.h"
#include "datasource.h"
#include "errors.h"

namespace data {

// The name is put in front of the dataset's error messages by raise().
DataSet::DataSet(QString name) : name_(std::move(name)) {}

// Closes nothing and fires no events. existing() never opens a database, so a dataset whose alias
// was never opened, or was closed, only detaches its sources. forgetDataSet drops this dataset
// from the running transaction's list of written datasets, so a later Rollback does not restore
// through it. The sources are walked on a copy, so calls that change sources_ do not disturb the
// loop.
DataSet::~DataSet() {
    // Program end or a window going away: no events, nothing posted. The cursor has been
    // closed by the subclass's destructor.
    if (Database* db = Database::existing(databaseName_)) db->forgetDataSet(this);
    const auto sources = sources_;
    for (DataSource* s : sources)
        s->setDataSet(nullptr);
}

// Always throws. An empty dataset name leaves the message bare; otherwise it reads "name:
// message".
void DataSet::raise(const QString& message, ErrorKind kind) const {
    throw DatabaseError(name_.isEmpty() ? message : name_ + ": " + message, kind).markFromDataSet();
}

void DataSet::requireActive() const {
    if (!Active()) raise("Cannot perform this operation on a closed dataset");
}

void DataSet::requireClosed() const {
    if (Active()) raise("Cannot perform this operation on an open dataset");
}

// Nothing is sent while controls are disabled; EnableControls catches the sources up afterwards.
// The loop walks a copy, and each source is checked again before it is called, so a source
// detached by an earlier source's callback is skipped rather than called.
template <class F> void DataSet::notify(F f) {
    if (controlsDisabled_ > 0) return;
    const auto sources = sources_;
    for (DataSource* s : sources)
        if (sources_.contains(s)) f(s);
}

// Changing the alias needs a closed dataset. It drops the cached Database pointer, and the next
// database() looks the new alias up.
void DataSet::SetDatabaseName(const QString& alias) {
    if (alias == databaseName_) return;
    requireClosed();
    databaseName_ = alias;
    database_ = nullptr;
}

// The Database pointer is cached and trusted while closedDatabases is unchanged. For example,
// cached at 3, a database closes and the counter reads 4, so the next call looks up again. The
// pointer is cleared first, so a throwing forAlias leaves no stale pointer. The counter is read
// before the lookup, so a close during forAlias forces another lookup next time.
Database* DataSet::database() const {
    if (databaseName_.isEmpty()) raise("No database alias is set");
    // (every operation asks: the alias is looked up once while its database stays open)
    if (!database_ || databaseSeen_ != closedDatabases) {
        database_ = nullptr;
        const quint64 seen = closedDatabases;
        database_ = &Database::forAlias(databaseName_);
        databaseSeen_ = seen;
    }
    return database_;
}

// --- fields -----------------------------------------------------------------------------

void DataSet::addFieldDef(const FieldDef& def) {
    // Fields declared this way replace whatever defineFields set. The first call clears those, and
    // later calls append; every call rebuilds all field objects.
    requireClosed();
    if (!declaredFields_) {
        fieldDefs_.clear();
        declaredFields_ = true;
    }
    fieldDefs_ << def;
    buildFieldObjects();
}

// Has no effect once fields were declared with addFieldDef. When names, types and sizes match
// position by position, and the objects already exist, the same Field objects are kept for the
// controls.
void DataSet::defineFields(const QVector<FieldDef>& defs) {
    if (declaredFields_) return;
    bool same = defs.size() == fieldDefs_.size();
    for (int i = 0; same && i < defs.size(); ++i)
        same = defs[i].fieldName == fieldDefs_[i].fieldName && defs[i].type == fieldDefs_[i].type &&
               defs[i].size == fieldDefs_[i].size;
    if (same && int(fieldObjs_.size()) == defs.size())
        return; // the controls keep the field objects they hold
    fieldDefs_ = defs;
    buildFieldObjects();
}

// Makes new Field objects for every definition and empties the current row. buffer_ and original_
// become nulls, one per field.
void DataSet::buildFieldObjects() {
    fieldObjs_.clear();
    fieldPtrs_.clear();
    for (int i = 0; i < fieldDefs_.size(); ++i) {
        fieldObjs_.push_back(std::make_unique<Field>(this, fieldDefs_[i], i));
        fieldPtrs_ << fieldObjs_.back().get();
    }
    pending_ = Row{};
    buffer_ = QVector<QVariant>(fieldDefs_.size());
    original_ = buffer_;
}

// Fields are matched by name without regard to case; the first match wins. It returns nullptr
// where FieldByName raises NoSuchField.
Field* DataSet::FindField(const QString& fieldName) const {
    for (Field* f : fieldPtrs_)
        if (f->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return f;
    return nullptr;
}

Field* DataSet::FieldByName(const QString& fieldName) const {
    Field* f = FindField(fieldName);
    if (!f) raise(QString("Field '%1' not found").arg(fieldName), ErrorKind::NoSuchField);
    return f;
}

Field* DataSet::fieldByComponentName(const QString& componentName) const {
    for (Field* f : fieldPtrs_)
        if (!f->name().isEmpty() && f->name().compare(componentName, Qt::CaseInsensitive) == 0) return f;
    return nullptr;
}

// A row taken from the cursor may still hold its values unmade in pending_. This turns them into
// buffer_ and original_ at first use, padded or cut to the field count. Every method that reads or
// writes buffer_ or original_ calls it first.
void DataSet::made() const {
    if (pending_.valuesMade()) return;
    buffer_ = pending_.values();
    if (buffer_.size() != fieldPtrs_.size()) // (resizing a shared copy would copy it)
        buffer_.resize(fieldPtrs_.size());
    original_ = buffer_;
    pending_ = Row{};
}

// The key is taken at once; the values wait in pending_ until made() needs them.
void DataSet::takeRow(const Row& row) {
    currentKey_ = row.key;
    if (!row.valuesMade()) {
        pending_ = row;
        return;
    }
    pending_ = Row{};
    buffer_ = row.values();
    if (buffer_.size() != fieldPtrs_.size()) // (resizing a shared copy would copy it)
        buffer_.resize(fieldPtrs_.size());
    original_ = buffer_;
}

QVariant DataSet::fieldValue(int index) const {
    made();
    if (index < 0 || index >= buffer_.size()) return {};
    return buffer_[index];
}

// Null or invalid input stays null. String values go through cutToCharacters with the field's
// size, and empty text (String or Memo) becomes null, so "" and null store alike. Other types pass
// unchanged.
QVariant DataSet::normalized(int index, const QVariant& value) const {
    if (value.isNull() || !value.isValid()) return {};
    const FieldDef& def = fieldDefs_[index];
    switch (def.type) {
    case FieldType::String: {
        const QString s = cutToCharacters(value.toString(), def.size);
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldType::Memo: {
        const QString s = value.toString();
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    default:
        return value;
    }
}

// An index outside the fields is ignored silently. Every call sets modified_, even for an
// unchanged value, so CheckBrowseMode will Post rather than Cancel.
void DataSet::setFieldValue(int index, const QVariant& value) {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        raise("Dataset not in edit or insert mode");
    made();
    if (index < 0 || index >= buffer_.size()) return;
    buffer_[index] = normalized(index, value);
    modified_ = true;
    Field* f = fieldPtrs_[index];
    notify([f](DataSource* s) { s->notifyRecordChanged(f); });
}

// --- state ------------------------------------------------------------------------------

void DataSet::setState(DataSetState s) {
    if (s == state_) return;
    state_ = s;
    notify([](DataSource* src) { src->notifyStateChanged(); });
}

// An event without a handler does nothing.
void DataSet::fire(DataSetEvent event) {
    const Handler& h = handlers_[size_t(event)];
    if (h) h(*this);
}

void DataSet::setEvent(DataSetEvent event, Handler handler) { handlers_[size_t(event)] = std::move(handler); }

void DataSet::notifyDataSetChanged() {
    notify([](DataSource* s) { s->notifyDataSetChanged(); });
}

// Leaves the dataset with no current row: empty key and a null value for each field.
void DataSet::clearRow() {
    hasRow_ = false;
    currentKey_.clear();
    pending_ = Row{};
    buffer_ = QVector<QVariant>(fieldPtrs_.size());
    original_ = buffer_;
}

// A scroll tells sources notifyScrolled and fires AfterScroll. Otherwise only
// notifyRecordChanged(nullptr) is sent, as Refresh uses.
void DataSet::setCurrent(const Row* row, bool scrolled) {
    if (row) {
        hasRow_ = true;
        takeRow(*row);
    } else {
        clearRow();
    }
    if (scrolled) {
        notify([](DataSource* s) { s->notifyScrolled(); });
        fire(DataSetEvent::AfterScroll);
    } else {
        notify([](DataSource* s) { s->notifyRecordChanged(nullptr); });
    }
}

void DataSet::moveTo(const Row* row, bool bof, bool eof, bool scrolled) {
    bof_ = bof;
    eof_ = eof;
    setCurrent(row, scrolled);
}

void DataSet::SetActive(bool on) {
    if (on)
        Open();
    else
        Close();
}

// The BeforeOpen handler may open the dataset itself, hence the second check. Field objects are
// rebuilt only when their count differs from the definitions, which openCursor may have set. If
// reading the first row fails, the cursor is closed again and the dataset stays inactive. state_
// is set directly, since notifyActiveChanged covers it; AfterScroll follows AfterOpen.
void DataSet::Open() {
    if (Active()) return;
    fire(DataSetEvent::BeforeOpen);
    if (Active()) return;
    openCursor();
    if (fieldObjs_.size() != size_t(fieldDefs_.size())) buildFieldObjects();
    Row r;
    bool ok = false;
    try {
        ok = readFirst(r);
    } catch (...) {
        closeCursor();
        throw;
    }
    state_ = DataSetState::Browse;
    modified_ = false;
    bof_ = true;
    eof_ = !ok;
    if (ok) {
        hasRow_ = true;
        takeRow(r);
    } else {
        clearRow();
    }
    notify([](DataSource* s) { s->notifyActiveChanged(); });
    fire(DataSetEvent::AfterOpen);
    fire(DataSetEvent::AfterScroll);
}

// The BeforeClose handler may close the dataset itself, hence the second check. Unposted edits or
// inserts are dropped without a Cancel event.
void DataSet::Close() {
    if (!Active()) return;
    fire(DataSetEvent::BeforeClose);
    if (!Active()) return;
    // a pending edit or insert is lost
    state_ = DataSetState::Inactive;
    modified_ = false;
    bof_ = eof_ = true;
    clearRow();
    closeCursor();
    notify([](DataSource* s) { s->notifyActiveChanged(); });
    fire(DataSetEvent::AfterClose);
}

// A dataset in insert counts as not empty, even with no stored row.
bool DataSet::IsEmpty() const { return Active() && !hasRow_ && state_ != DataSetState::Insert; }

// Counts by reading every row from the first, without moving the current row. The cost grows with
// the row count.
int DataSet::RecordCount() {
    requireActive();
    int n = 0;
    Row r;
    if (!readFirst(r)) return 0;
    do
        ++n;
    while (readNext(r.key, r));
    return n;
}

// Calls nest: only the call that brings the count to zero notifies, and an extra call at zero does
// nothing. Each source then gets active, state and dataset-changed notices, since any of them may
// have been missed.
void DataSet::EnableControls() {
    if (controlsDisabled_ == 0 || --controlsDisabled_ > 0) return;
    const auto sources = sources_;
    for (DataSource* s : sources) {
        s->notifyActiveChanged();
        s->notifyStateChanged();
        s->notifyDataSetChanged();
    }
}

void DataSet::attach(DataSource* source) {
    if (!sources_.contains(source)) sources_ << source;
}

void DataSet::detach(DataSource* source) { sources_.removeAll(source); }

// --- navigation ---------------------------------------------------------------------------

void DataSet::First() {
    requireActive();
    CheckBrowseMode();
    Row r;
    const bool ok = readFirst(r);
    bof_ = true;
    eof_ = !ok;
    setCurrent(ok ? &r : nullptr);
}

void DataSet::Last() {
    requireActive();
    CheckBrowseMode();
    Row r;
    const bool ok = readLast(r);
    bof_ = !ok;
    eof_ = true;
    setCurrent(ok ? &r : nullptr);
}

// Past the last row, the current row stays and eof_ is set. Sources hear of a scroll, but
// AfterScroll is not fired.
void DataSet::Next() {
    requireActive();
    CheckBrowseMode();
    if (eof_) return;
    Row r;
    if (hasRow_ && readNext(currentKey_, r)) {
        bof_ = eof_ = false;
        setCurrent(&r);
    } else {
        bof_ = false;
        eof_ = true;
        notify([](DataSource* s) { s->notifyScrolled(); }); // the navigator's buttons follow
    }
}

// Mirrors Next. Before the first row, bof_ is set and the current row stays.
void DataSet::Prior() {
    requireActive();
    CheckBrowseMode();
    if (bof_) return;
    Row r;
    if (hasRow_ && readPrior(currentKey_, r)) {
        bof_ = eof_ = false;
        setCurrent(&r);
    } else {
        bof_ = true;
        eof_ = false;
        notify([](DataSource* s) { s->notifyScrolled(); });
    }
}

// Stops early at either end. For example, MoveBy(3) with one row left: the first Next moves, the
// second sets eof_, and the loop ends.
void DataSet::MoveBy(int distance) {
    for (; distance > 0 && !eof_; --distance)
        Next();
    for (; distance < 0 && !bof_; ++distance)
        Prior();
}

// The row with the key, else the one after it, else the one before it.
bool DataSet::readNearest(const RowKey& key, Row& row) {
    return readRow(key, row) || readNext(key, row) || readPrior(key, row);
}

// Stays on the current row, or the nearest one if it is gone, else goes to the first row. bof_ and
// eof_ are both set only when no row is found.
void DataSet::Refresh() {
    requireActive();
    CheckBrowseMode();
    Row r;
    bool ok = hasRow_ ? readNearest(currentKey_, r) : false;
    if (!ok) ok = readFirst(r);
    bof_ = !ok;
    eof_ = !ok;
    setCurrent(ok ? &r : nullptr, false);
    notifyDataSetChanged();
    fire(DataSetEvent::AfterRefresh);
}

bool DataSet::GotoKey(const RowKey& key) {
    requireActive();
    CheckBrowseMode();
    Row r;
    if (!readRow(key, r)) return false;
    bof_ = eof_ = false;
    setCurrent(&r);
    return true;
}

// For text fields, empty text and null are equal. Numeric types compare as doubles, so a stored 3
// matches a wanted 3.0. Other types match on equal variants or equal text.
static bool sameValue(const Field* f, const QVariant& stored, const QVariant& wanted) {
    const bool storedNull = stored.isNull() || (f->isText() && stored.toString().isEmpty());
    const bool wantedNull = wanted.isNull() || (f->isText() && wanted.toString().isEmpty());
    if (storedNull || wantedNull) return storedNull == wantedNull;
    switch (f->dataType()) {
    case FieldType::String:
    case FieldType::Memo:
        return stored.toString() == wanted.toString();
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Float:
        return stored.toDouble() == wanted.toDouble();
    default:
        return stored == wanted || stored.toString() == wanted.toString();
    }
}

// A text value for a non-text field is converted through the field first. The search reads forward
// from the first row, one at a time, and leaves the position unchanged when nothing matches.
bool DataSet::Locate(const QString& fieldName, const QVariant& value) {
    requireActive();
    CheckBrowseMode();
    Field* f = FieldByName(fieldName);
    QVariant wanted = value;
    if (value.metaType().id() == QMetaType::QString && !f->isText())
        wanted = f->convertText(value.toString());
    Row r;
    bool ok = readFirst(r);
    while (ok && !sameValue(f, r.values().value(f->index()), wanted))
        ok = readNext(r.key, r);
    if (!ok) return false;
    bof_ = eof_ = false;
    setCurrent(&r);
    return true;
}

// --- editing ------------------------------------------------------------------------------

void DataSet::UpdateRecord() {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    notify([](DataSource* s) { s->notifyUpdateData(); });
}

// Leaves edit or insert by posting when anything was set, else cancelling.
void DataSet::CheckBrowseMode() {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    UpdateRecord();
    if (modified_)
        Post();
    else
        Cancel();
}

// An empty dataset starts an insert instead. If the row is gone, the dataset moves to the nearest
// row and raises Conflict.
void DataSet::Edit() {
    requireActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return;
    if (!CanModify()) raise("Cannot modify a read-only dataset");
    if (IsEmpty()) {
        Insert();
        return;
    }
    fire(DataSetEvent::BeforeEdit);
    // the row as it is stored now: the post compares against it, so an edit never
    // overwrites what another desk stored in between
    Row r;
    if (!readRow(currentKey_, r)) {
        Row n;
        const bool ok = readNearest(currentKey_, n);
        bof_ = eof_ = !ok;
        setCurrent(ok ? &n : nullptr);
        notifyDataSetChanged();
        throw EngineError("The row was deleted by another user since it was read.", ErrorKind::Conflict);
    }
    made();
    // Sized to the field count, so a different column count does not make the comparison below
    // report a change.
    r.values().resize(fieldPtrs_.size());
    const bool changed = r.values() != buffer_ || r.key != currentKey_;
    takeRow(r);
    modified_ = false;
    setState(DataSetState::Edit);
    if (changed) notify([](DataSource* s) { s->notifyRecordChanged(nullptr); });
    fire(DataSetEvent::AfterEdit);
}

// The current row is kept in rowBeforeInsert_, so Cancel can return to it.
void DataSet::Insert() {
    requireActive();
    CheckBrowseMode();
    if (!CanModify()) raise("Cannot modify a read-only dataset");
    fire(DataSetEvent::BeforeInsert);
    hadRowBeforeInsert_ = hasRow_;
    made();
    rowBeforeInsert_ = hasRow_ ? Row{currentKey_, original_} : Row{};
    buffer_ = QVector<QVariant>(fieldPtrs_.size());
    original_ = buffer_;
    modified_ = false;
    setState(DataSetState::Insert);
    notifyDataSetChanged();
    fire(DataSetEvent::AfterInsert);
    fire(DataSetEvent::AfterScroll);
}

void DataSet::focusControl(Field* field) {
    notify([field](DataSource* s) { s->notifyFocusControl(field); });
}

// The first required field left null gets focus and raises InvalidValue. An AutoInc field is
// exempt only while inserting.
void DataSet::checkRequired() {
    for (Field* f : fieldPtrs_) {
        if (!f->Required() || !f->IsNull()) continue;
        if (f->dataType() == FieldType::AutoInc && state_ == DataSetState::Insert)
            continue; // the engine numbers it
        f->FocusControl();
        throw DatabaseError(QString("Field '%1' must have a value").arg(f->FieldName()),
                            ErrorKind::InvalidValue);
    }
}

// noteWrite runs before the write, so a Rollback can restore this dataset's state from before its
// post.
void DataSet::Post() {
    requireActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        raise("Dataset not in edit or insert mode");
    UpdateRecord();
    fire(DataSetEvent::BeforePost);
    made();
    checkRequired();
    Database* db = database();
    if (db->InTransaction()) db->noteWrite(this);
    // a failure here leaves the row in edit or insert with its values
    RowKey key;
    if (state_ == DataSetState::Insert)
        key = insertRow(buffer_);
    else {
        updateRow(currentKey_, original_, buffer_);
        // Taken from the new values, since an update may change the key.
        key = rowKeyOf(currentKey_, buffer_);
    }
    // stored: re-read it as the engine keeps it
    state_ = DataSetState::Browse;
    modified_ = false;
    Row r;
    bool ok = false;
    // If the re-read fails, the row is already stored and the state is Browse, so sources are told
    // of the state before the error goes on.
    try {
        ok = readRow(key, r);
    } catch (...) {
        notify([](DataSource* s) { s->notifyStateChanged(); });
        throw;
    }
    if (ok) {
        bof_ = eof_ = false;
        hasRow_ = true;
        takeRow(r);
    } else {
        Row n;
        ok = readNearest(key, n);
        bof_ = eof_ = !ok;
        if (ok) {
            hasRow_ = true;
            takeRow(n);
        } else {
            clearRow();
        }
    }
    notify([](DataSource* s) { s->notifyStateChanged(); });
    notify([](DataSource* s) { s->notifyRecordChanged(nullptr); });
    notifyDataSetChanged();
    fire(DataSetEvent::AfterPost);
}

// Does nothing outside edit or insert. An insert returns to the row current before it; an edit
// restores the values read at Edit.
void DataSet::Cancel() {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    fire(DataSetEvent::BeforeCancel);
    const bool wasInsert = state_ == DataSetState::Insert;
    modified_ = false;
    if (wasInsert) {
        if (hadRowBeforeInsert_) {
            hasRow_ = true;
            takeRow(rowBeforeInsert_);
        } else {
            clearRow();
        }
    } else {
        made();
        buffer_ = original_;
    }
    setState(DataSetState::Browse);
    notify([](DataSource* s) { s->notifyRecordChanged(nullptr); });
    if (wasInsert) notifyDataSetChanged();
    fire(DataSetEvent::AfterCancel);
}

// In insert, deleting only cancels. After the delete the next row becomes current; at the end it
// is the row before, with eof_ set.
void DataSet::Delete() {
    requireActive();
    if (state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (IsEmpty()) raise("Cannot perform this operation on an empty dataset");
    if (!CanModify()) raise("Cannot modify a read-only dataset");
    fire(DataSetEvent::BeforeDelete);
    Database* db = database();
    if (db->InTransaction()) db->noteWrite(this);
    const RowKey old = currentKey_;
    made();
    deleteRow(old, original_);
    modified_ = false;
    state_ = DataSetState::Browse;
    Row r;
    bool ok = readNext(old, r);
    if (ok) {
        bof_ = eof_ = false;
    } else {
        ok = readPrior(old, r);
        bof_ = !ok;
        eof_ = true;
    }
    notify([](DataSource* s) { s->notifyStateChanged(); });
    setCurrent(ok ? &r : nullptr);
    notifyDataSetChanged();
    fire(DataSetEvent::AfterDelete);
}

// --- transactions ---------------------------------------------------------------------------

DataSet::Snapshot DataSet::snapshot() const {
    made();
    Snapshot s;
    s.state = state_;
    s.modified = modified_;
    s.bof = bof_;
    s.eof = eof_;
    s.key = currentKey_;
    s.buffer = buffer_;
    s.original = original_;
    s.hasRow = hasRow_;
    s.rowBeforeInsert = rowBeforeInsert_;
    s.hadRowBeforeInsert = hadRowBeforeInsert_;
    return s;
}

// Does nothing once the dataset is closed. The buffers are resized to the current field count, in
// case the fields were rebuilt since the snapshot.
void DataSet::restore(const Snapshot& s) {
    if (!Active()) return; // closed since: nothing to put back
    rowsChanged();
    state_ = s.state;
    modified_ = s.modified;
    bof_ = s.bof;
    eof_ = s.eof;
    currentKey_ = s.key;
    pending_ = Row{};
    buffer_ = s.buffer;
    original_ = s.original;
    buffer_.resize(fieldPtrs_.size());
    original_.resize(fieldPtrs_.size());
    hasRow_ = s.hasRow;
    rowBeforeInsert_ = s.rowBeforeInsert;
    hadRowBeforeInsert_ = s.hadRowBeforeInsert;
    notify([](DataSource* src) { src->notifyStateChanged(); });
    notify([](DataSource* src) { src->notifyRecordChanged(nullptr); });
    notifyDataSetChanged();
}

} // namespace data
