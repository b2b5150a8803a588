#pragma once
// TForm3: the items. From the menu it maintains them (Tag 0); the operation card opens it as a
// picker (Tag 1). Deleting an item takes its operations and shift records with it, after warnings.
#include "platform/db/Query.h"
#include "ui_Unit3.h"

#include "platform/ui/Form.h"

#include <QDialog>
#include <functional>

namespace app {

class Forms;

class TForm3 : public ui::Form, public Ui::TForm3 {
    Q_OBJECT
public:
    TForm3(Forms& forms, QWidget* parent = nullptr);

    db::Query Izdel_Smena;   // shift records of an item since a date
    db::Query ii_oper;       // operations of an item

    // Where a picked item goes: the operation card's mark box and its item id.
    using Receiver = std::function<void(const QString& marka, qint64 id)>;

    // Maintenance from the menu. The search box stays as the last opener left it.
    void OpenMaintenance();
    // The operation card picks an item: "Выбрать" as the default, add and delete hidden, the search
    // box shown and cleared; afterwards "Выбрать" is no longer the default and the box is hidden.
    void OpenPicking(int tag, Receiver receiver);

    void FormActivate() override;
    void Edit1Change();
    bool Edit1KeyDown(const QKeyEvent* e);
    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    Forms& forms;
    Receiver receiver_;
};

} // namespace app
