/*
 * Builds one test's world: first the database, then the UI seams, then fixed formats and loaded
 * layouts. It tears it down in reverse: windows last-made first, then seams, then database.
 */
#include "tests/support/desk.h"
#include "layouts/layouts.h"

namespace testsupport {

Desk::Desk(bool sample) : db_(std::make_unique<TestDatabase>(sample)), env_(std::make_unique<UiTestEnv>()) {
    useFixedFormats();
    layouts::ensureLoaded();
}

Desk::~Desk() {
    destroyWindows();
    env_.reset();
    db_.reset();
}

void Desk::destroyWindows() {
    while (!windows_.isEmpty())
        delete windows_.takeLast();
}

QVariantMap Desk::staff(const QString& name) {
    return db_->rows(QStringLiteral("SELECT * FROM Staff WHERE Name = ?"), {name}).value(0);
}

} // namespace testsupport
