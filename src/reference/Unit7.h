#pragma once
// TForm7: the item card, new (Tag 1) or changed (Tag 2), opened by the items list.
#include "platform/db/Query.h"
#include "ui_Unit7.h"

#include "platform/ui/Form.h"

#include <QDialog>

namespace app {

class Forms;

class TForm7 : public ui::Form, public Ui::TForm7 {
    Q_OBJECT
public:
    TForm7(Forms& forms, QWidget* parent = nullptr);

    db::Query item;          // the groups in use, by name, for cb_item

    void OpenGroups();       // opens item and fills the group list; the list keeps its choice
    void CloseGroups();

    void FormActivate() override;
    bool Edit2KeyPress(const QKeyEvent* e);   // true when the key is dropped
    void Button1Click();

private:
    Forms& forms;
};

} // namespace app
