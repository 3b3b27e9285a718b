/*
 * Looks up the program's windows by the names that app::windowKinds() gives them, and lets Session
 * build them through the start-up code and destroy them before the database.
 */
#include "apptest.h"
#include "app/mainform.h"
#include "app/startup.h"

namespace apptest {

const QStringList& windowNames() {
    // Built once on the first call and kept, so the names stay in the order of windowKinds().
    static const QStringList names = [] {
        QStringList list;
        for (const app::WindowKind& k : app::windowKinds())
            list << QString::fromLatin1(k.name);
        return list;
    }();
    return names;
}

controls::Form* instance(const QString& name) {
    // Searches the names in order; an unknown name falls through to nullptr.
    for (const app::WindowKind& k : app::windowKinds())
        if (name == QLatin1String(k.name)) return k.instance();
    return nullptr;
}

QStringList instancesState() {
    QStringList state;
    for (const QString& name : windowNames())
        state << (instance(name) ? name : name + "=null");
    return state;
}

Session::~Session() { app::destroyWindows(); }

void Session::createWindows() {
    app::initialiseApplication();
    app::createWindows();
}

} // namespace apptest
