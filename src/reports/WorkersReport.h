#pragma once
// WorkersReport: the printed report by workers. A window that is never shown: it holds the query
// of the report's rows, reportRows (a worker's good quantity and earnings per product, kind of
// operation, product kind and colour, with the worker's hourly-paid works beside them), and the
// banded report laid out over them. The reports window fills the period, the filter and the title,
// and previews it.
#include "core/PayLines.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Window.h"

#include <QStringList>

namespace app {

class Desktop;

class WorkersReport : public ui::Window {
    Q_OBJECT
public:
    WorkersReport(Desktop& desktop, QWidget* parent = nullptr);

    db::Query reportRows; // parameters data1 … data12
    report::Report report;
    report::Item* title = nullptr; // the title
    PayCoefficient coefficient; // the plant's р/к, set before the report is prepared

private:
    Desktop& desktop;
};

namespace sql {
extern const QStringList workersReportRows;
}

// Lays the report out over a query of the statement above; answers the title label. Amounts without
// р/к are divided by *k (the shipped 1.2 without one).
report::Item* layOutReportByWorkers(report::Report& rep, db::Query& query, const PayCoefficient* k = nullptr);

} // namespace app
