/*
 * Builds, loads and tears down a window and looks up its objects by name. load() follows a fixed
 * order: control classes are registered, the layout and data objects are read, widget handlers are
 * bound, the caller's resolve step runs, handler names are checked, data-aware controls are bound,
 * and then the active datasets open before the creation handler runs. Each lookup scans the owned
 * vectors for the first name that matches and raises LayoutError through missing() and fault()
 * when none does. The destructor frees objects so that each goes before whatever it points at.
 */
#include "controls/form.h"
#include "controls/application.h"
#include "controls/plaincontrols.h"
#include "controls/printersetup.h"
#include "data/datasource.h"
#include "data/query.h"
#include "data/table.h"
#include <QMenuBar>

namespace controls {

// Modal to the whole application; the window is registered as soon as it is built, before load().
Form::Form(const QString& layoutName, QWidget* parent) : QDialog(parent), layoutName_(layoutName) {
    setObjectName(layoutName);
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(false);
    registerWindow();
}

// Unregistered first, so the registry no longer hands out this window while its members are freed.
Form::~Form() {
    unregisterWindow();
    destroying_ = true;
    // No handler may run once the subclass is gone: drop the signal bindings first.
    unbindHandlers();
    // Controls first (their data links leave the data sources), then the components (report
    // connections point at datasets), then the data sources, then the datasets, which close
    // without events and without posting.
    const auto widgets = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Only direct children are deleted; each one frees its own subtree.
    for (QWidget* w : widgets)
        delete w;
    // Both were among the children just deleted.
    content_ = nullptr;
    menuBar_ = nullptr;
    // pop_back frees the components in reverse order of creation, which clear() does not promise.
    while (!components_.empty())
        components_.pop_back();
    dataSources_.clear();
    dataSets_.clear();
}

// The message carries the layout name, e.g. "Main: no table named 'Orders'".
void Form::fault(const QString& message) const {
    throw LayoutError(layoutName_ + QStringLiteral(": ") + message);
}

void Form::missing(const char* what, const QString& name) const {
    fault(QStringLiteral("no %1 named '%2'").arg(QLatin1String(what), name));
}

void Form::load(const std::function<void()>& resolveObjects) {
    // A second call raises before anything is read again.
    if (loaded_) fault(QStringLiteral("layout loaded twice"));
    registerPlainControls();
    loadUi();
    loadDataObjects();
    bindWidgetHandlers();
    if (resolveObjects) resolveObjects();
    Handler onCreate;
    // onActivate is resolved only so that an unknown name fails here; the result is not kept.
    const QString createName = property("onCreate").toString();
    if (!createName.isEmpty()) onCreate = resolve(createName, QStringLiteral("onCreate"));
    const QString activateName = property("onActivate").toString();
    if (!activateName.isEmpty()) resolve(activateName, QStringLiteral("onActivate"));

    // All descendants, not only direct children, so controls nested in panels and groups are bound
    // too.
    const auto widgets = findChildren<QWidget*>();
    for (QWidget* w : widgets)
        if (auto* aware = dynamic_cast<DataAware*>(w)) aware->bindData(*this);
    prepareButtons();
    placeWindow();

    // Active datasets open in file order; a failure ends the loading (and start-up).
    for (data::DataSet* ds : activeOrder_)
        ds->Open();

    // Set only after every active dataset has opened; if Open raises, the window stays unloaded
    // and the creation handler never runs.
    loaded_ = true;
    if (onCreate) runGuarded(onCreate);
}

data::DataSet* Form::findDataSet(const QString& name) const {
    for (const auto& ds : dataSets_)
        if (ds->name() == name) return ds.get();
    return nullptr;
}

data::DataSource* Form::findDataSource(const QString& name) const {
    for (const auto& s : dataSources_)
        if (s->name() == name) return s.get();
    return nullptr;
}

data::Table& Form::table(const QString& name) const {
    // A dataset with this name but of another class counts as missing.
    auto* t = dynamic_cast<data::Table*>(findDataSet(name));
    if (!t) missing("table", name);
    return *t;
}

data::Query& Form::query(const QString& name) const {
    auto* q = dynamic_cast<data::Query*>(findDataSet(name));
    if (!q) missing("query", name);
    return *q;
}

data::DataSet& Form::dataSet(const QString& name) const {
    auto* ds = findDataSet(name);
    if (!ds) missing("dataset", name);
    return *ds;
}

data::DataSource& Form::dataSource(const QString& name) const {
    auto* s = findDataSource(name);
    if (!s) missing("data source", name);
    return *s;
}

data::Field& Form::field(const QString& componentName) const {
    // The first dataset in creation order that has a field with this component name wins.
    for (const auto& ds : dataSets_)
        if (data::Field* f = ds->fieldByComponentName(componentName)) return *f;
    missing("field", componentName);
}

PrinterSetupDialog& Form::printerSetupDialog(const QString& name) const {
    for (const auto& d : printerDialogs_)
        if (d->name() == name) return *d;
    missing("printer set-up dialog", name);
}

QAction* Form::menuItem(const QString& name) const {
    // Searched by object name under the menu bar; without a menu bar every name is missing.
    QAction* a = menuBar_ ? menuBar_->findChild<QAction*>(name) : nullptr;
    if (!a) missing("menu item", name);
    return a;
}

} // namespace controls
