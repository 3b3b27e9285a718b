/*
 * Drives real widgets with QTest events, sending each input either to a named widget or to
 * whatever QApplication reports as focused at that moment, and usually running processEvents
 * afterwards so posted work lands before the test checks. Helpers that need a focus widget use
 * QVERIFY2, which records a failure and returns from the helper, not from the test. pickFromList
 * ends by calling activate, so keys sent after it reach the window again.
 */
#include "tests/support/testinput.h"

#include "controls/form.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace testsupport {

bool activate(QWidget* window) {
    QApplication::setActiveWindow(window);
    window->activateWindow();
    // Delivers the activation events before isActiveWindow is read; without this the check can
    // still see the previous active window.
    QCoreApplication::processEvents();
    return window->isActiveWindow();
}

bool showActive(controls::Form& form) {
    form.ShowModal();
    return activate(&form) && form.isVisible();
}

void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
    QCoreApplication::processEvents();
}

void key(Qt::Key k, Qt::KeyboardModifiers mods) {
    QWidget* w = QApplication::focusWidget();
    QVERIFY2(w, "no widget has the focus");
    QTest::keyClick(w, k, mods);
    QCoreApplication::processEvents();
}

void type(const QString& text) {
    // Keys cannot go to one widget captured up front: once the first key opens a cell editor,
    // later characters would still reach the grid instead of the editor.
    for (QChar c : text) {
        QWidget* w = QApplication::focusWidget();
        QVERIFY2(w, "no widget has the focus");
        QTest::keyClicks(w, QString(c));
    }
}

void keyText(const QString& text) {
    QWidget* w = QApplication::focusWidget();
    QVERIFY2(w, "no widget has the focus");
    // Key_unknown with the text attached carries the whole string in a single event, so both
    // halves of a surrogate pair arrive together rather than as two keys.
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, text, Qt::NoModifier);
}

void typeInto(QWidget* box, const QString& keys) {
    box->setFocus(Qt::TabFocusReason);
    // Keys go to focusWidget rather than box, because setFocus may land on a child or proxy of the
    // box.
    QTest::keyClicks(QApplication::focusWidget(), keys);
}

int firstShownPlace(QLineEdit* line) {
    line->grab(); // lays the text out as painted
    // A point a few pixels inside the left edge at mid-height, so the place returned is that of
    // the leftmost shown character.
    return line->cursorPositionAt(QPoint(5, line->height() / 2));
}

void clickAtPlace(QLineEdit* line, int position) {
    line->grab();
    // the middle of the pixels that put the cursor there
    const int y = line->height() / 2;
    // Scans every x at mid-height and keeps the first and last that map to the place; if x 40 to
    // 46 give place 3, the click lands at 43.
    int first = -1, last = -1;
    for (int x = 0; x < line->width(); ++x)
        if (line->cursorPositionAt(QPoint(x, y)) == position) {
            if (first < 0) first = x;
            last = x;
        }
    // No pixel maps to a place that is scrolled out of view; the failure is recorded and nothing
    // is clicked.
    QVERIFY2(first >= 0, qPrintable(QString("no place %1 in %2").arg(position).arg(line->objectName())));
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint((first + last) / 2, y));
}

bool pickFromList(QComboBox* combo, const QString& text) {
    QWidget* window = combo->window();
    combo->setFocus(Qt::MouseFocusReason);
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    bool picked = false;
    // If showPopup left the view hidden, no row is clicked and false is returned.
    if (view->isVisible()) {
        // Stops at the first row whose text equals `text` exactly; later duplicates are never
        // clicked.
        for (int row = 0; row < view->model()->rowCount() && !picked; ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            if (index.data().toString() != text) continue;
            // Scrolling first puts the row inside the viewport, so the centre of visualRect is a
            // point on it.
            view->scrollTo(index);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
            QCoreApplication::processEvents();
            picked = true;
        }
        // Closes a list that opened without the row, so it does not stay over the window.
        if (!picked) combo->hidePopup();
    }
    activate(window);
    return picked;
}

void press(controls::DBNavigator* nav, controls::DBNavigator::Button b) {
    QToolButton* button = nav->button(b);
    // When hidden or disabled, the failure is recorded and no click is sent.
    QVERIFY2(button->isVisible() && button->isEnabled(),
             qPrintable(controls::DBNavigator::buttonName(b) + " is not available"));
    QTest::mouseClick(button, Qt::LeftButton);
}

QStringList walkTabOrder(QWidget* window, const QStringList& order) {
    // Climbs from the focused widget toward window to the nearest ancestor named in order, so
    // focus inside a control's inner editor counts as that control.
    auto owner = [&](QWidget* w) -> QString {
        for (; w && w != window; w = w->parentWidget())
            if (order.contains(w->objectName())) return w->objectName();
        return QStringLiteral("(none)");
    };
    QWidget* first = window->findChild<QWidget*>(order.value(0));
    // A one-entry list that cannot equal order, so the comparison in the test fails and names the
    // missing control.
    if (!first) return {QStringLiteral("(no %1)").arg(order.value(0))};
    first->setFocus(Qt::TabFocusReason);
    QStringList walked = {owner(QApplication::focusWidget())};
    // Tab is pressed order.size() - 1 times, so the result is as long as order: three names give
    // three entries.
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << owner(QApplication::focusWidget());
    }
    return walked;
}

// The double space is part of the box's text; a comparison fails without it.
QString invalidInput() { return QStringLiteral("Invalid input value.  Use escape key to abandon changes."); }

} // namespace testsupport
