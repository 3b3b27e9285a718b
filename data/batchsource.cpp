// The source of a batch move. The aliases of engines with Qt's own drivers (SQLite,
// PostgreSQL) are read here; an ODBC data source is read by the source reader, a process of
// its own, since an ODBC driver is code of any quality that must not end the program with it.
#include "batchsource.h"
#include "alias.h"
#include "database_p.h"
#include "engine.h"
#include "sourcestream.h"
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <QUuid>
#include <optional>

namespace data {

namespace {

QString errorText(const QSqlError& e) {
    const QString t = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return t.trimmed();
}

QString cannotOpen(const QString& databaseName, const QString& reason) {
    return QStringLiteral("Cannot open the source database %1: %2").arg(databaseName, reason);
}

[[noreturn]] void noSuchTable(const QString& databaseName, const QString& tableName) {
    throw EngineError(QStringLiteral("The source database \"%1\" has no table \"%2\".")
                          .arg(echoed(databaseName), echoed(tableName)),
                      ErrorKind::NoSuchTable);
}

// The catalogue's table of the name the user typed: the same name, else the one name that
// differs from it only in case.
std::optional<QString> pickTable(const QStringList& catalogue, const QString& typed) {
    if (catalogue.contains(typed)) return typed;
    std::optional<QString> found;
    for (const QString& t : catalogue)
        if (t.compare(typed, Qt::CaseInsensitive) == 0) {
            if (found) return std::nullopt;
            found = t;
        }
    return found;
}

} // namespace

struct BatchSource::Private {
    virtual ~Private() = default;
    virtual int columnCount() const = 0;
    virtual bool next(QVariantList& row, int columns) = 0;
};

namespace {

// An SQLite or PostgreSQL alias: a connection of the move's own.
class SqlSource : public BatchSource::Private {
public:
    SqlSource(const Engine& engine, const AliasConfig& alias, const QString& databaseName,
              const QString& tableName) {
        {
            QSqlDatabase c = engine.addSourceConnection(alias, name_);
            if (!c.isValid())
                throw EngineError(
                    QStringLiteral("The database driver for %1 is not installed").arg(databaseName),
                    ErrorKind::DriverMissing);
            if (!c.open())
                throw EngineError(cannotOpen(databaseName, errorText(c.lastError())), ErrorKind::CannotOpen);
        }
        QSqlDatabase c = QSqlDatabase::database(name_, false);
        // The table's name is looked up in the catalogue and quoted, never run as typed.
        const auto table = pickTable(c.tables(QSql::Tables) + c.tables(QSql::Views), tableName);
        if (!table) noSuchTable(databaseName, tableName);
        const QString from = engine.quoteTableName(*table);
        // SQLite is read through the engine's own statement where the driver shares its
        // library: a text comes as the bytes stored, so one that is not UTF-8 is told apart
        // (Qt's driver would hand it over with its bad bytes replaced), and no row is made
        // into Qt's values twice.
        if (sqlite3* db = engine.nativeHandle(c)) {
            const QByteArray sql = (QStringLiteral("SELECT * FROM ") + from).toUtf8();
            if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &native_, nullptr) != SQLITE_OK) {
                sqlite3_finalize(native_);
                native_ = nullptr;
                throw EngineError(QString::fromUtf8(sqlite3_errmsg(db)));
            }
            columns_ = sqlite3_column_count(native_);
            return;
        }
        rows_.emplace(c);
        rows_->setForwardOnly(true);
        if (!rows_->exec(QStringLiteral("SELECT * FROM ") + from))
            throw EngineError(errorText(rows_->lastError()));
    }
    ~SqlSource() override { sqlite3_finalize(native_); } // before the connection goes
    int columnCount() const override { return rows_ ? rows_->record().count() : columns_; }
    bool next(QVariantList& row, int columns) override {
        if (done_) return false;
        if (native_) return nextNative(row, columns);
        if (!rows_->next()) {
            if (rows_->lastError().isValid()) throw EngineError(errorText(rows_->lastError()));
            rows_->finish(); // the source holds no read lock while the destination commits
            return false;
        }
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << rows_->value(c);
        return true;
    }

private:
    bool nextNative(QVariantList& row, int columns) {
        const int rc = sqlite3_step(native_);
        if (rc == SQLITE_DONE) {
            sqlite3_finalize(native_); // the source holds no read lock while the destination commits
            native_ = nullptr;
            done_ = true;
            return false;
        }
        if (rc != SQLITE_ROW)
            throw EngineError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(native_))));
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(native_, c) != SQLITE_TEXT) {
                row << sqliteColumnValue(native_, c);
                continue;
            }
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(native_, c));
            const QByteArrayView bytes(text, sqlite3_column_bytes(native_, c));
            row << (bytes.isValidUtf8() ? QVariant(QString::fromUtf8(bytes)) : QVariant(bytes.toByteArray()));
        }
        return true;
    }

    // The connection's name, removed with it however the source ends, a failed opening included.
    struct Registration {
        QString name =
            QStringLiteral("quorvale:batchmove:%1").arg(QUuid::createUuid().toString(QUuid::Id128));
        ~Registration() {
            {
                QSqlDatabase c = QSqlDatabase::database(name, false);
                c.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
    } connection_;
    const QString& name_ = connection_.name;
    std::optional<QSqlQuery> rows_; // goes before the connection
    sqlite3_stmt* native_ = nullptr;
    int columns_ = 0;
    bool done_ = false; // the native statement read to its end
};

// The source reader's program: $QUORVALE_SOURCE_READER (the tests, which live apart from the
// program), else beside the program's own, as installed and as the build lays it out.
QString readerProgram() {
    const QString named = qEnvironmentVariable("QUORVALE_SOURCE_READER");
    if (!named.isEmpty()) return named;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/quorvale-source-reader");
}

// An ODBC data source, read by the source reader; what reaches the move is only its stream.
class OdbcSource : public BatchSource::Private {
public:
    OdbcSource(const QString& connection, const QString& user, const QString& password,
               const QString& databaseName, const QString& tableName)
        : databaseName_(databaseName), tableName_(tableName) {
        errors_.open(); // whatever the driver prints, kept for the message when it fails
        reader_.setStandardErrorFile(errors_.fileName());
        reader_.start(readerProgram(), {});
        if (!reader_.waitForStarted())
            throw EngineError(QStringLiteral("The reader of ODBC data sources cannot be started (%1): %2")
                                  .arg(QDir::toNativeSeparators(readerProgram()), reader_.errorString()),
                              ErrorKind::DriverMissing);
        QByteArray request;
        {
            QDataStream s(&request, QIODevice::WriteOnly);
            s.setVersion(sourcestream::version);
            s << connection << user << password << tableName;
        }
        reader_.write(request);
        reader_.closeWriteChannel();
        stream_.setDevice(&reader_);
        stream_.setVersion(sourcestream::version);

        const Frame first = frame();
        if (first.tag != sourcestream::Table) unexpected();
        columns_ = first.number;
    }
    ~OdbcSource() override {
        stream_.setDevice(nullptr);
        if (reader_.state() != QProcess::NotRunning) {
            reader_.kill();
            reader_.waitForFinished(5000);
        }
    }
    int columnCount() const override { return columns_; }
    bool next(QVariantList& row, int columns) override {
        if (done_) return false;
        Frame f = frame();
        if (f.tag == sourcestream::End) {
            done_ = true;
            reader_.waitForFinished(5000);
            return false;
        }
        if (f.tag != sourcestream::Row) unexpected();
        row = std::move(f.row);
        if (row.size() > columns) row.resize(columns);
        return true;
    }

private:
    struct Frame {
        quint8 tag = 0;
        qint32 number = 0;
        QString text;
        QVariantList row;
    };
    // The next whole frame, waited for; an error frame raises its error.
    Frame frame() {
        for (;;) {
            stream_.startTransaction();
            Frame f;
            stream_ >> f.tag;
            switch (f.tag) {
            case sourcestream::Table:
                stream_ >> f.text >> f.number;
                break;
            case sourcestream::Row:
                stream_ >> f.row;
                break;
            case sourcestream::Error:
                stream_ >> f.number >> f.text;
                break;
            default:
                break;
            }
            if (stream_.commitTransaction()) {
                if (f.tag == sourcestream::Error) fail(f.number, f.text);
                return f;
            }
            if (!reader_.waitForReadyRead(-1) && reader_.state() == QProcess::NotRunning) stopped();
        }
    }
    [[noreturn]] void fail(qint32 failure, const QString& text) {
        switch (failure) {
        case sourcestream::CannotConnect:
            throw EngineError(cannotOpen(databaseName_, text), ErrorKind::CannotOpen);
        case sourcestream::NoSuchTable:
            noSuchTable(databaseName_, tableName_);
        default:
            throw EngineError(
                QStringLiteral("Cannot read the source database %1: %2").arg(databaseName_, text));
        }
    }
    [[noreturn]] void unexpected() {
        throw EngineError(
            QStringLiteral("Cannot read the source database %1: its reader sent what it should not")
                .arg(databaseName_));
    }
    // The reader ended before its last frame: its driver failed.
    [[noreturn]] void stopped() {
        reader_.waitForFinished(5000);
        QString last;
        errors_.seek(0);
        const QList<QByteArray> lines = errors_.readAll().split('\n');
        for (auto it = lines.rbegin(); it != lines.rend() && last.isEmpty(); ++it)
            last = QString::fromLocal8Bit(*it).trimmed();
        const QString how = reader_.exitStatus() == QProcess::CrashExit
                                ? QStringLiteral("it ended abnormally")
                                : QStringLiteral("it ended with exit code %1").arg(reader_.exitCode());
        throw EngineError(
            QStringLiteral("The ODBC driver of the source database %1 failed while reading it, and %2%3")
                .arg(databaseName_, how, last.isEmpty() ? QString() : QStringLiteral(": ") + last),
            ErrorKind::CannotOpen);
    }

    QString databaseName_, tableName_;
    QTemporaryFile errors_;
    QProcess reader_;
    QDataStream stream_;
    int columns_ = 0;
    bool done_ = false;
};

} // namespace

void BatchSource::checkDatabaseName(const QString& databaseName) {
    if (databaseName.trimmed().isEmpty())
        throw EngineError(
            QStringLiteral("Type the name of the source database (an alias or an ODBC data source name)."),
            ErrorKind::CannotOpen);
}

BatchSource::BatchSource(const QString& databaseName, const QString& tableName) {
    checkDatabaseName(databaseName);
    std::optional<AliasConfig> alias;
    try {
        alias = AliasConfig::load(databaseName);
    } catch (const EngineError& e) {
        // not an alias of ours: an ODBC data source name; any other trouble with the alias
        // file is the user's to see as it is
        if (e.kind() != ErrorKind::NoSuchAlias) throw;
    }
    const Engine* engine = alias ? &Engine::of(*alias) : nullptr;
    if (engine && !engine->foreignDriver())
        d = std::make_unique<SqlSource>(*engine, *alias, databaseName, tableName);
    else if (alias)
        d = std::make_unique<OdbcSource>(alias->dsn, alias->user, alias->password, databaseName, tableName);
    else
        d = std::make_unique<OdbcSource>(databaseName, QString(), QString(), databaseName, tableName);
}

BatchSource::~BatchSource() = default;

int BatchSource::columnCount() const { return d->columnCount(); }

bool BatchSource::next(QVariantList& row, int columns) {
    row.clear();
    return d->next(row, columns);
}

} // namespace data
