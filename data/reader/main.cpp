// The source reader: reads one table of an ODBC data source and streams its rows to the
// batch move that started it (data/sourcestream.h). It uses only calls that every driver has
// (connect, the table catalogue, a forward-only statement, fetch and get-data), through the
// narrow-character interface, so the driver manager maps nothing between wide and narrow calls.
#include "data/sourcestream.h"
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QVariantList>
#include <clocale>
#include <cstdio>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

namespace ss = data::sourcestream;

namespace {

QFile out;
QDataStream stream;

QString diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    QStringList texts;
    for (SQLSMALLINT i = 1; i < 10; ++i) {
        SQLCHAR state[8] = {};
        SQLINTEGER native = 0;
        SQLCHAR text[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN r = SQLGetDiagRec(type, handle, i, state, &native, text, sizeof text - 1, &length);
        if (!SQL_SUCCEEDED(r)) break;
        const QString t = QString::fromUtf8(reinterpret_cast<const char*>(text)).trimmed();
        if (!t.isEmpty() && !texts.contains(t)) texts << t;
    }
    return texts.isEmpty() ? QStringLiteral("the driver gave no reason") : texts.join(u' ');
}

[[noreturn]] void fail(ss::Failure failure, const QString& text) {
    stream << quint8(ss::Error) << qint32(failure) << text;
    out.flush();
    std::_Exit(0);
}

QByteArray utf8(const QString& s) { return s.toUtf8(); }

// A text value, read in pieces however long it is.
bool readText(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, QByteArray& value, bool& null) {
    value.clear();
    null = false;
    char buffer[4096];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN r = SQLGetData(stmt, column, cType, buffer, sizeof buffer, &indicator);
        if (r == SQL_NO_DATA) return true;
        if (!SQL_SUCCEEDED(r)) return false;
        if (indicator == SQL_NULL_DATA) {
            null = true;
            return true;
        }
        const int terminator = cType == SQL_C_CHAR ? 1 : 0;
        qsizetype got = sizeof buffer - terminator;
        if (indicator != SQL_NO_TOTAL && indicator < got) got = indicator;
        value.append(buffer, got);
        if (r == SQL_SUCCESS) return true; // the last piece
    }
}

// Connects to a data source name, or a whole connection string when it holds "=".
void connectTo(SQLHDBC dbc, const QString& connection, const QString& user, const QString& password) {
    QString text = connection.contains(u'=') ? connection : QStringLiteral("DSN=") + connection;
    if (!user.isEmpty()) text += QStringLiteral(";UID=") + user;
    if (!password.isEmpty()) text += QStringLiteral(";PWD=") + password;
    QByteArray connect = utf8(text);
    SQLCHAR completed[1024];
    SQLSMALLINT completedLength = 0;
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(connect.data()), SQL_NTS,
                                        completed, sizeof completed, &completedLength, SQL_DRIVER_NOPROMPT)))
        fail(ss::CannotConnect, diagnostics(SQL_HANDLE_DBC, dbc));
}

struct CatalogueName {
    QString name, schema;
};

// The table as the catalogue names it: what the user typed is never part of a statement.
// The exact name, else the one name that differs from it only in case.
CatalogueName findTable(SQLHDBC dbc, const QString& table) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    if (!SQL_SUCCEEDED(SQLTables(stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0)))
        fail(ss::CannotRead, diagnostics(SQL_HANDLE_STMT, stmt));
    CatalogueName found, insensitive;
    int caseInsensitiveMatches = 0;
    while (SQL_SUCCEEDED(SQLFetch(stmt))) {
        QByteArray schema, name;
        bool null = false;
        readText(stmt, 2, SQL_C_CHAR, schema, null);
        if (!readText(stmt, 3, SQL_C_CHAR, name, null) || null) continue;
        const QString n = QString::fromUtf8(name);
        if (n == table && found.name.isEmpty()) {
            found = {n, QString::fromUtf8(schema)};
        } else if (n.compare(table, Qt::CaseInsensitive) == 0) {
            ++caseInsensitiveMatches;
            insensitive = {n, QString::fromUtf8(schema)};
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    if (found.name.isEmpty() && caseInsensitiveMatches == 1) found = insensitive;
    if (found.name.isEmpty()) fail(ss::NoSuchTable, QString());
    return found;
}

// The statement reading the table, its names in the driver's own identifier quote.
QString selectAll(SQLHDBC dbc, const CatalogueName& table) {
    // in a buffer far larger than one character and cleared first: some drivers write the
    // quote without an ending NUL
    char quoteBuffer[64] = {};
    SQLSMALLINT quoteLength = 0;
    QString quote = QStringLiteral("\"");
    if (SQL_SUCCEEDED(
            SQLGetInfo(dbc, SQL_IDENTIFIER_QUOTE_CHAR, quoteBuffer, sizeof quoteBuffer - 1, &quoteLength)))
        quote = QString::fromUtf8(quoteBuffer, qBound<int>(0, quoteLength, 1)).trimmed();
    if (quote.isEmpty()) quote = QStringLiteral("\"");
    auto quoted = [&](QString identifier) {
        return quote + identifier.replace(quote, quote + quote) + quote;
    };
    QString sql = QStringLiteral("SELECT * FROM ");
    if (!table.schema.isEmpty()) sql += quoted(table.schema) + u'.';
    return sql + quoted(table.name);
}

// One value of the row in hand, in the type every driver converts its column's type to.
QVariant readValue(SQLHSTMT stmt, SQLUSMALLINT c, SQLSMALLINT type) {
    SQLLEN indicator = 0;
    SQLRETURN got = SQL_SUCCESS;
    QVariant value;
    switch (type) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER: {
        // the long integer every driver converts to, older ones included
        SQLINTEGER n = 0;
        got = SQLGetData(stmt, c, SQL_C_SLONG, &n, sizeof n, &indicator);
        if (SQL_SUCCEEDED(got) && indicator != SQL_NULL_DATA) value = qlonglong(n);
        break;
    }
    case SQL_BIGINT: {
        SQLBIGINT n = 0;
        got = SQLGetData(stmt, c, SQL_C_SBIGINT, &n, sizeof n, &indicator);
        if (SQL_SUCCEEDED(got) && indicator != SQL_NULL_DATA) value = qlonglong(n);
        break;
    }
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: {
        double d = 0;
        got = SQLGetData(stmt, c, SQL_C_DOUBLE, &d, sizeof d, &indicator);
        if (SQL_SUCCEEDED(got) && indicator != SQL_NULL_DATA) value = d;
        break;
    }
    case SQL_TYPE_DATE: {
        SQL_DATE_STRUCT d{};
        got = SQLGetData(stmt, c, SQL_C_TYPE_DATE, &d, sizeof d, &indicator);
        if (SQL_SUCCEEDED(got) && indicator != SQL_NULL_DATA) value = QDate(d.year, d.month, d.day);
        break;
    }
    case SQL_TYPE_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT t{};
        got = SQLGetData(stmt, c, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &indicator);
        if (SQL_SUCCEEDED(got) && indicator != SQL_NULL_DATA)
            value = QDateTime(QDate(t.year, t.month, t.day),
                              QTime(t.hour, t.minute, t.second, int(t.fraction / 1000000)));
        break;
    }
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: {
        QByteArray bytes;
        bool null = false;
        got = readText(stmt, c, SQL_C_BINARY, bytes, null) ? SQL_SUCCESS : SQL_ERROR;
        if (!null) value = bytes;
        break;
    }
    default: {
        QByteArray bytes;
        bool null = false;
        got = readText(stmt, c, SQL_C_CHAR, bytes, null) ? SQL_SUCCESS : SQL_ERROR;
        if (!null) {
            // text that is not UTF-8 stays bytes, for the move to refuse with its reason
            QStringDecoder decoder(QStringDecoder::Utf8);
            const QString s = decoder(bytes);
            value = decoder.hasError() ? QVariant(bytes) : QVariant(s);
        }
        break;
    }
    }
    if (!SQL_SUCCEEDED(got)) fail(ss::CannotRead, diagnostics(SQL_HANDLE_STMT, stmt));
    return value;
}

// Runs the statement and streams its rows, the table's name and column count first.
void streamRows(SQLHDBC dbc, const QString& sql, const QString& tableName) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    QByteArray statement = utf8(sql);
    if (!SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(statement.data()), SQL_NTS)))
        fail(ss::CannotRead, diagnostics(SQL_HANDLE_STMT, stmt));
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    QVector<SQLSMALLINT> types(columns);
    for (SQLUSMALLINT c = 1; c <= columns; ++c) {
        SQLCHAR name[256];
        SQLSMALLINT nameLength = 0, decimals = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(stmt, c, name, sizeof name, &nameLength, &types[c - 1], &size, &decimals, &nullable);
    }
    stream << quint8(ss::Table) << tableName << qint32(columns);

    QVariantList row;
    for (;;) {
        const SQLRETURN r = SQLFetch(stmt);
        if (r == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(r)) fail(ss::CannotRead, diagnostics(SQL_HANDLE_STMT, stmt));
        row.clear();
        for (SQLUSMALLINT c = 1; c <= columns; ++c)
            row << readValue(stmt, c, types[c - 1]);
        stream << quint8(ss::Row) << row;
    }
    stream << quint8(ss::End);
    out.flush();
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

} // namespace

int main() {
    // The protocol owns standard output; whatever a driver prints goes to standard error.
    const int protocol = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    std::setlocale(LC_ALL, "C.UTF-8"); // narrow texts of a wide-character driver in UTF-8
    out.open(protocol, QIODevice::WriteOnly);
    stream.setDevice(&out);
    stream.setVersion(ss::version);

    QFile in;
    in.open(stdin, QIODevice::ReadOnly);
    QDataStream request(&in);
    request.setVersion(ss::version);
    QString connection, user, password, table;
    request >> connection >> user >> password >> table;
    if (request.status() != QDataStream::Ok) return 2;

    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    connectTo(dbc, connection, user, password);
    const CatalogueName found = findTable(dbc, table);
    streamRows(dbc, selectAll(dbc, found), found.name);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return 0;
}
