/*
 * The media pick list: a PickListForm that loads its own stored layout on construction.
 */
#include "messages/mediaform.h"

TMediaForm::TMediaForm(QWidget* parent) : messages::PickListForm(QStringLiteral("MediaForm"), parent) {
    loadPickList();
}
