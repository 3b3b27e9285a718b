#pragma once
// The fonts of the program: the interface font of every window, and the rounded display font
// of the main window and the about box.
#include <QFont>
#include <QStringList>

class QWidget;

namespace app {

// The interface font: a sans whose letters are as wide as those of the narrow 8-point font
// the stored layouts were drawn for (Liberation Sans, metric-compatible with Arial), so that
// captions, labels and masked values fit the stored places and sizes. A layout's own point
// size or weight applies over it.
QFont interfaceFont();

// Makes interfaceFont() the application's font, for every window made afterwards.
void useInterfaceFont();

// "Arial Rounded MT Bold" first, then the closest rounded sans fonts a Linux desk may have.
const QStringList& roundedFontFamilies();

// Sets the rounded font at a character height in pixels and sizes the widget to its text,
// keeping its stored top-left corner (the stored captions are laid out by their corner).
void useRoundedFont(QWidget* widget, int pixelHeight);

} // namespace app
