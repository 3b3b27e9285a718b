/*
 * The out-of-office board: the OutOfOffice design, with its layout loaded on construction.
 */
#include "locator/employeeoutform.h"

TEmployeeOutForm::TEmployeeOutForm(QWidget* parent) : TLocatorBoard(OutOfOffice, parent) { loadBoard(); }
