#include "records/passwordform.h"
#include "data/datasource.h"
#include "data/table.h"

TPasswordForm::TPasswordForm(QWidget* parent) : controls::Form(QStringLiteral("PasswordForm"), parent) {
    FORM_HANDLER(FormCreate);
    load([this] {
        staff_ = &table(QStringLiteral("StaffTable"));
        dataSource_ = &dataSource(QStringLiteral("DataSource1"));
    });
}

// The window's own table is never used: the box shows the profile window's row.
void TPasswordForm::FormCreate() {
    staff_->Open();
    staff_->SetActive(false);
}

void TPasswordForm::editRowsOf(data::Table& staff) { dataSource_->setDataSet(&staff); }
