// The edit-mask language: places, literals, blanks, Qt's input mask, completeness, stored values.
#include "data/editmask.h"
#include "data/errors.h"
#include "data/formatsettings.h"
#include "tests/support/testdb.h"

#include <QLineEdit>
#include <QtTest>

using data::EditMask;

namespace {
// Each mask has up to three sections split by ';': the places, then 1 or 0 for whether literals
// are stored, then the blank character. A leading '!' right-aligns short parts, 9 is an optional
// digit and 0 a required one, and an unescaped '/' stands for the date separator.
const QString Date = "!99/99/00;1;_";
// The first hour digit is optional and the second is required, so '_9:30' is complete and '9_:30'
// is not.
const QString Time = "!90:00;1;_";
// The backslash-escaped parentheses are plain literals, and the three area-code places are
// optional digits.
const QString Phone = "!\\(999\\)000-0000;1;_";
const QString Ssn = "000\\-00\\-0000;1;_";
// These are the same places as Ssn, but with 0 in the second section the dashes are left out of
// the stored value.
const QString SsnBare = "000\\-00\\-0000;0;_";
} // namespace

class TestEditMask : public QObject {
    Q_OBJECT

private slots:
    // Each test starts from the fixed formats, whose separators are '/' and ':', because
    // separatorsComeFromTheFormatSettings replaces them.
    void init() { testsupport::useFixedFormats(); }

    void parts_data();
    void parts();
    void qtInputMask_data();
    void qtInputMask();
    void separatorsComeFromTheFormatSettings();
    void displayText_data();
    void displayText();
    void readText_data();
    void readText();
    void isComplete_data();
    void isComplete();
    void storedValue_data();
    void storedValue();
    void storedValueOfDisplayedValueIsTheValue_data();
    void storedValueOfDisplayedValueIsTheValue();
    void validate_data();
    void validate();
    void noMaskPassesTextThrough();
    void lineEditTyping_data();
    void lineEditTyping();
    void clickPlace_data();
    void clickPlace();
};

// length counts places and literals but not '!' or escaping backslashes: Date has 8 and Phone has
// 13. A mask without sections stores its literals and uses '_' as its blank.
void TestEditMask::parts_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("storesLiterals");
    QTest::addColumn<QChar>("blank");

    QTest::newRow("date") << Date << 8 << true << QChar('_');
    QTest::newRow("time") << Time << 5 << true << QChar('_');
    QTest::newRow("phone") << Phone << 13 << true << QChar('_');
    QTest::newRow("social security") << Ssn << 11 << true << QChar('_');
    QTest::newRow("literals not stored") << SsnBare << 11 << false << QChar('_');
    QTest::newRow("other blank") << "00-00;1;*" << 5 << true << QChar('*');
    QTest::newRow("no sections") << "000" << 3 << true << QChar('_');
    // An escaped ';' is a literal, not a section break. The places are 0, ';' and 0, which gives
    // length 3, literals not stored, and blank '#'.
    QTest::newRow("escaped semicolon") << "0\\;0;0;#" << 3 << false << QChar('#');
}

void TestEditMask::parts() {
    QFETCH(QString, mask);
    QFETCH(int, length);
    QFETCH(bool, storesLiterals);
    QFETCH(QChar, blank);
    const EditMask m(mask);
    // source returns the text the mask was built from, unchanged.
    QCOMPARE(m.source(), mask);
    QVERIFY(!m.isEmpty());
    QCOMPARE(m.length(), length);
    QCOMPARE(m.storesLiterals(), storesLiterals);
    QCOMPARE(m.blank(), blank);
}

// The Qt mask keeps the blank after a single ';' and drops the storing section, so '!99/99/00;1;_'
// becomes '00/00/99;_'.
void TestEditMask::qtInputMask_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");

    // Qt's 9 is a required digit and 0 an optional one: the other way round.
    QTest::newRow("date") << Date << "00/00/99;_";
    QTest::newRow("time") << Time << "09:99;_";
    QTest::newRow("phone") << Phone << "(000)999-9999;_";
    QTest::newRow("social security") << Ssn << "999-99-9999;_";
    // L, l, A, a, C and c map to Qt's A, a, N, n, X and x, and '#' stays as it is. The blank here
    // is a space.
    QTest::newRow("letters and any") << "LlAaCc#;1; "
                                     << "AaNnXx#; ";
    // Literals that are mask characters to Qt are escaped.
    QTest::newRow("qt mask characters as literals") << "\\A\\N\\X\\9\\0\\H\\B\\#[]{}0;1;_"
                                                    << "\\A\\N\\X\\9\\0\\H\\B\\#\\[\\]\\{\\}9;_";
    // '<>' in the mask becomes Qt's '!', which ends case conversion.
    QTest::newRow("case modifiers") << ">LL<ll<>0;1;_"
                                    << ">AA<aa!9;_";
    // A literal that matches the blank character shows as a space in the Qt mask: '00_00' becomes
    // '99 99'.
    QTest::newRow("blank literal") << "00_00;1;_"
                                   << "99 99;_";
}

void TestEditMask::qtInputMask() {
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    QCOMPARE(EditMask(mask).qtInputMask(), expected);
}

// Replaces the global settings; init restores the fixed formats before the next test runs.
void TestEditMask::separatorsComeFromTheFormatSettings() {
    data::FormatSettings s = data::formatSettings();
    s.dateSeparator = '.';
    s.timeSeparator = '-';
    data::setFormatSettings(s);

    // Masks built after the change read the new separators: '/' shows as '.' and ':' shows as '-'.
    const EditMask date(Date), time(Time);
    QCOMPARE(date.qtInputMask(), QString("00.00.99;_"));
    QCOMPARE(time.qtInputMask(), QString("09-99;_"));
    QCOMPARE(date.displayText(""), QString("__.__.__"));
    // Stored values carry the separator in use: with '-' as the time separator, '_9-30' is stored
    // as ' 9-30'.
    QCOMPARE(date.storedValue("11.03.26"), QString("11.03.26"));
    QCOMPARE(time.storedValue("_9-30"), QString(" 9-30"));
    // An escaped "/" is a plain slash, not the separator.
    QCOMPARE(EditMask("00\\/00;1;_").displayText(""), QString("__/__"));
}

// displayText turns a value into box text. Spaces and missing places show as the blank, and
// literals show as written.
void TestEditMask::displayText_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("phone full") << Phone << "(555)123-4567"
                                << "(555)123-4567";
    QTest::newRow("phone empty") << Phone << ""
                                 << "(___)___-____";
    QTest::newRow("phone no area code") << Phone << "(   )123-4567"
                                        << "(___)123-4567";
    QTest::newRow("phone untouched") << Phone << "(   )   -    "
                                     << "(___)___-____";
    QTest::newRow("date typed") << Date << "03/11/26"
                                << "03/11/26";
    // Spaces in a value show as blanks in the box.
    QTest::newRow("date with blanks") << Date << " 3/ 5/26"
                                      << "_3/_5/26";
    // Texts the program fills in with the short date format need not fit the places:
    // each part lands before its separator, right-aligned because of '!'.
    QTest::newRow("short date") << Date << "3/11/26"
                                << "_3/11/26";
    // Each part is placed before its separator and right-aligned, so a one-digit month and a
    // one-digit day each get a leading blank.
    QTest::newRow("short date one digit each") << Date << "3/5/26"
                                               << "_3/_5/26";
    // Extra digits are cut from the right: a four-digit year in two places keeps its first two
    // digits.
    QTest::newRow("four-digit year cut") << Date << "3/11/2026"
                                         << "_3/11/20";
    QTest::newRow("time") << Time << "14:05"
                          << "14:05";
    QTest::newRow("time short hour") << Time << "9:30"
                                     << "_9:30";
    // Text past the last place is dropped, so the seconds part disappears.
    QTest::newRow("time with seconds") << Time << "14:05:09"
                                       << "14:05";
    // Without '!' a short part is left-aligned.
    QTest::newRow("left-aligned") << "99/99;1;_"
                                  << "3/5"
                                  << "3_/5_";
    QTest::newRow("ssn") << Ssn << "123-45-6789"
                         << "123-45-6789";
    QTest::newRow("ssn empty") << Ssn << ""
                               << "___-__-____";
    // Without stored literals, the value fills the places in order, and a short value leaves the
    // remaining places blank.
    QTest::newRow("bare ssn") << SsnBare << "123456789"
                              << "123-45-6789";
    QTest::newRow("bare ssn short") << SsnBare << "1234"
                                    << "123-4_-____";
    // A value that does hold the dashes is read in the same way.
    QTest::newRow("bare ssn stored with literals") << SsnBare << "123-45-6789"
                                                   << "123-45-6789";
    // Characters that a place refuses become blanks: letters in digit places give '(___)'.
    QTest::newRow("letters in digit places dropped") << Phone << "(abc)123-4567"
                                                     << "(___)123-4567";
}

void TestEditMask::displayText() {
    QFETCH(QString, mask);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(EditMask(mask).displayText(value), expected);
}

// readText turns box text back into a value. Blanks become spaces, literals stay even when they
// are not stored, and short text is padded with spaces to the mask's length: '123' gives the 11
// characters '123-  -    '.
void TestEditMask::readText_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("expected");

    QTest::newRow("untouched phone") << Phone << "(___)___-____"
                                     << "(   )   -    ";
    QTest::newRow("phone without area code") << Phone << "(___)555-1234"
                                             << "(   )555-1234";
    QTest::newRow("date") << Date << "_3/11/26"
                          << " 3/11/26";
    QTest::newRow("time") << Time << "14:05"
                          << "14:05";
    QTest::newRow("spaces stay spaces") << Date << " 3/ 5/26"
                                        << " 3/ 5/26";
    QTest::newRow("short display padded") << Ssn << "123"
                                          << "123-  -    ";
    QTest::newRow("bare ssn keeps literals") << SsnBare << "123-45-____"
                                             << "123-45-    ";
}

void TestEditMask::readText() {
    QFETCH(QString, mask);
    QFETCH(QString, display);
    QFETCH(QString, expected);
    QCOMPARE(EditMask(mask).readText(display), expected);
}

// Complete means that every required place holds a character it accepts; optional places may stay
// blank. A display shorter than the mask is never complete.
void TestEditMask::isComplete_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("complete");

    QTest::newRow("phone full") << Phone << "(555)123-4567" << true;
    QTest::newRow("phone area code optional") << Phone << "(___)123-4567" << true;
    QTest::newRow("phone partial area code") << Phone << "(5__)123-4567" << true;
    // The last place is a required 0, so one missing digit makes the phone incomplete.
    QTest::newRow("phone short") << Phone << "(555)123-456_" << false;
    QTest::newRow("phone untouched") << Phone << "(___)___-____" << false;
    // A space inside the number counts as a blank, so the required place it occupies is unfilled.
    QTest::newRow("phone spaces count as blanks") << Phone << "(   )123-45 7" << false;
    QTest::newRow("date full") << Date << "03/11/26" << true;
    QTest::newRow("date month and day optional") << Date << "__/__/26" << true;
    QTest::newRow("date year short") << Date << "03/11/2_" << false;
    QTest::newRow("date untouched") << Date << "__/__/__" << false;
    QTest::newRow("time one-digit hour") << Time << "_9:30" << true;
    QTest::newRow("time second hour digit required") << Time << "9_:30" << false;
    QTest::newRow("time minutes short") << Time << "14:3_" << false;
    QTest::newRow("ssn full") << Ssn << "123-45-6789" << true;
    QTest::newRow("ssn short") << Ssn << "123-45-678_" << false;
    // A letter in a required digit place is not accepted.
    QTest::newRow("ssn letter") << Ssn << "12a-45-6789" << false;
    QTest::newRow("display cut short") << Ssn << "123-45" << false;
    QTest::newRow("letters") << "LL0;1;_"
                             << "Ab1" << true;
    QTest::newRow("digit in letter place") << "LL0;1;_"
                                           << "A11" << false;
    // '#' accepts a sign, so '-12' fills all three places.
    QTest::newRow("sign place") << "#00;1;_"
                                << "-12" << true;
    // C is a required place that takes any character, so leaving its blank fails.
    QTest::newRow("any character required") << "C0;1;_"
                                            << "_1" << false;
}

void TestEditMask::isComplete() {
    QFETCH(QString, mask);
    QFETCH(QString, display);
    QFETCH(bool, complete);
    QCOMPARE(EditMask(mask).isComplete(display), complete);
}

// storedValue turns box text into the value that is saved. Blanks become spaces, and without
// stored literals the literals are dropped as well.
void TestEditMask::storedValue_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("expected");

    QTest::newRow("phone full") << Phone << "(555)123-4567"
                                << "(555)123-4567";
    // An untouched box with literals stored keeps its punctuation, blanks as spaces.
    QTest::newRow("phone untouched") << Phone << "(___)___-____"
                                     << "(   )   -    ";
    QTest::newRow("phone no area code") << Phone << "(___)123-4567"
                                        << "(   )123-4567";
    QTest::newRow("date") << Date << "03/11/26"
                          << "03/11/26";
    QTest::newRow("date one-digit parts") << Date << "_3/_5/26"
                                          << " 3/ 5/26";
    QTest::newRow("time") << Time << "_9:30"
                          << " 9:30";
    QTest::newRow("ssn") << Ssn << "123-45-6789"
                         << "123-45-6789";
    QTest::newRow("bare ssn") << SsnBare << "123-45-6789"
                              << "123456789";
    // '123-4_-____' drops its two dashes and ends in five spaces: nine characters, one for each
    // place.
    QTest::newRow("bare ssn partly typed") << SsnBare << "123-4_-____"
                                           << "1234     ";
    // A bare mask with nothing typed stores the empty string, while the Phone mask, which stores
    // literals, keeps its punctuation.
    QTest::newRow("bare ssn untouched") << SsnBare << "___-__-____"
                                        << "";
}

void TestEditMask::storedValue() {
    QFETCH(QString, mask);
    QFETCH(QString, display);
    QFETCH(QString, expected);
    QCOMPARE(EditMask(mask).storedValue(display), expected);
}

// Values already in stored form must come back unchanged after passing through displayText and
// then storedValue.
void TestEditMask::storedValueOfDisplayedValueIsTheValue_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("value");

    QTest::newRow("phone") << Phone << "(555)123-4567";
    QTest::newRow("phone no area code") << Phone << "(   )123-4567";
    QTest::newRow("phone untouched") << Phone << "(   )   -    ";
    QTest::newRow("date") << Date << "12/31/99";
    QTest::newRow("date blanks") << Date << " 1/ 2/03";
    QTest::newRow("time") << Time << "23:59";
    QTest::newRow("ssn") << Ssn << "987-65-4321";
    QTest::newRow("bare ssn") << SsnBare << "987654321";
}

void TestEditMask::storedValueOfDisplayedValueIsTheValue() {
    QFETCH(QString, mask);
    QFETCH(QString, value);
    const EditMask m(mask);
    QCOMPARE(m.storedValue(m.displayText(value)), value);
}

// validate throws data::EditError for incomplete text and returns normally otherwise.
void TestEditMask::validate_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("valid");

    QTest::newRow("date complete") << Date << "03/11/26" << true;
    QTest::newRow("date short") << Date << "03/11/2_" << false;
    QTest::newRow("time short") << Time << "1_:__" << false;
    QTest::newRow("phone without area code") << Phone << "(___)555-1234" << true;
    QTest::newRow("phone untouched") << Phone << "(___)___-____" << false;
}

void TestEditMask::validate() {
    QFETCH(QString, mask);
    QFETCH(QString, display);
    QFETCH(bool, valid);
    const EditMask m(mask);
    // An exception on this path escapes to QtTest, which fails the row.
    if (valid) {
        m.validate(display);
        return;
    }
    try {
        m.validate(display);
        // Reached only when validate returned normally for text that must be refused.
        QFAIL("an incomplete text was accepted");
    } catch (const data::EditError& e) {
        QCOMPARE(e.message(), QString("Invalid input value.  Use escape key to abandon changes"));
        QCOMPARE(QString(e.kindName()), QString("EDBEditError"));
    }
    // The static message is the same text that the exception carries.
    QCOMPARE(EditMask::invalidInputMessage(),
             QString("Invalid input value.  Use escape key to abandon changes"));
}

// A default mask is empty: every conversion returns its text as it is, and even an empty text is
// complete and passes validate.
void TestEditMask::noMaskPassesTextThrough() {
    const EditMask m;
    QVERIFY(m.isEmpty());
    QCOMPARE(m.length(), 0);
    QCOMPARE(m.qtInputMask(), QString());
    QCOMPARE(m.displayText("free text"), QString("free text"));
    QCOMPARE(m.readText("free text"), QString("free text"));
    QCOMPARE(m.storedValue("free text"), QString("free text"));
    QVERIFY(m.isComplete(""));
    m.validate("");
    // A mask built from a null string is empty as well.
    QVERIFY(EditMask(QString()).isEmpty());
}

// The Qt input mask places characters exactly where the mask logic expects them, and
// Qt's idea of acceptable input is the mask's idea of complete.
void TestEditMask::lineEditTyping_data() {
    // Checks the converted Qt mask against a real QLineEdit: keys are typed from a start position,
    // then the box's display text is run through storedValue, isComplete and hasAcceptableInput.
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("complete");

    QTest::newRow("phone full") << Phone << 0 << "5551234567"
                                << "(555)123-4567"
                                << "(555)123-4567" << true;
    // Starting at 5 skips '(___)', so the seven digits fill the exchange and the number while the
    // area code stays blank.
    QTest::newRow("phone without area code") << Phone << 5 << "5551234"
                                             << "(___)555-1234"
                                             << "(   )555-1234" << true;
    QTest::newRow("phone short") << Phone << 0 << "555123"
                                 << "(555)123-____"
                                 << "(555)123-    " << false;
    // The line edit refuses the letters without moving the cursor, so '555' fills the area code.
    QTest::newRow("phone letters refused") << Phone << 0 << "ab555"
                                           << "(555)___-____"
                                           << "(555)   -    " << false;
    QTest::newRow("date") << Date << 0 << "031126"
                          << "03/11/26"
                          << "03/11/26" << true;
    QTest::newRow("date short") << Date << 0 << "03112"
                                << "03/11/2_"
                                << "03/11/2 " << false;
    QTest::newRow("time") << Time << 0 << "1405"
                          << "14:05"
                          << "14:05" << true;
    // Starting at 1 leaves the optional first hour place blank, which gives '_9:30'.
    QTest::newRow("time one-digit hour") << Time << 1 << "930"
                                         << "_9:30"
                                         << " 9:30" << true;
    QTest::newRow("ssn") << Ssn << 0 << "123456789"
                         << "123-45-6789"
                         << "123-45-6789" << true;
}

void TestEditMask::lineEditTyping() {
    QFETCH(QString, mask);
    QFETCH(int, cursor);
    QFETCH(QString, keys);
    QFETCH(QString, display);
    QFETCH(QString, stored);
    QFETCH(bool, complete);

    const EditMask m(mask);
    QLineEdit edit;
    edit.setInputMask(m.qtInputMask());
    // Clearing the text after setting the mask leaves every place showing its blank before any
    // typing.
    edit.setText(QString());
    edit.setCursorPosition(cursor);
    QTest::keyClicks(&edit, keys);

    QCOMPARE(edit.displayText(), display);
    QCOMPARE(m.storedValue(edit.displayText()), stored);
    QCOMPARE(m.isComplete(edit.displayText()), complete);
    // Qt's acceptance must agree with isComplete for every row.
    QCOMPARE(edit.hasAcceptableInput(), complete);
    // A stored value shown again gives the same box text.
    QCOMPARE(m.displayText(stored), display);
}

// A click past the typed text lands on the first blank after it; within it, where it is.
void TestEditMask::clickPlace_data() {
    // clicked is a character index in the display, and place is where the cursor goes. On an empty
    // phone, a click at 13 goes to 1, the first blank after '('. On '(4_0)555-____', a click at 12
    // goes to 9, because the gap lies within the typed text.
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("place");
    QTest::newRow("empty, past the blanks") << Phone << "(___)___-____" << 13 << 1;
    QTest::newRow("empty, on the first literal") << Phone << "(___)___-____" << 0 << 0;
    QTest::newRow("part typed, past it") << Phone << "(410)555-____" << 11 << 9;
    QTest::newRow("part typed, on the first blank") << Phone << "(410)555-____" << 9 << 9;
    QTest::newRow("part typed, within it") << Phone << "(410)555-____" << 2 << 2;
    QTest::newRow("a gap left within the typed text") << Phone << "(4_0)555-____" << 12 << 9;
    QTest::newRow("full") << Phone << "(410)555-1234" << 13 << 13;
    // On an empty date, a click at 6 lands on 0, the date's first blank.
    QTest::newRow("date, empty") << "!99/99/00;1;_"
                                 << "__/__/__" << 6 << 0;
}

void TestEditMask::clickPlace() {
    QFETCH(QString, mask);
    QFETCH(QString, display);
    QFETCH(int, clicked);
    QFETCH(int, place);
    QCOMPARE(EditMask(mask).clickPlace(display, clicked), place);
}

QTEST_MAIN(TestEditMask)
#include "tst_editmask.moc"
