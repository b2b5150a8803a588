#pragma once
// TForm29: the card of a nomenclature group, new (Tag 1) or changed (Tag 2), opened by the groups list.
#include "ui_Unit29.h"

#include "platform/ui/Form.h"

#include <QDialog>

namespace app {

class Forms;

class TForm29 : public ui::Form, public Ui::TForm29 {
    Q_OBJECT
public:
    TForm29(Forms& forms, QWidget* parent = nullptr);

    qint64 GroupId = 0;     // the group a change writes (set by the list)

    void Button1Click();

private:
    Forms& forms;
};

} // namespace app
