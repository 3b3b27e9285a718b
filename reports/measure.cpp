/*
 * Measures and breaks report texts in points on one private 1200-dpi image, so results do not
 * depend on the output device. TextMeasure binds its font's metrics to that image; width converts
 * device units back to points, wrap lays out each paragraph with QTextLayout, and fit tries a
 * cheap bound from cached per-character advances before shaping or wrapping.
 */
#include "reports/measure.h"
#include <QImage>
#include <QTextLayout>

namespace reports {

namespace {

constexpr double kMeasureDpi = 1200;
// About 16.7 device units per point; every measured value is divided by it.
constexpr double kPerPoint = kMeasureDpi / 72;

QPaintDevice* measuringDevice() {
    // Made once on first call; its one pixel only carries the resolution.
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(qRound(kMeasureDpi / 0.0254));
        i.setDotsPerMeterY(qRound(kMeasureDpi / 0.0254));
        return i;
    }();
    return &image;
}

} // namespace

QFont reportFont(double points, bool bold, bool italic) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

TextMeasure::TextMeasure(const QFont& font) : font_(font), metrics_(font, measuringDevice()) {
    advances_.fill(-1);
}

double TextMeasure::width(const QString& text) const { return metrics_.horizontalAdvance(text) / kPerPoint; }

QStringList TextMeasure::wrap(const QString& text, double width) const {
    QStringList lines;
    for (const QString& paragraph : text.split(u'\n')) {
        QString para = paragraph;
        para.remove(u'\r');
        // A blank paragraph yields one empty line, so inner blank lines survive; trailing empty
        // lines are dropped below, though one is always kept, so an empty text gives one empty
        // line.
        if (para.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout tl(para, font_, measuringDevice());
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        tl.setTextOption(opt);
        tl.beginLayout();
        for (QTextLine l = tl.createLine(); l.isValid(); l = tl.createLine()) {
            // At least one device unit, so zero or negative room still yields lines.
            l.setLineWidth(qMax(1.0, width * kPerPoint));
            lines << para.mid(l.textStart(), l.textLength()).trimmed();
        }
        tl.endLayout();
    }
    while (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

double TextMeasure::widthBound(const QString& text) const {
    double sum = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // A character past the cache's range ends the bound with -1, sending fit to the real
        // measure.
        if (u >= advances_.size()) return -1;
        float& a = advances_[u];
        if (a < 0) a = float(metrics_.horizontalAdvance(c));
        sum += a;
    }
    return sum / kPerPoint;
}

QStringList TextMeasure::fit(const QString& text, double width) const {
    if (text.contains(u'\n')) return wrap(text, width);
    // Most values are well inside their cells: the sum of their characters' advances (from
    // which kerning moves a Latin text by far less than the room kept) tells so without
    // shaping the text.
    const double bound = widthBound(text);
    // For example a bound of 100 points is trusted only in 103.5 points or more.
    if (bound >= 0 && bound * 1.03 + 0.5 <= width) return {text};
    if (this->width(text) <= width) return {text};
    return wrap(text, width);
}

} // namespace reports
