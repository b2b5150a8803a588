#pragma once
// TForm4: the operations with their lowest norm price. From the menu it maintains them (Tag 0)
// and exports them; the shift record dialog opens it as a picker (Tag 1), which hands back the
// item, the operation, its product kind and its price scaled for the work window's day off and
// shift.
#include "excel/Excel.h"
#include "platform/db/Query.h"
#include "ui_Unit4.h"

#include "platform/ui/Form.h"

#include <functional>

namespace app {

class Forms;

class TForm4 : public ui::Form, public Ui::TForm4 {
    Q_OBJECT
public:
    TForm4(Forms& forms, QWidget* parent = nullptr);

    // What picking hands back to the shift record dialog.
    struct Picked {
        qint64 ItemId = 0, OperationId = 0;
        int ProductKind = 0;
        double Price = 0;          // the lowest norm price, scaled
        QString Description;       // "mark; kind of operation; product kind"
    };
    using Receiver = std::function<void(const Picked&)>;

    db::Query XLS_Rep;             // every operation, with or without norm rows, for the export

    // "Цены" of the work window's menu: maintenance, the list shown modally.
    void OpenMaintenance();
    // The shift record dialog picks an operation: positioned on `operation` (the first row when 0).
    void OpenPicking(int tag, qint64 operation, Receiver receiver);

    void FormActivate() override;
    void Edit1Change();
    bool Edit1KeyDown(const QKeyEvent* e);
    void DBGrid1DblClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button5Click();

private:
    void openNorms();
    Forms& forms;
    Receiver receiver_;
};

} // namespace app
