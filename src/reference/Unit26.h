#pragma once
// TForm26: the nomenclature groups. From the menu it maintains them (Tag 0); the auxiliary work
// entry dialog opens it as a picker of the groups in use (Tag 24).
#include "platform/db/Query.h"
#include "ui_Unit26.h"

#include "platform/ui/Form.h"

#include <QDialog>
#include <functional>

namespace app {

class Forms;

class TForm26 : public ui::Form, public Ui::TForm26 {
    Q_OBJECT
public:
    TForm26(Forms& forms, QWidget* parent = nullptr);

    db::Query item;          // the groups, with "V" in s_excl for those not in use
    db::Query item_gds;      // what is booked to a group: items, auxiliary works, shift records

    // Where a picked group goes: the auxiliary work entry dialog's group box and its group id.
    using Receiver = std::function<void(const QString& caption, qint64 id)>;

    void OpenMaintenance();
    // The auxiliary work entry dialog picks a group in use: the narrow window without the second
    // column, "Выбрать", add and delete hidden; all put back afterwards.
    void OpenPicking(int tag, Receiver receiver);

    void Edit1Change();
    bool Edit1KeyDown(const QKeyEvent* e);
    void Button1Click();
    void Button2Click();
    void DBGrid1DblClick();

private:
    Forms& forms;
    Receiver receiver_;
};

} // namespace app
