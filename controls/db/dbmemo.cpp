/*
 * A multi-line plain-text editor bound to one dataset field through TextFieldLink. reload() copies
 * the field's text in, and every change made while not reloading marks the text pending
 * (modified_); the link later writes it through storePending. Keys, committed input-method text
 * and pasted or dropped data first put the dataset into edit. They are refused when that fails or
 * when typing would pass limit(). onTextChanged also catches changes that arrive without a key,
 * cuts text that runs past the limit and emits changed(). Losing the focus hands over to
 * focusLost, which writes pending text.
 */
#include "controls/db/dbmemo.h"

#include "controls/application.h"
#include "data/dataset.h"
#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace controls {

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true); // Tab moves on, as in every other box of a window
    // Every text change passes through onTextChanged, including those made by setPlainText in code
    // and in reload.
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::onTextChanged);
}

DBMemo::~DBMemo() = default;

void DBMemo::bindData(const FormObjects& objects) {
    // Without a numeric maxChars property the limit falls back to 0, so limit() then looks at the
    // field.
    maxChars_ = dbctl::intProperty(this, "maxChars", 0);
    // The editor's own read-only flag is named explicitly because DBMemo::isReadOnly reports the
    // binding's flag. Here it is only the default used when no readOnly property is stored.
    bindStored(this, objects, QPlainTextEdit::isReadOnly());
}

void DBMemo::bind(data::DataSource* source, const QString& fieldName) { bindTo(source, fieldName); }

void DBMemo::setMaxChars(int chars) { maxChars_ = chars; }

// An explicit maxChars wins. Otherwise a String field's size is the limit. With maxChars 0 and a
// String field of size 30 the limit is 30. Any other field type gives 0, which means no limit.
int DBMemo::limit() const {
    if (maxChars_ > 0) return maxChars_;
    const data::Field* f = field();
    if (f && f->dataType() == data::FieldType::String && f->Size() > 0) return f->Size();
    return 0; // a memo field holds text of any length
}

void DBMemo::setText(const QString& text) {
    // onTextChanged runs inside setPlainText; modified_ is set afterwards so the text counts as
    // pending for UpdateRecord.
    setPlainText(text);
    modified_ = true;
}

// The whole plain text is written as one string value.
void DBMemo::storePending(data::Field& f) { f.SetAsString(toPlainText()); }

void DBMemo::refocusAfterRefusal() {
    // Runs when a write was refused or the dataset asks to focus this field, and only takes the
    // focus if the memo is shown.
    if (!hasFocus() && isVisible()) setFocus(Qt::OtherFocusReason);
}

void DBMemo::reload() {
    data::Field* f = field();
    // reloading_ makes onTextChanged only emit changed(), so loading the field neither enters edit
    // nor marks the text pending.
    reloading_ = true;
    const QString value = f ? f->Text() : QString();
    // The document is replaced only when the text differs, so a reload of the same value leaves
    // the cursor where it is.
    if (toPlainText() != value) setPlainText(value);
    modified_ = false;
    reloading_ = false;
    // A reload often follows a dataset state change, so whether typing is allowed is worked out
    // again.
    updateTypingState();
}

// The editor turns read-only whenever the binding cannot type: no field, the control or field is
// read-only, the field is AutoInc, the dataset cannot be modified, or the dataset is not in edit
// and the source has no AutoEdit.
void DBMemo::updateTypingState() { QPlainTextEdit::setReadOnly(!binding_.canType()); }

void DBMemo::onTextChanged() {
    if (reloading_) {
        emit changed();
        return;
    }
    // guardingEdit_ stops the setPlainText calls below from re-entering this handler.
    if (guardingEdit_) return; // the change being handled below emits once
    guardingEdit_ = true;
    QString now = toPlainText();
    bool ok = true;
    if (!binding_.editing()) {
        // A change that came without a key (the context menu): into edit, keeping it.
        const int cursor = textCursor().position();
        // Entering edit can reload the control from the field and replace the change. In that case
        // the changed text is put back and the cursor is restored, clamped to the text's length.
        ok = binding_.ensureEditing();
        if (ok && toPlainText() != now) {
            setPlainText(now);
            QTextCursor c = textCursor();
            c.setPosition(qMin(cursor, int(now.size())));
            setTextCursor(c);
        }
    }
    // If edit was refused, the change is undone by reloading the field's value; listeners still
    // get changed().
    if (!ok) {
        guardingEdit_ = false;
        reload();
        emit changed();
        return;
    }
    const int max = limit();
    // The limit counts characters, not UTF-16 units. With a limit of 5, a text of 7 characters is
    // cut to its first 5 and the cursor goes to the end.
    if (max > 0 && data::characterCount(now) > max) {
        beep();
        now = data::cutToCharacters(now, max);
        setPlainText(now);
        moveCursor(QTextCursor::End);
    }
    modified_ = true;
    guardingEdit_ = false;
    emit changed();
}

void DBMemo::keyPressEvent(QKeyEvent* e) {
    // Escape with pending text is consumed and the text is selected after Reset(). Without pending
    // text it is ignored, so Qt passes it on to the parent widget.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        if (modified_) {
            Reset();
            selectAll();
            e->accept();
            return;
        }
        e->ignore();
        return;
    }
    // Return and Enter insert line breaks in a memo, so they count as edits.
    const bool editingKey = dbctl::isEditingKey(e) || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (editingKey) {
        if (!binding_.canType()) {
            e->accept();
            return;
        }
        // A replaced selection is subtracted. With a text of 10, a selection of 3, 1 typed
        // character and a limit of 8: 10 - 3 + 1 = 8, which is allowed.
        if (dbctl::overflowsLimit(toPlainText(), textCursor().selectedText(), e->text(), limit())) {
            beep();
            e->accept();
            return;
        }
        // Edit is entered before the key is applied, with the selection carried over any reload.
        if (!ensureEditingKeepingCursor()) {
            e->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(e);
}

bool DBMemo::ensureEditingKeepingCursor() {
    // Three callbacks let the shared binding code read the text and the anchor/position pair, then
    // restore them; KeepAnchor rebuilds a selection in either direction.
    return binding_.ensureEditingKeeping([this] { return toPlainText(); },
                                         [this] {
                                             const QTextCursor c = textCursor();
                                             return dbctl::TextPlace{c.anchor(), c.position()};
                                         },
                                         [this](const dbctl::TextPlace& p) {
                                             QTextCursor c = textCursor();
                                             c.setPosition(p.anchor);
                                             c.setPosition(p.cursor, QTextCursor::KeepAnchor);
                                             setTextCursor(c);
                                         });
}

void DBMemo::inputMethodEvent(QInputMethodEvent* e) {
    // Only committed text counts as an edit; pre-edit composition passes through unchanged.
    if (!e->commitString().isEmpty() && !ensureEditingKeepingCursor()) {
        e->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(e);
}

void DBMemo::insertFromMimeData(const QMimeData* source) {
    // A paste or drop is dropped silently when the dataset cannot enter edit.
    if (!binding_.ensureEditing()) return;
    QPlainTextEdit::insertFromMimeData(source);
}

void DBMemo::focusOutEvent(QFocusEvent* e) {
    // The base handler runs first, then focusLost writes pending text if the focus really left.
    QPlainTextEdit::focusOutEvent(e);
    focusLost(e);
}

} // namespace controls
