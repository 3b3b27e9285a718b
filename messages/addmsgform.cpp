#include "messages/addmsgform.h"
#include "controls/db/dbcontrols.h"
#include "data/table.h"
#include "messages/maillink.h"
#include "messages/mediaform.h"
#include "messages/msgtypeform.h"
#include "shell/shell.h"
#include <QLineEdit>

using controls::MessageDlg;
using controls::ModalResult;
using controls::MsgButtons;
using controls::MsgDlgType;

TAddMsgForm::TAddMsgForm(QWidget* parent) : controls::Form(QStringLiteral("AddMsgForm"), parent) {
    FORM_HANDLER(FormActivate);
    FORM_HANDLER(BitBtn3Click);
    FORM_HANDLER(Button4Click);
    FORM_HANDLER(Button3Click);
    FORM_HANDLER(Button1Click);
    FORM_HANDLER(Button33Click);
    FORM_HANDLER(Button2Click);
    load([this] {
        staff_ = &table(QStringLiteral("Table1"));
        mess_ = &table(QStringLiteral("Table2"));
        status_ = &field(QStringLiteral("Table2Status"));
        toPicker_ = child<controls::DBLookupCombo>(QStringLiteral("DBLookupCombo1"));
        toBox_ = child<controls::DBEdit>(QStringLiteral("DBEdit1"));
        staffAddress_ = child<controls::DBEdit>(QStringLiteral("DBEdit2"));
        address_ = child<QLineEdit>(QStringLiteral("Edit2"));
        dateBox_ = child<QWidget>(QStringLiteral("EditDate"));
        fromBox_ = child<controls::DBEdit>(QStringLiteral("EditFrom"));
        companyBox_ = child<controls::DBEdit>(QStringLiteral("EditCompany"));
        phoneBox_ = child<controls::DBEdit>(QStringLiteral("EditPhone"));
        timeBox_ = child<controls::DBEdit>(QStringLiteral("EditTime"));
        typePicker_ = child<controls::DBLookupCombo>(QStringLiteral("DBLookupCombo2"));
        auto box = [this](const char* name) {
            auto* b = child<controls::DBEdit>(QLatin1String(name));
            return [b] { return b->text(); };
        };
        auto combo = [this](const char* name) {
            auto* c = child<controls::DBLookupCombo>(QLatin1String(name));
            return [c] { return c->text(); };
        };
        auto* memo = child<controls::DBMemo>(QStringLiteral("DBMemo1"));
        const std::pair<const char*, std::function<QString()>> saved[] = {
            {"Table2To", box("DBEdit1")},
            {"Table2From", box("EditFrom")},
            {"Table2Company", box("EditCompany")},
            {"Table2Phone", box("EditPhone")},
            {"Table2Ext", box("EditExt")},
            {"Table2Media", combo("DBLookupCombo3")},
            {"Table2MessageType", combo("DBLookupCombo2")},
            {"Table2MessageGiven", [memo] { return memo->text(); }},
            {"Table2MessageTakenBy", box("EditMessageTakenBy")},
        };
        for (const auto& [name, text] : saved)
            saved_.emplace_back(&field(QLatin1String(name)), text);
    });
}

void TAddMsgForm::FormActivate() {
    // Closing never posts: a message left pending at the last showing is dropped here.
    staff_->SetActive(false);
    mess_->SetActive(false);
    toPicker_->setFocus();
}

void TAddMsgForm::BitBtn3Click() {
    data::Table& staff = *staff_;
    data::Table& mess = *mess_;
    staff.Open();
    mess.Open();
    // The move's browse check stores a message still pending, exactly as it stands (its
    // Status is always set, so it counts as changed); a refusal stops here with it pending.
    mess.Last();
    mess.Edit();
    mess.Insert();
    const QString to = toPicker_->text();
    toBox_->setText(to);
    status_->SetText(QStringLiteral("Active"));
    // The address of the employee of that exact name; a name typed that is no employee's
    // gets no address, rather than the address of whichever row the table stands on.
    QString address;
    if (staff.Locate(QStringLiteral("Name"), to)) address = staffAddress_->text();
    address_->setText(address);
    dateBox_->setFocus();
}

void TAddMsgForm::Button4Click() {
    data::Table& mess = *mess_;
    if (mess.State() != data::DataSetState::Edit && mess.State() != data::DataSetState::Insert) {
        mess.Cancel();
        return;
    }
    if (MessageDlg(QStringLiteral("Save changes before closing?"), MsgDlgType::Confirmation,
                   MsgButtons::YesNoCancel) != ModalResult::Yes)
        return;
    // The boxes' texts as shown: an untouched phone box gives its mask's literals.
    for (const auto& [f, text] : saved_)
        f->SetAsString(text());
    mess.Post();
    toPicker_->setText(QString());
}

void TAddMsgForm::Button3Click() {
    if (MessageDlg(QStringLiteral("Do you wish to email this message?"), MsgDlgType::Confirmation,
                   MsgButtons::YesNoCancel) == ModalResult::Yes) {
        messages::MailTexts texts;
        texts.address = address_->text();
        texts.from = fromBox_->text();
        texts.company = companyBox_->text();
        texts.phone = phoneBox_->text();
        texts.messageType = typePicker_->text();
        texts.time = timeBox_->text();
        // Whether a mail program started is not looked at.
        shell::openLink(messages::mailLink(texts));
    }
    toPicker_->setFocus();
}

void TAddMsgForm::Button1Click() {
    mess_->Cancel();
    staff_->SetActive(false);
    mess_->SetActive(false);
    toPicker_->setFocus();
}

// The lists' own windows; a pending message stays pending while they are up.
void TAddMsgForm::Button33Click() { MediaForm->ShowModal(); }

void TAddMsgForm::Button2Click() { MsgTypeForm->ShowModal(); }
