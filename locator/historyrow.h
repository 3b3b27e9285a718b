#pragma once
// The Save step the check-out and check-in windows share: the employee's row is posted and
// one history row appended to Staff_Log, together or not at all.
#include <QString>
#include <initializer_list>
#include <utility>
#include <vector>

namespace controls {
class DBEdit;
class Form;
} // namespace controls
namespace data {
class Field;
class Table;
} // namespace data

namespace locator {

// One value the history row copies: the employee's field component and the history row's.
using FieldCopy = std::pair<const char*, const char*>;

class HistoryRow {
public:
    // Takes the window's objects: its scratch boxes DBEdit2 and DBEdit3, the log's
    // "<logName>Transaction_Date" and "<logName>Transaction_Time" and the fields `copies`
    // names. Raises the window's LayoutError when one is missing.
    void resolve(controls::Form& form, const QString& logName, std::initializer_list<FieldCopy> copies);

    // In one transaction: posts `staff` and re-reads it, appends a row to `log` stamped with
    // today's date and the time now (through the scratch boxes), copies the fields and posts
    // it; then re-reads the log. A failure of either write rolls both back, leaves the
    // employee's row in edit with its values, drops the history row and is raised again.
    void post(data::Table& staff, data::Table& log) const;

private:
    controls::DBEdit* dateBox_ = nullptr;
    controls::DBEdit* timeBox_ = nullptr;
    data::Field* date_ = nullptr;
    data::Field* time_ = nullptr;
    std::vector<std::pair<data::Field*, data::Field*>> copies_;
};

} // namespace locator
