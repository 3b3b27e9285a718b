// The employee import: 100,000 source rows moved into an empty Staff and then again as
// updates, through the batch move against the same statements run raw: an upsert by
// Employee_No, prepared once, in one transaction, the source read with sqlite3.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVALE_BENCH=ON
//   cmake --build build-bench --target bench_import && build-bench/bench/bench_import
//
// With QUORVALE_BENCH_PSQL="host=127.0.0.1 port=5432 user=postgres [password=...]" (and libpq
// found when it was built) the same moves run into a database of that server, against libpq
// prepared statements in one transaction; the "Analysed" pair first lets the server analyse
// a Staff of nine rows, so its statistics say the table is tiny while it grows.
//
// BM_ReadSource_* read the source alone (the layer's reader against sqlite3), to tell the
// reading's share from the writing's.
//
// The source is made once under $TMPDIR/quorvale-bench; each run starts from a Staff made
// by the admin tool's schema code. Every benchmark runs three times: the medians and the
// spread are what to read.
#include "admin/schema_admin.h"
#include "data/batchmove.h"
#include "data/batchsource.h"
#include "data/database.h"
#include "data/table.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>
#include <vector>
#ifdef QUORVALE_BENCH_LIBPQ
#include <libpq-fe.h>
#endif

namespace {

// The number of source rows. Each benchmark also expects exactly this many rows moved.
constexpr int sourceRows = 100000;
// The files stay under the temporary directory between runs, so the source is built only once.
QString dir() { return QDir::tempPath() + "/quorvale-bench"; }
QString sourceFile() { return dir() + "/import-source.db"; }
QString destinationFile() { return dir() + "/import-destination.db"; }

// On any failure it prints the statement and SQLite's message and ends the process; the benchmark
// has no way to recover.
void execSql(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        fprintf(stderr, "%s: %s\n", sql.c_str(), err);
        std::exit(1);
    }
}

// The twelve text columns that follow the integer key. The raw moves bind by position, so this
// order must match the column list of the upsert.
const char* sourceColumns[] = {"Name",     "Emp_Num", "Password", "Email",   "Social_Security", "Address1",
                               "Address2", "City",    "State",    "ZipCode", "Phone",           "Department"};

// Does nothing when the file already exists, so a changed sourceRows only takes effect once the
// file is deleted. Row i has key i and Emp_Num 100000+i as text. Some columns repeat in cycles:
// for example, i = 12345 gives "Department 5" and ZIP code "62745".
void makeSource() {
    if (QFileInfo::exists(sourceFile())) return;
    QDir().mkpath(dir());
    sqlite3* db = nullptr;
    sqlite3_open(sourceFile().toUtf8().constData(), &db);
    std::string create = "CREATE TABLE Staff (Employee_No INTEGER PRIMARY KEY";
    for (const char* c : sourceColumns)
        create += std::string(", ") + c + " VARCHAR(50)";
    execSql(db, create + ")");
    // All inserts share one transaction, so SQLite commits only once.
    execSql(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Staff VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
    char buf[13][64];
    for (int i = 1; i <= sourceRows; ++i) {
        snprintf(buf[0], 64, "Person, Number %06d", i);
        snprintf(buf[1], 64, "%d", 100000 + i);
        snprintf(buf[2], 64, "p%07d", i);
        snprintf(buf[3], 64, "person%06d@example.com", i);
        snprintf(buf[4], 64, "123-45-%04d", i % 10000);
        snprintf(buf[5], 64, "%d Main Street", i);
        snprintf(buf[6], 64, "Suite %d", i % 100);
        snprintf(buf[7], 64, "Springfield");
        snprintf(buf[8], 64, "IL");
        snprintf(buf[9], 64, "627%02d", i % 100);
        snprintf(buf[10], 64, "(217)555-%04d", i % 10000);
        snprintf(buf[11], 64, "Department %d", i % 20);
        // The key goes to parameter 1 and the texts to parameters 2 to 13. SQLITE_TRANSIENT makes
        // SQLite copy each text, because the buffers are reused for the next row.
        sqlite3_bind_int(st, 1, i);
        for (int c = 0; c < 12; ++c)
            sqlite3_bind_text(st, c + 2, buf[c], -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    execSql(db, "COMMIT");
    sqlite3_close(db);
}

// The statement both sides run for each row.
const char* const upsertSql =
    "INSERT INTO \"Staff\" (\"Employee_No\", \"Name\", \"Emp_Num\", \"Password\", \"EMail\", "
    "\"Social_Security\", \"Address1\", \"Address2\", \"City\", \"State\", \"ZipCode\", \"Phone\", "
    "\"Department\") VALUES (%s) ON CONFLICT (\"Employee_No\") DO UPDATE SET \"Name\" = excluded.\"Name\", "
    "\"Emp_Num\" = excluded.\"Emp_Num\", \"Password\" = excluded.\"Password\", \"EMail\" = "
    "excluded.\"EMail\", \"Social_Security\" = excluded.\"Social_Security\", \"Address1\" = "
    "excluded.\"Address1\", \"Address2\" = excluded.\"Address2\", \"City\" = excluded.\"City\", \"State\" = "
    "excluded.\"State\", \"ZipCode\" = excluded.\"ZipCode\", \"Phone\" = excluded.\"Phone\", \"Department\" "
    "= excluded.\"Department\"";

// Fills the %s of upsertSql with the given placeholder list. The 4096-byte buffer holds the
// statement with thirteen markers.
std::string upsert(const char* marks) {
    std::vector<char> buf(4096);
    snprintf(buf.data(), buf.size(), upsertSql, marks);
    return buf.data();
}

// The source read row by row: the key, then twelve texts.
class SourceReader {
public:
    // Opens the source read-only. SELECT * returns the key first, then the twelve texts in the
    // order they were created.
    SourceReader() {
        sqlite3_open_v2(sourceFile().toUtf8().constData(), &src_, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(src_, "SELECT * FROM Staff", -1, &read_, nullptr);
    }
    ~SourceReader() {
        sqlite3_finalize(read_);
        sqlite3_close(src_);
    }
    bool next() { return sqlite3_step(read_) == SQLITE_ROW; }
    int key() const { return sqlite3_column_int(read_, 0); }
    // The pointer is valid only until the next step of the statement.
    const char* text(int c) const { return reinterpret_cast<const char*>(sqlite3_column_text(read_, c)); }
    int bytes(int c) const { return sqlite3_column_bytes(read_, c); }

private:
    sqlite3* src_ = nullptr;
    sqlite3_stmt* read_ = nullptr;
};

// The default value means SQLite, not analysed. This is what {} passes in the BM_Import functions.
struct Engine {
    bool postgres = false;
    bool analysed = false; // PostgreSQL: statistics of a nine-row Staff taken before the move
};

// PostgreSQL settings of QUORVALE_BENCH_PSQL as key -> value.
QMap<QString, QString> postgresSettings() {
    // Splits on spaces only. section('=', 1) keeps everything after the first '=', so
    // "password=a=b" gives "a=b". An unset variable gives an empty map, and main then skips the
    // PostgreSQL benchmarks.
    QMap<QString, QString> out;
    for (const QString& part : qEnvironmentVariable("QUORVALE_BENCH_PSQL").split(' ', Qt::SkipEmptyParts))
        out.insert(part.section('=', 0, 0), part.section('=', 1));
    return out;
}
const char* const benchDatabase = "quorvale_bench_import";

// Adds the named connection only once and reuses it after that. The port defaults to 5432 and the
// database to "postgres", because the benchmark database is dropped and created through this
// connection. A failure to open ends the process.
QSqlDatabase serverConnection() {
    const auto s = postgresSettings();
    QSqlDatabase c = QSqlDatabase::database("bench:server", false);
    if (!c.isValid()) {
        c = QSqlDatabase::addDatabase("QPSQL", "bench:server");
        c.setHostName(s.value("host"));
        c.setPort(s.value("port", "5432").toInt());
        c.setUserName(s.value("user"));
        c.setPassword(s.value("password"));
        c.setDatabaseName(s.value("dbname", "postgres"));
    }
    if (!c.isOpen() && !c.open()) {
        fprintf(stderr, "%s\n", qPrintable(c.lastError().text()));
        std::exit(1);
    }
    return c;
}

void serverExec(const QString& sql) {
    QSqlQuery q(serverConnection());
    if (!q.exec(sql)) {
        fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

// For SQLite only the path is set, and the driver keeps the AliasConfig default. For PostgreSQL
// the alias points at the benchmark database on the configured server.
data::AliasConfig destinationAlias(const Engine& e) {
    data::AliasConfig d;
    d.name = "Corvane2003";
    if (!e.postgres) {
        d.path = destinationFile();
        return d;
    }
    const auto s = postgresSettings();
    d.driver = "PSQL";
    d.host = s.value("host");
    d.port = s.value("port", "5432").toInt();
    d.user = s.value("user");
    d.password = s.value("password");
    d.database = benchDatabase;
    return d;
}

// An empty Staff as the admin tool makes it, with its six indexes; "analysed": nine rows
// (keys past the source's) whose statistics the server has taken.
void makeEmptyDestination(const Engine& e) {
    // Closes every connection first, so none holds the file or the database that is about to be
    // removed. DROP ... WITH (FORCE) also ends other sessions. Deleting the -wal and -shm files
    // stops an old journal from being read into the new file.
    data::Database::closeAll();
    if (e.postgres) {
        serverExec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(benchDatabase));
        serverExec(QString("CREATE DATABASE %1").arg(benchDatabase));
    } else {
        for (const char* end : {"", "-wal", "-shm"})
            QFile::remove(destinationFile() + end);
    }
    // Builds the tables the same way the admin tool does, without sample rows.
    admin::initDatabase(destinationAlias(e), false);
    if (e.analysed) {
        data::Database& db = data::Database::forAlias("Corvane2003");
        // Uses keys 1000001 to 1000009, so every upsert from the source still appends.
        for (int i = 1; i <= 9; ++i)
            db.run("INSERT INTO \"Staff\" (\"Employee_No\", \"Name\", \"Emp_Num\", \"Status\") VALUES (?, ?, "
                   "?, 'IN')",
                   {1000000 + i, QString("Earlier, Person %1").arg(i), 9000000 + i});
        // Takes the server's statistics while Staff holds nine rows. The connections then close,
        // so the timed move opens a fresh one.
        QSqlQuery(db.connection()).exec("ANALYZE \"Staff\"");
        data::Database::closeAll();
    }
}

void setUpAliases() {
    // Points Qt's config and data locations under the benchmark directory, so the aliases saved
    // here do not touch the user's own alias file. This must happen before the first save(), which
    // is why main calls it before registering anything.
    qputenv("XDG_CONFIG_HOME", (dir() + "/import-config").toUtf8());
    qputenv("XDG_DATA_HOME", (dir() + "/import-data").toUtf8());
    data::AliasConfig s;
    s.name = "BenchSource";
    s.path = sourceFile();
    s.save();
}

void layerMove(benchmark::State& state, Engine e, bool again) {
    // Saved on every call, because the SQLite and PostgreSQL variants share the alias name
    // "Corvane2003".
    destinationAlias(e).save();
    data::Table source("SourceTable"), staff("Table1");
    source.SetDatabaseName("BenchSource");
    source.SetTableName("Staff");
    staff.SetDatabaseName("Corvane2003");
    staff.SetTableName("Staff");
    data::BatchMove move("BatchMove1");
    move.SetSource(&source);
    move.SetDestination(&staff);
    // as the import window sets it up
    move.SetRequiredFields({"Name"});
    move.SetWatchedField("Name");
    for (auto _ : state) {
        state.PauseTiming();
        // Rebuilds the destination outside the timing. With again, one untimed move first fills
        // Staff, so the timed move updates every row.
        makeEmptyDestination(e);
        if (again) move.Execute();
        state.ResumeTiming();
        move.Execute();
        // The run only counts when every source row moved and each one was appended, or updated
        // when again is set.
        if (move.MovedCount() != sourceRows ||
            (again ? move.UpdatedCount() : move.AppendedCount()) != sourceRows) {
            state.SkipWithError("not every row moved");
            return;
        }
    }
    data::Database::closeAll();
}

// The same work in raw sqlite3: Emp_Num bound as a number, the texts as the source holds them.
void rawSqliteMove(sqlite3* dst) {
    SourceReader source;
    sqlite3_stmt* write = nullptr;
    // BEGIN IMMEDIATE takes the write lock when the transaction starts.
    sqlite3_prepare_v2(dst, upsert("?,?,?,?,?,?,?,?,?,?,?,?,?").c_str(), -1, &write, nullptr);
    execSql(dst, "BEGIN IMMEDIATE");
    while (source.next()) {
        sqlite3_bind_int(write, 1, source.key());
        // Binds column 2, Emp_Num, as a double through atof, so "100042" becomes 100042.0, a
        // number as on the layer side. The other columns are bound as text with their exact byte
        // lengths.
        for (int c = 1; c <= 12; ++c)
            if (c == 2)
                sqlite3_bind_double(write, c + 1, atof(source.text(c)));
            else
                sqlite3_bind_text(write, c + 1, source.text(c), source.bytes(c), SQLITE_TRANSIENT);
        // Any result other than SQLITE_DONE ends the process.
        if (sqlite3_step(write) != SQLITE_DONE) std::exit(1);
        sqlite3_reset(write);
    }
    execSql(dst, "COMMIT");
    sqlite3_finalize(write);
}

void rawSqlite(benchmark::State& state, bool again) {
    const Engine e;
    destinationAlias(e).save();
    for (auto _ : state) {
        state.PauseTiming();
        makeEmptyDestination(e);
        // Opening and closing the connection both happen outside the timing.
        sqlite3* dst = nullptr;
        sqlite3_open(destinationFile().toUtf8().constData(), &dst);
        if (again) rawSqliteMove(dst);
        state.ResumeTiming();
        rawSqliteMove(dst);
        state.PauseTiming();
        sqlite3_close(dst);
        state.ResumeTiming();
    }
}

void BM_Import_Layer(benchmark::State& state) { layerMove(state, {}, false); }
void BM_Import_Raw(benchmark::State& state) { rawSqlite(state, false); }
void BM_ImportAgain_Layer(benchmark::State& state) { layerMove(state, {}, true); }
void BM_ImportAgain_Raw(benchmark::State& state) { rawSqlite(state, true); }

#ifdef QUORVALE_BENCH_LIBPQ
// Accepts command and row results. It frees the result only on success, because a failure ends the
// process.
void pgCheck(PGresult* r, PGconn* c) {
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
        fprintf(stderr, "%s\n", PQerrorMessage(c));
        std::exit(1);
    }
    PQclear(r);
}

// The same work in raw libpq: the upsert prepared once, every value sent as text.
void rawPostgresMove(PGconn* c) {
    SourceReader source;
    // paramFormats is null, so every value is sent as text. libpq reads each one as a
    // NUL-terminated string and does not use the lengths.
    pgCheck(PQprepare(c, "upsert", upsert("$1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13").c_str(), 13, nullptr),
            c);
    pgCheck(PQexec(c, "BEGIN"), c);
    char key[16];
    const char* values[13];
    int lengths[13];
    while (source.next()) {
        snprintf(key, sizeof key, "%d", source.key());
        values[0] = key;
        lengths[0] = 0;
        for (int col = 1; col <= 12; ++col) {
            values[col] = source.text(col);
            lengths[col] = source.bytes(col);
        }
        pgCheck(PQexecPrepared(c, "upsert", 13, values, lengths, nullptr, 0), c);
    }
    pgCheck(PQexec(c, "COMMIT"), c);
    // Frees the statement name, so the second move on the same connection, when again is set, can
    // prepare "upsert" again.
    pgCheck(PQexec(c, "DEALLOCATE upsert"), c);
}

void rawPostgres(benchmark::State& state, Engine e, bool again) {
    const auto s = postgresSettings();
    // Always connects to the benchmark database. Keys that are not set are left to libpq's
    // defaults.
    QString conninfo = QString("dbname=%1").arg(benchDatabase);
    for (const char* k : {"host", "port", "user", "password"})
        if (s.contains(k)) conninfo += QString(" %1=%2").arg(k, s.value(k));
    destinationAlias(e).save();
    for (auto _ : state) {
        state.PauseTiming();
        makeEmptyDestination(e);
        PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
        // A failed connection skips the benchmark with libpq's message instead of ending the
        // process.
        if (PQstatus(c) != CONNECTION_OK) {
            state.SkipWithError(PQerrorMessage(c));
            PQfinish(c);
            return;
        }
        if (again) rawPostgresMove(c);
        state.ResumeTiming();
        rawPostgresMove(c);
        state.PauseTiming();
        PQfinish(c);
        state.ResumeTiming();
    }
}

void BM_PgImport_Layer(benchmark::State& state) { layerMove(state, {true, false}, false); }
void BM_PgImport_Raw(benchmark::State& state) { rawPostgres(state, {true, false}, false); }
void BM_PgImportAgain_Layer(benchmark::State& state) { layerMove(state, {true, false}, true); }
void BM_PgImportAgain_Raw(benchmark::State& state) { rawPostgres(state, {true, false}, true); }
void BM_PgImportAnalysed_Layer(benchmark::State& state) { layerMove(state, {true, true}, false); }
void BM_PgImportAnalysed_Raw(benchmark::State& state) { rawPostgres(state, {true, true}, false); }
#endif

void BM_ReadSource_Layer(benchmark::State& state) {
    for (auto _ : state) {
        data::BatchSource src("BenchSource", "Staff");
        QVariantList row;
        int n = 0;
        // Reads the thirteen columns of each row through the layer's source and counts the rows.
        while (src.next(row, 13))
            ++n;
        if (n != sourceRows) state.SkipWithError("rows");
    }
}
void BM_ReadSource_Raw(benchmark::State& state) {
    for (auto _ : state) {
        SourceReader src;
        int n = 0;
        while (src.next()) {
            for (int c = 1; c <= 12; ++c)
                benchmark::DoNotOptimize(src.text(c));
            ++n;
        }
    }
}

void add(const char* name, void (*fn)(benchmark::State&)) {
    // Each repetition runs exactly one iteration, three repetitions in all, reported in
    // milliseconds.
    benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
}

} // namespace

int main(int argc, char** argv) {
    // The Qt SQL layer needs an application object. The source and the aliases are prepared before
    // any benchmark is registered.
    QCoreApplication app(argc, argv);
    makeSource();
    setUpAliases();
    add("BM_ReadSource_Layer", BM_ReadSource_Layer);
    add("BM_ReadSource_Raw", BM_ReadSource_Raw);
    add("BM_Import_Layer", BM_Import_Layer);
    add("BM_Import_Raw", BM_Import_Raw);
    add("BM_ImportAgain_Layer", BM_ImportAgain_Layer);
    add("BM_ImportAgain_Raw", BM_ImportAgain_Raw);
#ifdef QUORVALE_BENCH_LIBPQ
    if (!postgresSettings().isEmpty()) {
        add("BM_PgImport_Layer", BM_PgImport_Layer);
        add("BM_PgImport_Raw", BM_PgImport_Raw);
        add("BM_PgImportAgain_Layer", BM_PgImportAgain_Layer);
        add("BM_PgImportAgain_Raw", BM_PgImportAgain_Raw);
        add("BM_PgImportAnalysed_Layer", BM_PgImportAnalysed_Layer);
        add("BM_PgImportAnalysed_Raw", BM_PgImportAnalysed_Raw);
    }
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The temporary QSqlDatabase closes the connection and is destroyed before removeDatabase
    // runs, so no handle is still in use when the connection is removed.
    if (QSqlDatabase::contains("bench:server")) {
        QSqlDatabase::database("bench:server", false).close();
        QSqlDatabase::removeDatabase("bench:server");
    }
    return 0;
}
