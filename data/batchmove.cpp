// The batch move: a streamed read of the source, one transaction of prepared writes on the
// destination, and a row that cannot be stored skipped without losing the others.
#include "batchmove.h"
#include "batchsource.h"
#include "database.h"
#include "table.h"
#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace data {

namespace {

// A failure of one row that skips the row: the row's values, not the destination, are at
// fault. Every other failure ends the move.
bool rowAtFault(const EngineError& e) {
    return e.kind() == ErrorKind::KeyViolation || e.kind() == ErrorKind::InvalidValue;
}

// How one row was stored.
struct Stored {
    enum What { Appended, Updated, NotMoved } what = NotMoved;
    bool changed = false; // Updated: the watched column took another value
    bool known = false;   // the watched column's value before the update was read
    QVariant before;
    bool missing = false; // NotMoved: it would have been appended without a required column
};

// The destination table, and what differs between its engines for the move.
struct Target {
    Database& db;
    BatchMode mode = BatchMode::AppendUpdate;
    QString table; // as the database spells it
    QString quotedTable;
    QVector<Database::ColumnInfo> columns;
    int keyColumn = -1;                  // the primary key's position, -1 without one
    int paired = 0;                      // the columns the source fills: the first `paired`
    int watch = -1;                      // the watched column, when the source fills it
    bool requiredUnpaired = false;       // a required column the source does not fill
    QVector<QVector<int>> uniqueIndexes; // column positions of each unique index
    bool explicitKeys = false;           // rows were appended with keys of their own

    // the statements, made once the columns are known
    QString lookupSql, updateSql, insertSql, insertNoKeySql, upsertSql, upsertSameSql;
    // How the move learns whether a row was appended or updated: the upsert returns it, the
    // engine's last inserted row id tells it, or the row is looked up first.
    enum class Tells { Lookup, Returning, InsertId } tells = Tells::Lookup;

    QString q(const QString& identifier) const { return db.dialect().quote(identifier); }
    bool keyPaired() const { return keyColumn >= 0 && keyColumn < paired; }

    void plain(const QString& sql) {
        db.ensureConnected();
        QSqlQuery query(db.connection());
        if (!query.exec(sql)) throw db.failure(query.lastError());
    }

    // A column's position by its name, -1 when there is none.
    int position(const QString& column) const {
        for (int i = 0; i < columns.size(); ++i)
            if (!column.isEmpty() && columns[i].name.compare(column, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }

    void readUniqueIndexes() {
        // where the engine gives no catalogue of indexes, a refused row names no field
        for (const QStringList& index : db.uniqueIndexes(table)) {
            QVector<int> cols;
            for (const QString& c : index)
                cols << position(c);
            // an index holding the key clashes only with the row of that key, which is updated
            if (cols.contains(-1) || (keyColumn >= 0 && cols.contains(keyColumn))) continue;
            uniqueIndexes << cols;
        }
    }

    void makeStatements() {
        QStringList all, allMarks, noKey, noKeyMarks, set, excluded;
        for (int c = 0; c < paired; ++c) {
            const QString col = q(columns[c].name);
            all << col;
            allMarks << "?";
            if (c == keyColumn) continue;
            noKey << col;
            noKeyMarks << "?";
            set << col + " = ?";
            excluded << col + " = excluded." + col;
        }
        insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(quotedTable, all.join(", "), allMarks.join(", "));
        insertNoKeySql = noKey.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedTable)
                                         : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                               .arg(quotedTable, noKey.join(", "), noKeyMarks.join(", "));
        if (!keyPaired()) return;
        const QString key = q(columns[keyColumn].name);
        lookupSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                        .arg(watch >= 0 ? q(columns[watch].name) : key, quotedTable, key);
        updateSql =
            set.isEmpty()
                ? QString()
                : QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(quotedTable, set.join(", "), key);
        const Dialect& dialect = db.dialect();
        if (mode != BatchMode::AppendUpdate || !dialect.hasUpsert()) return;
        const QString onConflict =
            excluded.isEmpty()
                ? QStringLiteral(" ON CONFLICT (%1) DO NOTHING").arg(key)
                : QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2").arg(key, excluded.join(", "));
        upsertSql = insertSql + onConflict;
        // Where the upsert tells whether it appended, it alone does the row: an update that
        // would change the watched column is left to a second statement, which first reads
        // the value it replaces.
        if (excluded.isEmpty() || requiredUnpaired) return;
        if (!dialect.upsertAppended().isEmpty())
            tells = Tells::Returning;
        else if (db.nativeStatements())
            tells = Tells::InsertId;
        else
            return;
        const QString returning =
            tells == Tells::Returning ? " RETURNING " + dialect.upsertAppended() : QString();
        if (watch >= 0 && watch != keyColumn) {
            const QString w = q(columns[watch].name);
            upsertSameSql = upsertSql + " WHERE " +
                            dialect.nullSafeEqual(quotedTable + "." + w, "excluded." + w) + returning;
        }
        upsertSql += returning;
    }

    // Runs an upsert: whether it appended the row, nothing when it did not touch it.
    std::optional<bool> upsert(const QString& sql, const QVariantList& values) {
        std::optional<bool> appended;
        if (tells == Tells::Returning) {
            db.runWrite(sql, values, [&](const Database::ResultRow& r) { appended = r.value(0).toBool(); });
        } else {
            QVariant id;
            if (db.run(sql, values, {}, &id) > 0) appended = !id.isNull();
        }
        return appended;
    }

    // Writes one converted row; a row the destination refuses raises.
    // values: the paired columns' values, converted.
    Stored write(const QVariantList& values, bool wantBefore) {
        Stored s;
        const QVariant key = keyPaired() ? values[keyColumn] : QVariant();
        auto noKey = [&] {
            QVariantList out = values;
            if (keyPaired()) out.removeAt(keyColumn);
            return out;
        };
        if (key.isNull()) {
            if (mode == BatchMode::Update) return s;
            if (requiredUnpaired) {
                s.missing = true;
                return s;
            }
            db.runWrite(insertNoKeySql, noKey());
            s.what = Stored::Appended;
            return s;
        }
        if (mode == BatchMode::Append) {
            if (requiredUnpaired) {
                s.missing = true;
                return s;
            }
            db.runWrite(insertSql, values);
            explicitKeys = true;
            s.what = Stored::Appended;
            return s;
        }
        if (tells != Tells::Lookup) {
            std::optional<bool> appended;
            if (!upsertSameSql.isEmpty()) {
                appended = upsert(upsertSameSql, values);
                if (!appended) {
                    // the row is there and the update gives its watched column another value
                    s.changed = true;
                    if (wantBefore) {
                        db.run(lookupSql, {key},
                               [&](const Database::ResultRow& r) { s.before = r.value(0); });
                        s.known = true;
                    }
                }
            }
            if (!appended) appended = upsert(upsertSql, values);
            if (appended && *appended) {
                explicitKeys = true;
                s.what = Stored::Appended;
            } else {
                s.what = Stored::Updated;
            }
            return s;
        }
        // Where the engine does not tell, the row's present state is read first: its key is
        // the primary key, one look into its index.
        bool found = false;
        db.run(lookupSql, {key}, [&](const Database::ResultRow& r) {
            found = true;
            s.before = r.value(0);
        });
        if (!found && (mode == BatchMode::Update || requiredUnpaired)) {
            s.missing = requiredUnpaired && mode != BatchMode::Update;
            return s;
        }
        if (!upsertSql.isEmpty())
            db.runWrite(upsertSql, values);
        else if (!found)
            db.runWrite(insertSql, values);
        else if (!updateSql.isEmpty())
            db.runWrite(updateSql, noKey() << key);
        if (!found) {
            explicitKeys = true;
            s.what = Stored::Appended;
            s.before = QVariant();
            return s;
        }
        s.what = Stored::Updated;
        s.known = watch >= 0;
        if (watch >= 0 && watch != keyColumn) {
            const QVariant& after = values[watch];
            s.changed = s.before.isNull() != after.isNull() ||
                        (!after.isNull() && s.before.toString() != after.toString());
        }
        return s;
    }

    // Which unique index another row already fills with the row's values (empty: none).
    QStringList clash(const QVariantList& values, const QVariant& key) {
        for (const auto& cols : uniqueIndexes) {
            bool complete = true;
            for (int c : cols)
                complete = complete && c < paired && !values[c].isNull();
            if (!complete) continue;
            QStringList where;
            QVariantList binds;
            for (int c : cols) {
                where << q(columns[c].name) + " = ?";
                binds << values[c];
            }
            if (keyColumn >= 0 && !key.isNull()) {
                where << "NOT (" + db.dialect().nullSafeEqual(q(columns[keyColumn].name), "?") + ")";
                binds << key;
            }
            bool found = false;
            db.run("SELECT 1 FROM " + quotedTable + " WHERE " + where.join(" AND "), binds,
                   [&](const Database::ResultRow&) { found = true; });
            if (found) {
                QStringList names;
                for (int c : cols)
                    names << columns[c].name;
                return names;
            }
        }
        return {};
    }

    // After rows were stored with their own key values the engine's counter must go past
    // them, or the next new row would be given a number already taken.
    void keysStored() {
        if (keyColumn < 0 || !explicitKeys) return;
        const QString sql = db.dialect().keyCounterCatchUp(table, columns[keyColumn].name);
        if (!sql.isEmpty()) plain(sql);
    }
};

// What keeps a source text from being stored as it is; empty when nothing does.
QString unstorableText(const QString& text) {
    const int at = unstorableAt(text);
    if (at < 0) return {};
    const char16_t code = text.at(at).unicode();
    if (code == 0) return QStringLiteral("a NUL character (code 0)");
    return QStringLiteral("half of a character (code %1)").arg(int(code), 4, 16, QChar('0'));
}

enum class Converted { Ok, WrongType, Unstorable };

// A source value in the destination column's type. Unstorable: why, in `why`.
Converted convert(const QVariant& in, const Database::ColumnInfo& column, QVariant& out, QString& why) {
    out = QVariant();
    if (in.isNull() || !in.isValid()) return Converted::Ok;
    const int type = in.metaType().id();
    const bool text = type == QMetaType::QString || type == QMetaType::QByteArray;
    QString s;
    if (type == QMetaType::QByteArray) {
        // bytes are text only when they are UTF-8 (the engine gave a BLOB, or text it could not read)
        const QByteArray bytes = in.toByteArray();
        if (!QByteArrayView(bytes).isValidUtf8()) {
            why = QStringLiteral("bytes that are not UTF-8 text");
            return Converted::Unstorable;
        }
        s = QString::fromUtf8(bytes);
    } else if (text) {
        s = in.toString();
    }
    if (text) {
        why = unstorableText(s);
        if (!why.isEmpty()) return Converted::Unstorable;
    }
    switch (column.type) {
    case FieldType::AutoInc:
    case FieldType::Integer: {
        const QStringView t = QStringView(s).trimmed();
        if (text && t.isEmpty()) return Converted::Ok;
        bool ok = false;
        qlonglong n = text ? t.toLongLong(&ok) : in.toLongLong(&ok);
        if (!ok || (!text && (type == QMetaType::Double || type == QMetaType::Float))) {
            const double d = text ? QLocale::c().toDouble(t, &ok) : in.toDouble(&ok);
            if (!ok || d != qlonglong(d)) return Converted::WrongType;
            n = qlonglong(d);
        }
        out = n;
        return Converted::Ok;
    }
    case FieldType::Float: {
        const QStringView t = QStringView(s).trimmed();
        if (text && t.isEmpty()) return Converted::Ok;
        bool ok = false;
        // a whole number, the common case, is read without the general parser
        const qlonglong n = text ? t.toLongLong(&ok) : 0;
        const double d = ok && qAbs(n) < (Q_INT64_C(1) << 53) ? double(n)
                         : text                               ? QLocale::c().toDouble(t, &ok)
                                                              : in.toDouble(&ok);
        if (!ok || !qIsFinite(d)) return Converted::WrongType;
        out = d;
        return Converted::Ok;
    }
    case FieldType::DateTime: {
        if (type == QMetaType::QDateTime) {
            out = in.toDateTime();
            return Converted::Ok;
        }
        if (type == QMetaType::QDate) {
            out = QDateTime(in.toDate(), QTime(0, 0));
            return Converted::Ok;
        }
        if (!text) return Converted::WrongType;
        const QString t = s.trimmed();
        if (t.isEmpty()) return Converted::Ok;
        QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (!dt.isValid()) dt = QDateTime::fromString(QString(t).replace(' ', 'T'), Qt::ISODateWithMs);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(t, Qt::ISODate);
            if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
        }
        if (!dt.isValid()) return Converted::WrongType;
        out = dt;
        return Converted::Ok;
    }
    case FieldType::String:
    case FieldType::Memo: {
        QString v;
        if (text)
            v = s;
        else if (type == QMetaType::Double || type == QMetaType::Float)
            v = QString::number(in.toDouble(), 'g', QLocale::FloatingPointShortest);
        else if (type == QMetaType::QDateTime)
            v = in.toDateTime().toString(Qt::ISODate);
        else
            v = in.toString();
        if (column.type == FieldType::String) v = cutToCharacters(v, column.size);
        if (!v.isEmpty()) out = v; // empty text is stored as NULL
        return Converted::Ok;
    }
    }
    return Converted::WrongType;
}

// A row read and converted, waiting to be written.
struct Pending {
    qint64 sourceRow = 0;
    QVariantList source;                     // as read
    QVector<QVariant> values;                // converted, in destination column order
    std::optional<BatchMoveProblem> problem; // found before writing: the row is skipped
};

// Rows written between two savepoints on engines where a failing statement spoils the
// transaction: a batch is undone whole when one of its rows fails, then written again a row
// at a time, each inside a savepoint of its own, to find the rows at fault.
constexpr int rowsPerSavepoint = 1000;

// What a run has told so far: the BatchMove's counters and lists, filled as rows are stored.
struct Outcome {
    qint64& appended;
    qint64& updated;
    qint64& skipped;
    qint64& changeCount;
    QVector<BatchMoveProblem>& problems;
    QVector<BatchMoveChange>& changes;
    int problemLimit;
};

// One run of the move over its destination: converts each source row, writes it (in batches
// under a savepoint where a failing statement spoils the transaction) and tells what became
// of it.
class Run {
public:
    Run(Target& dest, Outcome& out, const QStringList& requiredFields)
        : dest_(dest), out_(out), requiredFields_(requiredFields),
          savepoints_(dest.db.dialect().failureEndsTransaction()) {
        for (const QString& f : requiredFields) {
            const int c = dest.position(f);
            if (c >= dest.paired)
                dest.requiredUnpaired = true;
            else if (c >= 0)
                required_ << c;
        }
    }

    // The source row, converted to the destination's columns; a value that does not convert
    // or a required one that is empty marks it to be skipped.
    Pending convertRow(qint64 sourceRow, const QVariantList& sourceValues) const {
        Pending row;
        row.sourceRow = sourceRow;
        row.values.resize(dest_.paired);
        for (int c = 0; c < dest_.paired && !row.problem; ++c) {
            QString why;
            const Converted r = convert(sourceValues.value(c), dest_.columns[c], row.values[c], why);
            if (r == Converted::Ok) continue;
            BatchMoveProblem p;
            p.kind = r == Converted::WrongType ? BatchMoveProblem::Kind::Conversion
                                               : BatchMoveProblem::Kind::Unstorable;
            p.sourceRow = sourceRow;
            p.fields = QStringList(dest_.columns[c].name);
            p.value = sourceValues.value(c);
            p.message = why;
            row.problem = std::move(p);
        }
        for (int c : required_) {
            if (row.problem) break;
            const QVariant& v = row.values[c];
            if (!v.isNull() && !(v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty()))
                continue;
            BatchMoveProblem p;
            p.kind = BatchMoveProblem::Kind::Missing;
            p.sourceRow = sourceRow;
            p.fields = QStringList(dest_.columns[c].name);
            row.problem = std::move(p);
        }
        if (row.problem) row.problem->values = sourceValues;
        row.source = sourceValues;
        return row;
    }

    void store(Pending row) {
        if (savepoints_) {
            batch_.push_back(std::move(row));
            if (int(batch_.size()) >= rowsPerSavepoint) writeBatch();
        } else if (row.problem) {
            skip(*row.problem);
        } else {
            // the engine undoes only the failing statement: no savepoint needed
            try {
                const Stored s = write(row);
                count(s);
                tell(row, s);
            } catch (const EngineError& e) {
                if (!rowAtFault(e)) throw;
                refused(row, e);
            }
        }
    }

    // Writes the rows still in hand.
    void finish() { writeBatch(); }

private:
    void skip(BatchMoveProblem problem) {
        ++out_.skipped;
        if (out_.problems.size() < out_.problemLimit) out_.problems.push_back(std::move(problem));
    }

    QVariant keyOf(const Pending& row) const {
        return dest_.keyPaired() ? row.values[dest_.keyColumn] : QVariant();
    }

    // What was stored: the keys appended, the existing rows updated (each counted once).
    void tell(const Pending& row, const Stored& s) {
        const QVariant keyValue = keyOf(row);
        if (s.missing) {
            BatchMoveProblem p;
            p.kind = BatchMoveProblem::Kind::Missing;
            p.sourceRow = row.sourceRow;
            p.values = row.source;
            for (const QString& f : requiredFields_)
                if (dest_.position(f) >= dest_.paired) p.fields << dest_.columns[dest_.position(f)].name;
            skip(std::move(p));
            return;
        }
        if (s.what == Stored::Appended) {
            ++out_.appended;
            if (!keyValue.isNull()) appendedKeys_.insert(keyValue.toLongLong());
        } else if (s.what == Stored::Updated) {
            const qint64 k = keyValue.toLongLong();
            if (!appendedKeys_.contains(k) && !updatedKeys_.contains(k)) {
                updatedKeys_.insert(k);
                ++out_.updated;
            }
            if (s.changed) {
                ++out_.changeCount;
                if (out_.changes.size() < out_.problemLimit && s.known)
                    out_.changes.push_back({row.sourceRow, keyValue, s.before, row.values[dest_.watch]});
            }
        }
    }

    void refused(const Pending& row, const EngineError& e) {
        BatchMoveProblem p;
        p.sourceRow = row.sourceRow;
        p.values = row.source;
        if (e.kind() == ErrorKind::KeyViolation) {
            p.kind = BatchMoveProblem::Kind::KeyViolation;
            p.fields = dest_.clash(row.values, keyOf(row));
        } else {
            p.kind = BatchMoveProblem::Kind::Unstorable;
            p.message = e.message();
        }
        skip(std::move(p));
    }

    Stored write(const Pending& row) { return dest_.write(row.values, changesSeen_ < out_.problemLimit); }
    void count(const Stored& s) {
        if (s.changed) ++changesSeen_;
    }

    // A batch: written under one savepoint; when a row of it fails, undone and written again
    // row by row.
    void writeBatch() {
        if (batch_.empty()) return;
        if (!writeWhole()) writeRowByRow();
        batch_.clear();
    }

    bool writeWhole() {
        const qint64 changesBefore = changesSeen_;
        done_.clear();
        dest_.plain("SAVEPOINT quorvale_batch");
        try {
            for (const Pending& row : batch_) {
                if (row.problem) {
                    done_.emplace_back();
                    continue;
                }
                done_.push_back(write(row));
                count(done_.back());
            }
        } catch (const EngineError& e) {
            if (!rowAtFault(e)) throw;
            dest_.plain("ROLLBACK TO SAVEPOINT quorvale_batch");
            dest_.plain("RELEASE SAVEPOINT quorvale_batch");
            changesSeen_ = changesBefore;
            return false;
        }
        dest_.plain("RELEASE SAVEPOINT quorvale_batch");
        for (size_t i = 0; i < batch_.size(); ++i)
            if (batch_[i].problem)
                skip(*batch_[i].problem);
            else
                tell(batch_[i], done_[i]);
        return true;
    }

    void writeRowByRow() {
        for (const Pending& row : batch_) {
            if (row.problem) {
                skip(*row.problem);
                continue;
            }
            dest_.plain("SAVEPOINT quorvale_row");
            try {
                const Stored s = write(row);
                dest_.plain("RELEASE SAVEPOINT quorvale_row");
                count(s);
                tell(row, s);
            } catch (const EngineError& e) {
                if (!rowAtFault(e)) throw;
                dest_.plain("ROLLBACK TO SAVEPOINT quorvale_row");
                dest_.plain("RELEASE SAVEPOINT quorvale_row");
                refused(row, e);
            }
        }
    }

    Target& dest_;
    Outcome& out_;
    const QStringList& requiredFields_;
    QVector<int> required_; // the required columns the source fills
    const bool savepoints_;
    qint64 changesSeen_ = 0; // the changes told so far, those of the batch in hand included
    QSet<qint64> appendedKeys_, updatedKeys_;
    std::vector<Pending> batch_;
    std::vector<Stored> done_;
};

} // namespace

void BatchMove::Execute(BatchMoveProgress* progress) {
    appended_ = updated_ = skipped_ = read_ = changeCount_ = 0;
    cancelled_ = false;
    problems_.clear();
    changes_.clear();
    if (!source_ || !destination_) throw DatabaseError(name_ + ": No source or destination table");

    Database& db = Database::forAlias(destination_->DatabaseName());
    Target dest{db};
    dest.mode = mode_;
    dest.table = db.physicalTableName(destination_->TableName());
    dest.quotedTable = db.dialect().quote(dest.table);
    dest.columns = db.columnInfo(dest.table);
    dest.keyColumn = dest.position(db.primaryKey(dest.table));
    dest.readUniqueIndexes();

    // The source: opened here, read forward a row at a time, closed whatever happens.
    BatchSource rows(source_->DatabaseName(), source_->TableName());
    dest.paired = std::min<int>(rows.columnCount(), dest.columns.size());
    Outcome out{appended_, updated_, skipped_, changeCount_, problems_, changes_, problemLimit_};
    Run run(dest, out, required_);
    const int watch = dest.position(watched_);
    dest.watch = watch < dest.paired ? watch : -1;
    dest.makeStatements();

    Transaction transaction(db);
    QVariantList sourceValues;
    while (rows.next(sourceValues, dest.paired)) {
        ++read_;
        run.store(run.convertRow(read_, sourceValues));
        if (progress && read_ % progressInterval_ == 0 && !progress->rowsDone(read_)) {
            cancelled_ = true;
            break;
        }
    }
    if (cancelled_) {
        appended_ = updated_ = skipped_ = changeCount_ = 0;
        problems_.clear();
        changes_.clear();
        return; // the transaction's destructor rolls everything back
    }
    run.finish();
    dest.keysStored();
    if (progress) progress->rowsDone(read_);
    transaction.Commit();
}

} // namespace data
