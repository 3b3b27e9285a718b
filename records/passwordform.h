#pragma once
// The password window. The profile window points its data source at its own table before
// showing it, so the box edits the profile window's current row.
#include "controls/form.h"

namespace data {
class DataSource;
class Table;
} // namespace data

class TPasswordForm : public controls::Form {
    Q_OBJECT
public:
    explicit TPasswordForm(QWidget* parent = nullptr);

    void FormCreate();

    // From now on the window edits the row of `staff` (the profile window's table).
    void editRowsOf(data::Table& staff);

private:
    data::Table* staff_ = nullptr;           // StaffTable, its own until handed another
    data::DataSource* dataSource_ = nullptr; // DataSource1
};

inline constexpr controls::FormInstance<TPasswordForm> PasswordForm{"PasswordForm"};
