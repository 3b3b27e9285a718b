/*
 * Sets up the program's database for the admin tool: the table definitions, the SQLite and
 * PostgreSQL alias entries, and sample rows. initDatabase makes the database file, saves the
 * alias, opens it, creates every table from allTables() and can then call addSampleRows.
 * SavedAlias copies the alias file's entry before the new one is written, and puts it back when
 * the new database cannot be opened at all. checkAliasReplacement and parsePostgresSettings check
 * what the caller asks for before initDatabase runs. Every path out of initDatabase closes all
 * connections, so no connection keeps using the old or new alias settings afterwards.
 */
#include "admin/schema_admin.h"

#include "data/database.h"
#include "data/clock.h"
#include "data/engine.h"
#include "locator/locator_schema.h"
#include "messages/messages_schema.h"
#include "records/staff_schema.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QVariantMap>
#include <QStandardPaths>

namespace admin {

// Gives the seven table definitions that initDatabase hands to data::createTables. Only the Staff
// definition is changed here; the others are used exactly as their modules return them.
QVector<data::TableDef> allTables() {
    data::TableDef staff = records::staffTable();
    // Beside the register's own indexes: the boards filter on Department (the department
    // board) and on Status (the in- and out-of-office boards) and show the rows in name
    // order, and the department and in/out reports order that way; these let both read from
    // the first matching row on, without scanning or sorting the register.
    staff.indexes << data::IndexDef{"StaffDepartment", {"Department", "Name"}, false}
                  << data::IndexDef{"StaffStatus", {"Status", "Name"}, false};
    return {staff,
            locator::staffLogTable(),
            locator::destinationTable(),
            locator::deptTable(),
            messages::messTable(),
            messages::mediaTable(),
            messages::msgtypeTable()};
}

// Writes an SQLite alias with an absolute path, so later runs from another directory still find
// the file. For example, a relative "staff.db" given while the working directory is /tmp is stored
// as /tmp/staff.db.
void registerAlias(const QString& alias, const QString& sqliteFile) {
    data::AliasConfig cfg;
    cfg.name = alias;
    cfg.driver = "SQLITE";
    cfg.path = QFileInfo(sqliteFile).absoluteFilePath();
    cfg.save();
}

// Builds the path from the platform's writable generic data location. The directory is not created
// here.
QString defaultDatabaseFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/quorvale/corvane2003.db";
}

namespace {

// Asks for at most one row, using the dialect's limit clause, so the cost does not grow with the
// table; the table counts as empty when no row comes back. db keeps the prepared statement and
// hands it back by reference, and finish() leaves it free for the next call with the same text.
bool isEmpty(data::Database& db, const QString& table) {
    const auto& d = db.dialect();
    QSqlQuery& q = db.prepared("SELECT 1 FROM " + d.quote(table) + d.limit(1));
    db.exec(q, {}, table);
    const bool empty = !q.next();
    q.finish();
    return empty;
}

// Inserts rows given as column lists and value lists, with bound parameters.
void insertRows(data::Database& db, const QString& table, const QStringList& columns,
                const QList<QVariantList>& rows) {
    // Puts one placeholder per column and quotes each name through the dialect. Values are bound
    // by position, so each row's list must match the columns in count and order. For example,
    // {"Department"} gives an insert of one quoted column with VALUES (?).
    const auto& d = db.dialect();
    QStringList quoted, marks;
    for (const QString& c : columns) {
        quoted << d.quote(c);
        marks << "?";
    }
    const QString sql =
        "INSERT INTO " + d.quote(table) + " (" + quoted.join(", ") + ") VALUES (" + marks.join(", ") + ")";
    // Fetches the same prepared statement for every row and finishes it after each run. An empty
    // row list runs nothing.
    for (const QVariantList& values : rows) {
        QSqlQuery& q = db.prepared(sql);
        db.exec(q, values, table);
        q.finish();
    }
}

// Returns an invalid QVariant, which Qt binds as SQL NULL.
QVariant none() { return QVariant(); }

} // namespace

// Fills each of the five tables only while it is empty, so a second run adds no duplicates and
// leaves existing data alone. Staff_Log and Mess get no rows. All inserts share one transaction:
// if any of them fails, every table goes back to how it was and the error reaches the caller.
void addSampleRows(data::Database& db) {
    // Dates of the presence status are text in the month-first short form, relative to
    // today so that the sample looks current.
    const QDate today = data::Clock::currentDate();
    // Gives a date offset from today in month/day/two-digit-year form without leading zeros. For
    // example, -1 gives yesterday and 2 gives the day after tomorrow.
    auto day = [&](int offset) { return today.addDays(offset).toString("M/d/yy"); };

    db.StartTransaction();
    try {
        if (isEmpty(db, "Dept"))
            insertRows(db, "Dept", {"Department"},
                       {{"Accounting"}, {"Administration"}, {"Engineering"}, {"Human Resources"}, {"Sales"}});

        // Longitude comes before latitude, so the negative first numbers are western longitudes.
        // The "Lunch" row has only its name; its seven other columns are NULL.
        if (isEmpty(db, "Destination"))
            insertRows(
                db, "Destination",
                {"Destination", "Company", "Address", "City", "State", "ZipCode", "Longitude", "Latitude"},
                {{"Harbor Terminal", "Bellmont Shipping Co.", "400 Quay Street", "Baltimore", "MD", "21230",
                  -76.5912, 39.2654},
                 {"Riverside Plant", "Corvane Manufacturing", "12 Mill Road", "Wilmington", "DE", "19801",
                  -75.5398, 39.7391},
                 {"Client Visit", "Atlas Insurance Group", "2200 Market Street", "Philadelphia", "PA",
                  "19103", -75.1763, 39.9536},
                 {"Trade Show", "Convention Center", "1101 Arch Street", "Philadelphia", "PA", "19107",
                  -75.1596, 39.9550},
                 {"Lunch", none(), none(), none(), none(), none(), none(), none()}});

        if (isEmpty(db, "Media"))
            insertRows(db, "Media", {"Media_Type"},
                       {{"Phone"}, {"Fax"}, {"E-Mail"}, {"Walk-in"}, {"Voice Mail"}});

        if (isEmpty(db, "Msgtype"))
            insertRows(db, "Msgtype", {"Message Type"},
                       {{"Please Call"},
                        {"Will Call Again"},
                        {"Returned Your Call"},
                        {"Urgent"},
                        {"Wants to See You"}});

        // Each list passed to insertRows follows the seventeen columns in order. In-office rows
        // have Destination "IN Office", Status "IN" and no leaving or return fields. Out rows have
        // Status "Out", no password and no date of birth, and their dates move with today.
        if (isEmpty(db, "Staff")) {
            const QStringList columns{
                "Name",      "Emp_Num",     "Password",    "EMail",  "Phone",        "Department",
                "City",      "State",       "ZipCode",     "DOB",    "Destination",  "Date_Left",
                "Time_Left", "Return_Date", "Return_Time", "Status", "Contact_Phone"};
            // Emp_Num is passed as a double, so it is bound as a number, not as text. City, state
            // and ZIP code are the same for every sample employee.
            auto in = [&](const QString& name, double num, const QVariant& password, const QVariant& mail,
                          const QString& phone, const QString& dept, const QVariant& dob) -> QVariantList {
                return {name, num,         password, mail,   phone,  dept,   "Baltimore", "MD",  "21201",
                        dob,  "IN Office", none(),   none(), none(), none(), "IN",        none()};
            };
            // leftDay and backDay are offsets from today. For example, -2 and 2 give someone who
            // left two days ago and returns in two days; 0 and 0 give a trip that starts and ends
            // today.
            auto out = [&](const QString& name, double num, const QString& mail, const QString& phone,
                           const QString& dept, const QString& where, int leftDay, const QString& leftTime,
                           int backDay, const QString& backTime, const QString& contact) -> QVariantList {
                return {name,        num,          none(),   mail,   phone,  dept,
                        "Baltimore", "MD",         "21201",  none(), where,  day(leftDay),
                        leftTime,    day(backDay), backTime, "Out",  contact};
            };
            insertRows(
                db, "Staff", columns,
                {in("Abbott, Helen", 1001, "hab01", "helen.abbott@corvane.example", "(410)555-0101",
                    "Accounting", QDateTime(QDate(1971, 4, 12), QTime(0, 0))),
                 in("Brennan, Martin", 1002, none(), "martin.brennan@corvane.example", "(410)555-0102",
                    "Engineering", none()),
                 out("Castillo, Rosa", 1003, "rosa.castillo@corvane.example", "(410)555-0103", "Sales",
                     "Client Visit", 0, "09:30", 0, "15:00", "(215)555-0199"),
                 in("Dunmore, Peter", 1004, "pdun", "peter.dunmore@corvane.example", "(410)555-0104",
                    "Administration", QDateTime(QDate(1984, 11, 3), QTime(0, 0))),
                 out("Eastwick, Joan", 1005, "joan.eastwick@corvane.example", "(410)555-0105", "Engineering",
                     "Riverside Plant", -1, "13:15", 1, "10:00", "(302)555-0142"),
                 in("Farrow, Daniel", 1006, none(), none(), "(410)555-0106", "Human Resources", none()),
                 out("Gallagher, Simone", 1007, "simone.gallagher@corvane.example", "(410)555-0107", "Sales",
                     "Trade Show", -2, "08:00", 2, "17:30", "(215)555-0160"),
                 in("Hartley, Owen", 1008, "owen8", "owen.hartley@corvane.example", "(410)555-0108",
                    "Accounting", none()),
                 out("Ibarra, Lucia", 1009, "lucia.ibarra@corvane.example", "(410)555-0109", "Administration",
                     "Lunch", 0, "12:00", 0, "13:00", "(   )555-0110")});
        }
        db.Commit();
    } catch (...) {
        // Undoes every insert made so far, then rethrows, so the caller sees the original error.
        db.Rollback();
        throw;
    }
}

// Wraps a file path as an SQLite alias under databaseAlias, with the path made absolute, and hands
// it to the main initDatabase.
void initDatabase(const QString& file, bool sample) {
    data::AliasConfig target;
    target.name = databaseAlias;
    target.driver = "SQLITE";
    target.path = QFileInfo(file).absoluteFilePath();
    initDatabase(target, sample);
}

namespace {

// The alias file's group of one alias as it stood, to put back when the new one fails.
class SavedAlias {
public:
    // Finds the alias's group with a case-insensitive match, then keeps that group's own spelling
    // and all of its keys. When the file has no matching group, group_ stays empty, and restore()
    // then only removes.
    explicit SavedAlias(const QString& alias) : alias_(alias) {
        QSettings ini(data::AliasConfig::configFilePath(), QSettings::IniFormat);
        for (const QString& g : ini.childGroups())
            if (g.compare(alias, Qt::CaseInsensitive) == 0) {
                group_ = g;
                ini.beginGroup(g);
                for (const QString& k : ini.childKeys())
                    values_.insert(k, ini.value(k));
                ini.endGroup();
            }
    }
    // First deletes every group that matches the alias in any letter case, so the new entry is
    // gone whatever spelling it was saved under. Then it writes back the saved group, if there was
    // one. sync() puts the change on disk straight away.
    void restore() const {
        QSettings ini(data::AliasConfig::configFilePath(), QSettings::IniFormat);
        for (const QString& g : ini.childGroups())
            if (g.compare(alias_, Qt::CaseInsensitive) == 0) ini.remove(g);
        if (!group_.isEmpty()) {
            ini.beginGroup(group_);
            for (auto it = values_.cbegin(); it != values_.cend(); ++it)
                ini.setValue(it.key(), it.value());
            ini.endGroup();
        }
        ini.sync();
    }

private:
    QString alias_, group_;
    QVariantMap values_;
};

} // namespace

// Runs its steps in a fixed order. The file is created, then the old entry is captured, then all
// open connections close, so none keeps the old settings; only then is the new alias saved and
// opened. Only CannotOpen and DriverMissing restore the old alias. Any other failure, such as
// table creation, leaves the new alias saved.
void initDatabase(const data::AliasConfig& cfg, bool sample) {
    // Opening an alias never makes a missing file: that is this tool's job. The file comes
    // first, so that a file that cannot be made leaves the alias file as it was.
    cfg.createDatabaseFile();
    // The copy has to be taken before cfg.save(); taken after, it would hold the new entry.
    const SavedAlias before(cfg.name);
    data::Database::closeAll();
    cfg.save();
    try {
        data::Database& db = data::Database::forAlias(cfg.name);
        data::createTables(db, allTables());
        if (sample) addSampleRows(db);
    } catch (const data::EngineError& e) {
        data::Database::closeAll();
        // a server that cannot be reached, or refuses the user: the old alias stays
        if (e.kind() == data::ErrorKind::CannotOpen || e.kind() == data::ErrorKind::DriverMissing)
            before.restore();
        throw;
    } catch (...) {
        data::Database::closeAll();
        throw;
    }
    // On success no connection is left open for the caller.
    data::Database::closeAll();
}

// Returns an empty optional only when the alias does not exist. Any other EngineError, such as an
// unreadable alias file, is passed on.
std::optional<data::AliasConfig> configuredAlias(const QString& alias) {
    try {
        return data::AliasConfig::load(alias);
    } catch (const data::EngineError& e) {
        if (e.kind() == data::ErrorKind::NoSuchAlias) return std::nullopt;
        throw;
    }
}

namespace {
// One name per engine, whatever spelling the alias file uses; a driver no engine has as the
// alias file writes it (the alias is then named with it, and --replace offered).
QString engineName(const QString& driver) {
    // When no engine matches, the name becomes the driver text trimmed and in capitals, so " odbc"
    // and "ODBC" compare as equal.
    const data::Engine* engine = data::Engine::named(driver);
    return engine ? engine->name() : driver.trimmed().toUpper();
}
} // namespace

// Passes when --replace is given, when the alias does not exist yet, or when the old and new
// aliases use the same engine. Only a change of engine is refused. For example, an existing SQLITE
// alias asked to become PSQL raises an AliasFile error that names both engines.
void checkAliasReplacement(const data::AliasConfig& cfg, bool replace) {
    if (replace) return;
    const std::optional<data::AliasConfig> old = configuredAlias(cfg.name);
    if (!old || engineName(old->driver) == engineName(cfg.driver)) return;
    throw data::EngineError(QString("The alias %1 already names a %2 database; it is left as it is. "
                                    "Give --replace to point it at the %3 database instead.")
                                .arg(cfg.name, engineName(old->driver), engineName(cfg.driver)),
                            data::ErrorKind::AliasFile);
}

// Splits the input on commas and whitespace. For example, "host=db1, port=5433 database=staff
// user=app" gives host db1, port 5433, database staff and user app. Keys ignore letter case;
// values keep what was typed, and only the first '=' splits, so "password=a=b" gives "a=b". A
// value cannot hold a comma or a space. When a key appears twice, the later one wins.
data::AliasConfig parsePostgresSettings(const QString& settings) {
    data::AliasConfig cfg;
    cfg.name = databaseAlias;
    cfg.driver = "PSQL";
    static const QRegularExpression separators("[,\\s]+");
    for (const QString& part : settings.split(separators, Qt::SkipEmptyParts)) {
        const int eq = part.indexOf('=');
        const QString key = eq < 0 ? part : part.left(eq).trimmed().toLower();
        const QString value = eq < 0 ? QString() : part.mid(eq + 1);
        if (eq < 0 || value.isEmpty())
            throw data::EngineError(QString("PostgreSQL setting without a value: %1").arg(part));
        if (key == "host" || key == "hostaddr")
            cfg.host = value;
        else if (key == "port") {
            bool ok = false;
            cfg.port = value.toInt(&ok);
            // Accepts ports from 1 to 65535. Something like "5432x" fails toInt and is refused.
            if (!ok || cfg.port <= 0 || cfg.port > 65535)
                throw data::EngineError(QString("Not a port number: %1").arg(value));
        } else if (key == "database" || key == "dbname")
            cfg.database = value;
        else if (key == "user")
            cfg.user = value;
        else if (key == "password")
            cfg.password = value;
        else
            throw data::EngineError(QString("Unknown PostgreSQL setting: %1").arg(key));
    }
    // Port and password may be left out. Host, database and user are required, and all missing
    // ones are reported in one error.
    QStringList missing;
    if (cfg.host.isEmpty()) missing << "host";
    if (cfg.database.isEmpty()) missing << "database";
    if (cfg.user.isEmpty()) missing << "user";
    if (!missing.isEmpty())
        throw data::EngineError(QString("PostgreSQL settings missing: %1").arg(missing.join(", ")));
    return cfg;
}

} // namespace admin
