#pragma once
// TForm25: the journal of hourly-paid works (auxiliary 7777 and average-piecework 7778) of one
// date. Adds and changes works through the entry dialog TForm24, deletes them with their timesheet
// cell, and prices the month's average-piecework works from the shift records.
#include "platform/db/Query.h"
#include "ui_Unit25.h"

#include "platform/ui/Form.h"

#include <QDate>
#include <QDialog>

namespace app {

class Forms;

class TForm25 : public ui::Form, public Ui::TForm25 {
    Q_OBJECT
public:
    TForm25(Forms& forms, QWidget* parent = nullptr);

    db::Query fatigue;         // the works of the date d_date
    int JournalShift = 1;      // i_smena of new works

    // From the work window: the journal on its date, shown modally. "Выходной" keeps its state.
    void OpenFor(const QDate& date);

    void FormActivate() override;
    void DTPcker1Change();
    void CBox1Click();
    void Button5Click();       // add
    void Button6Click();       // change (also the grid's double click)
    void Button7Click();       // delete
    void Button1Click();       // average-piecework prices of the month

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    Forms& forms;
    QDate openedOn_;           // the date fatigue was last opened with
};

// The works of one date as the journal lists them.
extern const QStringList fatigueSql;

} // namespace app
