/*
 * Implements the test seams. ScriptedPrompter answers each question from a queue of expectations,
 * taken from the front in order; it records every question and counts mismatches.
 * NonBlockingShower logs each form and starts its showing without waiting for it to close.
 * UiTestEnv installs both, and a printer dialog runner, through the controls' global setters, and
 * its destructor clears them again. Failures go through QTest::qFail, which marks the running test
 * failed while the code under test keeps going and gets a refusing answer.
 */
#include "tests/support/testui.h"
#include "controls/application.h"
#include "controls/db/dbcontrols.h"
#include "controls/form.h"
#include "controls/printersetup.h"
#include "reports/components.h"
#include <QTest>

namespace testsupport {

namespace {

// Used only in failure messages; a value outside the switch gives empty text.
QString typeName(controls::MsgDlgType t) {
    switch (t) {
    case controls::MsgDlgType::Confirmation:
        return QStringLiteral("Confirmation");
    case controls::MsgDlgType::Information:
        return QStringLiteral("Information");
    case controls::MsgDlgType::Warning:
        return QStringLiteral("Warning");
    case controls::MsgDlgType::Error:
        return QStringLiteral("Error");
    }
    return {};
}

QString buttonsName(controls::MsgButtons b) {
    switch (b) {
    case controls::MsgButtons::YesNo:
        return QStringLiteral("[Yes, No]");
    case controls::MsgButtons::YesNoCancel:
        return QStringLiteral("[Yes, No, Cancel]");
    case controls::MsgButtons::OK:
        return QStringLiteral("[OK]");
    case controls::MsgButtons::OKCancel:
        return QStringLiteral("[OK, Cancel]");
    }
    return {};
}

// __FILE__ and __LINE__ here name this helper, so reported failures point into this file, not at
// the test's line.
void fail(const QString& message) {
    // Records the failure on the running test function; the code under test goes on.
    QTest::qFail(qPrintable(message), __FILE__, __LINE__);
}

} // namespace

ScriptedPrompter& ScriptedPrompter::expect(const QString& text, controls::ModalResult answer) {
    // Type, buttons and pattern are left empty, so any type and buttons pass; only the text is
    // compared exactly.
    expected_.push_back({text, std::nullopt, std::nullopt, answer, std::nullopt});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expect(const QString& text, controls::MsgDlgType type,
                                           controls::MsgButtons buttons, controls::ModalResult answer) {
    expected_.push_back({text, type, buttons, answer, std::nullopt});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectMatching(const QRegularExpression& pattern,
                                                   controls::MsgDlgType type, controls::MsgButtons buttons,
                                                   controls::ModalResult answer) {
    // The pattern's source is also stored as text so that failure messages and verifyAllAnswered
    // can show it.
    expected_.push_back({pattern.pattern(), type, buttons, answer, pattern});
    return *this;
}

controls::ModalResult ScriptedPrompter::ask(const QString& text, controls::MsgDlgType type,
                                            controls::MsgButtons buttons, const QString& caption) {
    // Recorded before any check, so asked() also lists unexpected questions.
    questions_.push_back({text, type, buttons, caption});
    // The refusing answer for mismatches: a [Yes, No] box gets No, and every other box, [OK]
    // included, gets Cancel.
    const auto refuse =
        buttons == controls::MsgButtons::YesNo ? controls::ModalResult::No : controls::ModalResult::Cancel;
    const QString asked = QStringLiteral("\"%1\" (%2 %3)").arg(text, typeName(type), buttonsName(buttons));
    if (expected_.isEmpty()) {
        ++unexpected_;
        fail(QStringLiteral("Unexpected question %1").arg(asked));
        return refuse;
    }
    const Expectation& next = expected_.front();
    // anchoredPattern makes the whole text match: "Row \d+" matches "Row 12" but not "Row 12
    // deleted".
    const bool textOk = next.pattern
                            ? QRegularExpression(QRegularExpression::anchoredPattern(next.pattern->pattern()),
                                                 next.pattern->patternOptions())
                                  .match(text)
                                  .hasMatch()
                            : next.text == text;
    // A mismatch leaves the expectation at the front, so the next question is still compared with
    // it.
    if (!textOk || (next.type && *next.type != type) || (next.buttons && *next.buttons != buttons)) {
        ++unexpected_;
        QString wanted = QStringLiteral("\"%1\"").arg(next.text);
        // Only type is tested because the overloads set type and buttons together, so buttons is
        // set too whenever type is.
        if (next.type)
            wanted += QStringLiteral(" (%1 %2)").arg(typeName(*next.type), buttonsName(*next.buttons));
        fail(QStringLiteral("Unexpected question %1; expected %2").arg(asked, wanted));
        return refuse;
    }
    // The answer is copied before pop_front, which would leave `next` dangling.
    const auto answer = next.answer;
    expected_.pop_front();
    return answer;
}

QStringList ScriptedPrompter::asked() const {
    QStringList texts;
    for (const Question& q : questions_)
        texts << q.text;
    return texts;
}

bool ScriptedPrompter::verifyAllAnswered() {
    if (expected_.isEmpty() && unexpected_ == 0) return true;
    QStringList left;
    for (const Expectation& e : expected_)
        left << QStringLiteral("\"%1\"").arg(e.text);
    QString message;
    if (!left.isEmpty())
        message =
            QStringLiteral("Questions expected but not asked: %1.").arg(left.join(QStringLiteral(", ")));
    if (unexpected_)
        message += QStringLiteral(" %1 unexpected question(s); asked: %2")
                       .arg(unexpected_)
                       .arg(asked().join(QStringLiteral(" | ")));
    // trimmed drops the leading space when only the unexpected-question part is present.
    fail(message.trimmed());
    return false;
}

// Resets queue, history and count together, so one environment can script a further phase.
void ScriptedPrompter::clear() {
    expected_.clear();
    questions_.clear();
    unexpected_ = 0;
}

controls::ModalResult NonBlockingShower::showModal(controls::Form& form) {
    shown_ << form.objectName();
    // QPointer turns null if the form is destroyed, so lastShown never returns a dangling form.
    last_ = &form;
    // No event loop runs here; None comes back at once and the test keeps control of the shown
    // form.
    form.beginShowing();
    return controls::ModalResult::None;
}

UiTestEnv::UiTestEnv()
    : prompter_(std::make_shared<ScriptedPrompter>()), shower_(std::make_shared<NonBlockingShower>()),
      oldTitle_(controls::applicationTitle()) {
    controls::setApplicationTitle(QStringLiteral("The Quorvale"));
    controls::registerDataControls();
    reports::registerComponentClasses();
    controls::setPrompter(prompter_);
    controls::setWindowShower(shower_);
    // Captures this; printerAnswer_ is read at each call, so setPrinterDialogAnswer after
    // construction still applies.
    controls::setPrinterDialogRunner([this](QPrinter&) {
        ++printerDialogs_;
        return printerAnswer_;
    });
}

UiTestEnv::~UiTestEnv() {
    // The runner is cleared first because its lambda points at this object, which is being
    // destroyed.
    controls::setPrinterDialogRunner({});
    controls::setWindowShower(nullptr);
    controls::setPrompter(nullptr);
    controls::setApplicationTitle(oldTitle_);
}

} // namespace testsupport
