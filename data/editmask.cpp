/*
 * Parses an edit mask into one Position per character place and uses that list to convert between
 * three forms: a stored value, the display text with blanks, and a QLineEdit input mask. The
 * constructor fills positions_ from the mask part and reads storeLiterals_ and blank_ from the
 * ';'-separated parts after it. displayText lays a stored value onto the places. readText and
 * storedValue turn a display back into a value, while isComplete and validate check it. clickPlace
 * keeps the caret from landing beyond the first empty place.
 */
#include "data/editmask.h"

#include "data/errors.h"
#include "data/formatsettings.h"

namespace data {

namespace {

// The mask part of a mask text: everything before the first ';' that is not escaped.
int maskEnd(const QString& source) {
    // A backslash skips the character after it, so an escaped ';' stays in the mask. For example,
    // "00\;0;1;_" ends at index 5, not 3.
    for (int i = 0; i < source.size(); ++i) {
        if (source[i] == '\\')
            ++i;
        else if (source[i] == ';')
            return i;
    }
    return int(source.size());
}

// '!' puts the blanks of optional places in front (a short part is right-aligned).
bool hasLeadingBlanks(const QString& source) {
    // Only the mask part is scanned, and an escaped '!' does not count.
    const int end = maskEnd(source);
    for (int i = 0; i < end; ++i) {
        if (source[i] == '\\')
            ++i;
        else if (source[i] == '!')
            return true;
    }
    return false;
}

// Characters with a meaning of their own in QLineEdit::inputMask.
bool isQtMaskChar(QChar c) {
    // A literal made of one of these characters needs a backslash in the Qt mask, or Qt would read
    // it as a place.
    static const QString special = QStringLiteral("AaNnXx90DdHhBb#><!\\[]{};");
    return special.contains(c);
}

} // namespace

EditMask::EditMask(const QString& mask) : source_(mask) {
    // An empty mask leaves positions_ empty, and storeLiterals_ and blank_ keep their member
    // defaults.
    if (mask.isEmpty()) return;
    const FormatSettings& fs = formatSettings();
    const int end = maskEnd(mask);
    for (int i = 0; i < end; ++i) {
        const QChar c = mask[i];
        auto add = [&](Kind k, bool required) { positions_.append({k, required, QChar()}); };
        auto literal = [&](QChar l) { positions_.append({Kind::Literal, false, l}); };
        switch (c.unicode()) {
        case '\\':
            // A backslash that ends the mask part adds no place. qtInputMask skips it the same way
            // so both stay in step.
            if (i + 1 < end) literal(mask[++i]);
            break;
        // Modifiers take no place, so indices into positions_ fall behind indices into the mask
        // text from this point on.
        case '!':
        case '>':
        case '<':
            break; // modifiers: no place of their own
        case '0':
            add(Kind::Digit, true);
            break;
        case '9':
            add(Kind::Digit, false);
            break;
        case '#':
            add(Kind::DigitOrSign, false);
            break;
        case 'L':
            add(Kind::Letter, true);
            break;
        case 'l':
            add(Kind::Letter, false);
            break;
        case 'A':
            add(Kind::AlphaNum, true);
            break;
        case 'a':
            add(Kind::AlphaNum, false);
            break;
        case 'C':
            add(Kind::Any, true);
            break;
        case 'c':
            add(Kind::Any, false);
            break;
        case '/':
            // The separators are read from the format settings once, here; the positions keep
            // whatever they were at construction.
            literal(fs.dateSeparator);
            break;
        case ':':
            literal(fs.timeSeparator);
            break;
        case '_':
            // '_' stands for a literal space.
            literal(' ');
            break;
        default:
            literal(c);
            break;
        }
    }
    // After the mask come a flag and the blank character: "!99/99/00;1;_" stores literals and uses
    // '_' as the blank. A "0" flag stores only the typed characters. Without any ';' both keep
    // their defaults.
    const QStringList parts = mask.mid(end + 1).split(';');
    if (end < mask.size()) {
        storeLiterals_ = parts.value(0).trimmed() != "0";
        if (parts.size() > 1 && !parts[1].isEmpty()) blank_ = parts[1][0];
    }
}

const QString& EditMask::invalidInputMessage() {
    static const QString text = QStringLiteral("Invalid input value.  Use escape key to abandon changes");
    return text;
}

bool EditMask::accepts(const Position& p, QChar c) const {
    switch (p.kind) {
    case Kind::Literal:
        return c == p.literal;
    case Kind::Digit:
        return c >= '0' && c <= '9';
    case Kind::DigitOrSign:
        return (c >= '0' && c <= '9') || c == '+' || c == '-';
    case Kind::Letter:
        return c.isLetter();
    case Kind::AlphaNum:
        return c.isLetterOrNumber();
    case Kind::Any:
        // A space or a null character never fills an Any place, so it counts as empty.
        return !c.isNull() && c != ' ';
    }
    return false;
}

// Maps our place letters to Qt's, where '9' is a required digit and '0' an optional one (the
// reverse of ours). The trailing ";c" sets Qt's blank character.
QString EditMask::qtInputMask() const {
    if (isEmpty()) return {};
    QString out;
    const int end = maskEnd(source_);
    int pos = 0; // index into positions_, kept in step with the mask text
    for (int i = 0; i < end; ++i) {
        const QChar c = source_[i];
        if (c == '!') continue; // Qt's '!' means something else; alignment is ours
        // "<>" turns case conversion off, which Qt writes as '!'.
        if (c == '<' && i + 1 < end && source_[i + 1] == '>') {
            out += '!'; // case conversion off
            ++i;
            continue;
        }
        if (c == '>' || c == '<') {
            out += c;
            continue;
        }
        if (c == '\\' && i + 1 >= end) continue;
        if (c == '\\') ++i;
        const Position& p = positions_[pos++];
        switch (p.kind) {
        case Kind::Literal:
            if (isQtMaskChar(p.literal)) out += '\\';
            out += p.literal;
            break;
        case Kind::Digit:
            out += p.required ? '9' : '0';
            break;
        case Kind::DigitOrSign:
            out += '#';
            break;
        case Kind::Letter:
            out += p.required ? 'A' : 'a';
            break;
        case Kind::AlphaNum:
            out += p.required ? 'N' : 'n';
            break;
        case Kind::Any:
            out += p.required ? 'X' : 'x';
            break;
        }
    }
    return out + ';' + blank_;
}

QString EditMask::displayText(const QString& value) const {
    // The output starts as blanks with the literals in place, and the value is laid onto it in one
    // of three ways.
    if (isEmpty()) return value;
    const int n = length();
    QString out(n, blank_);
    for (int i = 0; i < n; ++i)
        if (positions_[i].kind == Kind::Literal) out[i] = positions_[i].literal;
    if (value.isEmpty()) return out;

    auto fits = [&](int i, QChar c) {
        const Position& p = positions_[i];
        if (p.kind == Kind::Literal) return c == p.literal;
        return c == ' ' || c == blank_ || accepts(p, c);
    };
    auto put = [&](int i, QChar c) {
        // Spaces, blanks and characters the place rejects leave the blank as it is.
        if (c != ' ' && c != blank_ && accepts(positions_[i], c)) out[i] = c;
    };

    // A value stored through the mask has one character per place.
    if (value.size() == n) {
        bool positional = true;
        for (int i = 0; i < n && positional; ++i)
            positional = fits(i, value[i]);
        if (positional) {
            for (int i = 0; i < n; ++i)
                if (positions_[i].kind != Kind::Literal) put(i, value[i]);
            return out;
        }
    }

    if (!storeLiterals_) {
        // Only the typed characters are stored: they fill the places in order.
        int vi = 0;
        for (int i = 0; i < n && vi < value.size(); ++i)
            if (positions_[i].kind != Kind::Literal) put(i, value[vi++]);
        return out;
    }

    // A text of another shape (a date the program filled in as "3/11/26"): each run of
    // places takes the characters up to the next literal, aligned as the mask says.
    const bool leading = hasLeadingBlanks(source_);
    int vi = 0;
    int i = 0;
    while (i < n) {
        if (positions_[i].kind == Kind::Literal) {
            // A literal in the value is consumed only when it appears exactly here. Otherwise the
            // next run starts at the same character.
            if (vi < value.size() && value[vi] == positions_[i].literal) ++vi;
            ++i;
            continue;
        }
        int runEnd = i;
        while (runEnd < n && positions_[runEnd].kind != Kind::Literal)
            ++runEnd;
        const QChar next = runEnd < n ? positions_[runEnd].literal : QChar();
        QString part;
        while (vi < value.size() && (next.isNull() || value[vi] != next)) {
            // Characters beyond the run's width are read past but dropped.
            if (part.size() < runEnd - i) part += value[vi];
            ++vi;
        }
        const int offset = leading ? (runEnd - i) - int(part.size()) : 0;
        for (int k = 0; k < part.size(); ++k)
            put(i + offset + k, part[k]);
        i = runEnd;
    }
    return out;
}

QString EditMask::readText(const QString& display) const {
    // Literal places always take the mask's literal, whatever the display has. Blank or missing
    // places become spaces.
    if (isEmpty()) return display;
    QString out(length(), ' ');
    for (int i = 0; i < length(); ++i) {
        const Position& p = positions_[i];
        if (p.kind == Kind::Literal) {
            out[i] = p.literal;
        } else if (i < display.size() && display[i] != blank_) {
            out[i] = display[i];
        }
    }
    return out;
}

bool EditMask::isComplete(const QString& display) const {
    for (int i = 0; i < length(); ++i) {
        const Position& p = positions_[i];
        if (p.kind == Kind::Literal) continue;
        const QChar c = i < display.size() ? display[i] : blank_;
        const bool filled = c != blank_ && c != ' ';
        // An empty required place fails. A filled place fails when its kind rejects the character,
        // such as 'x' in a '0' place.
        if (!filled ? p.required : !accepts(p, c)) return false;
    }
    return true;
}

QString EditMask::storedValue(const QString& display) const {
    if (isEmpty()) return display;
    const QString text = readText(display);
    // Without stored literals, only the place characters are kept. A value that is all blanks
    // becomes an empty QString rather than spaces.
    if (storeLiterals_) return text;
    QString typed;
    for (int i = 0; i < length(); ++i)
        if (positions_[i].kind != Kind::Literal) typed += text[i];
    return typed.trimmed().isEmpty() ? QString() : typed;
}

int EditMask::clickPlace(const QString& display, int clicked) const {
    // Finds the first empty place after the last typed one, and moves a click beyond it back to
    // that place. With the mask "0000" and the display "12__", a click at 4 gives 2. With "1_3_",
    // a click at 1 stays at 1.
    int firstBlank = -1;
    for (int i = 0; i < length(); ++i) {
        if (positions_[i].kind == Kind::Literal) continue;
        const QChar c = i < display.size() ? display[i] : blank_;
        if (c != blank_ && c != ' ')
            firstBlank = -1; // typed: the blank sought lies after it
        else if (firstBlank < 0)
            firstBlank = i;
    }
    return firstBlank >= 0 && clicked > firstBlank ? firstBlank : clicked;
}

void EditMask::validate(const QString& display) const {
    // Uses the fixed invalidInputMessage text, whatever place failed.
    if (!isComplete(display)) throw EditError(invalidInputMessage());
}

} // namespace data
