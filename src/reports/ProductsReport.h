#pragma once
// ProductsReport: the printed report by products. A window that is never shown: it holds the query
// of the report's rows, reportRows (the good quantity and its boxes per product, kind of operation,
// product kind and colour), and the banded report laid out over them; the reports window fills and
// previews it.
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Window.h"

#include <QStringList>

namespace app {

class Desktop;

class ProductsReport : public ui::Window {
    Q_OBJECT
public:
    ProductsReport(Desktop& desktop, QWidget* parent = nullptr);

    db::Query reportRows; // parameters data1, data2
    report::Report report;
    report::Item* title = nullptr; // the title

private:
    Desktop& desktop;
};

namespace sql {
extern const QStringList productsReportRows;
}

report::Item* layOutReportByProducts(report::Report& rep, db::Query& query);

} // namespace app
