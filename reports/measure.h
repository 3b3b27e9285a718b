#pragma once
// The report's typeface and the measuring of its texts. Texts are measured in points on one
// fine device of its own, so that the project reader, the counting pass and every drawing
// break the lines alike whatever the output's resolution.
#include <QFont>
#include <QFontMetricsF>
#include <QStringList>
#include <array>

namespace reports {

// Room kept free on each side of a table cell's text, in points.
constexpr double kCellPadding = 2;

// The report's typeface at a size in points (of a device at 72 dots per inch).
QFont reportFont(double points, bool bold = false, bool italic = false);

class TextMeasure {
public:
    explicit TextMeasure(const QFont& font);
    double width(const QString& text) const; // in points
    // The lines of a text within width points: broken at word boundaries (inside a word only
    // when the word alone is wider), line breaks kept, each line trimmed.
    QStringList wrap(const QString& text, double width) const;
    // One line when it fits, else wrap().
    QStringList fit(const QString& text, double width) const;
    const QFont& font() const { return font_; }

private:
    // About the width of a one-line text, from each character's own advance (kerning left
    // out), in points; -1 where a character lies outside the characters kept.
    double widthBound(const QString& text) const;

    QFont font_;
    QFontMetricsF metrics_;
    // The advances of the Latin characters, in device units, as first asked for (-1: not yet).
    mutable std::array<float, 0x250> advances_;
};

} // namespace reports
