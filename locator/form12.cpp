#include "locator/form12.h"
#include "controls/db/dbcontrols.h"
#include "data/table.h"
#include "locator/destinationform.h"
#include "locator/historyrow.h"

using controls::MessageDlg;
using controls::ModalResult;
using controls::MsgButtons;
using controls::MsgDlgType;

TForm12::TForm12(QWidget* parent) : controls::Form(QStringLiteral("Form12"), parent) {
    FORM_HANDLER(BitBttn4Click);
    FORM_HANDLER(Button5Click);
    FORM_HANDLER(Button1Click);
    FORM_HANDLER(Button3Click);
    load([this] {
        staff_ = &table(QStringLiteral("StaffTable"));
        log_ = &table(QStringLiteral("Table5"));
        destination_ = child<controls::DBLookupCombo>(QStringLiteral("DBLookupCombo1"));
        for (const char* name : {"StaffTableDate_Left", "StaffTableTime_Left", "StaffTableReturn_Date",
                                 "StaffTableReturn_Time", "StaffTableContact_Phone"})
            cleared_.push_back(&field(QLatin1String(name)));
        status_ = &field(QStringLiteral("StaffTableStatus"));
        history_.resolve(*this, QStringLiteral("Table5"),
                         {
                             {"StaffTableName", "Table5Name"},
                             {"StaffTableDepartment", "Table5Department"},
                             {"StaffTableDestination", "Table5Destination"},
                             {"StaffTableStatus", "Table5Status"},
                             {"StaffTableContact_Phone", "Table5Contact_Phone"},
                         });
    });
}

void TForm12::BitBttn4Click() {
    if (MessageDlg(QStringLiteral("Are you sure you want to Check In?"), MsgDlgType::Confirmation,
                   MsgButtons::YesNo) != ModalResult::Yes)
        return;
    staff_->Open();
    staff_->SetActive(true);
    staff_->Edit(); // an edit already pending keeps its typed values
    // The look-up writes its text into Destination when the row is next posted.
    destination_->setText(QStringLiteral("IN Office"));
    for (data::Field* f : cleared_)
        f->Clear();
    status_->SetAsString(QStringLiteral("IN"));
}

void TForm12::Button5Click() {
    if (MessageDlg(QStringLiteral("Save changes and return to Main Menu?"), MsgDlgType::Confirmation,
                   MsgButtons::YesNoCancel) == ModalResult::Yes) {
        // The employee's row and its history row are stored together or not at all; on a
        // failure the window stays open.
        history_.post(*staff_, *log_);
    } else {
        staff_->Cancel();
    }
    log_->Cancel();
    Close();
}

void TForm12::Button1Click() { DestinationForm->ShowModal(); }

void TForm12::Button3Click() {
    // A pending edit stays pending while the window is hidden.
    if (MessageDlg(QStringLiteral("Return to Main Menu?"), MsgDlgType::Confirmation,
                   MsgButtons::YesNoCancel) == ModalResult::Yes)
        Close();
}
