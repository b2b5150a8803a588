#pragma once
// TForm31: the monthly timesheet of auxiliary works (Tag 7777) or of average-piecework works
// (Tag 7778) by nomenclature group: one section per group with a row per worker and day or night,
// the group's pay under "ИТОГО:"; exported with group totals and the grand total.
#include "platform/db/Query.h"
#include "ui_Unit31.h"

#include "platform/ui/Form.h"

#include <QDialog>
#include <QStringList>

namespace app {

class Forms;

class TForm31 : public ui::Form, public Ui::TForm31 {
    Q_OBJECT
public:
    TForm31(Forms& forms, QWidget* parent = nullptr);

    // The group timesheets; parameters i_month, i_year and the period bounds d_date1 … d_date8.
    db::Query H_Tabel_7778, H_Tabel_7777;
    db::Query q_year;
    db::Query* Query = nullptr;    // the mode's timesheet (what the grid shows and the export walks)

    // The work window's commands "По номенклатуре": 7778 average-piecework, 7777 auxiliary works.
    void OpenMode(int tag);

    void ComboBox1Change();        // a month or a year chosen
    void Button5Click();           // "Обновить"
    void Button2Click();           // "Excel"

    int Month() const { return ComboBox1->currentIndex() + 1; }
    int Year() const;

private:
    void recolourDays();
    Forms& forms;
};

namespace sql {
QStringList hTabelByGroup(int kind);   // H_Tabel_7777, H_Tabel_7778
}

} // namespace app
