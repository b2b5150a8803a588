#pragma once
// TForm21: the printed detailed report by products. A window that is never shown: it holds the
// query i_Report (quantity with rejects, rejects, boxes and earnings per product, item mark, kind
// of operation, product kind and colour) and the report QuickRep1 over it.
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Form.h"

#include <QStringList>

namespace app {

class Forms;

class TForm21 : public ui::Form {
    Q_OBJECT
public:
    TForm21(Forms& forms, QWidget* parent = nullptr);

    db::Query i_Report;                   // parameters data1, data2
    report::Report QuickRep1;
    report::Item* QRLabel1 = nullptr;     // the title

private:
    Forms& forms;
};

namespace sql {
extern const QStringList i_Report;
}

report::Item* layOutDetailedReportByProducts(report::Report& rep, db::Query& query);

} // namespace app
