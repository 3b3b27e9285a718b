#include "app/startup.h"
#include "app/aboutform.h"
#include "app/appfonts.h"
#include "app/employeeform.h"
#include "app/mainform.h"
#include "controls/application.h"
#include "controls/db/dbcontrols.h"
#include "controls/startuperror.h"
#include "data/database.h"
#include "data/deferrederror.h"
#include "layouts/layouts.h"
#include "locator/checkinform.h"
#include "locator/deptform.h"
#include "locator/destinationform.h"
#include "locator/employeeoutform.h"
#include "locator/form12.h"
#include "locator/inofficeform.h"
#include "locator/locatorform.h"
#include "locator/locatorform2.h"
#include "locator/updateform.h"
#include "messages/addmsgform.h"
#include "messages/mediaform.h"
#include "messages/msgform.h"
#include "messages/msgtypeform.h"
#include "records/dskstaff.h"
#include "records/importform.h"
#include "records/passwordform.h"
#include "reports/components.h"
#include <QApplication>
#include <QDir>
#include <exception>

#ifndef QUORVALE_VERSION
#define QUORVALE_VERSION "8.1.0.0"
#endif

namespace app {

namespace {

QList<controls::Form*>& windows() {
    static QList<controls::Form*> list;
    return list;
}

// Each window is reachable through its global instance as its creation begins; a failed
// creation destroys it again, so an error leaves no instance pointing at a half-made window.
template <const auto& Global> WindowKind kind() {
    using T = std::remove_pointer_t<decltype(Global.get())>;
    return {Global.name(), []() -> controls::Form* { return new T(); },
            []() -> controls::Form* { return Global; }};
}

// The alias every window's layout names.
const QString& databaseAlias() {
    static const QString alias = QStringLiteral("Corvane2003");
    return alias;
}

// The program's seven tables (the admin tool makes them; the program only opens them).
const QStringList& programTables() {
    static const QStringList tables = {QStringLiteral("Staff"),  QStringLiteral("Staff_Log"),
                                       QStringLiteral("Dept"),   QStringLiteral("Destination"),
                                       QStringLiteral("Mess"),   QStringLiteral("Media"),
                                       QStringLiteral("Msgtype")};
    return tables;
}

// How to make the missing tables for this alias.
QString initCommand(const data::AliasConfig& cfg) {
    if (!cfg.database.isEmpty()) { // a server database
        QString settings = QStringLiteral("host=%1").arg(cfg.host);
        if (cfg.port) settings += QStringLiteral(",port=%1").arg(cfg.port);
        settings += QStringLiteral(",database=%1,user=%2").arg(cfg.database, cfg.user);
        return QStringLiteral("quorvale-admin init --psql %1").arg(settings);
    }
    if (!cfg.path.isEmpty()) // a database file
        return QStringLiteral("quorvale-admin init --database %1").arg(QDir::toNativeSeparators(cfg.path));
    return QStringLiteral("quorvale-admin init");
}

// A window that cannot open its table because the database lacks the program's tables (an
// empty database file, a server database that was never set up): the engine's own text names
// one table it met; the user is told what is missing and how to make it.
void createWindowsOrExplain() {
    try {
        createWindows();
    } catch (const data::DatabaseError& e) {
        data::Database* db = data::Database::existing(databaseAlias());
        if (!db || e.kind() == data::ErrorKind::ConnectionLost) throw;
        const std::exception_ptr first = std::current_exception();
        QStringList missing;
        try {
            for (const QString& table : programTables())
                if (!db->tableExists(table)) missing << table;
        } catch (const data::Exception&) {
            std::rethrow_exception(first); // the catalogue cannot be read either: the first error tells more
        }
        if (missing.isEmpty()) throw;
        const QString what = missing.size() == programTables().size()
                                 ? QStringLiteral("has no tables of The Quorvale")
                                 : QStringLiteral("lacks the table%1 %2 of The Quorvale")
                                       .arg(missing.size() > 1 ? QStringLiteral("s") : QString(),
                                            missing.join(QStringLiteral(", ")));
        throw data::EngineError(QStringLiteral("The database of alias %1 %2. Run %3 to create %4")
                                    .arg(databaseAlias(), what, initCommand(db->config()),
                                         missing.size() > 1 ? QStringLiteral("them") : QStringLiteral("it")),
                                data::ErrorKind::NoSuchTable);
    }
}

} // namespace

void initialiseApplication() {
    const QString title = QStringLiteral("The Quorvale");
    controls::setApplicationTitle(title);
    // The task bar takes the program's name from the application name and the desktop entry;
    // a display name would be appended by the platform to every window title ("Main Menu").
    QCoreApplication::setApplicationName(title);
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvale"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVALE_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("Brindlow Development Group"));
    // before the first window: every layout's text takes its widths from it
    useInterfaceFont();
    layouts::ensureLoaded();
    controls::registerDataControls();
    reports::registerComponentClasses();
    // errors met while unwinding (a rolled-back save putting its windows back) in the default box
    data::setDeferredErrorReporter([](const data::Exception& e) { controls::HandleException(e); });
}

const QList<WindowKind>& windowKinds() {
    static const QList<WindowKind> kinds = {
        kind<MainForm>(),  kind<UpdateForm>(),   kind<LocatorForm>(),     kind<LocatorForm2>(),
        kind<Form12>(),    kind<CheckInForm>(),  kind<DestinationForm>(), kind<DeptForm>(),
        kind<DSKSTAFF>(),  kind<PasswordForm>(), kind<InOfficeForm>(),    kind<EmployeeOutForm>(),
        kind<MediaForm>(), kind<MsgForm>(),      kind<AddMsgForm>(),      kind<MsgTypeForm>(),
        kind<AboutForm>(), kind<EmployeeForm>(), kind<ImportForm>(),
    };
    return kinds;
}

void createWindows() {
    for (const WindowKind& k : windowKinds())
        windows().append(k.create());
}

void destroyWindows() {
    // Last made first: a window may point at the data objects of one made before it (the
    // password window's data source at the profile window's table), never the other way.
    auto& list = windows();
    while (!list.isEmpty())
        delete list.takeLast();
}

QList<controls::Form*> createdWindows() { return windows(); }

void showMainWindow() {
    // At the stored place and size. A start geometry given to the program (-qwindowgeometry)
    // is applied by Qt to the first ordinary window it shows, which is this one.
    MainForm->beginShowing();
}

int runApplication() {
    initialiseApplication();
    // The program ends only by "Exit" or the main window's close, never because a window hid.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (!controls::runStartup(&createWindowsOrExplain)) {
        destroyWindows();
        data::Database::closeAll();
        return 1;
    }
    showMainWindow();
    const int code = QApplication::exec();
    // Every window goes with its tables and queries: a pending edit or insert is dropped and
    // no close event runs.
    destroyWindows();
    data::Database::closeAll();
    return code;
}

int runQuorvale(int argc, char** argv) {
    QApplication application(argc, argv);
    return runApplication();
}

} // namespace app
