#pragma once
// The program's windows on a fresh database, with scripted questions and windows that do not
// block. The windows are made by the program's own start-up code and destroyed with the fixture.
#include "tests/support/desk.h"
#include <QString>
#include <QStringList>
#include <memory>

namespace controls {
class Form;
}

namespace apptest {

// The nineteen windows in their order of creation.
const QStringList& windowNames();

// The global instance of a window by its name (nullptr when it does not exist).
controls::Form* instance(const QString& name);

// Every window's instance, in the order of creation, as "Name" or "Name=null".
QStringList instancesState();

class Session : public testsupport::Desk {
public:
    explicit Session(bool sample = true) : testsupport::Desk(sample) {}
    ~Session() override; // the windows go first, then the database
    // The program's start-up up to the message loop: identity, the nineteen windows.
    void createWindows();
};

} // namespace apptest
