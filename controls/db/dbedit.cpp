#include "controls/db/dbedit.h"

#include "controls/application.h"
#include "data/dataset.h"
#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace controls {

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &DBEdit::onTextChanged);
    connect(this, &QLineEdit::textEdited, this, &DBEdit::onTextEdited);
    dbctl::limitCharacters(this, [this] { return mask_.isEmpty() ? limit_ : 0; });
}

DBEdit::~DBEdit() = default;

void DBEdit::bindData(const FormObjects& objects) {
    maxChars_ = dbctl::intProperty(this, "maxChars", 0);
    // "readOnly" is also QLineEdit's own property, so the loader may have set either.
    bindStored(this, objects, QLineEdit::isReadOnly());
}

void DBEdit::bind(data::DataSource* source, const QString& fieldName) { bindTo(source, fieldName); }

void DBEdit::setMaxChars(int chars) {
    maxChars_ = chars;
    configure(field());
}

int DBEdit::maxLength() const { return mask_.isEmpty() ? limit_ : QLineEdit::maxLength(); }

QString DBEdit::text() const {
    if (!mask_.isEmpty()) return mask_.readText(displayText());
    return QLineEdit::text();
}

void DBEdit::setText(const QString& text) {
    showText(mask_.isEmpty() ? data::cutToCharacters(text, limit_) : mask_.displayText(text));
    modified_ = true; // also when the text happened to be the same
}

void DBEdit::showText(const QString& text) {
    const bool keep = hasFocus() && displayText() == text;
    const dbctl::TextPlace place = dbctl::TextPlace::of(this);
    QLineEdit::setText(text);
    if (keep)
        place.applyTo(this);
    else
        setCursorPosition(0); // a long value shows its start, not its end
}

QString DBEdit::pendingValue() const {
    if (!mask_.isEmpty()) return mask_.storedValue(displayText());
    return QLineEdit::text();
}

void DBEdit::storePending(data::Field& f) {
    if (!mask_.isEmpty()) mask_.validate(displayText());
    f.SetAsString(pendingValue());
}

void DBEdit::refocusAfterRefusal() {
    selectAll();
    if (!hasFocus() && isVisible()) setFocus(Qt::OtherFocusReason);
}

// --- the box ---

void DBEdit::configure(const data::Field* f) {
    const QString maskText = f ? f->EditMaskText() : QString();
    if (maskText != maskSource_) {
        maskSource_ = maskText;
        mask_ = f ? f->editMask() : data::EditMask();
        const bool wasReloading = reloading_;
        reloading_ = true;
        setInputMask(mask_.qtInputMask());
        reloading_ = wasReloading;
    }
    limit_ = 0;
    if (maxChars_ > 0)
        limit_ = maxChars_;
    else if (f && f->dataType() == data::FieldType::String && f->Size() > 0)
        limit_ = f->Size();
    // The line's own limit counts UTF-16 units: the box counts characters itself.
    if (mask_.isEmpty()) setMaxLength(32767);
}

void DBEdit::reload() {
    data::Field* f = field();
    reloading_ = true;
    configure(f);
    const QString value = f ? f->Text() : QString();
    showText(mask_.isEmpty() ? data::cutToCharacters(value, limit_) : mask_.displayText(value));
    setModified(false);
    modified_ = false;
    reloading_ = false;
    updateTypingState();
}

void DBEdit::updateTypingState() { QLineEdit::setReadOnly(!binding_.canType()); }

void DBEdit::onTextChanged() {
    if (!reloading_) modified_ = true;
    emit changed();
}

// A change that did not come through a key (the context menu's paste or delete): the
// dataset goes into edit afterwards, keeping what was put into the box.
void DBEdit::onTextEdited() {
    if (reloading_ || binding_.editing()) return;
    const QString shown = displayText();
    const int cursor = cursorPosition();
    if (!binding_.ensureEditing()) {
        reload();
        return;
    }
    QLineEdit::setText(shown);
    setCursorPosition(cursor);
    modified_ = true;
}

void DBEdit::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        if (modified_) {
            Reset();
            selectAll();
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e); // not ours: the window's cancel button may want it
        return;
    }
    if (dbctl::isEditingKey(e)) {
        if (!binding_.canType()) {
            e->accept();
            return;
        }
        const QString typed = e->text();
        const bool refused =
            dbctl::isPrintableText(typed) &&
            ((dbctl::isNumberField(field()) && !dbctl::acceptsNumberText(typed)) ||
             (mask_.isEmpty() && dbctl::overflowsLimit(QLineEdit::text(), selectedText(), typed, limit_)));
        if (refused) {
            beep();
            e->accept();
            return;
        }
        if (!binding_.ensureEditingKeepingCursor(this)) {
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void DBEdit::mousePressEvent(QMouseEvent* e) {
    QLineEdit::mousePressEvent(e);
    if (e->button() == Qt::LeftButton && !(e->modifiers() & Qt::ShiftModifier))
        dbctl::placeClickInMask(this, mask_);
}

void DBEdit::inputMethodEvent(QInputMethodEvent* e) {
    if (!e->commitString().isEmpty() && !binding_.ensureEditingKeepingCursor(this)) {
        e->accept();
        return;
    }
    QLineEdit::inputMethodEvent(e);
}

void DBEdit::dropEvent(QDropEvent* e) {
    if (!binding_.ensureEditing()) return;
    QLineEdit::dropEvent(e);
}

void DBEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // Entering the box by keyboard or from code selects its whole text, masked or not, so
    // that typing replaces it (a click places the cursor instead).
    switch (e->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        selectAll();
        break;
    default:
        break;
    }
}

void DBEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    focusLost(e);
}

} // namespace controls
