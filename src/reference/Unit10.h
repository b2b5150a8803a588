#pragma once
// TForm10: the operation card, new (Tag 1) or changed (Tag 2), opened by the operations list:
// an item and a kind of operation picked from their lists, and the product kind.
#include "ui_Unit10.h"

#include "platform/ui/Form.h"

namespace app {

class Forms;

class TForm10 : public ui::Form, public Ui::TForm10 {
    Q_OBJECT
public:
    TForm10(Forms& forms, QWidget* parent = nullptr);

    qint64 ItemId = 0;      // the picked item
    qint64 KindId = 0;      // the picked kind of operation
    qint64 OperId = 0;      // the operation a change writes (set by the list)

    void FormActivate() override;
    void Button1Click();
    void Button3Click();    // picks the item
    void Button4Click();    // picks the kind of operation

private:
    Forms& forms;
};

} // namespace app
