#pragma once
// Taking a telephone message: a new Mess row for the employee named in the picker, stored
// after a question, and a "mailto:" link with its summary handed to the mail program.
#include "controls/form.h"
#include <functional>
#include <utility>
#include <vector>

class QLineEdit;
namespace controls {
class DBEdit;
class DBLookupCombo;
} // namespace controls
namespace data {
class Field;
class Table;
} // namespace data

class TAddMsgForm : public controls::Form {
    Q_OBJECT
public:
    explicit TAddMsgForm(QWidget* parent = nullptr);

    void FormActivate();  // each showing starts with no message
    void BitBtn3Click();  // "Find Employee / Add Message"
    void Button4Click();  // "&Save"
    void Button3Click();  // "&Email Message"
    void Button1Click();  // "Cancel Message"
    void Button33Click(); // "M&edia List"
    void Button2Click();  // "Message &Types"

private:
    data::Table* staff_ = nullptr; // Table1
    data::Table* mess_ = nullptr;  // Table2
    data::Field* status_ = nullptr;
    controls::DBLookupCombo* toPicker_ = nullptr;   // DBLookupCombo1
    controls::DBEdit* toBox_ = nullptr;             // DBEdit1
    controls::DBEdit* staffAddress_ = nullptr;      // DBEdit2, the employee's e-mail address
    QLineEdit* address_ = nullptr;                  // Edit2
    QWidget* dateBox_ = nullptr;                    // EditDate
    controls::DBEdit* fromBox_ = nullptr;           // EditFrom
    controls::DBEdit* companyBox_ = nullptr;        // EditCompany
    controls::DBEdit* phoneBox_ = nullptr;          // EditPhone
    controls::DBEdit* timeBox_ = nullptr;           // EditTime
    controls::DBLookupCombo* typePicker_ = nullptr; // DBLookupCombo2
    // What Save stores: each field of the message with the text of its box as shown.
    std::vector<std::pair<data::Field*, std::function<QString()>>> saved_;
};

inline constexpr controls::FormInstance<TAddMsgForm> AddMsgForm{"AddMsgForm"};
