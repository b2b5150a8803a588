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

    qint64 ItemId = 0;       // the item a change writes (set by the list)
    db::Query item;          // the groups in use, by name, for cb_item
    // Edit2 (boxes per piece) is a DecimalEdit: digits and one point, "," typed as ".".

    void OpenGroups();       // opens item and fills the group list; the list keeps its choice
    void CloseGroups();

    void FormActivate() override;
    void Button1Click();

private:
    Forms& forms;
};

} // namespace app
