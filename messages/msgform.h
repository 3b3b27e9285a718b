#pragma once
// The message reader: lists the messages of one employee picked by name, takes comments on
// them, deletes them, and prints the listed messages (every message before the first Find)
// through the message report.
#include "controls/form.h"

namespace controls {
class DBLookupComboBox;
}
namespace data {
class Table;
}
namespace reports {
class DataConnection;
class Project;
} // namespace reports

class TMsgForm : public controls::Form {
    Q_OBJECT
public:
    explicit TMsgForm(QWidget* parent = nullptr);

    void FormCreate();
    void Button22Click(); // "Find"
    void Button1Click();  // "Report"

    // The report components of the stored layout: the message report's project and the
    // connection it reads Table1 through.
    reports::Project& RvProject1() const;
    reports::DataConnection& RvDataSetConnection1() const;

    // The filter text that lists the messages to `name`: To ='name', quotes doubled.
    static QString recipientFilter(const QString& name);

private:
    reports::Project* report_ = nullptr;               // RvProject1
    data::Table* mess_ = nullptr;                      // Table1
    controls::DBLookupComboBox* namePicker_ = nullptr; // DBLookupComboBox1
};

inline constexpr controls::FormInstance<TMsgForm> MsgForm{"MsgForm"};
