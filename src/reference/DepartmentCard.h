#pragma once
// DepartmentCard: a department's card ("Справочники → Подразделения"): its name, and the position and
// name of its head, who signs the department's time sheet Т-13.
#include "core/Staff.h"
#include "ui_DepartmentCard.h"

#include "platform/ui/Window.h"

namespace app {

class Desktop;

class DepartmentCard : public ui::Window, public Ui::DepartmentCard {
    Q_OBJECT
public:
    DepartmentCard(Desktop& desktop, QWidget* parent = nullptr);

    // Shown modally on the department (id 0: a new one); true when it was saved (its id set).
    bool edit(Department& d);

    void activated() override;
    void save();

private:
    Desktop& desktop;
    Department department_;
};

} // namespace app
