/*
 * Imports employee records by running one batch move from a source table into Staff. The source's
 * database and table are named in two boxes. Name is required and watched. A progress window
 * appears only once the move has run past a delay, and its Cancel stops the move. Whether the move
 * succeeds or throws, the source is closed and Staff goes back to its first row. summary() then
 * turns the counts into text, spelling out at most five skipped rows and five name changes, and
 * reason() puts each problem into words.
 */
#include "records/importform.h"

#include "controls/dialogs.h"
#include "data/batchsource.h"
#include "data/field.h"
#include "data/table.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>

namespace {

// This delay is shared by every import and set through setProgressDelay. A move that finishes
// within this many milliseconds never builds the window.
int progressDelayMs = 700;

// Rows done so far in a small window, shown once the move has run for a moment; its
// Cancel stops the move, which is then rolled back whole.
class ImportProgress : public data::BatchMoveProgress {
public:
    explicit ImportProgress(QWidget* owner) : owner_(owner) { clock_.start(); }
    // The QPointer becomes null if the owner destroyed the dialog first, so this never deletes a
    // freed object. Deleting null does nothing.
    ~ImportProgress() override { delete dialog_; }

    // The move calls this with its running row count; returning false asks it to stop. Until the
    // delay has passed, nothing is built and the move simply goes on.
    bool rowsDone(qint64 rows) override {
        if (!dialog_) {
            if (clock_.elapsed() < progressDelayMs) return true;
            dialog_ = new QProgressDialog(owner_);
            dialog_->setObjectName(QStringLiteral("ImportProgress"));
            dialog_->setWindowTitle(QStringLiteral("Employee Import"));
            dialog_->setCancelButtonText(QStringLiteral("Cancel"));
            // A range of zero to zero gives a busy bar, since the total number of rows is not
            // known.
            dialog_->setRange(0, 0);
            dialog_->setMinimumDuration(0);
            dialog_->setWindowModality(Qt::ApplicationModal);
            // With both switches off, the window stays up until the destructor deletes it.
            dialog_->setAutoReset(false);
            dialog_->setAutoClose(false);
            dialog_->show();
        }
        dialog_->setLabelText(QStringLiteral("Importing employee records: %L1 rows done").arg(rows));
        // This lets the dialog paint and register a Cancel click while the move keeps the thread
        // busy.
        QApplication::processEvents();
        return !dialog_->wasCanceled();
    }

private:
    QWidget* owner_;
    QElapsedTimer clock_;
    QPointer<QProgressDialog> dialog_;
};

// Staff's fields as the profile window names them to the user.
QString fieldWords(const QString& field) {
    static const QHash<QString, QString> words = {
        {"Employee_No", "record number"}, {"Name", "name"},
        {"Emp_Num", "employee number"},   {"Password", "password"},
        {"EMail", "e-mail address"},      {"Social_Security", "social security number"},
        {"DOB", "date of birth"},
    };
    // The match ignores case, so it scans instead of looking up: "dob" finds "date of birth". An
    // unknown field such as Dept becomes "field Dept".
    for (auto it = words.begin(); it != words.end(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0) return it.value();
    return QStringLiteral("field %1").arg(field);
}

// A source text as the summary shows it: a character that cannot be shown (NUL, half of a
// character) as the replacement character.
QString shownText(const QVariant& v) {
    QString s = v.toString();
    // unstorableAt returns the index of the next bad character, or a negative number when there is
    // none. Each one is replaced in place until none remain.
    for (int at = data::unstorableAt(s); at >= 0; at = data::unstorableAt(s))
        s[at] = QChar(QChar::ReplacementCharacter);
    return s;
}

QString valueText(const QVariant& v) {
    QString s = shownText(v);
    // A value longer than 30 characters keeps its first 30 plus "...", so 40 characters become 33.
    if (s.size() > 30) s = s.left(30) + QStringLiteral("...");
    return s;
}

QString reason(const data::BatchMoveProblem& p) {
    using Kind = data::BatchMoveProblem::Kind;
    switch (p.kind) {
    // Every key field is named. With two fields the text reads "another employee already has this
    // record number and employee number".
    case Kind::KeyViolation: {
        QStringList names;
        for (const QString& f : p.fields)
            names << fieldWords(f);
        return QStringLiteral("another employee already has this %1")
            .arg(names.join(QStringLiteral(" and ")));
    }
    case Kind::Conversion: {
        const QString field = p.fields.value(0);
        // DOB must hold a date and Employee_No a whole number; any other field must hold a number.
        const QString what = field.compare("DOB", Qt::CaseInsensitive) == 0 ? QStringLiteral("a date")
                             : field.compare("Employee_No", Qt::CaseInsensitive) == 0
                                 ? QStringLiteral("a whole number")
                                 : QStringLiteral("a number");
        return QStringLiteral("the %1 \"%2\" is not %3").arg(fieldWords(field), valueText(p.value), what);
    }
    case Kind::Unstorable:
        // Without a field name, the database's own message is shown instead.
        if (p.fields.isEmpty()) return QStringLiteral("the database cannot store it (%1)").arg(p.message);
        return QStringLiteral("the %1 holds %2, which cannot be stored")
            .arg(fieldWords(p.fields.value(0)), p.message);
    case Kind::Missing:
        return QStringLiteral("the %1 is empty").arg(fieldWords(p.fields.value(0)));
    }
    // Only a kind outside the four cases above reaches this line, and it gives an empty reason.
    return {};
}

// A null name reads (no name), so it can be told apart from an empty name, which is shown as "".
QString nameText(const QVariant& v) {
    return v.isNull() ? QStringLiteral("(no name)") : QStringLiteral("\"%1\"").arg(shownText(v));
}

} // namespace

TImportForm::TImportForm(QWidget* parent) : controls::Form(QStringLiteral("ImportForm"), parent) {
    FORM_HANDLER(Button1Click);
    load([this] {
        source_ = &table(QStringLiteral("SourceTable"));
        staff_ = &table(QStringLiteral("Table1"));
        databaseBox_ = child<QLineEdit>(QStringLiteral("Edit1"));
        tableBox_ = child<QLineEdit>(QStringLiteral("Edit2"));
    });
    // The move is wired once here; each Import only changes the source's names.
    BatchMove1.SetSource(source_);
    BatchMove1.SetDestination(staff_);
    BatchMove1.SetMode(data::BatchMode::AppendUpdate);
    // an employee without a name cannot be found by any window
    BatchMove1.SetRequiredFields({QStringLiteral("Name")});
    // an update by record number that gives an employee another name may have made another
    // person of them: the summary tells
    BatchMove1.SetWatchedField(QStringLiteral("Name"));
}

// The new delay applies to every later import in the process.
void TImportForm::setProgressDelay(int ms) { progressDelayMs = ms; }
int TImportForm::progressDelay() { return progressDelayMs; }

QString TImportForm::summary(const data::BatchMove& move) {
    if (move.Cancelled())
        return QStringLiteral("The import was cancelled. No employee records were imported.");
    QStringList lines;
    lines << QStringLiteral("Import finished.") << QString();
    lines << QStringLiteral("Employees added: %1").arg(move.AppendedCount());
    lines << QStringLiteral("Employees updated: %1").arg(move.UpdatedCount());
    lines << QStringLiteral("Rows skipped: %1").arg(move.ProblemCount());
    const int shown = 5;
    // At most five of each list are spelled out. With 8 problems, five lines are followed by "...
    // and 3 more.".
    if (move.ProblemCount() > 0) {
        lines << QString() << QStringLiteral("Skipped rows:");
        const auto& problems = move.Problems();
        for (int i = 0; i < problems.size() && i < shown; ++i) {
            const auto& p = problems[i];
            // The value at index 1 is shown as the row's name. A blank or absent value leaves only
            // the row number.
            const QString name = shownText(p.values.value(1));
            const QString who = name.trimmed().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name);
            // who and reason go through a single multi-argument arg, so a % sign in their text is
            // not taken for a marker.
            lines << QStringLiteral("Row %1%2: %3.").arg(p.sourceRow).arg(who, reason(p));
        }
        if (move.ProblemCount() > shown)
            lines << QStringLiteral("... and %1 more.").arg(move.ProblemCount() - shown);
    }
    if (move.ChangeCount() > 0) {
        lines << QString() << QStringLiteral("Updates that changed an employee's name:");
        const auto& changes = move.Changes();
        for (int i = 0; i < changes.size() && i < shown; ++i)
            lines << QStringLiteral("Row %1: %2 is now %3.")
                         .arg(changes[i].sourceRow)
                         .arg(nameText(changes[i].before), nameText(changes[i].after));
        if (move.ChangeCount() > shown)
            lines << QStringLiteral("... and %1 more.").arg(move.ChangeCount() - shown);
    }
    return lines.join(u'\n');
}

void TImportForm::Button1Click() {
    using namespace controls;
    // nothing to ask about before there is a source to name
    data::BatchSource::checkDatabaseName(databaseBox_->text());
    // Only Yes goes on; No and Cancel both leave without touching either table.
    if (MessageDlg(QStringLiteral("Import Employee Records from the Source Database?"),
                   MsgDlgType::Confirmation, MsgButtons::YesNoCancel) != ModalResult::Yes)
        return;
    data::Table& source = *source_;
    data::Table& staff = *staff_;
    source.Close();
    source.SetDatabaseName(databaseBox_->text());
    source.SetTableName(tableBox_->text());
    // Whatever the move did, the window's table shows Staff from its first row again and
    // the source is free for the next import.
    auto after = [&] {
        source.Close();
        staff.First();
    };
    try {
        // The progress object lives only inside the try, so its dialog is deleted before any
        // summary or error appears.
        ImportProgress progress(this);
        BatchMove1.Execute(&progress);
    } catch (...) {
        // after() runs in its own try because an exception escaping this handler would replace the
        // one being handled.
        try {
            after();
        } catch (const data::Exception&) {
            // the move's own error is the one to report
        }
        // The move's exception is rethrown unchanged, after the tables have been put back.
        throw;
    }
    after();
    // summary reads the counts and lists that BatchMove1 kept from this run.
    MessageDlg(summary(BatchMove1), MsgDlgType::Information, MsgButtons::OK);
}
