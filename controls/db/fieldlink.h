#pragma once
// What the single-field controls (edit box, memo, look-up combos) share: the bound field,
// whether it may be typed into, and how typing puts the dataset into edit.
#include "data/datasource.h"
#include "data/field.h"
#include <QString>
#include <QVariant>
#include <functional>

class QFocusEvent;
class QKeyEvent;
class QLineEdit;
class QObject;
class QWidget;

namespace data {
class DataSet;
}

namespace controls {

class FormObjects;

namespace dbctl {

// The value of a stored dynamic property as text ("" when absent).
QString stringProperty(const QObject* o, const char* name);
int intProperty(const QObject* o, const char* name, int fallback = 0);
bool boolProperty(const QObject* o, const char* name, bool fallback = false);

// The data source a stored property names, nullptr when the property is empty or unknown.
data::DataSource* sourceProperty(const QObject* o, const char* name, const FormObjects& objects);

bool isNumberField(const data::Field* f);
// The keys a number field accepts as typed characters: digits, signs, exponent and the
// system's decimal separator. Control characters are not typed text and pass.
bool acceptsNumberText(const QString& typed);

// True when every character of `text` is printable (a character outside the basic plane,
// an emoji, counts as one, not as two halves).
bool isPrintableText(const QString& text);

// A box's length limit counts characters as the field stores them (an emoji is one, like a
// letter). True when `typed`, replacing `selected` in `text`, would go past `limit`
// characters (0: no limit): the key is refused, with a beep.
bool overflowsLimit(const QString& text, const QString& selected, const QString& typed, int limit);
// Keeps an unmasked line within `limit()` characters whatever brings the text (a paste, an
// input method, a drop): what goes past the limit is left out of the text just inserted,
// whole characters at a time. The line's own limit, which counts UTF-16 units, stays off.
void limitCharacters(QLineEdit* line, std::function<int()> limit);

// A click into a masked line: the cursor goes to the clicked place, or to the first blank
// after the typed text when the click lands past it.
void placeClickInMask(QLineEdit* line, const data::EditMask& mask);

// Where the cursor and selection of a box stand, carried over when the row is read again
// and the text may have changed meanwhile (another desk stored the row).
struct TextPlace {
    int anchor = 0;
    int cursor = 0;
    static TextPlace of(const QLineEdit* line);
    void applyTo(QLineEdit* line) const;
    // The same place in `after`, the text read again: at the end when it was at the end of
    // `before`; the same offset while the text in front of it is unchanged; the same distance
    // from the end while the text after it is. A selection stays only around the same text.
    TextPlace in(const QString& before, const QString& after) const;
};

// True for a key that changes an edit's text (a printable character, Backspace, Delete,
// cut, paste, undo, redo).
bool isEditingKey(const QKeyEvent* e);

// True when losing the focus means leaving the control for another of the window (not a
// popup or another window, such as a message box, coming up).
bool leavesControl(const QFocusEvent* e);

// The part a single-field control keeps of its binding.
class FieldBinding {
public:
    explicit FieldBinding(data::DataLink& link) : link_(link) {}

    QString fieldName;
    bool readOnly = false; // the control's own read-only switch

    data::DataSet* dataSet() const { return link_.dataSet(); }
    data::DataSource* source() const { return link_.dataSource(); }
    bool active() const;        // bound to an open dataset
    data::Field* field() const; // nullptr unless active and the field exists
    bool editing() const;       // the dataset is in edit or insert state
    // The field may be changed through this control at all (switches, field, dataset).
    bool canModify() const;
    // Typing is allowed now, or would be after an automatic Edit.
    bool canType() const;
    // Puts the dataset into edit when the data source allows it (an Edit on an empty table
    // inserts). Runs guarded: a failing Edit shows its error and answers false.
    bool ensureEditing();
    // ensureEditing() for a key about to change `line`: Edit re-reads the row and reloads
    // the line; the cursor and selection are put back at the same place of the text (see
    // TextPlace), so that the key applies where the user put the cursor.
    bool ensureEditingKeepingCursor(QLineEdit* line);
    // The same for any box: `text` reads its text, `place` and `restore` its cursor.
    bool ensureEditingKeeping(const std::function<QString()>& text, const std::function<TextPlace()>& place,
                              const std::function<void(const TextPlace&)>& restore);
    // A change of `changed` (nullptr: the whole row) concerns the control: its own field,
    // the whole row, or anything while its dataset is closed.
    bool concerns(const data::Field* changed) const;

private:
    data::DataLink& link_;
};

// What the controls that hold text for their field share (edit box, memo, look-up combo):
// the text is pending from the first change until it is written into the field (when the
// control is left or the row is written), leaving edit drops it, and every move, reload or
// opening of the dataset shows the field's value again.
class TextFieldLink : public data::DataLink {
public:
    TextFieldLink() : binding_(*this) {}

    const QString& dataField() const { return binding_.fieldName; }
    data::Field* field() const { return binding_.field(); }
    // The control's read-only switch (the stored readOnly property; windows lock and unlock
    // controls with it). Typing is also refused while the dataset cannot be edited.
    bool ReadOnly() const { return binding_.readOnly; }
    void SetReadOnly(bool on);
    // The control holds text that is not yet in the field.
    bool Modified() const { return modified_; }
    // Drops the pending text and shows the field's value again (what Esc does).
    void Reset() { reload(); }
    // Writes the pending text into the field now (what leaving the control does). Throws.
    void UpdateRecord();

    // data::DataLink
    void activeChanged() override;
    void stateChanged() override;
    void recordChanged(data::Field* field) override;
    void dataSetScrolled() override;
    void dataSetChanged() override;
    void updateData() override;
    void focusControl(data::Field* field) override;

protected:
    // Shows the field's value (or nothing) and ends any pending text.
    virtual void reload() {}
    virtual void updateTypingState() {}
    // Checks the pending text and stores it in `f`; throws when it is refused.
    virtual void storePending(data::Field& f) = 0;
    // False while the control has no field to write to (an unbound combo keeps its text).
    virtual bool hasBinding() const { return true; }
    // After a refused write: back into the control, so that the user can put it right.
    virtual void refocusAfterRefusal() {}

    // Binds to `fieldName` of `source`, showing its value.
    void bindTo(data::DataSource* source, const QString& fieldName);
    // The stored properties dataSource, dataField and readOnly of `control`.
    void bindStored(const QObject* control, const FormObjects& objects, bool readOnlyDefault);
    // UpdateRecord(), back into the control when it throws.
    void writePending();
    // The control lost the focus: the pending text is written when it was left for another
    // control, guarded.
    void focusLost(const QFocusEvent* e);

    FieldBinding binding_;
    bool modified_ = false;
    bool reloading_ = false;
};

} // namespace dbctl
} // namespace controls
