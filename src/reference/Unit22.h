#pragma once
// TForm22: the norm rows of one operation (norm, piece price, bonus), edited in place. Every row
// it writes carries the operation shown, so no norm row is ever saved without its operation.
#include "platform/db/Query.h"
#include "ui_Unit22.h"

#include "platform/ui/Form.h"

namespace app {

class Forms;

class TForm22 : public ui::Form, public Ui::TForm22 {
    Q_OBJECT
public:
    TForm22(Forms& forms, QWidget* parent = nullptr);

    db::Query norm;            // accounts_dep.norm in table mode, sorted by norma, filtered to one operation

    // Opens the norm rows of the operation and shows the window modally.
    void OpenFor(qint64 operation);

    // A typed value goes into its row at once.
    void DBGrid1Edit(int record, const QString& field, const QString& typed);
    // Insert, or Down on the last row: a new row for the operation shown, a copy of the current
    // one (so the operation's lowest price does not change until the new row is edited).
    bool DBGrid1KeyDown(const QKeyEvent* e);
    void AppendRow();
    void Button1Click();       // "Сохранить" (Enter and Esc alike)
    void Button2Click();       // "Удалить", never the last row

protected:
    void reject() override { Button1Click(); }

private:
    Forms& forms;
    qint64 operation_ = 0;
};

} // namespace app
