#pragma once
// TForm8: the kinds of operations. From the menu it maintains them (Tag 0); the operation card
// opens it as a picker (Tag 1).
#include "ui_Unit8.h"

#include "platform/ui/Form.h"

#include <QDialog>
#include <functional>

namespace app {

class Forms;

class TForm8 : public ui::Form, public Ui::TForm8 {
    Q_OBJECT
public:
    TForm8(Forms& forms, QWidget* parent = nullptr);


    // Where a picked kind goes: the operation card's kind box and its kind id.
    using Receiver = std::function<void(const QString& vid, qint64 id)>;

    void OpenMaintenance();
    // The operation card picks a kind: "Выбрать" as the default, add and delete hidden, the search
    // box shown and cleared; afterwards the buttons and the box are put back as they were.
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
