#pragma once
// TForm18: the reports window. A period and a kind of product, then one of four printed period
// reports in the print preview, or a workbook of the quantities and boxes produced.
#include "excel/Excel.h"
#include "platform/db/Query.h"
#include "platform/ui/Form.h"
#include "ui_Unit18.h"

#include <QStringList>

namespace report {
class Report;
struct Item;
} // namespace report

namespace app {

class Forms;

class TForm18 : public ui::Form, public Ui::TForm18 {
    Q_OBJECT
public:
    TForm18(Forms& forms, QWidget* parent = nullptr);

    // The export's data set: good quantity and boxes per product, colour, product kind and kind
    // of operation; parameters data1 (start) and data2 (end).
    db::Query XLS_Rep;
    // The spreadsheet the exports write, kept for the life of the process.
    ExcelHandle Excel;

    // What the menu does: the period into the pickers, then the window, modally. The product kind
    // stays as it was left.
    void Open(const QDate& from, const QDate& to);

    void Button4Click();                  // report by workers
    void Button2Click();                  // report by products
    void Button1Click();                  // detailed report by workers
    void Button3Click();                  // detailed report by products
    void Button6Click();                  // the export
    void Button5Click();                  // "Выход", as Esc

private:
    // Period and product kind into the query, open it, title, prepare and preview; the query is
    // closed again when the preview returns, also when preparing fails.
    void showReport(db::Query& query, report::Report& rep, report::Item* title, const QString& prefix);
    Forms& forms;
};

namespace sql {
extern const QStringList XLS_Rep;
}

} // namespace app
