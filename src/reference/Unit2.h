#pragma once
// TForm2: the worker card, for a new worker (Tag 1) or a change (Tag 2), opened by the workers list.
#include "platform/db/Command.h"
#include "platform/db/Query.h"
#include "ui_Unit2.h"

#include "platform/ui/Form.h"

#include <QDialog>

namespace app {

class Forms;

class TForm2 : public ui::Form, public Ui::TForm2 {
    Q_OBJECT
public:
    TForm2(Forms& forms, QWidget* parent = nullptr);

    qint64 PersonId = 0;              // the worker being changed
    QString PersonDepartment;         // his s_staffpos_hl as it was, kept when no department is chosen

    db::Query department, staffpos, roles;   // the three pick lists, whole tables
    db::Command cmd_person;                  // statements of the list and the card on workers

    // Closes and reopens the three pick lists; each keeps its last choice.
    void OpenLists();
    // On change: the department list starts on the worker's department, the one whose name is
    // his trimmed s_staffpos_hl, or on nothing when none is.
    void ShowDepartment(const QString& staffposHl);

    void FormActivate() override;
    void Button1Click();

protected:
    void wheelEvent(QWheelEvent* e) override;   // FormMouseWheelDown / FormMouseWheelUp

private:
    Forms& forms;
};

} // namespace app
