#pragma once
// TForm27: the monthly timesheet per worker with earnings, in four modes set by the work window's
// command: piece-work (Tag 9), auxiliary works (14), average-piecework works (15) and the general
// timesheet (17). Hours per day, total hours, total pay, pay per hour and the month's four money
// totals; rebuilds the month's rows of hourly works and exports the shown timesheet.
#include "platform/db/Query.h"
#include "ui_Unit27.h"

#include "platform/ui/Form.h"

#include <QDialog>
#include <QStringList>

namespace app {

class Forms;

class TForm27 : public ui::Form, public Ui::TForm27 {
    Q_OBJECT
public:
    TForm27(Forms& forms, QWidget* parent = nullptr);

    // The four timesheets; parameters i_month, i_year and the period bounds d_date1 … d_date8.
    db::Query H_Tabel0, H_Tabel7777, H_Tabel7778, H_Tabel_all;
    db::Query q_year;                              // the years to choose from
    db::Query all_price, price, price7, price8;    // the footer totals, each a field "price"
    db::Query* DataSet = nullptr;                  // the mode's timesheet (what the grid shows)

    // The work window's commands: "Табель сделка" (9), "Табель хоз. работ" → "По людям" (14),
    // "Табель ср. сдельная" → "По людям" (15), "Общий табель" (17). Sets the mode, opens the month
    // of today's date and shows the window modally.
    void OpenMode(int tag);

    void FormActivate() override;
    void ComboBox1Change();        // a month or a year chosen
    void Button5Click();           // "Обновить"
    void Button3Click();           // "Перестроить": the month's rows of hourly works
    void Button2Click();           // "Excel"
    void FormClose();

    int Month() const { return ComboBox1->currentIndex() + 1; }
    int Year() const;              // the year chosen in cb_year

private:
    void showTotal(db::Query& q, QLabel* label);
    void recolourDays();
    Forms& forms;
};

namespace sql {
// The 31 day lines the timesheet statements share: the day's hours summed over the worker's rows.
QStringList timesheetDays();
extern const QStringList H_Tabel0, H_Tabel7777, H_Tabel7778, H_Tabel_all;
extern const QString price, price7, price8, all_price;
// The years of the timesheet rows and, always, the year :this_year (today's): a year without rows
// yet is offered as well, so that its first month can be rebuilt.
extern const QString q_year;
} // namespace sql

// A field of the record as an export writes it: empty for null, numbers in the system's
// decimal form (as a spreadsheet user types them), fixed text without its trailing blanks.
QString exportText(const db::Query& q, int record, const QString& field);

} // namespace app
