#pragma once
// One test's world, the base of every window test: the fixed formats and clock, a fresh
// database made by the admin tool's schema code, the scripted answers and the window shower.
// An area's fixture derives from it and adds what is its own (rows, windows, a shell).
//
//   testsupport::Desk desk;                         // or a fixture derived from it
//   desk.db().addStaff("Abbott, Helen");
//   auto& form = desk.make<TDeptForm>();            // its active tables open now
//   desk.prompter().expect("Return to Main Menu?", controls::ModalResult::Yes);
//
// Going, it takes the windows it made first (the last made first), then the seams, then the
// database.
#include "controls/form.h"
#include "tests/support/testdb.h"
#include "tests/support/testui.h"
#include <QList>
#include <QVariantMap>
#include <memory>

namespace testsupport {

class Desk {
public:
    // sample: the admin tool's sample rows too.
    explicit Desk(bool sample = false);
    virtual ~Desk();
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    TestDatabase& db() { return *db_; }
    UiTestEnv& env() { return *env_; }
    ScriptedPrompter& prompter() { return env_->prompter(); }
    NonBlockingShower& shower() { return env_->shower(); }

    // A window made now and kept until destroyWindows() or the end of the desk. Its active
    // tables open as it is made, so the rows the test needs go in first.
    template <class Window> Window& make() {
        auto* w = new Window();
        windows_ << w;
        return *w;
    }
    // The windows make() made, the last made first.
    void destroyWindows();

    // The employee's Staff row as stored (empty when there is none).
    QVariantMap staff(const QString& name);

private:
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<UiTestEnv> env_;
    QList<controls::Form*> windows_;
};

} // namespace testsupport
