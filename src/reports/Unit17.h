#pragma once
// TForm17: the printed report by products. A window that is never shown: it holds the query
// t_Report (the good quantity and its boxes per product, kind of operation, product kind and
// colour) and the report QuickRep1 over it; the reports window fills and previews it.
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Form.h"

#include <QStringList>

namespace app {

class Forms;

class TForm17 : public ui::Form {
    Q_OBJECT
public:
    TForm17(Forms& forms, QWidget* parent = nullptr);

    db::Query t_Report;                   // parameters data1, data2
    report::Report QuickRep1;
    report::Item* QRLabel1 = nullptr;     // the title

private:
    Forms& forms;
};

namespace sql {
extern const QStringList t_Report_products;
}

report::Item* layOutReportByProducts(report::Report& rep, db::Query& query);

} // namespace app
