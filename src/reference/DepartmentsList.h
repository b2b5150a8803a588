#pragma once
// DepartmentsList: the plant's departments ("Справочники → Подразделения", the administrator's): the
// worker card chooses from them, the time sheet Т-13 is made one form each, signed by the head kept
// here. A department that still has workers, or time sheets issued, is not deleted.
#include "core/Staff.h"
#include "ui_DepartmentsList.h"

#include "platform/ui/Window.h"

#include <vector>

namespace app {

class Desktop;

class DepartmentsList : public ui::Window, public Ui::DepartmentsList {
    Q_OBJECT
public:
    DepartmentsList(Desktop& desktop, QWidget* parent = nullptr);

    void openMaintenance();
    void add();
    void change();
    void remove();
    const std::vector<Department>& shown() const { return departments_; }

private:
    void reread(int id); // the list again, on the department of that id when it is there
    Desktop& desktop;
    std::vector<Department> departments_;
};

} // namespace app
