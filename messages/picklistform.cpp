#include "messages/picklistform.h"
#include "data/table.h"
#include <QVariant>

namespace messages {

PickListForm::PickListForm(const QString& layoutName, QWidget* parent) : controls::Form(layoutName, parent) {
    FORM_HANDLER(FormCreate);
}

void PickListForm::loadPickList() {
    load([this] {
        table_ = &table(QStringLiteral("Table1"));
        const QString active = property("activeControl").toString();
        if (!active.isEmpty()) firstFocus_ = child<QWidget>(active);
    });
}

void PickListForm::FormCreate() {
    // The layout has opened it already; this only makes sure.
    table_->Open();
    // The window opens with the keyboard on the control the layout names (the lower panel),
    // so that keys reach the grid only once the user clicks or tabs into it.
    if (firstFocus_) firstFocus_->setFocus(Qt::OtherFocusReason);
}

} // namespace messages
