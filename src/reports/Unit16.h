#pragma once
// TForm16: the printed report by workers. A window that is never shown: it holds the query
// t_Report (a worker's good quantity and earnings per product, kind of operation, product kind and
// colour, with the worker's hourly-paid works beside them) and the report QuickRep1 over it. The
// reports window fills the period, the filter and the title, and previews it.
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Form.h"

#include <QStringList>

namespace app {

class Forms;

class TForm16 : public ui::Form {
    Q_OBJECT
public:
    TForm16(Forms& forms, QWidget* parent = nullptr);

    db::Query t_Report;                   // parameters data1 … data12
    report::Report QuickRep1;
    report::Item* QRLabel1 = nullptr;     // the title

private:
    Forms& forms;
};

namespace sql {
extern const QStringList t_Report_workers;
}

// Lays the report out over a query of the statement above; answers the title label.
report::Item* layOutReportByWorkers(report::Report& rep, db::Query& query);

} // namespace app
