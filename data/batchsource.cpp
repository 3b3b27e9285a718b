// The source of a batch move: its own connection, opened for the move and removed after it,
// and a forward-only query over the table.
#include "batchsource.h"
#include "alias.h"
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <optional>

namespace data {

namespace {

QString errorText(const QSqlError& e) {
    const QString t = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return t.trimmed();
}

// The source's own connection, closed and removed when the move ends.
class SourceConnection {
public:
    SourceConnection(const QString& databaseName) {
        name_ = QStringLiteral("quorvale:batchmove:%1").arg(QUuid::createUuid().toString(QUuid::Id128));
        std::optional<AliasConfig> alias;
        try {
            alias = AliasConfig::load(databaseName);
        } catch (const EngineError&) {
            // not an alias of ours: an ODBC data source name
        }
        QSqlDatabase c;
        if (alias && (alias->driver.isEmpty() || alias->driver == "SQLITE" || alias->driver == "QSQLITE")) {
            c = QSqlDatabase::addDatabase("QSQLITE", name_);
            c.setDatabaseName(alias->path);
            // read only: the move never changes its source, nor creates a missing file
            c.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000");
        } else if (alias && alias->driver != "ODBC" && alias->driver != "QODBC") {
            c = QSqlDatabase::addDatabase("QPSQL", name_);
            c.setHostName(alias->host);
            if (alias->port) c.setPort(alias->port);
            c.setDatabaseName(alias->database);
            c.setUserName(alias->user);
            c.setPassword(alias->password);
        } else {
            c = QSqlDatabase::addDatabase("QODBC", name_);
            c.setDatabaseName(alias ? alias->dsn : databaseName);
            if (alias) {
                c.setUserName(alias->user);
                c.setPassword(alias->password);
            }
        }
        if (!c.isValid())
            fail(QStringLiteral("The database driver for %1 is not installed").arg(databaseName),
                 ErrorKind::DriverMissing);
        if (!c.open()) {
            const QString text = errorText(c.lastError());
            c = QSqlDatabase();
            fail(QStringLiteral("Cannot open the source database %1: %2").arg(databaseName, text),
                 ErrorKind::CannotOpen);
        }
    }
    ~SourceConnection() {
        {
            QSqlDatabase c = QSqlDatabase::database(name_, false);
            c.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    QSqlDatabase connection() const { return QSqlDatabase::database(name_, false); }

private:
    [[noreturn]] void fail(const QString& message, ErrorKind kind) {
        QSqlDatabase::removeDatabase(name_);
        throw EngineError(message, kind);
    }
    QString name_;
};

} // namespace

struct BatchSource::Private {
    SourceConnection connection;
    std::optional<QSqlQuery> rows;
    explicit Private(const QString& databaseName) : connection(databaseName) {}
    ~Private() {
        if (rows) rows->finish();
        rows.reset(); // before the connection goes
    }
};

BatchSource::BatchSource(const QString& databaseName, const QString& tableName)
    : d(std::make_unique<Private>(databaseName)) {
    d->rows.emplace(d->connection.connection());
    QSqlQuery& rows = *d->rows;
    rows.setForwardOnly(true);
    const QString sourceTable =
        d->connection.connection().driver()->escapeIdentifier(tableName, QSqlDriver::TableName);
    if (!rows.exec("SELECT * FROM " + sourceTable)) throw EngineError(errorText(rows.lastError()));
}

BatchSource::~BatchSource() = default;

int BatchSource::columnCount() const { return d->rows->record().count(); }

bool BatchSource::next(QVariantList& row, int columns) {
    row.clear();
    QSqlQuery& rows = *d->rows;
    if (!rows.next()) {
        if (rows.lastError().isValid()) throw EngineError(errorText(rows.lastError()));
        rows.finish(); // the source holds no read lock while the destination commits
        return false;
    }
    row.reserve(columns);
    for (int c = 0; c < columns; ++c)
        row << rows.value(c);
    return true;
}

} // namespace data
