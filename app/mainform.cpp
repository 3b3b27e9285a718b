/*
 * The main menu window: the constructor connects each menu command to a handler, finds the report
 * components once the stored layout has loaded, turns the form into an ordinary top-level window
 * and sets the title fonts. Each handler either shows another window modally or runs one report
 * project. Closing the window takes the same path as the Exit command.
 */
#include "app/mainform.h"
#include "app/aboutform.h"
#include "app/appfonts.h"
#include "controls/printersetup.h"
#include "locator/checkinform.h"
#include "locator/deptform.h"
#include "locator/destinationform.h"
#include "locator/form12.h"
#include "locator/updateform.h"
#include "messages/addmsgform.h"
#include "messages/mediaform.h"
#include "messages/msgform.h"
#include "messages/msgtypeform.h"
#include "records/dskstaff.h"
#include "records/importform.h"
#include "reports/connection.h"
#include "reports/project.h"
#include <QCloseEvent>
#include <QCoreApplication>

TMainForm::TMainForm(QWidget* parent) : controls::Form(QStringLiteral("MainForm"), parent) {
    FORM_HANDLER(Setup1Click);
    FORM_HANDLER(ImportContacts1Click);
    FORM_HANDLER(PrintSetup1Click);
    FORM_HANDLER(ExitClick);
    FORM_HANDLER(DestinationList1Click);
    FORM_HANDLER(DepartmentList1Click);
    FORM_HANDLER(LocatorBoard1Click);
    FORM_HANDLER(EmployeeCheckIn1Click);
    FORM_HANDLER(EmployeeCheckOut1Click);
    FORM_HANDLER(EmployeeView1Click);
    FORM_HANDLER(DepartmentView1Click);
    FORM_HANDLER(EmployeesIN1Click);
    FORM_HANDLER(EmployeesOut1Click);
    FORM_HANDLER(INOutHistory1Click);
    FORM_HANDLER(Media1Click);
    FORM_HANDLER(MessageTypeListing1Click);
    FORM_HANDLER(AddMessage1Click);
    FORM_HANDLER(ReadMessages1Click);
    FORM_HANDLER(About1Click);
    // The components exist only once the stored layout has loaded, so the pointers are taken
    // inside load's callback; until then they stay null. project() raises an error for a missing
    // name. The numbers in the names do not follow the menu order: RvProject1 is the history
    // report.
    load([this] {
        printerSetup_ = &printerSetupDialog(QStringLiteral("PrinterSetupDialog1"));
        alphabetical_ = &project(QStringLiteral("RvProject2"));
        department_ = &project(QStringLiteral("RvProject3"));
        inOffice_ = &project(QStringLiteral("RvProject4"));
        outOfOffice_ = &project(QStringLiteral("RvProject5"));
        history_ = &project(QStringLiteral("RvProject1"));
    });

    // The main window is an ordinary top-level window, not a dialog: it blocks no other
    // window, has the full frame and a task-bar entry of its own.
    setWindowModality(Qt::NonModal);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);

    // The stored layout cannot hold pixel heights of fonts.
    app::useRoundedFont(child("StaticText1"), 24);
    app::useRoundedFont(child("StaticText2"), 13);
    app::useRoundedFont(child("Label1"), 11);
    app::useRoundedFont(child("StaticText3"), 11);
}

// Finds a component of the loaded layout by name and by type, through component<T>.
reports::Project& TMainForm::project(const QString& name) const { return component<reports::Project>(name); }

// Uses the same lookup as project(), for a data connection component.
reports::DataConnection& TMainForm::connection(const QString& name) const {
    return component<reports::DataConnection>(name);
}

// Each command shows its window modally; the modal result is of no interest here.

void TMainForm::Setup1Click() { DSKSTAFF->ShowModal(); }

void TMainForm::ImportContacts1Click() { ImportForm->ShowModal(); }

// Uses the dialog pointer set in the load callback.
void TMainForm::PrintSetup1Click() { printerSetup_->Execute(); }

void TMainForm::ExitClick() {
    // Ends the message loop directly: no window is asked anything and nothing is posted.
    QCoreApplication::exit(0);
}

void TMainForm::DestinationList1Click() { DestinationForm->ShowModal(); }

void TMainForm::DepartmentList1Click() { DeptForm->ShowModal(); }

void TMainForm::LocatorBoard1Click() { UpdateForm->ShowModal(); }

void TMainForm::EmployeeCheckIn1Click() { Form12->ShowModal(); }

void TMainForm::EmployeeCheckOut1Click() { CheckInForm->ShowModal(); }

// Each board report only runs its project.
void TMainForm::EmployeeView1Click() { alphabetical_->Execute(); }
// Each report pointer comes from the load callback in the constructor.
void TMainForm::DepartmentView1Click() { department_->Execute(); }
void TMainForm::EmployeesIN1Click() { inOffice_->Execute(); }
void TMainForm::EmployeesOut1Click() { outOfOffice_->Execute(); }
void TMainForm::INOutHistory1Click() { history_->Execute(); }

void TMainForm::Media1Click() { MediaForm->ShowModal(); }

void TMainForm::MessageTypeListing1Click() { MsgTypeForm->ShowModal(); }

void TMainForm::AddMessage1Click() { AddMsgForm->ShowModal(); }

void TMainForm::ReadMessages1Click() { MsgForm->ShowModal(); }

void TMainForm::About1Click() { AboutForm->ShowModal(); }

// The close event is ignored, so the window does not simply close. Control goes to ExitClick
// instead, which ends the message loop. This is needed because the application does not quit when
// its last window closes.
void TMainForm::closeEvent(QCloseEvent* e) {
    e->ignore();
    ExitClick();
}
