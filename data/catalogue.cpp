// The catalogue: tables, columns and their types, primary keys and indexes.
#include "database_p.h"
#include "engine.h"

namespace data {

// Reads a column's declared type by substrings of its upper-cased text; size is the first number
// in parentheses, else 0. For "decimal(10,2)", size is 10 and the type is Float, matched through
// DEC.
FieldType typeFromDeclaration(const QString& decl, bool pk, int& size) {
    const QString t = decl.toUpper();
    size = 0;
    const int open = t.indexOf('(');
    if (open >= 0) {
        const int close = t.indexOf(')', open);
        size = t.mid(open + 1, close - open - 1).section(',', 0, 0).trimmed().toInt();
    }
    // The checks run in this order and the first match wins, so "BIGINT" gives Integer (AutoInc
    // for a primary key), and text that matches none falls back to String.
    if (t.contains("INT")) return pk ? FieldType::AutoInc : FieldType::Integer;
    if (t.contains("CHAR")) return FieldType::String;
    if (t.contains("TEXT") || t.contains("CLOB") || t.contains("MEMO")) return FieldType::Memo;
    if (t.contains("REAL") || t.contains("FLOA") || t.contains("DOUB") || t.contains("NUM") ||
        t.contains("DEC"))
        return FieldType::Float;
    if (t.contains("DATE") || t.contains("TIME")) return FieldType::DateTime;
    return FieldType::String;
}

// Chooses by the driver's value type; any other type is String only for a length from 1 to 4095,
// so a length of 0, an unknown length or a longer one gives Memo.
FieldType typeFromMeta(const QSqlField& f, bool pk) {
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return pk || f.isAutoValue() ? FieldType::AutoInc : FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return FieldType::DateTime;
    default:
        return f.length() > 0 && f.length() < 4096 ? FieldType::String : FieldType::Memo;
    }
}

bool Database::tableExists(const QString& table) {
    ensureConnected();
    // A table already described is known without asking the catalogue; otherwise only tables, not
    // views, are matched, ignoring case.
    if (d->columnCache.contains(table.toLower())) return true;
    const QStringList tables = connection().tables(QSql::Tables);
    for (const QString& t : tables)
        if (t.compare(table, Qt::CaseInsensitive) == 0) return true;
    return false;
}

const QVector<Database::ColumnInfo>& Database::columnInfo(const QString& table) {
    ensureConnected();
    const QString key = table.toLower();
    // Columns and primary key are cached together under the lower-cased name, so every spelling of
    // a table reaches the same entry.
    auto it = d->columnCache.find(key);
    if (it != d->columnCache.end()) return *it;
    QString pk;
    const QVector<ColumnInfo> cols = d->engine->columns(*this, table, pk);
    // An empty column list is taken to mean a missing table.
    if (cols.isEmpty())
        throw EngineError(QString("Table does not exist: %1 (alias %2)").arg(table, config_.name),
                          ErrorKind::NoSuchTable);
    d->pkCache.insert(key, pk);
    return *d->columnCache.insert(key, cols);
}

QString Database::physicalTableName(const QString& table) {
    ensureConnected();
    if (d->engine->namesIgnoreCase()) return table;
    const QString key = table.toLower();
    auto it = d->physicalNames.find(key);
    if (it != d->physicalNames.end()) return *it;
    // Finds the catalogue's own spelling and caches it; a name with no match comes back as given,
    // uncached, so it is looked up again next time.
    for (const QString& t : connection().tables(QSql::Tables))
        if (t.compare(table, Qt::CaseInsensitive) == 0) {
            d->physicalNames.insert(key, t);
            return t;
        }
    return table;
}

QStringList Database::columns(const QString& table) {
    QStringList names;
    for (const auto& c : columnInfo(table))
        names << c.name;
    return names;
}

QString Database::primaryKey(const QString& table) {
    // Called for what it does: it raises NoSuchTable for a missing table and fills pkCache. With
    // no key, the engine's row id column stands in if it has one.
    columnInfo(table);
    const QString pk = d->pkCache.value(table.toLower());
    if (!pk.isEmpty()) return pk;
    const QString rowId = d->engine->rowIdColumn();
    if (!rowId.isEmpty()) return rowId;
    throw EngineError(QString("Table %1 has no integer primary key").arg(table), ErrorKind::NoSuchIndex);
}

QStringList Database::indexFields(const QString& table, const QString& index) {
    ensureConnected();
    columnInfo(table); // a missing table is named as such
    const QStringList fields = d->engine->indexColumns(*this, table, index);
    if (fields.isEmpty())
        throw EngineError(QString("Index does not exist: %1 (table %2)").arg(index, table),
                          ErrorKind::NoSuchIndex);
    return fields;
}

QVector<QStringList> Database::uniqueIndexes(const QString& table) {
    ensureConnected();
    // Raises NoSuchTable before the engine is asked for the indexes.
    columnInfo(table);
    return d->engine->uniqueIndexes(*this, table);
}

} // namespace data
