#pragma once
// ProductsDetailedReport: the printed detailed report by products. A window that is never shown: it holds the
// query i_Report (quantity with rejects, rejects, boxes and earnings per product, item mark, kind
// of operation, product kind and colour) and the report report over it.
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Window.h"

#include <QStringList>

namespace app {

class Desktop;

class ProductsDetailedReport : public ui::Window {
    Q_OBJECT
public:
    ProductsDetailedReport(Desktop& desktop, QWidget* parent = nullptr);

    db::Query reportRows; // parameters data1, data2
    report::Report report;
    report::Item* title = nullptr; // the title

private:
    Desktop& desktop;
};

namespace sql {
extern const QStringList productsDetailedReportRows;
}

report::Item* layOutDetailedReportByProducts(report::Report& rep, db::Query& query);

} // namespace app
