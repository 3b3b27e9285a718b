#pragma once
// Rows kept as the engine gave them (numbers, and the bytes of texts in one buffer a page)
// until a value is asked for: most rows read ahead are never shown, and making values of
// every column of every row would cost more than reading them. Shared by the table cursor
// and the query; not part of the layer's interface.
#include "database.h"
#include "dataset.h"
#include <cstring>
#include <string>
#include <vector>

namespace data {

class RowPage : public RowValues {
public:
    // fields: the columns that are the fields, in field order (empty: those from firstField on)
    explicit RowPage(int firstField = 0, QVector<int> fields = {})
        : firstField_(firstField), fields_(std::move(fields)) {}
    QVector<QVariant> values(int row) const override; // the fields
    // Appends the result row (every column of it); expected: rows to make room for.
    void append(const Database::ResultRow& r, int expected);
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // The value as the engine's row gives it.
    QVariant value(int row, int column) const;
    // Whether two cells hold the same value (the same kind, number or bytes).
    bool same(int row, int column, const RowPage& other, int otherRow, int otherColumn) const;
    // Whether a row holds what the engine's row r holds.
    bool matches(int row, const Database::ResultRow& r) const;
    // The first count columns.
    RowKey key(int index, int count) const;
    // The given columns, in their order.
    QVector<QVariant> values(int index, const QVector<int>& columns) const;

private:
    enum Kind : quint8 { Null, Integer, Float, Text, Value };
    struct Cell {
        Kind kind;
        quint32 size; // Text: bytes
        union {
            qint64 i;
            double d;
            quint64 at; // Text: into bytes_; Value: into values_
        };
    };
    QString text(int row, int column, const Cell& c) const;
    void put(int row, int column, QVector<QVariant>& out) const; // appends the value
    const Cell& cell(int row, int column) const {
        return cells_[size_t(row) * size_t(columns_) + size_t(column)];
    }
    int firstField_;
    QVector<int> fields_;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<Cell> cells_;
    std::string bytes_;
    QVector<QVariant> values_; // columns the engine gives only as values
    // The texts made last of each column and where their bytes lie: a column often repeats
    // a few values (a status, a department, the name of the rows in a row), and each row
    // with one of those shares the one made.
    static constexpr int madeKept = 4;
    struct Made {
        quint64 at = ~quint64(0);
        quint32 size = 0;
        QString value;
    };
    mutable std::vector<Made> made_;       // madeKept a column
    mutable std::vector<quint8> madeNext_; // per column: the entry to replace next
    mutable int firstMade_ = -1;           // the row whose texts were made first
};

} // namespace data
