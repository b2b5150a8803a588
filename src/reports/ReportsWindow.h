#pragma once
// ReportsWindow: the reports window. A period and a kind of product, then one of four printed period
// reports in the print preview, or a workbook of the quantities and boxes produced.
#include "core/Access.h"
#include "core/PayLines.h"
#include "export/WorkbookWriter.h"
#include "platform/db/Query.h"
#include "platform/ui/Window.h"
#include "ui_ReportsWindow.h"

#include <QStringList>

namespace report {
class Report;
struct Item;
} // namespace report

namespace app {

class Desktop;

class ReportsWindow : public ui::Window, public Ui::ReportsWindow {
    Q_OBJECT
public:
    ReportsWindow(Desktop& desktop, QWidget* parent = nullptr);

    // The export's data set: good quantity and boxes per product, colour, product kind and kind
    // of operation; parameters data1 (start) and data2 (end).
    db::Query exportRows;
    // The spreadsheet the exports write, kept for the life of the process.
    WorkbookWriter workbook;

    // What the menu does: the period into the pickers, then the window, modally. The product kind
    // stays as it was left.
    void open(const QDate& from, const QDate& to);

    void showWorkersReport(); // report by workers
    void showProductsReport(); // report by products
    void showWorkersDetailedReport(); // detailed report by workers
    void showProductsDetailedReport(); // detailed report by products
    void exportWorkbook(); // the export
    void leave(); // "Выход", as Esc

    // What the role logged in may use here, disabled for the whole process: the foremen and the
    // warehouse keep only the detailed report by products and "Выход"; the warehouse sees finished
    // products alone.
    void applyRole(Role role);

private:
    // Period and product kind into the query, open it, title, prepare and preview; the query is
    // closed again when the preview returns, also when preparing fails.
    // The report over its query (and a query read beside it, opened whole first), the period and
    // kind set, previewed as its rows come.
    void showReport(db::Query& query, report::Report& rep, report::Item* title, const QString& prefix, db::Query* beside = nullptr,
                    const PayCoefficient& k = {});
    Desktop& desktop;
};

namespace sql {
extern const QStringList exportRows;
}

} // namespace app
