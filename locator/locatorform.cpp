/*
 * The alphabetical board: the Alphabetical design, with its layout loaded on construction.
 */
#include "locator/locatorform.h"

TLocatorForm::TLocatorForm(QWidget* parent) : TLocatorBoard(Alphabetical, parent) { loadBoard(); }
