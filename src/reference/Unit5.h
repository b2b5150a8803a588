#pragma once
// TForm5: the list of workers. From the menu it maintains them (Tag 0); a dialog that needs a
// worker opens it as a picker (Tag 1 the shift record dialog, 24 the auxiliary work entry dialog).
#include "ui_Unit5.h"

#include "platform/ui/Form.h"

#include <QDialog>
#include <functional>

namespace app {

class Forms;

class TForm5 : public ui::Form, public Ui::TForm5 {
    Q_OBJECT
public:
    TForm5(Forms& forms, QWidget* parent = nullptr);


    // Where a picked worker goes: the caller's name box and its worker id.
    using Receiver = std::function<void(const QString& fio, qint64 id)>;

    // Maintenance from the menu: the buttons as designed, the list shown modally.
    void OpenMaintenance();
    // A caller picks a worker (tag 1 or 24): "Выбрать" as the default, add and delete hidden, the
    // search box shown and cleared. The receiver gets the chosen worker; nothing when none is chosen.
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
