/*
 * Builds the two kinds of font the program uses. The 8-point interface font, with its fallback
 * families, is set once for the whole application. The rounded display font is set on single
 * widgets at a pixel height; labels are then resized to fit their text while keeping their
 * top-left corner.
 */
#include "app/appfonts.h"
#include <QApplication>
#include <QLabel>
#include <QWidget>

namespace app {

QFont interfaceFont() {
    QFont font;
    // Liberation Sans (Debian's fonts-liberation2) first; Arimo and Arial have the same widths.
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial")});
    // If none of the listed families is installed, font matching falls back to a sans-serif face.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

void useInterfaceFont() { QApplication::setFont(interfaceFont()); }

const QStringList& roundedFontFamilies() {
    // The static list is built once, so the reference it returns stays valid for the whole
    // program.
    static const QStringList families = {QStringLiteral("Arial Rounded MT Bold"),
                                         QStringLiteral("Arial Rounded MT"),
                                         QStringLiteral("Varela Round"),
                                         QStringLiteral("Nunito"),
                                         QStringLiteral("M PLUS Rounded 1c"),
                                         QStringLiteral("Comfortaa"),
                                         QStringLiteral("URW Gothic"),
                                         QStringLiteral("DejaVu Sans"),
                                         QStringLiteral("Sans Serif")};
    return families;
}

void useRoundedFont(QWidget* widget, int pixelHeight) {
    QFont font = widget->font();
    font.setFamilies(roundedFontFamilies());
    font.setPixelSize(pixelHeight);
    widget->setFont(font);
    // Only labels are resized. adjustSize() changes the size, and the corner is moved back
    // afterwards so the label stays anchored where the layout placed it.
    if (qobject_cast<QLabel*>(widget)) {
        const QPoint corner = widget->pos();
        widget->adjustSize();
        widget->move(corner);
    }
}

} // namespace app
