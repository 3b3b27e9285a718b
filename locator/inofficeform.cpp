/*
 * The in-office board: the InOffice design, with its layout loaded on construction.
 */
#include "locator/inofficeform.h"

TInOfficeForm::TInOfficeForm(QWidget* parent) : TLocatorBoard(InOffice, parent) { loadBoard(); }
