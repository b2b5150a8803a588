#pragma once
// TForm11: one piece-work record entered (Tag 1), changed (Tag 2) or copied (Tag 3). The worker
// and the operation are picked from their lists; "Запись" checks the entry, refuses a duplicate,
// writes the record and brings the worker's timesheet day in step — all in one transaction.
#include "core/DayCell.h"
#include "platform/db/Command.h"
#include "ui_Unit11.h"

#include "platform/ui/Form.h"

namespace db {
class Query;
}

namespace app {

class Forms;

class TForm11 : public ui::Form, public Ui::TForm11 {
    Q_OBJECT
public:
    TForm11(Forms& forms, QWidget* parent = nullptr);

    qint64 WorkerId = 0;
    qint64 OperationId = 0;
    qint64 ItemId = 0;
    int ProductKind = 0;
    double Price = 0;

    db::Command SmenaIU;          // the insert or update of the record

    // Opening by the record commands of the work window.
    void PrepareNew(const QDate& date);
    // Fills the dialog from the list's current record (change and copy); false when the list is empty.
    bool FillFromRecord(db::Query& list);

    void FormActivate() override;
    void Button3Click();          // picks the worker (also a click on Edit1)
    void Button4Click();          // picks the operation (also a click on Edit2)
    void Edit6Exit();             // the shown prices (on leaving Edit3 or Edit6)
    void Button1Click();          // "Запись"

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showColour(bool paint, const QString& colour);
    Forms& forms;
    qint64 recordId_ = 0;         // the record a change writes
    ShiftCell left_;              // the day cell the changed record stood in when opened
};

} // namespace app
