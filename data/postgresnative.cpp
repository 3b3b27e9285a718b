// The PostgreSQL path of Database::runWrite(): the statement prepared once on the server and
// run through libpq with its values apart, on the Qt driver's own connection. libpq is
// reached through the library Qt's driver has loaded; without it, runWrite() is run().
#include "database_p.h"
#include "engine.h"
#include <QDateTime>
#include <dlfcn.h>
#include <optional>
#include <type_traits>
#include <vector>

namespace data {

namespace {

// The few functions of libpq the path needs, from the copy Qt's driver loaded.
struct Libpq {
    using Prepare = void* (*)(void*, const char*, const char*, int, const unsigned*);
    using ExecPrepared = void* (*)(void*, const char*, int, const char* const*, const int*, const int*, int);
    using Status = int (*)(const void*);
    using Int = int (*)(const void*);
    using Value = char* (*)(const void*, int, int);
    using IsNull = int (*)(const void*, int, int);
    using Type = unsigned (*)(const void*, int);
    using Field = char* (*)(const void*, int);
    using Message = char* (*)(const void*);
    using Clear = void (*)(void*);
    // Each pointer stays null when its symbol is not found; usable() needs all twelve.
    Prepare prepare = nullptr;
    ExecPrepared execPrepared = nullptr;
    Status resultStatus = nullptr;
    Int ntuples = nullptr, nfields = nullptr;
    Value getvalue = nullptr;
    IsNull getisnull = nullptr;
    Type ftype = nullptr;
    Field errorField = nullptr;
    Message errorMessage = nullptr;
    Clear clear = nullptr;
    char* (*cmdTuplesText)(void*) = nullptr;

    bool usable() const {
        return prepare && execPrepared && resultStatus && ntuples && nfields && getvalue && getisnull &&
               ftype && errorField && errorMessage && clear && cmdTuplesText;
    }
    static const Libpq& get() {
        // Looked up once per process. RTLD_NOLOAD only finds a libpq already loaded, as by Qt's
        // driver, and never loads one; without it every pointer stays null and runWrite() falls
        // back to run().
        static const Libpq pq = [] {
            Libpq p;
            void* lib = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
            if (!lib) return p;
            auto sym = [&](auto& fn, const char* name) {
                // fn is a reference to a pointer member, so decay_t gives the pointer type the
                // symbol is cast to.
                fn = reinterpret_cast<std::decay_t<decltype(fn)>>(dlsym(lib, name));
            };
            sym(p.prepare, "PQprepare");
            sym(p.execPrepared, "PQexecPrepared");
            sym(p.resultStatus, "PQresultStatus");
            sym(p.ntuples, "PQntuples");
            sym(p.nfields, "PQnfields");
            sym(p.getvalue, "PQgetvalue");
            sym(p.getisnull, "PQgetisnull");
            sym(p.ftype, "PQftype");
            sym(p.errorField, "PQresultErrorField");
            sym(p.errorMessage, "PQresultErrorMessage");
            sym(p.clear, "PQclear");
            sym(p.cmdTuplesText, "PQcmdTuples");
            return p;
        }();
        return pq;
    }
};

constexpr int commandOk = 1, tuplesOk = 2; // PGRES_COMMAND_OK, PGRES_TUPLES_OK
// Type 16 is PostgreSQL's bool, and 'C' asks PQresultErrorField for the SQLSTATE.
constexpr unsigned boolOid = 16;
constexpr int sqlstateField = 'C';

// A result, cleared when it goes.
struct Result {
    const Libpq& pq;
    void* r;
    ~Result() {
        if (r) pq.clear(r);
    }
};

// A value as text in the server's input form; null stays null.
std::optional<QByteArray> text(const QVariant& v) {
    // Null becomes nullopt, passed on as a null pointer, which libpq sends as SQL NULL. Doubles
    // get 17 significant digits so the server reads the same value; bytes go in bytea's hex form.
    if (v.isNull() || !v.isValid()) return std::nullopt;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return QByteArray(v.toBool() ? "t" : "f");
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return "\\x" + v.toByteArray().toHex();
    default:
        return v.toString().toUtf8();
    }
}

// The statement with its ? marks numbered as the server's own ($1, $2, ...); marks inside
// quoted names or strings are left alone.
QByteArray numbered(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int n = 0;
    // A quote opens a part that ends at the same character; a doubled quote in a string ends and
    // reopens it, so its '?' stays. "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND
    // c = $2".
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            out += u'$' + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

} // namespace

int Database::runWrite(const QString& sql, const QVariantList& values, const RowSink& onRow) {
    const Libpq& pq = Libpq::get();
    // Falls back to run() when the engine wants no server-prepared writes, libpq was not found, or
    // the connection has no native handle.
    if (!d->engine->serverPreparedWrites() || !pq.usable()) return run(sql, values, onRow);
    ensureConnected();
    void* conn = postgresHandle(connection());
    if (!conn) return run(sql, values, onRow);
    // Hands a result's SQLSTATE and message to failure(); a null result gives both empty.
    auto fail = [&](void* r) -> EngineError {
        const char* code = r ? pq.errorField(r, sqlstateField) : nullptr;
        const QString message = QString::fromUtf8(r ? pq.errorMessage(r) : "").trimmed();
        return failure(
            QSqlError(QString(), message, QSqlError::StatementError, QString::fromLatin1(code ? code : "")));
    };
    // One prepared statement per SQL text, named after the cache's size plus one and cached only
    // after a successful prepare, so a failed one is prepared again next time; connection loss is
    // rethrown as is, other errors get the SQL appended.
    auto it = d->postgresPrepared.find(sql);
    if (it == d->postgresPrepared.end()) {
        const QByteArray name = "quorvale_write_" + QByteArray::number(d->postgresPrepared.size() + 1);
        Result r{pq, pq.prepare(conn, name.constData(), numbered(sql).constData(), 0, nullptr)};
        if (!r.r || pq.resultStatus(r.r) != commandOk) {
            const EngineError err = fail(r.r);
            if (err.kind() == ErrorKind::ConnectionLost) throw err;
            throw EngineError(QString("%1\n(%2)").arg(err.message(), sql), err.kind());
        }
        it = d->postgresPrepared.insert(sql, name);
    }
    // Both vectors are reserved to the value count, so push_back never reallocates and each
    // pointer in params stays on its text's bytes until execPrepared returns.
    std::vector<std::optional<QByteArray>> texts;
    texts.reserve(values.size());
    std::vector<const char*> params;
    params.reserve(values.size());
    for (const QVariant& v : values) {
        texts.push_back(text(d->engine->storable(v)));
        params.push_back(texts.back() ? texts.back()->constData() : nullptr);
    }
    Result r{pq,
             pq.execPrepared(conn, it->constData(), int(params.size()), params.data(), nullptr, nullptr, 0)};
    const int status = r.r ? pq.resultStatus(r.r) : -1;
    if (status != commandOk && status != tuplesOk) throw fail(r.r);
    // The affected-row count from PQcmdTuples; an empty count text gives 0.
    if (status == commandOk) return QByteArray(pq.cmdTuplesText(r.r)).toInt();
    // One Row is reused for every row and points into r, which is cleared when runWrite() returns,
    // so onRow must not keep it. Values come as text, bools as bool, NULL as an invalid QVariant.
    struct Row : ResultRow {
        const Libpq* pq;
        void* r;
        int row = 0, n = 0;
        int count() const override { return n; }
        QVariant value(int i) const override {
            if (pq->getisnull(r, row, i)) return {};
            const char* v = pq->getvalue(r, row, i);
            if (pq->ftype(r, i) == boolOid) return QVariant(v[0] == 't');
            return QString::fromUtf8(v);
        }
    } row;
    row.pq = &pq;
    row.r = r.r;
    row.n = pq.nfields(r.r);
    const int rows = pq.ntuples(r.r);
    // Rows are walked even without an onRow, and a query returns 0 whatever its row count.
    for (row.row = 0; row.row < rows; ++row.row)
        if (onRow) onRow(row);
    return 0;
}

} // namespace data
