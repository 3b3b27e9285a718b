/*
 * The check-out window: the constructor binds the layout's handlers, then loads the layout and
 * takes StaffTable, the Staff_Log table Table1, the three fields a check-out sets, two look-up
 * boxes and the shared history step. "Check Out" puts the current employee's row in edit and
 * stamps it; "Save" hands that row to HistoryRow::post, which stores it together with one history
 * row. StaffTable is re-read on every showing and after every open, so rows stored by other
 * windows show up here. Before the table closes, a pending edit is either posted or dropped,
 * depending on the answer to the prompt.
 */
#include "locator/checkinform.h"
#include "controls/db/dbcontrols.h"
#include "data/formatsettings.h"
#include "data/table.h"
#include "locator/destinationform.h"
#include "locator/historyrow.h"
#include <QLineEdit>

using controls::MessageDlg;
using controls::ModalResult;
using controls::MsgButtons;
using controls::MsgDlgType;

TCheckInForm::TCheckInForm(QWidget* parent) : controls::Form(QStringLiteral("CheckInForm"), parent) {
    FORM_HANDLER(FormCreate);
    FORM_HANDLER(FormActivate);
    FORM_HANDLER(StaffTableAfterOpen);
    FORM_HANDLER(StaffTableBeforeClose);
    FORM_HANDLER(EditDateLeftChange);
    FORM_HANDLER(Button344Click);
    FORM_HANDLER(Button1Click);
    FORM_HANDLER(Button2Click);
    FORM_HANDLER(Button3Click);
    FORM_HANDLER(DBLookupComboBox1Click);
    load([this] {
        staff_ = &table(QStringLiteral("StaffTable"));
        log_ = &table(QStringLiteral("Table1"));
        dateLeft_ = &field(QStringLiteral("StaffTableDate_Left"));
        returnDate_ = &field(QStringLiteral("StaffTableReturn_Date"));
        status_ = &field(QStringLiteral("StaffTableStatus"));
        destination_ = child<controls::DBLookupCombo>(QStringLiteral("DBLookupCombo1"));
        namePicker_ = child<controls::DBLookupComboBox>(QStringLiteral("DBLookupComboBox1"));
        // Each pair names a Staff field and the Table1 field it is copied into; a missing name
        // raises the window's LayoutError while the layout loads.
        history_.resolve(*this, QStringLiteral("Table1"),
                         {
                             {"StaffTableName", "Table1Name"},
                             {"StaffTableDepartment", "Table1Department"},
                             {"StaffTableDestination", "Table1Destination"},
                             {"StaffTableDate_Left", "Table1DateLeft"},
                             {"StaffTableTime_Left", "Table1Time_Left"},
                             {"StaffTableReturn_Date", "Table1Return_Date"},
                             {"StaffTableReturn_Time", "Table1Return_Time"},
                             {"StaffTableContact_Phone", "Table1Contact_Phone"},
                             {"StaffTableStatus", "Table1Status"},
                         });
    });
}

void TCheckInForm::FormCreate() {
    // Only makes sure the table is open; on a table that is already open this does nothing more.
    staff_->Open(); // the layout has opened it already
}

// Shows what other windows have stored since the last showing; a check-out left pending by
// "Main Menu" is stored here by the browse check, without a history row.
void TCheckInForm::FormActivate() { staff_->Refresh(); }

void TCheckInForm::StaffTableAfterOpen() { staff_->Refresh(); }

void TCheckInForm::StaffTableBeforeClose() {
    data::Table& staff = *staff_;
    // A browsing row has nothing to post or cancel, so no question is asked.
    if (staff.State() != data::DataSetState::Edit && staff.State() != data::DataSetState::Insert) return;
    // Only Yes posts; both No and Cancel discard the pending edit, so Cancel does not keep it.
    if (MessageDlg(QStringLiteral("Post changes before closing?"), MsgDlgType::Confirmation,
                   MsgButtons::YesNoCancel) == ModalResult::Yes)
        staff.Post();
    else
        staff.Cancel();
}

void TCheckInForm::EditDateLeftChange() {}

void TCheckInForm::Button344Click() {
    if (MessageDlg(QStringLiteral("Are you sure you want to Check Out?"), MsgDlgType::Confirmation,
                   MsgButtons::YesNo) != ModalResult::Yes)
        return;
    // Opening first means Edit never runs on a closed table, even after the table was closed
    // elsewhere.
    staff_->Open();
    staff_->Edit(); // a row already being edited keeps its typed values
    const QString today = data::formatSettings().todayShortDate();
    // The date left and the return date both get today's short date, so the return is expected the
    // same day until the date is changed.
    dateLeft_->SetAsString(today);
    returnDate_->SetAsString(today);
    status_->SetAsString(QStringLiteral("Out"));
    // Into the destination box with its text selected, so that typing replaces it.
    destination_->setFocus();
    destination_->lineEdit()->selectAll();
}

void TCheckInForm::Button1Click() {
    if (MessageDlg(QStringLiteral("Save changes and return to Main Menu?"), MsgDlgType::Confirmation,
                   MsgButtons::YesNoCancel) != ModalResult::Yes) {
        // Any answer but Yes drops both pending rows and leaves the window open.
        staff_->Cancel();
        log_->Cancel();
        return;
    }
    // The employee's row and its history row are stored together or not at all.
    history_.post(*staff_, *log_);
    // After a successful post this drops anything still pending on the log before the window
    // closes.
    log_->Cancel();
    Close();
}

void TCheckInForm::Button2Click() {
    if (MessageDlg(QStringLiteral("Return to Main Menu?"), MsgDlgType::Confirmation,
                   MsgButtons::YesNoCancel) == ModalResult::Yes)
        Close();
}

// Modal, so a destination that is missing can be added while the check-out edit stays pending.
void TCheckInForm::Button3Click() { DestinationForm->ShowModal(); }

void TCheckInForm::DBLookupComboBox1Click() {
    // Moves StaffTable to the row whose Name equals the picked text; when no row matches, the
    // error is shown.
    if (!staff_->Locate(QStringLiteral("Name"), namePicker_->text()))
        MessageDlg(QStringLiteral("Employee not found"), MsgDlgType::Error, MsgButtons::OK);
}
