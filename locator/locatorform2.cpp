/*
 * The department board: the Department design, with its layout loaded on construction.
 */
#include "locator/locatorform2.h"

TLocatorForm2::TLocatorForm2(QWidget* parent) : TLocatorBoard(Department, parent) { loadBoard(); }
