// The SQL words most engines share, and the translation of local SQL.
#include "dialect.h"
#include "errors.h"
#include <QSet>
#include <QStringList>

namespace data {

// Embedded double quotes are doubled: a"b becomes "a""b".
QString Dialect::quote(const QString& identifier) const {
    QString s = identifier;
    s.replace('"', "\"\"");
    return '"' + s + '"';
}

// Each operand is written twice into the text, so an operand that is a parameter placeholder
// appears twice in the statement.
QString Dialect::nullSafeEqual(const QString& lhs, const QString& rhs) const {
    return QString("(%1 = %2 OR (%1 IS NULL AND %2 IS NULL))").arg(lhs, rhs);
}

// A size of zero or less gives VARCHAR(20).
QString Dialect::textType(int size) const { return QString("VARCHAR(%1)").arg(size > 0 ? size : 20); }

namespace {

const QSet<QString>& sqlKeywords() {
    // The set is built once and holds upper-case words, so callers compare with toUpper().
    static const QSet<QString> k = {
        "SELECT", "DISTINCT", "ALL",    "FROM",    "WHERE",  "AND",    "OR",        "NOT",    "NULL",
        "IS",     "IN",       "LIKE",   "BETWEEN", "ESCAPE", "EXISTS", "AS",        "ON",     "JOIN",
        "INNER",  "LEFT",     "RIGHT",  "FULL",    "OUTER",  "CROSS",  "NATURAL",   "USING",  "ORDER",
        "BY",     "GROUP",    "HAVING", "ASC",     "DESC",   "UNION",  "INTERSECT", "EXCEPT", "CASE",
        "WHEN",   "THEN",     "ELSE",   "END",     "INSERT", "INTO",   "VALUES",    "UPDATE", "SET",
        "DELETE", "TRUE",     "FALSE",  "COLLATE", "ANY",    "SOME"};
    return k;
}

bool isIdentStart(QChar c) { return c.isLetter() || c == '_'; }
// '$' and '#' may continue an identifier but not start one, so a leading '#' becomes an Other
// token.
bool isIdentPart(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$' || c == '#'; }

// A lexical token of local SQL. What lies between tokens is blanks and comments.
struct Token {
    enum Kind { Word, Name, String, Number, Other } kind; // Name: "quoted" or [bracketed]
    QString text; // a word or a number, or a name or string without its quotes
    int start, end;
    int depth; // parentheses around it
};

// Splits SQL in one pass. Blanks and "--" comments make no tokens, and a string or name that is
// never closed runs to the end of the text.
QVector<Token> tokens(const QString& sql) {
    QVector<Token> out;
    const int n = int(sql.size());
    int depth = 0;
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const int j = int(sql.indexOf('\n', i));
            i = j < 0 ? n : j;
        } else if (c == '\'' || c == '"') {
            int j = i + 1;
            QString text;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled delimiter inside a string or quoted name stands for one such
                    // character.
                    if (j + 1 < n && sql[j + 1] == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += sql[j++];
            }
            out << Token{c == '"' ? Token::Name : Token::String, text, i, std::min(j + 1, n), depth};
            i = j + 1;
        } else if (c == '[') {
            // A bracketed name has no escape for ']'. A missing ']' takes the rest of the text as
            // the name.
            int j = int(sql.indexOf(']', i + 1));
            if (j < 0) j = n;
            out << Token{Token::Name, sql.mid(i + 1, j - i - 1), i, std::min(j + 1, n), depth};
            i = j + 1;
        } else if (isIdentStart(c)) {
            int j = i + 1;
            while (j < n && isIdentPart(sql[j]))
                ++j;
            out << Token{Token::Word, sql.mid(i, j - i), i, j, depth};
            i = j;
        } else if (c.isDigit()) {
            int j = i + 1;
            // A number runs over letters and dots, so "1.5e3" and "12abc" are each one token.
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == '.'))
                ++j;
            out << Token{Token::Number, sql.mid(i, j - i), i, j, depth};
            i = j;
        } else {
            // Both parentheses get the depth outside them. In "f(a)", '(' and ')' have depth 0 and
            // "a" has depth 1. An unmatched ')' cannot push the depth below 0.
            if (c == ')') depth = std::max(0, depth - 1);
            out << Token{Token::Other, QString(c), i, i + 1, depth};
            if (c == '(') ++depth;
            ++i;
        }
    }
    return out;
}

bool isWord(const Token& t, const char* word) {
    return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

} // namespace

QString Dialect::translateLocalSql(const QString& sql) const {
    QString out;
    out.reserve(sql.size() + 32);
    const QVector<Token> t = tokens(sql);
    int copied = 0;   // what lies between the tokens (blanks, comments) is kept as it is
    QString lastWord; // the last bare word, to tell a table's column list from a call
    for (int i = 0; i < t.size(); ++i) {
        const Token& k = t[i];
        // The text between the previous token and this one, such as blanks or comments, is copied
        // unchanged.
        out += QStringView(sql).mid(copied, k.start - copied);
        copied = k.end;
        if (k.kind == Token::Name && sql[k.start] == '[') {
            out += quoteInQuery(k.text);
        } else if (k.kind == Token::Word) {
            // "INSERT INTO Mess (...)": a table name and its column list, not a call
            const bool call = i + 1 < t.size() && t[i + 1].kind == Token::Other && t[i + 1].text == "(" &&
                              QStringView(sql).mid(k.end, t[i + 1].start - k.end).trimmed().isEmpty() &&
                              lastWord.compare("INTO", Qt::CaseInsensitive) != 0;
            // A word right after a '.' is a column of a qualifier and is quoted even when it looks
            // like a keyword or a call.
            const bool afterDot =
                i > 0 && t[i - 1].kind == Token::Other && t[i - 1].text == "." && t[i - 1].end == k.start;
            // A call needs "(" after nothing but blanks. "COUNT (x)" keeps COUNT bare, but "INSERT
            // INTO Mess (a)" quotes Mess.
            if (!afterDot && (call || sqlKeywords().contains(k.text.toUpper())))
                out += k.text;
            else
                out += quoteInQuery(k.text);
            lastWord = k.text;
        } else {
            // string constants, identifiers already quoted, numbers and signs: as they are
            out += QStringView(sql).mid(k.start, k.end - k.start);
        }
    }
    out += QStringView(sql).mid(copied);
    return out;
}

LocalSelect Dialect::splitLocalSelect(const QString& sql) {
    LocalSelect out;
    out.body = sql;
    const QVector<Token> t = tokens(sql);
    // Only statements that begin with SELECT are split. Anything else keeps its whole text as the
    // body, with limitable false.
    if (t.isEmpty() || !isWord(t.first(), "SELECT")) return out;
    int orderAt = -1;
    bool ownLimit = false;
    for (int i = 0; i < t.size(); ++i) {
        // Only top-level tokens count, so an ORDER BY or LIMIT inside a subquery is ignored. The
        // last top-level ORDER BY wins.
        if (t[i].depth != 0) continue;
        if (isWord(t[i], "ORDER") && i + 1 < t.size() && isWord(t[i + 1], "BY")) orderAt = i;
        if (isWord(t[i], "LIMIT") || isWord(t[i], "OFFSET") || isWord(t[i], "FETCH") || isWord(t[i], "FOR") ||
            (t[i].kind == Token::Other && t[i].text == ";"))
            ownLimit = true;
    }
    out.limitable = !ownLimit;
    if (orderAt < 0 || ownLimit) return out;
    // From here on the body is already cut. A term that is not a plain column, such as a call or a
    // number, returns with order empty and plainOrder false.
    out.body = sql.left(t[orderAt].start);
    // column [ASC|DESC], or qualifier.column [ASC|DESC], separated by commas
    auto isColumn = [](const Token& k) {
        return k.kind == Token::Name || (k.kind == Token::Word && !sqlKeywords().contains(k.text.toUpper()));
    };
    QVector<LocalSelect::Term> terms;
    int i = orderAt + 2;
    for (;;) {
        if (i >= t.size() || !isColumn(t[i])) return out;
        LocalSelect::Term term;
        term.column = t[i++].text;
        if (i + 1 < t.size() && t[i].kind == Token::Other && t[i].text == "." && isColumn(t[i + 1])) {
            term.qualifier = term.column;
            term.column = t[i + 1].text;
            i += 2;
        }
        if (i < t.size() && (isWord(t[i], "ASC") || isWord(t[i], "DESC")))
            term.descending = isWord(t[i++], "DESC");
        terms << term;
        // The terms must run to the end of the statement. "ORDER BY a, t.b DESC" gives {a asc, t.b
        // desc}, while any token after a term other than ',' gives up.
        if (i == t.size()) break;
        if (t[i].kind != Token::Other || t[i].text != ",") return out;
        ++i;
    }
    out.order = terms;
    out.plainOrder = true;
    return out;
}

QString Dialect::orderBy(const QVector<LocalSelect::Term>& terms, bool reversed,
                         const QString& qualifier) const {
    QStringList parts;
    for (const LocalSelect::Term& term : terms) {
        const QString owner = qualifier.isEmpty() ? term.qualifier : qualifier;
        QString col = owner.isEmpty() ? QString() : quoteInQuery(owner) + '.';
        col += quoteInQuery(term.column);
        // The direction is descending XOR reversed, so a DESC term read reversed becomes ASC. NULL
        // placement flips with it, keeping a reversed read the mirror of the forward one.
        parts << (term.descending != reversed ? col + " DESC" + nullsLast() : col + " ASC" + nullsFirst());
    }
    return " ORDER BY " + parts.join(", ");
}

} // namespace data
