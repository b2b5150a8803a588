#pragma once
// TForm20: the printed detailed report by workers. A window that is never shown: it holds the
// query w_Report (a worker's hours, quantity with rejects, rejects and earnings per item mark, kind
// of operation, product kind and colour, with the worker's hourly-paid works day and night) and the
// report QuickRep1 over it, whose worker footer sums it all up in nine lines.
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Form.h"

#include <QStringList>

namespace app {

class Forms;

class TForm20 : public ui::Form {
    Q_OBJECT
public:
    TForm20(Forms& forms, QWidget* parent = nullptr);

    db::Query w_Report;                   // parameters data1 … data22
    report::Report QuickRep1;
    report::Item* QRLabel1 = nullptr;     // the title

private:
    Forms& forms;
};

namespace sql {
extern const QStringList w_Report;
}

report::Item* layOutDetailedReportByWorkers(report::Report& rep, db::Query& query);

// The worker footer's last line: piece-work earnings per hour of piece work, 0 without hours.
double pieceworkHourPrice(double summa, double hours);

} // namespace app
