/*
 * A row of ten tool buttons, one per Button value, built from the looks table. Each click goes to
 * BtnClick, which runs the matching dataset operation inside runGuarded and then calls
 * updateButtons. The DataLink callbacks all call updateButtons, so the enabled states follow the
 * dataset. visible_ holds which buttons are shown and layoutButtons applies it. focused_ is the
 * keyboard-selected button: NavigatorButton frames it while the navigator has the focus, the arrow
 * keys move it and Space presses it.
 */
#include "controls/db/dbnavigator.h"

#include "controls/application.h"
#include "controls/dialogs.h"
#include "data/dataset.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolButton>

namespace controls {

namespace {

// name doubles as the object name and as the word matched when parsing visibleButtons; hint is
// both the accessible name and the tooltip.
struct ButtonLook {
    const char* name;
    const char* hint;
    const char* glyph; // a VCR-like symbol drawn as text
};

// The table is indexed by Button, so its order must match the enum.
const ButtonLook looks[DBNavigator::ButtonCount] = {
    {"First", "First record", "|\u25C0"}, {"Prior", "Prior record", "\u25C0"},
    {"Next", "Next record", "\u25B6"},    {"Last", "Last record", "\u25B6|"},
    {"Insert", "Insert record", "+"},     {"Delete", "Delete record", "\u2212"},
    {"Edit", "Edit record", "\u25B2"},    {"Post", "Post edit", "\u2714"},
    {"Cancel", "Cancel edit", "\u2716"},  {"Refresh", "Refresh data", "\u21BB"},
};

// A navigator button that shows the keyboard focus of its navigator.
class NavigatorButton : public QToolButton {
public:
    NavigatorButton(DBNavigator* navigator, DBNavigator::Button which)
        : QToolButton(navigator), navigator_(navigator), which_(which) {}

protected:
    // The frame is drawn over the normal button, inset 3 pixels, only on the focused button and
    // only while the navigator itself has the focus.
    void paintEvent(QPaintEvent* e) override {
        QToolButton::paintEvent(e);
        if (!navigator_->hasFocus() || navigator_->focusedButton() != which_) return;
        QPainter p(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }

private:
    DBNavigator* navigator_;
    DBNavigator::Button which_;
};

} // namespace

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // No tab stop unless its layout makes it one (focusPolicy Qt::TabFocus); clicks on its
    // buttons never take the focus.
    setFocusPolicy(Qt::NoFocus);
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new NavigatorButton(this, Button(i));
        b->setObjectName(QString::fromLatin1(looks[i].name));
        b->setText(QString::fromUtf8(looks[i].glyph));
        b->setAccessibleName(QString::fromLatin1(looks[i].hint));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setFocusPolicy(Qt::NoFocus); // pressing a button leaves the focus where it was
        b->setAutoRaise(false);
        const Button which = Button(i);
        // which is captured by value so each button reports its own Button.
        connect(b, &QToolButton::clicked, this, [this, which] { BtnClick(which); });
        layout->addWidget(b);
        buttons_[i] = b;
        visible_[i] = true;
    }
    // Tooltips stay empty until showHints is switched on.
    setShowHints(false);
    // With no data source yet, this disables every button.
    updateButtons();
}

DBNavigator::~DBNavigator() = default;

QString DBNavigator::buttonName(Button b) { return QString::fromLatin1(looks[b].name); }

void DBNavigator::bindData(const FormObjects& objects) {
    // A stored string list is joined with commas so both forms go through the same name parser.
    const QVariant buttons = property("visibleButtons");
    if (buttons.isValid()) {
        if (buttons.typeId() == QMetaType::QStringList)
            setVisibleButtons(buttons.toStringList().join(','));
        else
            setVisibleButtons(buttons.toString());
    }
    const QVariant hints = property("showHints");
    // A string is true only when it reads "true" in any case after trimming; other types use
    // QVariant::toBool.
    if (hints.isValid())
        setShowHints(hints.typeId() == QMetaType::QString
                         ? hints.toString().trimmed().compare("true", Qt::CaseInsensitive) == 0
                         : hints.toBool());
    const QString sourceName = property("dataSource").toString().trimmed();
    // An empty name unbinds the navigator.
    setDataSource(sourceName.isEmpty() ? nullptr : objects.findDataSource(sourceName));
    updateButtons();
}

void DBNavigator::setVisibleButtons(const QList<Button>& list) {
    // Buttons missing from the list are hidden; an empty list hides them all.
    for (int i = 0; i < ButtonCount; ++i)
        visible_[i] = list.contains(Button(i));
    layoutButtons();
}

void DBNavigator::setVisibleButtons(const QString& names) {
    QList<Button> list;
    // Commas, semicolons, whitespace and brackets all separate names, and an "nb" prefix is
    // dropped. "[nbFirst, nbPrior]" gives First and Prior. Unknown names are skipped.
    for (QString n : names.split(QRegularExpression("[,;\\s\\[\\]]+"), Qt::SkipEmptyParts)) {
        if (n.startsWith("nb", Qt::CaseInsensitive)) n = n.mid(2);
        for (int i = 0; i < ButtonCount; ++i)
            if (n.compare(QLatin1String(looks[i].name), Qt::CaseInsensitive) == 0) list.append(Button(i));
    }
    setVisibleButtons(list);
}

QList<DBNavigator::Button> DBNavigator::visibleButtons() const {
    QList<Button> list;
    for (int i = 0; i < ButtonCount; ++i)
        if (visible_[i]) list.append(Button(i));
    return list;
}

void DBNavigator::layoutButtons() {
    for (int i = 0; i < ButtonCount; ++i)
        buttons_[i]->setVisible(visible_[i]);
    // A hidden button cannot keep the keyboard focus, so the focus moves to a shown one.
    if (!visible_[focused_]) moveFocusedButton(1);
}

// The search walks from focused_ + step toward one end. With Next focused, step 1, Last hidden and
// Insert shown, the focus lands on Insert.
void DBNavigator::moveFocusedButton(int step) {
    // To the next shown button that way; at either end the focus stays.
    for (int i = focused_ + step; i >= 0 && i < ButtonCount; i += step) {
        if (!visible_[i]) continue;
        // Both the old and the new button repaint so the focus frame moves.
        buttons_[focused_]->update();
        focused_ = Button(i);
        buttons_[focused_]->update();
        return;
    }
    // If the focused button is hidden and nothing is shown to its right, the search turns left.
    // The recursion stops after one turn because step is then negative. If no button is shown,
    // focused_ stays put.
    if (!visible_[focused_] && step > 0) moveFocusedButton(-1);
}

void DBNavigator::keyPressEvent(QKeyEvent* e) {
    // The keypad modifier is stripped so keypad arrow keys work like the main ones.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier) {
        switch (e->key()) {
        case Qt::Key_Left:
            moveFocusedButton(-1);
            return;
        case Qt::Key_Right:
            moveFocusedButton(1);
            return;
        case Qt::Key_Space:
            // BtnClick also checks that the button is enabled.
            if (visible_[focused_]) BtnClick(focused_);
            return;
        default:
            break;
        }
    }
    QWidget::keyPressEvent(e);
}

void DBNavigator::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // The repaint shows or hides the focus frame.
    buttons_[focused_]->update();
}

void DBNavigator::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    buttons_[focused_]->update();
}

void DBNavigator::setShowHints(bool on) {
    showHints_ = on;
    for (int i = 0; i < ButtonCount; ++i)
        buttons_[i]->setToolTip(on ? QString::fromLatin1(looks[i].hint) : QString());
}

void DBNavigator::updateButtons() {
    const data::DataSet* ds = dataSet();
    // A disabled navigator counts as inactive, so all its buttons go grey.
    const bool active = isEnabled() && ds && ds->Active();
    const bool editing =
        active && (ds->State() == data::DataSetState::Edit || ds->State() == data::DataSetState::Insert);
    const bool canModify = active && ds->CanModify();
    // A row being inserted does not count as empty, so Delete stays available while editing.
    const bool empty = active && ds->IsEmpty() && !editing;
    // At the first row Bof() is true, so First and Prior are off; at the last row Next and Last
    // are off.
    const bool up = active && !ds->Bof();
    const bool down = active && !ds->Eof();
    bool on[ButtonCount];
    on[First] = up;
    on[Prior] = up;
    on[Next] = down;
    on[Last] = down;
    on[Insert] = canModify;
    on[Delete] = canModify && !empty;
    on[Edit] = canModify && !editing;
    on[Post] = canModify && editing;
    on[Cancel] = canModify && editing;
    on[Refresh] = active;
    for (int i = 0; i < ButtonCount; ++i)
        buttons_[i]->setEnabled(on[i]);
}

void DBNavigator::BtnClick(Button b) {
    data::DataSet* ds = dataSet();
    // Keyboard and code calls follow the same enabled rules as a mouse click.
    if (!ds || !ds->Active() || !buttons_[b]->isEnabled()) return;
    runGuarded([&] {
        switch (b) {
        case First:
            ds->First();
            break;
        case Prior:
            ds->Prior();
            break;
        case Next:
            ds->Next();
            break;
        case Last:
            ds->Last();
            break;
        case Insert:
            ds->Insert();
            break;
        case Delete:
            // Only OK in the confirmation dialog deletes the row.
            if (MessageDlg(QStringLiteral("Delete record?"), MsgDlgType::Confirmation,
                           MsgButtons::OKCancel) == ModalResult::OK)
                ds->Delete();
            break;
        case Edit:
            ds->Edit();
            break;
        case Post:
            ds->Post();
            break;
        case Cancel:
            ds->Cancel();
            break;
        case Refresh:
            ds->Refresh();
            break;
        }
    });
    // The operation may have moved the row or changed the state, so the buttons are set again.
    updateButtons();
}

} // namespace controls
