/*
 * The Save step shared by the check-out and check-in windows: resolve binds the window's boxes and
 * fields once, then post stores the employee row and one stamped history row, both or neither.
 */
#include "locator/historyrow.h"
#include "controls/db/dbcontrols.h"
#include "controls/form.h"
#include "data/database.h"
#include "data/formatsettings.h"
#include "data/table.h"

namespace locator {

void HistoryRow::resolve(controls::Form& form, const QString& logName,
                         std::initializer_list<FieldCopy> copies) {
    dateBox_ = form.child<controls::DBEdit>(QStringLiteral("DBEdit2"));
    timeBox_ = form.child<controls::DBEdit>(QStringLiteral("DBEdit3"));
    date_ = &form.field(logName + QLatin1String("Transaction_Date"));
    time_ = &form.field(logName + QLatin1String("Transaction_Time"));
    // Clearing first means a second resolve replaces the copies rather than adding to them.
    copies_.clear();
    for (const auto& [from, to] : copies)
        copies_.emplace_back(&form.field(QLatin1String(from)), &form.field(QLatin1String(to)));
}

void HistoryRow::post(data::Table& staff, data::Table& log) const {
    try {
        // If this scope is left without Commit, the Transaction destructor rolls back, and that
        // rollback restores each dataset's snapshot.
        data::Transaction transaction(data::Database::forAlias(staff.DatabaseName()));
        staff.Post();
        staff.Refresh();
        log.Edit();
        log.Insert();
        const data::FormatSettings& formats = data::formatSettings();
        dateBox_->setText(formats.todayShortDate());
        date_->SetAsString(dateBox_->text());
        // Assigning the field reloads every box that shows it, so no scratch box writes a
        // text of its own when the row is posted.
        timeBox_->setText(formats.nowLongTime());
        time_->SetAsString(timeBox_->text());
        for (const auto& [from, to] : copies_)
            to->SetAsString(from->AsString());
        log.Post();
        transaction.Commit();
    } catch (...) {
        // Drops the half-built log row before the error is raised again; the rollback has already
        // reset the staff row.
        log.Cancel();
        throw;
    }
    // Outside the try, so it runs only after a commit has succeeded.
    log.Refresh();
}

} // namespace locator
