#pragma once
// The month's pay sheet as a document the payroll clerk signs: the organisation, the department (or
// every one), the period, a line per worker (core/PayLines.h: the detailed report by workers'
// footers) with his personnel number and his whole name, the totals, and "Составил" and "Проверил"
// at the foot. Money as 0.00 everywhere: on the page, in the PDF and in the workbook, where it stays
// a number. A4 landscape, the column heads on every page, the page number at the foot.
#include "core/PayLines.h"

#include <QString>

namespace db {
class Query;
}
namespace report {
class Report;
}
namespace sheet {
class Workbook;
}

namespace app {

// What the sheet's head says.
struct PaySheetHead {
    QString title; // "Ведомость за Ноябрь 2026 г. (месяц закрыт)"
    QString organisation; // as the time sheet Т-13 keeps it
    QString department; // a department's name, or "все подразделения"
    QString period; // "с 01.11.2026 по 30.11.2026"
    PayCoefficient coefficient;
};

// A4 landscape over the open statement (paySheetStatement): the head, a line per worker, the totals
// line, the signatures, the page number. The head is read when the sheet is prepared.
void layOutPaySheet(report::Report& rep, db::Query& query, const PaySheetHead* head);

// The same on sheet 1; returns the row after the signatures.
int writePaySheet(sheet::Workbook& wb, db::Query& query, const PaySheetHead& head);

} // namespace app
