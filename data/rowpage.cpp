/*
 * Keeps result rows as a flat grid of cells, one per column per row: integers and floats sit
 * inside the cell, text bytes go into one buffer per page, and anything else goes into a side list
 * of QVariants. append() fills the grid from an engine row. value(), put(), key() and values()
 * turn cells back into QVariants only when asked. same() and matches() compare cells without
 * making any values. Text cells become QStrings through text(), which keeps a few recent strings
 * per column so that repeated values share one made string.
 */
#include "rowpage.h"

namespace data {

// The first row fixes columns_ and sizes the reservation: 5 columns with expected 32 reserve 160
// cells. cell() then indexes every later row by that column count.
void RowPage::append(const Database::ResultRow& r, int expected) {
    const int n = r.count();
    if (rows_ == 0) {
        columns_ = n;
        cells_.reserve(size_t(n) * size_t(std::max(expected, 1)));
    }
    // Index of the previous row's first cell: with 3 columns and 6 cells stored, prior is 3. It is
    // unused for the first row.
    const size_t prior = cells_.size() - (rows_ > 0 ? size_t(columns_) : 0); // the row before
    Database::ResultRow::Plain p;
    for (int i = 0; i < n; ++i) {
        Cell c;
        c.size = 0;
        c.i = 0;
        // A column the engine cannot give plainly is kept whole in values_, and the cell holds its
        // index there.
        if (!r.plain(i, p)) {
            c.kind = Value;
            c.at = quint64(values_.size());
            values_.append(r.value(i));
        } else if (p.type == p.Integer) {
            c.kind = Integer;
            c.i = p.i;
        } else if (p.type == p.Float) {
            c.kind = Float;
            c.d = p.d;
        } else if (p.type == p.Text) {
            c.kind = Text;
            c.size = quint32(p.size);
            // Only the same column of the row just before is checked. A run of equal texts
            // therefore stores one copy of the bytes, and all those cells point at it.
            const Cell* before = rows_ > 0 ? &cells_[prior + size_t(i)] : nullptr;
            if (before && before->kind == Text && before->size == c.size &&
                std::memcmp(bytes_.data() + before->at, p.text, size_t(p.size)) == 0) {
                c.at = before->at; // the same text as the row before: one copy of its bytes
            } else {
                c.at = bytes_.size();
                bytes_.append(p.text, size_t(p.size));
            }
        } else {
            c.kind = Null;
        }
        cells_.push_back(c);
    }
    ++rows_;
}

// The text of a cell: made once for the few values a column repeats.
QString RowPage::text(int row, int column, const Cell& c) const {
    const char* bytes = bytes_.data() + c.at;
    if (made_.empty()) {
        // the texts of the first row made are made as they are: a page of which one row is
        // read (a search's, the first of those read ahead) keeps no table of them
        if (firstMade_ < 0) firstMade_ = row;
        if (firstMade_ == row) return QString::fromUtf8(bytes, qsizetype(c.size));
        // Fresh slots have at set to all ones and size 0, so an unused slot can never match a
        // text.
        made_.resize(size_t(columns_) * madeKept);
        madeNext_.assign(size_t(columns_), 0);
    }
    Made* kept = &made_[size_t(column) * madeKept];
    // A slot matches when it points at the same bytes, or when it holds equal bytes elsewhere in
    // bytes_.
    for (int k = 0; k < madeKept; ++k) {
        const Made& m = kept[k];
        if (m.size == c.size &&
            (m.at == c.at || (m.at != ~quint64(0) && std::memcmp(bytes_.data() + m.at, bytes, c.size) == 0)))
            return m.value;
    }
    // On a miss, slots are replaced in turn: with madeKept 4, the fifth distinct text of a column
    // overwrites the first slot.
    quint8& next = madeNext_[size_t(column)];
    Made& m = kept[next];
    next = quint8((next + 1) % madeKept);
    m.at = c.at;
    m.size = c.size;
    m.value = QString::fromUtf8(bytes, qsizetype(c.size));
    return m.value;
}

// Null and any unknown kind come back as an invalid QVariant.
QVariant RowPage::value(int row, int column) const {
    const Cell& c = cell(row, column);
    switch (c.kind) {
    case Integer:
        return qlonglong(c.i);
    case Float:
        return c.d;
    case Text:
        return text(row, column, c);
    case Value:
        return values_[qsizetype(c.at)];
    default:
        return {};
    }
}

void RowPage::put(int row, int column, QVector<QVariant>& out) const {
    const Cell& c = cell(row, column);
    switch (c.kind) {
    case Integer:
        out.emplaceBack(qlonglong(c.i));
        return;
    case Float:
        out.emplaceBack(c.d);
        return;
    case Text:
        out.emplaceBack(text(row, column, c));
        return;
    case Value:
        out.append(values_[qsizetype(c.at)]);
        return;
    default:
        out.emplaceBack();
        return;
    }
}

// Kinds must match first, so an integer 1 and a float 1.0 differ. Texts compare bytes across the
// two pages' buffers.
bool RowPage::same(int row, int column, const RowPage& other, int otherRow, int otherColumn) const {
    const Cell& a = cell(row, column);
    const Cell& b = other.cell(otherRow, otherColumn);
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case Null:
        return true;
    case Integer:
        return a.i == b.i;
    case Float:
        return a.d == b.d;
    case Text:
        return a.size == b.size && std::memcmp(bytes_.data() + a.at, other.bytes_.data() + b.at, a.size) == 0;
    default:
        return values_[qsizetype(a.at)] == other.values_[qsizetype(b.at)];
    }
}

// A cell matches only a value of the same kind from the engine. A column the engine gives only as
// a value matches by QVariant equality.
bool RowPage::matches(int row, const Database::ResultRow& r) const {
    if (r.count() != columns_) return false;
    Database::ResultRow::Plain p;
    for (int i = 0; i < columns_; ++i) {
        const Cell& c = cell(row, i);
        if (!r.plain(i, p)) {
            if (c.kind != Value || values_[qsizetype(c.at)] != r.value(i)) return false;
            continue;
        }
        switch (p.type) {
        case p.Null:
            if (c.kind != Null) return false;
            break;
        case p.Integer:
            if (c.kind != Integer || c.i != p.i) return false;
            break;
        case p.Float:
            if (c.kind != Float || c.d != p.d) return false;
            break;
        case p.Text:
            if (c.kind != Text || c.size != quint32(p.size) ||
                std::memcmp(bytes_.data() + c.at, p.text, size_t(p.size)) != 0)
                return false;
            break;
        }
    }
    return true;
}

RowKey RowPage::key(int index, int count) const {
    RowKey k;
    k.reserve(count);
    for (int i = 0; i < count; ++i)
        put(index, i, k);
    return k;
}

// With no field list, the fields run from column firstField_ to the last column: with firstField_
// 2 and 5 columns, these are columns 2, 3 and 4.
QVector<QVariant> RowPage::values(int index) const {
    if (!fields_.isEmpty()) return values(index, fields_);
    QVector<QVariant> out;
    out.reserve(columns_ - firstField_);
    for (int i = firstField_; i < columns_; ++i)
        put(index, i, out);
    return out;
}

QVector<QVariant> RowPage::values(int index, const QVector<int>& columns) const {
    QVector<QVariant> out;
    out.reserve(columns.size());
    for (int c : columns)
        put(index, c, out);
    return out;
}

} // namespace data
