#pragma once
// The source of a batch move: a table of another database, named by a database name (an
// alias of the engine's configuration or, when no alias has that name, an ODBC data source
// name) and a table name, read forward a row at a time.
#include "errors.h"
#include <QString>
#include <QVariantList>
#include <memory>

namespace data {

class BatchSource {
public:
    // Opens the source and starts reading the table; raises EngineError when either fails.
    BatchSource(const QString& databaseName, const QString& tableName);
    ~BatchSource();
    // Raises EngineError for a database name that names nothing (empty or blank).
    static void checkDatabaseName(const QString& databaseName);
    BatchSource(const BatchSource&) = delete;
    BatchSource& operator=(const BatchSource&) = delete;

    // The source table's number of columns.
    int columnCount() const;
    // The next row's first `columns` values; false after the last row. A failing read
    // raises EngineError.
    bool next(QVariantList& row, int columns);

    struct Private; // the kind of source

private:
    std::unique_ptr<Private> d;
};

} // namespace data
