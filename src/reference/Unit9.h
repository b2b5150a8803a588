#pragma once
// TForm9: the card of a kind of operation, new (Tag 1) or changed (Tag 2), opened by the kinds list.
#include "ui_Unit9.h"

#include "platform/ui/Form.h"

#include <QDialog>

namespace app {

class Forms;

class TForm9 : public ui::Form, public Ui::TForm9 {
    Q_OBJECT
public:
    TForm9(Forms& forms, QWidget* parent = nullptr);

    qint64 KindId = 0;      // the kind a change writes (set by the list)

    void FormActivate() override;
    void Button1Click();

private:
    Forms& forms;
};

} // namespace app
