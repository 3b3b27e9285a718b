/*
 * Helpers shared by data-aware text controls: reading stored properties with fallbacks,
 * character-based length limits, sorting keys into edits and non-edits, and carrying a cursor or
 * selection across a text change. FieldBinding finds a field by name in the source's active
 * dataset and decides whether the control may modify or type. It enters edit only through the
 * source's AutoEdit. TextFieldLink holds the pending flag modified_ and reloads the control on
 * DataLink callbacks. Pending text reaches the field through UpdateRecord and storePending, on
 * updateData or on focus loss. A refused write refocuses the control and rethrows.
 */
#include "controls/db/fieldlink.h"

#include "controls/application.h"
#include "controls/formobjects.h"
#include "data/dataset.h"
#include "data/formatsettings.h"
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QKeySequence>
#include <QObject>
#include <QVariant>
#include <algorithm>

namespace controls::dbctl {

// A missing property gives an empty string; a string list is joined with commas.
QString stringProperty(const QObject* o, const char* name) {
    const QVariant v = o->property(name);
    if (!v.isValid()) return {};
    if (v.canConvert<QStringList>() && v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(',');
    return v.toString();
}

// The fallback is used when the property is missing or not a number: "abc" gives the fallback,
// "12" gives 12.
int intProperty(const QObject* o, const char* name, int fallback) {
    const QVariant v = o->property(name);
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : fallback;
}

bool boolProperty(const QObject* o, const char* name, bool fallback) {
    const QVariant v = o->property(name);
    if (!v.isValid()) return fallback;
    // Only "true", "1" or "yes", trimmed and in any case, are true; any other string, such as
    // "on", is false.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == "true" || s == "1" || s == "yes";
    }
    return v.toBool();
}

data::DataSource* sourceProperty(const QObject* o, const char* name, const FormObjects& objects) {
    const QString n = stringProperty(o, name).trimmed();
    return n.isEmpty() ? nullptr : objects.findDataSource(n);
}

bool isNumberField(const data::Field* f) {
    if (!f) return false;
    const auto t = f->dataType();
    // AutoInc counts as a number field.
    return t == data::FieldType::Float || t == data::FieldType::Integer || t == data::FieldType::AutoInc;
}

// Characters are checked one by one, not their order. Control characters are skipped; digits,
// signs, E/e and the configured decimal separator pass.
bool acceptsNumberText(const QString& typed) {
    const QChar decimal = data::formatSettings().decimalSeparator;
    for (QChar c : typed) {
        if (c.category() == QChar::Other_Control) continue;
        if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'E' || c == 'e' || c == decimal) continue;
        return false;
    }
    return true;
}

bool isPrintableText(const QString& text) {
    if (text.isEmpty()) return false;
    // The check runs per code point, so a surrogate pair counts as one printable character. Empty
    // text is not printable.
    for (const char32_t c : text.toUcs4())
        if (!QChar::isPrint(c)) return false;
    return true;
}

bool overflowsLimit(const QString& text, const QString& selected, const QString& typed, int limit) {
    // Non-printable keys such as Backspace never overflow.
    if (limit <= 0 || !isPrintableText(typed)) return false;
    return data::characterCount(text) - data::characterCount(selected) + data::characterCount(typed) > limit;
}

void limitCharacters(QLineEdit* line, std::function<int()> limit) {
    // textEdited fires only for user edits, so text set by code is not cut here.
    QObject::connect(line, &QLineEdit::textEdited, line, [line, limit] {
        const int max = limit();
        const QString t = line->text();
        // Lines with an input mask are left to the mask.
        if (max <= 0 || !line->inputMask().isEmpty()) return;
        int excess = data::characterCount(t) - max;
        if (excess <= 0) return;
        // the insertion just made ends at the cursor: its last characters go
        int end = line->cursorPosition();
        int start = end;
        while (excess > 0 && start > 0) {
            // A surrogate pair is removed as one character.
            start -=
                start >= 2 && t.at(start - 1).isLowSurrogate() && t.at(start - 2).isHighSurrogate() ? 2 : 1;
            --excess;
        }
        QString kept = t.left(start) + t.mid(end);
        // If the cursor reached the start with excess left, the whole text is cut to the limit.
        if (excess > 0) kept = data::cutToCharacters(kept, max);
        line->setText(kept);
        line->setCursorPosition(std::min<int>(start, int(kept.size())));
    });
}

void placeClickInMask(QLineEdit* line, const data::EditMask& mask) {
    // A click that made a selection keeps it; otherwise the cursor moves to the place the mask
    // allows.
    if (mask.isEmpty() || line->hasSelectedText()) return;
    const int place = mask.clickPlace(line->displayText(), line->cursorPosition());
    if (place != line->cursorPosition()) line->setCursorPosition(place);
}

// QLineEdit reports only where the selection starts, so the anchor is taken as the end opposite
// the cursor.
TextPlace TextPlace::of(const QLineEdit* line) {
    TextPlace p;
    p.cursor = line->cursorPosition();
    p.anchor = p.cursor;
    if (line->hasSelectedText()) {
        const int start = line->selectionStart();
        const int end = start + int(line->selectedText().size());
        p.anchor = p.cursor == start ? end : start;
    }
    return p;
}

void TextPlace::applyTo(QLineEdit* line) const {
    // A negative length selects backward, so the cursor ends at cursor.
    if (anchor == cursor)
        line->setCursorPosition(cursor);
    else
        line->setSelection(anchor, cursor - anchor);
}

namespace {

// The end stays the end, and an unchanged prefix keeps the place. Otherwise an unchanged suffix
// keeps its distance from the end: place 1 in "abc" becomes 2 in "xabc". Failing both, the place
// is clamped.
int placeIn(const QString& before, const QString& after, int place) {
    place = std::clamp(place, 0, int(before.size()));
    if (place == before.size()) return int(after.size());
    if (after.startsWith(QStringView(before).left(place))) return place;
    const QStringView tail = QStringView(before).mid(place);
    if (after.endsWith(tail)) return int(after.size() - tail.size());
    return std::min(place, int(after.size()));
}

} // namespace

// A selection survives only if the same text is found at its mapped start; otherwise it collapses
// to the cursor.
TextPlace TextPlace::in(const QString& before, const QString& after) const {
    if (before == after) return *this;
    TextPlace p;
    p.cursor = placeIn(before, after, cursor);
    p.anchor = p.cursor;
    if (anchor != cursor) {
        const int from = std::min(anchor, cursor), to = std::max(anchor, cursor);
        const int newFrom = placeIn(before, after, from);
        const QStringView selected = QStringView(before).mid(from, to - from);
        if (QStringView(after).mid(newFrom, selected.size()) == selected) {
            const int newTo = newFrom + int(selected.size());
            p.anchor = anchor < cursor ? newFrom : newTo;
            p.cursor = anchor < cursor ? newTo : newFrom;
        }
    }
    return p;
}

bool isEditingKey(const QKeyEvent* e) {
    // Standard editing shortcuts count first, then Backspace and Delete. Other Ctrl or Meta
    // combinations do not count, and plain keys count when they produce printable text.
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo) ||
        e->matches(QKeySequence::Redo) || e->matches(QKeySequence::DeleteStartOfWord) ||
        e->matches(QKeySequence::DeleteEndOfWord) || e->matches(QKeySequence::DeleteEndOfLine))
        return true;
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        break;
    }
    if (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    return isPrintableText(e->text());
}

bool leavesControl(const QFocusEvent* e) {
    // A popup such as a context menu, or the window losing activation, does not count as leaving
    // the control.
    return e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason;
}

bool FieldBinding::active() const {
    const data::DataSet* ds = dataSet();
    return ds && ds->Active();
}

data::Field* FieldBinding::field() const {
    // There is no field while the dataset is closed or no field name is set.
    if (!active() || fieldName.isEmpty()) return nullptr;
    return dataSet()->FindField(fieldName);
}

bool FieldBinding::editing() const {
    const data::DataSet* ds = dataSet();
    if (!ds) return false;
    const auto s = ds->State();
    return s == data::DataSetState::Edit || s == data::DataSetState::Insert;
}

bool FieldBinding::canModify() const {
    // AutoInc fields are never modifiable from a control.
    const data::Field* f = field();
    return f && !readOnly && !f->ReadOnly() && f->dataType() != data::FieldType::AutoInc &&
           dataSet()->CanModify();
}

bool FieldBinding::canType() const {
    // Outside edit, typing is still allowed when AutoEdit will start edit on the first change.
    return canModify() && (editing() || (source() && source()->AutoEdit()));
}

bool FieldBinding::ensureEditing() {
    if (!canModify()) return false;
    if (editing()) return true;
    if (!source() || !source()->AutoEdit()) return false;
    data::DataSet* ds = dataSet();
    // The result is read from the dataset state afterwards, so an Edit() that failed inside
    // runGuarded yields false.
    runGuarded([ds] { ds->Edit(); });
    return editing();
}

bool FieldBinding::ensureEditingKeepingCursor(QLineEdit* line) {
    return ensureEditingKeeping([line] { return line->displayText(); },
                                [line] { return TextPlace::of(line); },
                                [line](const TextPlace& p) { p.applyTo(line); });
}

bool FieldBinding::ensureEditingKeeping(const std::function<QString()>& text,
                                        const std::function<TextPlace()>& place,
                                        const std::function<void(const TextPlace&)>& restore) {
    // Already in edit, nothing moves, so nothing is captured.
    if (editing()) return true;
    // Text and place are captured before Edit(), which can reload the control, and then mapped
    // onto the reloaded text.
    const QString before = text();
    const TextPlace was = place();
    if (!ensureEditing()) return false;
    restore(was.in(before, text()));
    return true;
}

bool FieldBinding::concerns(const data::Field* changed) const {
    // A null field means the whole record changed; a closed dataset also concerns every control.
    return !changed || changed == field() || !active();
}

// --- TextFieldLink ---

void TextFieldLink::SetReadOnly(bool on) {
    // The typing state is refreshed at once so the editor follows the new flag.
    binding_.readOnly = on;
    updateTypingState();
}

void TextFieldLink::UpdateRecord() {
    if (!modified_ || !hasBinding()) return;
    data::Field* f = field();
    // With no field the pending text has nowhere to go and is dropped.
    if (!f) {
        modified_ = false;
        return;
    }
    if (!binding_.editing()) return; // text put in by code while the row is only browsed: nowhere to write it
    storePending(*f);                // reloads the control through recordChanged()
    modified_ = false;
}

void TextFieldLink::activeChanged() { reload(); }

// Leaving edit or insert with text still pending reloads the field's value; otherwise only the
// typing state changes.
void TextFieldLink::stateChanged() {
    // Leaving edit or insert (post, cancel, close) ends whatever the control still held.
    if (!binding_.editing() && modified_)
        reload();
    else
        updateTypingState();
}

void TextFieldLink::recordChanged(data::Field* changed) {
    if (binding_.concerns(changed)) reload();
}

void TextFieldLink::dataSetScrolled() { reload(); }

void TextFieldLink::dataSetChanged() { reload(); }

void TextFieldLink::updateData() {
    if (modified_) writePending();
}

// Only a request naming this control's own field moves the focus.
void TextFieldLink::focusControl(data::Field* f) {
    if (f && f == field()) refocusAfterRefusal();
}

void TextFieldLink::bindTo(data::DataSource* source, const QString& fieldName) {
    binding_.fieldName = fieldName;
    // With the same source only the field name can have changed, so the control reloads here.
    if (source == dataSource())
        reload();
    else
        setDataSource(source); // reloads through activeChanged()
}

void TextFieldLink::bindStored(const QObject* control, const FormObjects& objects, bool readOnlyDefault) {
    // readOnlyDefault applies when no readOnly property is stored.
    binding_.readOnly = boolProperty(control, "readOnly", readOnlyDefault);
    bindTo(sourceProperty(control, "dataSource", objects), stringProperty(control, "dataField"));
}

void TextFieldLink::writePending() {
    try {
        UpdateRecord();
    } catch (...) {
        // The control takes the focus back before the error goes on to the caller.
        refocusAfterRefusal();
        throw;
    }
}

void TextFieldLink::focusLost(const QFocusEvent* e) {
    // Nothing is written when the focus only went to a popup or another window, or when nothing is
    // pending.
    if (!leavesControl(e) || !modified_) return;
    runGuarded([this] { writePending(); });
}

} // namespace controls::dbctl
