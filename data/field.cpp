// Field objects: typed access to one column of a dataset's current row.
#include "field.h"
#include "dataset.h"
#include "errors.h"
#include "clock.h"
#include "formatsettings.h"
#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace data {

namespace {

// The C locale with group separators refused, so "1,000" is no number and only '.' serves as the
// decimal point; the fields read every number text with it.
QLocale strictC() {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    return c;
}

// A two-digit year means one of the hundred years up to twenty years from now (a birth
// year "70" is 1970, "26" this year).
QDate applyCenturyWindow(QDate date) {
    const int currentYear = Clock::currentDate().year();
    // The window runs from base, 79 years before the current year, to 20 years after it: the
    // date's last two digits go into base's century and move up a hundred when they fall below
    // base, so with base ending in 47, "70" stays in that century and "30" goes to the next.
    const int base = currentYear + 20 - 99;
    int year = date.year() % 100 + base / 100 * 100;
    if (year < base) year += 100;
    return QDate(year, date.month(), date.day());
}

// Only a four-digit year counts as written; any other year format gets the century window.
bool hasFourDigitYear(const QString& format) { return format.contains("yyyy"); }

// Takes a stored QDateTime, a QDate at midnight, ISO text with 'T' or a space before the time, or
// a bare ISO date; anything else gives an invalid QDateTime, which callers test.
QDateTime parseStoredDateTime(const QVariant& v) {
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) dt = QDateTime::fromString(QString(s).replace(' ', 'T'), Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

// Integer and AutoInc say "integer"; every other type says "floating point".
QString fieldTypeMessage(FieldType t) {
    switch (t) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        return "integer";
    default:
        return "floating point";
    }
}

// Returns quietly when unstorableAt() finds nothing. The code is shown as four hex digits and the
// position counts from 1: a lone high half 0xD83D at index 2 reads "(code d83d), at position 3".
void refuseUnstorable(const QString& text, const QString& fieldName) {
    const int at = unstorableAt(text);
    if (at < 0) return;
    const char16_t code = text.at(at).unicode();
    const QString what = code == 0
                             ? QString("a NUL character (code 0)")
                             : QString("half of a character (code %1)").arg(int(code), 4, 16, QChar('0'));
    throw DatabaseError(QString("Field '%1' cannot store %2, at position %3 of the text. Remove it")
                            .arg(fieldName, what)
                            .arg(at + 1),
                        ErrorKind::InvalidValue);
}

} // namespace

// Starts from the UTF-16 length and takes one off for each high half directly followed by a low
// half; a lone half still counts as one, so "a" plus an emoji is 3 units and 2 characters.
int characterCount(QStringView text) {
    int n = int(text.size());
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            --n;
            ++i;
        }
    return n;
}

QString cutToCharacters(const QString& text, int size) {
    if (size <= 0 || text.size() <= size) return text;
    qsizetype at = 0;
    // Steps two units over each complete pair and one over anything else; a text within size units
    // needs no cut, since units never number fewer than characters. Three emoji (6 units) cut to 2
    // keep 4 units.
    for (int kept = 0; kept < size && at < text.size(); ++kept)
        at += text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
    return text.left(at);
}

Field::Field(DataSet* dataSet, FieldDef def, int index)
    : dataSet_(dataSet), def_(std::move(def)), index_(index) {
    if (!def_.editMask.isEmpty()) mask_ = EditMask(def_.editMask);
}

int Field::DisplayWidth() const {
    // An explicit width wins; a String without a positive size falls back to 20.
    if (def_.displayWidth > 0) return def_.displayWidth;
    switch (def_.type) {
    case FieldType::String:
        return def_.size > 0 ? def_.size : 20;
    case FieldType::Memo:
        return 10;
    case FieldType::DateTime:
        return 18;
    default:
        return 10;
    }
}

QVariant Field::Value() const {
    // Normalises the raw stored value to the field's type; a stored value that does not convert
    // comes back as stored, so this step refuses nothing.
    const QVariant v = dataSet_->fieldValue(index_);
    if (v.isNull()) return {};
    switch (def_.type) {
    case FieldType::String:
    case FieldType::Memo: {
        const QString s = v.toString();
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldType::DateTime: {
        const QDateTime dt = parseStoredDateTime(v);
        return dt.isValid() ? QVariant(dt) : v;
    }
    case FieldType::Integer:
    case FieldType::AutoInc:
        // Integer text is trimmed and parsed; any other variant type goes through toLongLong().
        if (v.metaType().id() == QMetaType::QString) {
            bool ok = false;
            const qlonglong n = v.toString().trimmed().toLongLong(&ok);
            return ok ? QVariant(n) : v;
        }
        return v.toLongLong();
    case FieldType::Float:
        if (v.metaType().id() == QMetaType::QString) {
            bool ok = false;
            // Stored float text is read in C form, not with the user's decimal separator.
            const double d = strictC().toDouble(v.toString().trimmed(), &ok);
            return ok ? QVariant(d) : v;
        }
        return v.toDouble();
    }
    // Reached only for a type value outside the enum.
    return v;
}

bool Field::IsNull() const { return Value().isNull(); }

QString Field::AsString() const {
    const QVariant v = Value();
    if (v.isNull()) return {};
    switch (def_.type) {
    case FieldType::Float: {
        // A float that Value() left as unparsed text is shown as stored.
        if (v.metaType().id() != QMetaType::Double) return v.toString();
        // The shortest form that reads back as the same double: 0.1 gives "0.1", not
        // "0.10000000000000001"; '.' is then swapped for the user's separator, e.g. "2,5".
        QString s = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        const QChar dec = formatSettings().decimalSeparator;
        if (dec != '.') s.replace('.', dec);
        return s;
    }
    case FieldType::Integer:
    case FieldType::AutoInc:
        return v.toString();
    case FieldType::DateTime: {
        if (v.metaType().id() != QMetaType::QDateTime) return v.toString();
        const QDateTime dt = v.toDateTime();
        const FormatSettings& fs = formatSettings();
        const QString df = fs.shortDateFormat.isEmpty() ? QString("M/d/yy") : fs.shortDateFormat;
        QString s = QLocale::c().toString(dt.date(), df);
        // A time of exactly midnight is left off, so a date-only value shows just its date.
        if (dt.time() != QTime(0, 0)) {
            const QString tf = fs.longTimeFormat.isEmpty() ? QString("h:mm:ss AP") : fs.longTimeFormat;
            s += ' ' + QLocale::c().toString(dt.time(), tf);
        }
        return s;
    }
    default:
        return v.toString();
    }
}

double Field::AsFloat() const {
    const QVariant v = Value();
    return v.isNull() ? 0.0 : v.toDouble();
}

int Field::AsInteger() const {
    const QVariant v = Value();
    return v.isNull() ? 0 : v.toInt();
}

QVariant Field::convertText(const QString& text) const {
    switch (def_.type) {
    case FieldType::String: {
        // The cut comes before the check, so an unstorable character past Size() is dropped, not
        // refused; an empty result stores NULL.
        const QString s = cutToCharacters(text, def_.size);
        refuseUnstorable(s, def_.fieldName);
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldType::Memo:
        refuseUnstorable(text, def_.fieldName);
        return text.isEmpty() ? QVariant() : QVariant(text);
    case FieldType::Integer:
    case FieldType::AutoInc: {
        // Surrounding whitespace is allowed and blank text stores NULL; "1,000" and "1.5" are
        // refused, and the message echoes the text as typed.
        const QString t = text.trimmed();
        if (t.isEmpty()) return {};
        bool ok = false;
        const qlonglong n = strictC().toLongLong(t, &ok);
        if (!ok)
            throw DatabaseError(QString("'%1' is not a valid %2 value for field '%3'")
                                    .arg(echoed(text), fieldTypeMessage(def_.type), def_.fieldName),
                                ErrorKind::InvalidValue);
        return n;
    }
    case FieldType::Float: {
        QString t = text.trimmed();
        if (t.isEmpty()) return {};
        const QChar dec = formatSettings().decimalSeparator;
        bool ok = true;
        // With ',' as separator, "1,5" becomes "1.5" and reads as 1.5, while "1.5" is refused
        // before parsing.
        if (dec != '.') {
            // with another decimal separator a '.' is no part of a number
            ok = !t.contains('.');
            t.replace(dec, '.');
        }
        double d = 0;
        if (ok) d = strictC().toDouble(t, &ok);
        // A parse giving an infinite or NaN value is refused as well.
        if (!ok || !std::isfinite(d))
            throw DatabaseError(QString("'%1' is not a valid floating point value for field '%2'")
                                    .arg(echoed(text), def_.fieldName),
                                ErrorKind::InvalidValue);
        return d;
    }
    case FieldType::DateTime: {
        const FormatSettings& fs = formatSettings();
        QString t = text;
        // Spaces go for this test and the date-only formats; the date-time formats get the
        // simplified text.
        t.remove(' ');
        // a masked box left untouched holds only its separators and blanks: no date
        bool onlySeparators = true;
        for (QChar c : t)
            if (c.isLetterOrNumber()) {
                onlySeparators = false;
                break;
            }
        if (onlySeparators) return {};
        const QString df = fs.shortDateFormat.isEmpty() ? QString("M/d/yy") : fs.shortDateFormat;
        const QString tf = fs.longTimeFormat.isEmpty() ? QString("h:mm:ss AP") : fs.longTimeFormat;
        const QString trimmed = text.simplified();
        const QLocale c = QLocale::c();
        // The user's date with the locale's long time, then 24-hour time with and without seconds;
        // a combined format has four year digits only when the date format does.
        for (const QString& f : {df + ' ' + tf, df + " H:mm:ss", df + " H:mm"}) {
            QDateTime dt = c.toDateTime(trimmed, f);
            if (dt.isValid()) {
                if (!hasFourDigitYear(f)) dt.setDate(applyCenturyWindow(dt.date()));
                return dt;
            }
        }
        // The separator is the date format's first non-letter, '/' if none; under "dd.MM.yyyy" the
        // month-first fallbacks become "M.d.yy" and "M.d.yyyy".
        QString sep = "/";
        for (QChar ch : df)
            if (!ch.isLetter()) {
                sep = ch;
                break;
            }
        for (const QString& f :
             {df, QString("M/d/yy").replace('/', sep), QString("M/d/yyyy").replace('/', sep)}) {
            QDate d = c.toDate(t, f);
            // A retry with MM and dd relaxed to M and d accepts a one-digit month or day.
            if (!d.isValid()) d = c.toDate(t, QString(f).replace("MM", "M").replace("dd", "d"));
            if (d.isValid()) {
                if (!hasFourDigitYear(f)) d = applyCenturyWindow(d);
                return QDateTime(d, QTime(0, 0));
            }
        }
        const QDateTime iso = parseStoredDateTime(text);
        if (iso.isValid()) return iso;
        throw DatabaseError(QString("'%1' is not a valid date").arg(echoed(text)), ErrorKind::InvalidValue);
    }
    }
    return text;
}

void Field::SetAsString(const QString& text) {
    // Conversion throws before anything is stored, so a refused text leaves the value unchanged.
    const QVariant v = convertText(text);
    dataSet_->setFieldValue(index_, v);
}

void Field::SetValue(const QVariant& value) {
    // Any string takes the text path with its cutting and errors; other types are coerced to the
    // field's type, a QDate getting midnight.
    if (value.isNull() || !value.isValid()) {
        Clear();
        return;
    }
    if (value.metaType().id() == QMetaType::QString) {
        SetAsString(value.toString());
        return;
    }
    QVariant v = value;
    switch (def_.type) {
    case FieldType::String:
    case FieldType::Memo:
        SetAsString(value.toString());
        return;
    case FieldType::Integer:
    case FieldType::AutoInc:
        v = value.toLongLong();
        break;
    case FieldType::Float:
        v = value.toDouble();
        break;
    case FieldType::DateTime:
        if (value.metaType().id() == QMetaType::QDate)
            v = QDateTime(value.toDate(), QTime(0, 0));
        else
            v = value.toDateTime();
        break;
    }
    dataSet_->setFieldValue(index_, v);
}

void Field::Clear() { dataSet_->setFieldValue(index_, QVariant()); }

void Field::FocusControl() { dataSet_->focusControl(this); }

// Valid pairs are stepped over together; NUL, a high half with no low half after it (also at the
// very end) and a lone low half each return their index: "a", NUL, "b" gives 1.
int unstorableAt(const QString& text) {
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.unicode() == 0) return i;
        if (c.isHighSurrogate()) {
            if (i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                ++i;
                continue;
            }
            return i;
        }
        if (c.isLowSurrogate()) return i;
    }
    return -1;
}

} // namespace data
