#pragma once
// WorkersDetailedReport: the printed detailed report by workers. A window that is never shown: it holds the
// query w_Report (a worker's hours, quantity with rejects, rejects and earnings per item mark, kind
// of operation, product kind and colour, with the worker's hourly-paid works day and night) and the
// report report over it, whose worker footer sums it all up in nine lines, one footer per worker
// (namesakes apart). Its footers and grand total are the month's pay sheet's lines and totals.
#include "core/PayLines.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Window.h"

#include <QStringList>

namespace app {

class Desktop;

class WorkersDetailedReport : public ui::Window {
    Q_OBJECT
public:
    WorkersDetailedReport(Desktop& desktop, QWidget* parent = nullptr);

    db::Query reportRows; // the rows: parameters data9, data10 (the records' period)
    db::Query workerFigures; // each worker's hourly works: data1 … data8, data11 … data22
    report::Report report;
    report::Item* title = nullptr; // the title
    PayCoefficient coefficient; // the plant's р/к, set before the report is prepared

private:
    Desktop& desktop;
};

namespace sql {
extern const QStringList workersDetailedReportRows;
extern const QStringList workersDetailedReportWorkers;
} // namespace sql

// Lays the report out over its rows and, beside them, the workers' hourly works (opened with them).
// Amounts without р/к are divided by *k (the shipped 1.2 without one), each to the kopeck.
report::Item* layOutDetailedReportByWorkers(report::Report& rep, db::Query& rows, db::Query& workerFigures,
                                            const PayCoefficient* k = nullptr);

// The worker footer's last line: piece-work earnings per hour of piece work, 0 without hours.
double pieceworkHourPrice(double summa, double hours);

} // namespace app
