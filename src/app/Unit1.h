#pragma once
// TForm1: the work window. The piece-work records of one date and shift, their commands and the
// main menu. Created first at start-up; its creation opens the database.
#include "core/WorkState.h"
#include "platform/db/Command.h"
#include "platform/db/Query.h"
#include "ui_Unit1.h"

#include "platform/ui/Form.h"

#include <QDialog>
#include <QMenu>
#include <QTimer>

namespace app {

class Forms;
class TDataModule6;

class TForm1 : public ui::Form, public Ui::TForm1 {
    Q_OBJECT
public:
    TForm1(Forms& forms, const QStringList& args, QWidget* parent = nullptr);

    WorkState Shown;                      // the date, shift and day off shown, read by the windows opened from here
    int& CurrentShift = Shown.shift;      // the shift shown: 1, 2, 3, 4 (overtime)
    db::Query* CurrentQuery = nullptr;    // the list the last record command worked on
    QString LoginWord;                    // the trimmed word typed at login
    int BuildDate = 0, BuildTime = 0;     // this build's stamp

    QTimer* Timer1;                       // 30 s: the version gate, from creation on
    QMenu* PopupMenu1;                    // context menu of "Добавить": N21 "Копия"
    db::Query ver;                        // accounts_dep.ver, read by the version gate
    db::Command updtOK;                   // acceptance of a record

    void FormActivate() override;
    void DateTChange();
    void DateTKeyPress(int key);
    void RadioButton1Click() { RadioButtonClick(1); }
    void RadioButton2Click() { RadioButtonClick(2); }
    void RadioButton3Click() { RadioButtonClick(3); }
    void RadioButton4Click() { RadioButtonClick(4); }
    void RadioButtonClick(int shift);     // the shift buttons share one handler
    void CBox1Click();
    void Button8Click();
    // The record commands on the list of the shown shift.
    void Button1Click();                  // "Добавить"
    void Button2Click();                  // "Изменить"
    void N21Click();                      // "Копия", also when "Изменить" is disabled for the role
    void Button3Click();                  // "Удалить"
    void DBGrid2DblClick();               // accepts or withdraws the acceptance
    void Button4Click();
    void N5Click() { Button4Click(); }
    void N1Click();                       // the workers list
    void N3Click();                       // the items
    void N4Click();                       // the operations and their prices
    void N6Click();                       // the kinds of operations
    void N8Click();                       // the nomenclature groups
    void N13Click();                      // the shift-time timesheet
    void N10Click();                      // the reports window, on last month
    void NCheckClick();                   // the check of a month's timesheet (administrator)
    void NCalendarClick();                // the production calendar (administrator)
    void NT13Click();                     // the time sheet Т-13 of a month (administrator)
    void NPayClick();                     // the month's pay sheet (administrator, planner)
    void N12Click();                      // the legacy import (maintenance, hidden item)
    void Button5Click();                  // the journal of hourly-paid works
    void N9Click();                       // timesheets by worker: piece-work, auxiliary, average-piecework, general
    void N20Click();
    void N18Click();
    void N17Click();
    void N19Click();                      // timesheets by nomenclature group: average-piecework, auxiliary
    void N22Click();
    void Timer1Timer();
    void CheckBuildVersion();

    // The grid's colouring of the acceptance mark.
    void DBGrid2DrawColumnCell(int record, const ui::GridColumn& column, ui::CellStyle& style);

protected:

private:
    void FormCreate(const QStringList& args);
    void openShiftLists(const QDate& date);
    Forms& forms;
    TDataModule6* dm = nullptr;
    bool gateRunning_ = false;
};

} // namespace app
