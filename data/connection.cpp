// Connections: the one open database of an alias, its snapshot connections, prepared
// statements and the engine's errors.
#include "database_p.h"
#include "engine.h"
#include <QCoreApplication>
#include <map>

namespace data {

namespace {

// The open databases. A program may end without closeAll(): the registry then closes them
// while it is destroyed, one by one, so a destructor that touches it sees a consistent map.
struct Registry;
Registry& registry();

struct Registry : std::map<QString, std::unique_ptr<Database>> {
    Registry() {
        // Qt's list of connections and its loader of driver plugins are made first, so they
        // are destroyed after this one: at exit the drivers can still close their connections.
        (void)QSqlDatabase::connectionNames();
        (void)QSqlDatabase::drivers();
        // with an application, while it ends (everything of Qt's still there)
        if (QCoreApplication::instance()) qAddPostRoutine([] { registry().clearAll(); });
    }
    ~Registry() { clearAll(); }
    void clearAll() {
        while (!empty()) {
            auto node = extract(begin());
            node.mapped().reset();
        }
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

QString registryKey(const QString& alias) { return alias.toLower(); }

// Closes one of Qt's connections and forgets it.
void closeConnection(const QString& name) {
    {
        QSqlDatabase s = QSqlDatabase::database(name, false);
        s.close();
    }
    QSqlDatabase::removeDatabase(name);
}

int connectionSerial = 0;

std::function<void(const QSqlDatabase&)>& connectionObserver() {
    static std::function<void(const QSqlDatabase&)> o;
    return o;
}

} // namespace

Database* Database::existing(const QString& alias) {
    auto& r = registry();
    auto it = r.find(registryKey(alias));
    return it == r.end() ? nullptr : it->second.get();
}

Database& Database::forAlias(const QString& alias) {
    auto& r = registry();
    const QString key = registryKey(alias);
    auto it = r.find(key);
    if (it != r.end()) return *it->second;
    AliasConfig cfg = AliasConfig::load(alias);
    std::unique_ptr<Database> db(new Database(std::move(cfg)));
    Database& ref = *db;
    r.emplace(key, std::move(db));
    return ref;
}

void Database::closeAll() { registry().clearAll(); }

void throwOpenError(const AliasConfig& cfg, const QSqlError& e) {
    throw EngineError(QString("Cannot open the database of alias %1: %2")
                          .arg(cfg.name, e.databaseText().isEmpty() ? e.text() : e.databaseText()),
                      ErrorKind::CannotOpen);
}

Database::Database(AliasConfig cfg) : d(std::make_unique<Impl>()), config_(std::move(cfg)) {
    d->engine = &Engine::of(config_);
    dialect_ = d->engine;
    d->connName = QString("quorvale:%1:%2").arg(config_.name).arg(++connectionSerial);
    QSqlDatabase c = d->engine->addConnection(config_, d->connName);
    if (!c.isValid()) {
        QSqlDatabase::removeDatabase(d->connName);
        throw EngineError(QString("The database driver of alias %1 (%2) is not installed")
                              .arg(config_.name, config_.driver),
                          ErrorKind::DriverMissing);
    }
    if (!c.open()) {
        const QSqlError e = c.lastError();
        c = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->connName);
        d->engine->openFailed(config_, e);
    }
    try {
        d->engine->setUpConnection(c, config_);
    } catch (...) {
        c.close();
        c = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->connName);
        throw;
    }
    d->handle = d->engine->nativeHandle(c);
    if (connectionObserver()) connectionObserver()(c);
}

void Database::setConnectionObserver(std::function<void(const QSqlDatabase&)> observer) {
    connectionObserver() = std::move(observer);
}

Database::~Database() {
    d->clearNative();
    d->lru.clear();
    d->bySql.clear();
    const QStringList snaps = d->idleSnapshots + d->busySnapshots;
    for (const QString& name : snaps)
        closeConnection(name);
    {
        QSqlDatabase c = QSqlDatabase::database(d->connName, false);
        if (c.isOpen() && depth_ > 0) c.rollback();
        c.close();
    }
    QSqlDatabase::removeDatabase(d->connName);
}

QSqlDatabase Database::connection() const { return QSqlDatabase::database(d->connName, false); }

const Engine& Database::engine() const { return *d->engine; }

QSqlDatabase Database::snapshotConnection() {
    if (!d->engine->statementConnections()) return connection();
    ensureConnected();
    // An engine that shares no snapshot between connections (SQLite): within a read of one
    // moment the statement runs on the connection that holds it
    if (d->readOwn && d->engine->exportSnapshot().isEmpty()) return connection();
    QSqlDatabase s = lendSnapshot();
    if (!d->readSnapshot.isEmpty()) {
        // the statement reads in the snapshot of the read in progress
        const QString name = s.connectionName();
        QSqlQuery q(s);
        for (const QString& sql : dialect_->joinSnapshot(d->readSnapshot))
            if (!q.exec(sql)) {
                const QSqlError e = q.lastError();
                q = QSqlQuery();
                s = QSqlDatabase();
                d->busySnapshots.removeOne(name);
                closeConnection(name);
                throw failure(e);
            }
        d->joinedSnapshots << name;
    }
    return s;
}

QSqlDatabase Database::lendSnapshot() {
    if (!d->idleSnapshots.isEmpty()) {
        const QString name = d->idleSnapshots.takeLast();
        d->busySnapshots << name;
        return QSqlDatabase::database(name, false);
    }
    const QString name = QString("%1:snapshot:%2").arg(d->connName).arg(++connectionSerial);
    QSqlDatabase s = d->engine->addStatementConnection(connection(), name);
    if (!s.open()) {
        const QSqlError e = s.lastError();
        s = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throwOpenError(config_, e);
    }
    d->busySnapshots << name;
    if (connectionObserver()) connectionObserver()(s);
    return s;
}

void Database::releaseSnapshot(const QString& name) {
    if (!d->busySnapshots.removeOne(name)) return;
    // broken off with the server: never handed out again
    bool broken = d->engine->connectionBroken(QSqlDatabase::database(name, false));
    if (d->joinedSnapshots.removeOne(name) && !broken) {
        // its read of one moment ends with its statement
        QSqlQuery q(QSqlDatabase::database(name, false));
        broken = !q.exec("COMMIT");
    }
    if (!broken && d->idleSnapshots.isEmpty()) {
        d->idleSnapshots << name;
        return;
    }
    // one kept is enough for the statements a desk runs one after another
    d->forgetSnapshotStatements(name);
    closeConnection(name);
}

int Database::snapshotsInUse() const { return int(d->busySnapshots.size()); }

int Database::openConnections() const { return 1 + int(d->idleSnapshots.size() + d->busySnapshots.size()); }

QSqlQuery& Database::prepared(const QString& sql) {
    ensureConnected(); // the statements of a lost connection are no more
    auto it = d->bySql.find(sql);
    if (it != d->bySql.end()) {
        d->lru.splice(d->lru.begin(), d->lru, it->second);
        return it->second->query;
    }
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        const QSqlError e = q.lastError();
        const EngineError err = failure(e);
        if (err.kind() == ErrorKind::ConnectionLost) throw err;
        throw EngineError(
            QString("%1\n(%2)").arg(e.databaseText().isEmpty() ? e.text() : e.databaseText(), sql));
    }
    if (d->lru.size() >= Impl::maxPrepared) {
        d->bySql.erase(d->lru.back().sql);
        d->lru.pop_back();
    }
    d->lru.push_front(Impl::Entry{sql, std::move(q)});
    d->bySql.emplace(sql, d->lru.begin());
    return d->lru.front().query;
}

EngineError Database::failure(const QSqlError& e) {
    EngineError err = d->engine->error(e);
    if (err.kind() != ErrorKind::ConnectionLost && !d->engine->connectionBroken(connection())) return err;
    d->lost = true;
    return EngineError(lostText, ErrorKind::ConnectionLost);
}

bool Database::connectionLost() const { return d->lost; }

void Database::ensureConnected() {
    if (!d->lost) return;
    // a transaction or a read went with the connection: it ends before anything goes on
    if (depth_ > 0 || d->readOwn) throw EngineError(lostText, ErrorKind::ConnectionLost);
    d->lru.clear(); // statements of the old session
    d->bySql.clear();
    d->postgresPrepared.clear();
    for (const QString& name : std::as_const(d->idleSnapshots)) {
        d->forgetSnapshotStatements(name);
        closeConnection(name);
    }
    d->idleSnapshots.clear();
    QSqlDatabase c = connection();
    c.close();
    if (!c.open()) {
        const QSqlError e = c.lastError();
        throw EngineError(
            QString("The database server of alias %1 cannot be reached: %2. Check that the server "
                    "is running, then try again")
                .arg(config_.name, (e.databaseText().isEmpty() ? e.text() : e.databaseText()).trimmed()),
            ErrorKind::ConnectionLost);
    }
    d->lost = false;
}

void Database::exec(QSqlQuery& q, const QVariantList& values, const QString& context) {
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, d->engine->storable(values[i]));
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        q.finish();
        const EngineError err = failure(e);
        if (context.isEmpty() || err.kind() == ErrorKind::KeyViolation ||
            err.kind() == ErrorKind::ConnectionLost)
            throw err;
        throw EngineError(QString("%1 (%2)").arg(err.message(), context), err.kind());
    }
}

} // namespace data
