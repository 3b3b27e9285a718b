// The stored layouts in the program's interface font: every caption, label and button text,
// every masked box's full value and every grid column title fits the place and size the layout
// gives it.
#include "app/appfonts.h"
#include "apptest.h"
#include "controls/form.h"
#include "controls/db/dbgrid.h"
#include "controls/plaincontrols.h"
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QtTest>

namespace {

// A line edit's full masked value: every place of a Qt input mask filled with a digit.
QString fullMaskedText(const QString& inputMask) {
    QString text;
    const QString mask = inputMask.section(u';', 0, 0);
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == u'\\' && i + 1 < mask.size())
            text += mask.at(++i);
        else if (QStringLiteral("><!{}[]").contains(c))
            continue;
        else if (QStringLiteral("AaNnXxHhBb90Dd#").contains(c))
            text += u'0';
        else
            text += c;
    }
    return text;
}

QString describe(const QWidget* w, const QString& text, int needed, int room) {
    return QStringLiteral("%1 \"%2\": needs %3 px, has %4").arg(w->objectName(), text).arg(needed).arg(room);
}

// A label's text (its "&" marks an accelerator) in its contents rectangle, less margin and indent.
void checkLabel(const QLabel* label, QStringList& misfits) {
    if (label->text().isEmpty() || !label->pixmap().isNull() || label->wordWrap()) return;
    QRect room =
        label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    if (label->indent() > 0) room.adjust(label->indent(), 0, 0, 0);
    const QSize needed = label->fontMetrics().size(Qt::TextShowMnemonic, label->text());
    if (needed.width() > room.width())
        misfits << describe(label, label->text(), needed.width(), room.width());
    if (needed.height() > room.height())
        misfits << describe(label, label->text(), needed.height(), room.height()) +
                       QStringLiteral(" (height)");
}

// A push button's caption (and icon) in the area the style draws a button's label in.
void checkPushButton(const QPushButton* button, QStringList& misfits) {
    if (button->text().isEmpty()) return;
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
    int needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
    if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
    if (needed > room.width()) misfits << describe(button, button->text(), needed, room.width());
}

// A check box's or radio button's caption beside its indicator.
void checkIndicatorButton(const QAbstractButton* button, QStringList& misfits) {
    if (button->text().isEmpty()) return;
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    const bool radio = qobject_cast<const QRadioButton*>(button);
    const QRect room = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, button);
    const int needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
    if (needed > room.width()) misfits << describe(button, button->text(), needed, room.width());
}

// A group's title within the group's frame, where the group draws it.
void checkGroupTitle(const controls::GroupBox* group, QStringList& misfits) {
    const QRect title = group->titleRect();
    if (title.isEmpty()) return;
    const int needed = group->fontMetrics().size(Qt::TextShowMnemonic, group->title()).width();
    if (title.width() < needed || title.right() >= group->frameRect().right() - 1)
        misfits << describe(group, group->title(), title.right() + 1, group->frameRect().right() - 1);
}

// A box's text area holds a whole value: the line shows it unscrolled.
void checkBoxHolds(const QLineEdit* box, const QString& text, QStringList& misfits) {
    QStyleOptionFrame opt;
    opt.initFrom(box);
    opt.rect = box->rect();
    opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    QRect room = box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box);
    room = room.marginsRemoved(box->textMargins());
    constexpr int lineMargin = 2; // the line's own margin on either side of the text
    const int width = room.width() - 2 * lineMargin;
    const int needed = box->fontMetrics().horizontalAdvance(text) + 1; // and the cursor
    if (needed > width) misfits << describe(box, text, needed, width);
}

// A masked box's whole value.
void checkMaskedBox(const QLineEdit* box, QStringList& misfits) {
    if (!box->inputMask().isEmpty()) checkBoxHolds(box, fullMaskedText(box->inputMask()), misfits);
}

// Every column title of a grid within its column.
void checkGridTitles(const controls::DBGrid* grid, QStringList& misfits) {
    const QHeaderView* header = grid->horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i)) continue;
        const QString title = header->model()->headerData(i, Qt::Horizontal).toString();
        QFont font = header->font();
        const QVariant f = header->model()->headerData(i, Qt::Horizontal, Qt::FontRole);
        if (f.isValid()) font = f.value<QFont>();
        const int needed = QFontMetrics(font).horizontalAdvance(title) + 2 * margin;
        if (needed > header->sectionSize(i))
            misfits << QStringLiteral("%1 column \"%2\": needs %3 px, has %4")
                           .arg(grid->objectName(), title)
                           .arg(needed)
                           .arg(header->sectionSize(i));
    }
}

QStringList misfitsOf(const controls::Form* form) {
    QStringList misfits;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(form)) continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            checkLabel(label, misfits);
        else if (auto* button = qobject_cast<QPushButton*>(w))
            checkPushButton(button, misfits);
        else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
            checkIndicatorButton(static_cast<QAbstractButton*>(w), misfits);
        else if (auto* group = qobject_cast<controls::GroupBox*>(w))
            checkGroupTitle(group, misfits);
        else if (auto* box = qobject_cast<QLineEdit*>(w))
            checkMaskedBox(box, misfits);
        else if (auto* grid = qobject_cast<controls::DBGrid*>(w))
            checkGridTitles(grid, misfits);
    }
    return misfits;
}

} // namespace

class TestLayoutFit : public QObject {
    Q_OBJECT

    std::unique_ptr<apptest::Session> session;

private slots:
    void initTestCase() {
        session = std::make_unique<apptest::Session>();
        session->createWindows();
    }
    void cleanupTestCase() { session.reset(); }

    // Set once for the whole program, at the layouts' point size; installed by the set-up script.
    void interfaceFont() {
        const QFont font = QApplication::font();
        QCOMPARE(font.pointSize(), 8);
        QVERIFY2(QFontInfo(font).family() == QStringLiteral("Liberation Sans"),
                 qPrintable("the interface font resolves to " + QFontInfo(font).family() +
                            "; install the package fonts-liberation2"));
        QCOMPARE(font, app::interfaceFont());
        // a window's label takes the family, and the layout's own size and weight
        auto* label = apptest::instance("Form12")->child<QLabel>("Label1");
        QCOMPARE(QFontInfo(label->font()).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(label->font().pointSize(), 7);
        QVERIFY(label->font().bold());
    }

    void textsFit_data() {
        QTest::addColumn<QString>("window");
        for (const QString& name : apptest::windowNames())
            QTest::newRow(qPrintable(name)) << name;
    }

    void textsFit() {
        QFETCH(QString, window);
        const controls::Form* form = apptest::instance(window);
        QVERIFY(form);
        const QStringList misfits = misfitsOf(form);
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QStringLiteral("\n"))));
    }

    // A group's contents lie inside its frame, clear of its lines (two pixels each).
    void groupContentsInsideTheFrame_data() { textsFit_data(); }
    void groupContentsInsideTheFrame() {
        QFETCH(QString, window);
        QStringList touching;
        for (const auto* group : apptest::instance(window)->findChildren<controls::GroupBox*>()) {
            const QRect inside = group->frameRect().adjusted(2, 2, -2, -2);
            for (const QWidget* w : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (w->isVisibleTo(group) && !inside.contains(w->geometry()))
                    touching << QStringLiteral("%1 in %2").arg(w->objectName(), group->objectName());
        }
        QVERIFY2(touching.isEmpty(), qPrintable(touching.join(QStringLiteral(", "))));
    }

    // Boxes without a mask that show a telephone number as the masked boxes store it.
    void telephoneNumbersWhole_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::newRow("check-in contact phone") << "Form12"
                                                << "EditATEXT";
        QTest::newRow("reader's telephone") << "MsgForm"
                                            << "EditPhone";
    }
    void telephoneNumbersWhole() {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QStringList misfits;
        checkBoxHolds(apptest::instance(window)->child<QLineEdit>(box), QStringLiteral("(410)555-1234"),
                      misfits);
        QEXPECT_FAIL("reader's telephone",
                     "the stored box is 72 pixels wide; a whole number needs 73 pixels of text room in an "
                     "8-point sans with Arial's widths, the box gives 66",
                     Continue);
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QStringLiteral("\n"))));
    }

    // The check itself: a text one pixel wider than its room is found.
    void aTooLongTextIsFound() {
        QWidget window;
        QLabel label(&window);
        label.setText(QStringLiteral("Last Name, First Name"));
        label.resize(label.fontMetrics().size(Qt::TextShowMnemonic, label.text()) + QSize(0, 2));
        QStringList misfits;
        checkLabel(&label, misfits);
        QVERIFY(misfits.isEmpty());
        label.resize(label.width() - 1, label.height());
        checkLabel(&label, misfits);
        QCOMPARE(misfits.size(), 1);

        QLineEdit box(&window);
        box.setInputMask(QStringLiteral("\\(999\\)000-0000;_"));
        box.resize(200, 21);
        misfits.clear();
        checkMaskedBox(&box, misfits);
        QVERIFY(misfits.isEmpty());
        box.resize(40, 21);
        checkMaskedBox(&box, misfits);
        QCOMPARE(misfits.size(), 1);
        QVERIFY2(misfits.first().contains(QStringLiteral("(000)000-0000")), qPrintable(misfits.first()));
    }
};

QTEST_MAIN(TestLayoutFit)
#include "tst_layoutfit.moc"
