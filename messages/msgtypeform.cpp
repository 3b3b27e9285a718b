/*
 * The message-type pick list: a PickListForm that loads its own stored layout on construction.
 */
#include "messages/msgtypeform.h"

TMsgTypeForm::TMsgTypeForm(QWidget* parent) : messages::PickListForm(QStringLiteral("MsgTypeForm"), parent) {
    loadPickList();
}
