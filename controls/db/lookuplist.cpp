/*
 * Supplies the entries of a look-up list from a dataset, read a page at a time with FetchRows or
 * found with SeekRows. rows_ holds one stretch of the dataset's order, and atStart_ and atEnd_ say
 * whether it begins at the first row and ends at the last. These two flags decide whether a search
 * may trust the held rows or must read. Views grow the stretch downward through
 * canFetchMore()/fetchMore(), and fetchBefore() grows it upward. findKey(), findPrefix() and
 * seekLast() may replace it with a stretch that begins at a match or ends at the last row.
 */
#include "controls/db/lookuplist.h"

#include "controls/application.h"
#include <QLocale>
#include <algorithm>

namespace controls::dbctl {

QString valueText(const QVariant& value) {
    // Invalid and null values both read as empty text.
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // This is the shortest text that reads back as the same number, so 0.1 shows as "0.1",
        // without trailing digits.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString();
    }
}

LookupList::LookupList(QObject* parent) : QAbstractListModel(parent) {}

void LookupList::setFields(const QString& listField, const QString& keyField) {
    listField_ = listField;
    // An empty key field makes the list field its own key, which lets findKey() seek.
    keyField_ = keyField.isEmpty() ? listField : keyField;
    reset();
}

void LookupList::setDataSet(data::DataSet* dataSet) {
    dataSet_ = dataSet;
    reset();
}

void LookupList::reset() {
    beginResetModel();
    rows_.clear();
    atEnd_ = false;
    // An empty list counts as starting at the first row, so the next fetchPage() reads from the
    // start; atEnd_ stays false until a short page is seen.
    atStart_ = true;
    endResetModel();
}

int LookupList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant LookupList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return rows_[index.row()].text;
    return {};
}

bool LookupList::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !atEnd_ && listActive();
}

void LookupList::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid()) fetchPage();
}

int LookupList::columnOf(const QString& fieldName) const {
    // The answer is -1 with no dataset or an empty name; entries then get empty text or an invalid
    // key.
    if (!dataSet_ || fieldName.isEmpty()) return -1;
    const data::Field* f = dataSet_->FindField(fieldName);
    return f ? f->index() : -1;
}

bool LookupList::fetchPage() {
    // An inactive list is marked as ended, so canFetchMore() stops asking.
    if (atEnd_ || !listActive()) {
        atEnd_ = true;
        return false;
    }
    QVector<data::Row> page;
    bool failed = true;
    // The page continues after the last held row; an empty key starts at the first row.
    const data::RowKey after = rows_.isEmpty() ? data::RowKey() : rows_.back().rowKey;
    runGuarded([&] {
        page = dataSet_->FetchRows(after, true, pageSize_, false);
        failed = false;
    });
    // A failed read also ends the list, so ensureRow() and fetchAll() do not loop on it. For
    // example, with page size 50 and 12 rows read, the 12 are added and atEnd_ is set.
    if (failed || page.size() < pageSize_) atEnd_ = true;
    if (page.isEmpty()) return false;
    const int textCol = columnOf(listField_);
    const int keyCol = columnOf(keyField_);
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + page.size() - 1));
    for (const data::Row& r : page) {
        Entry e;
        e.rowKey = r.key;
        e.text = textCol >= 0 ? valueText(r.values().value(textCol)) : QString();
        e.key = keyCol >= 0 ? r.values().value(keyCol) : QVariant();
        rows_.append(std::move(e));
    }
    endInsertRows();
    return true;
}

QString LookupList::text(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row].text : QString();
}

QVariant LookupList::key(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row].key : QVariant();
}

bool LookupList::ensureRow(int row) {
    // A negative row never loops and answers false.
    while (row >= rows_.size())
        if (!fetchPage()) break;
    return row >= 0 && row < rows_.size();
}

void LookupList::fetchAll() {
    // fetchPage() answers true for a short page that is not empty; the next call then sees atEnd_
    // and stops.
    while (fetchPage()) {
    }
}

LookupList::Entry LookupList::entryOf(const data::Row& r) const {
    const int textCol = columnOf(listField_);
    const int keyCol = columnOf(keyField_);
    Entry e;
    e.rowKey = r.key;
    e.text = textCol >= 0 ? valueText(r.values().value(textCol)) : QString();
    e.key = keyCol >= 0 ? r.values().value(keyCol) : QVariant();
    return e;
}

void LookupList::holdFrom(const QVector<data::Row>& rows, bool atStart, bool atEnd) {
    beginResetModel();
    rows_.clear();
    for (const data::Row& r : rows)
        rows_.append(entryOf(r));
    atStart_ = atStart;
    atEnd_ = atEnd;
    endResetModel();
}

bool LookupList::seekFrom(const QVariant& value, QVector<data::Row>& first) {
    if (!listActive() || listField_.isEmpty()) return false;
    bool seekable = false;
    // A throwing seek leaves seekable false, the same answer as a dataset that cannot seek this
    // field; callers then scan page by page.
    runGuarded([&] { seekable = dataSet_->SeekRows(listField_, value, pageSize_, first); });
    return seekable;
}

namespace {

// The smallest text at least `s` that begins with `prefix` in some letter case, compared
// as the list's order compares (by character code); empty when there is none.
QString nextCaseVariant(const QString& s, const QString& prefix) {
    const int k = int(prefix.size());
    auto options = [&](int i) {
        QChar a = prefix[i].toUpper(), b = prefix[i].toLower();
        if (b < a) std::swap(a, b);
        return std::pair<QChar, QChar>{a, b};
    };
    auto smallestFrom = [&](QString head, int i) {
        for (; i < k; ++i)
            head += options(i).first;
        return head;
    };
    int j = 0;
    // j counts the leading characters of s that match some case of the prefix.
    while (j < k && j < s.size() && (s[j] == options(j).first || s[j] == options(j).second))
        ++j;
    // When s already begins with a case variant, its first k characters are the answer.
    if (j == k) return s.left(k);
    // Otherwise the search walks back from j to the last position where a larger character can be
    // chosen, and fills the rest with the smallest cases. For example, with prefix "ab" and s
    // "Ax", 'x' is above both 'B' and 'b', so position 0 takes 'a' and the answer is "aB".
    for (int i = j; i >= 0; --i) {
        // When s has run out before position i, every completion is larger, so the smallest one is
        // taken.
        if (i >= s.size()) return smallestFrom(s.left(i), i);
        const auto [lo, hi] = options(i);
        for (QChar o : {lo, hi})
            if (o > s[i]) return smallestFrom(s.left(i) + o, i + 1);
    }
    return {};
}

} // namespace

int LookupList::findKey(const QVariant& key) {
    const QString wanted = valueText(key);
    // Keys compare as text, so an integer 3 and a string "3" match.
    for (int i = 0; i < rows_.size(); ++i)
        if (valueText(rows_[i].key) == wanted) return i;
    // With every row held, a key not among them is not in the list.
    if (atStart_ && atEnd_) return -1;
    // Seeking runs on the list field, so it can find the key only when the key field is that
    // field.
    if (keyField_.compare(listField_, Qt::CaseInsensitive) == 0) {
        QVector<data::Row> found;
        if (seekFrom(key, found)) {
            // The seek lands on the first row at or after the value; unless that row has the key,
            // no row has it.
            if (found.isEmpty() || valueText(entryOf(found.first()).key) != wanted) return -1;
            // The held rows now start at the match: atStart_ is false and the answer is index 0.
            holdFrom(found, false, found.size() < pageSize_);
            return 0;
        }
    }
    // Otherwise the list is scanned from its first row; reset() goes back there when the held
    // stretch starts elsewhere.
    if (!atStart_) reset();
    for (int i = 0;; ++i) {
        if (i >= rows_.size() && !fetchPage()) return -1;
        if (i < rows_.size() && valueText(rows_[i].key) == wanted) return i;
    }
}

int LookupList::findPrefix(const QString& prefix) {
    if (atStart_) {
        // the first match among the rows held is the list's first match
        for (int i = 0; i < rows_.size(); ++i)
            if (rows_[i].text.startsWith(prefix, Qt::CaseInsensitive)) return i;
        if (atEnd_) return -1;
    }
    // Seek: the matches of each letter case lie together in the order; try them in order.
    QString probe = nextCaseVariant(QString(), prefix);
    // Each try seeks the smallest case variant not yet passed; after 64 tries the scan below
    // decides.
    for (int tries = 0; !probe.isEmpty() && tries < 64; ++tries) {
        QVector<data::Row> found;
        if (!seekFrom(probe, found)) break;
        // With no row at or after the probe, no row can start with the prefix.
        if (found.isEmpty()) return -1;
        const QString text = entryOf(found.first()).text;
        if (text.startsWith(prefix, Qt::CaseInsensitive)) {
            holdFrom(found, false, found.size() < pageSize_);
            return 0;
        }
        const QString next = nextCaseVariant(text, prefix);
        // A variant not above the probe would seek the same place again, so the search ends there.
        // For example, probe "AB" landing on "Ax" gives "aB", which is larger and is tried next.
        if (next.isEmpty() || next <= probe) return -1;
        probe = next;
    }
    if (!atStart_) reset();
    for (int i = 0;; ++i) {
        if (i >= rows_.size() && !fetchPage()) return -1;
        if (i < rows_.size() && rows_[i].text.startsWith(prefix, Qt::CaseInsensitive)) return i;
    }
}

int LookupList::seekLast() {
    // With every row held, the answer is the last index, or -1 for an empty list.
    if (atStart_ && atEnd_) return int(rows_.size()) - 1;
    if (!listActive()) return -1;
    QVector<data::Row> page;
    bool failed = true;
    runGuarded([&] {
        page = dataSet_->FetchRows({}, false, pageSize_, false);
        failed = false;
    });
    // A failed read keeps the held rows and answers their last index.
    if (failed) return int(rows_.size()) - 1;
    std::reverse(page.begin(), page.end()); // backward pages come nearest-first
    // A short last page is the whole table, so it also starts at the first row.
    holdFrom(page, page.size() < pageSize_, true);
    return int(rows_.size()) - 1;
}

int LookupList::fetchBefore() {
    // The answer is how many entries were put in front, which is how far every held index moves
    // down. It is 0 at the start, with nothing held, or when inactive.
    if (atStart_ || rows_.isEmpty() || !listActive()) return 0;
    QVector<data::Row> page;
    bool failed = true;
    runGuarded([&] {
        page = dataSet_->FetchRows(rows_.first().rowKey, false, pageSize_, false);
        failed = false;
    });
    // A failure or a short page marks the start, so later calls stop reading.
    if (failed || page.size() < pageSize_) atStart_ = true;
    if (page.isEmpty()) return 0;
    const int n = int(page.size());
    beginInsertRows({}, 0, n - 1);
    QVector<Entry> before;
    before.reserve(n);
    // Backward pages come nearest-first; walking them from the back puts them in table order
    // before the held rows.
    for (int i = n - 1; i >= 0; --i)
        before.append(entryOf(page[i]));
    rows_ = before + rows_;
    endInsertRows();
    return n;
}

int LookupList::findLoadedKey(const QVariant& key) const {
    const QString wanted = valueText(key);
    // Only the held rows are searched; nothing is fetched, unlike in findKey().
    for (int i = 0; i < rows_.size(); ++i)
        if (valueText(rows_[i].key) == wanted) return i;
    return -1;
}

int LookupList::findLoadedText(const QString& text) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].text == text) return i;
    return -1;
}

} // namespace controls::dbctl
