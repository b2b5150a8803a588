#include "DepartmentsList.h"

#include "DepartmentCard.h"
#include "core/DataModule.h"
#include "desktop/Desktop.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QHeaderView>

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<DepartmentsList> registration;

DepartmentsList::DepartmentsList(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    departmentsTable->setColumnCount(3);
    departmentsTable->setHorizontalHeaderLabels(
        {QStringLiteral("Наименование"), QStringLiteral("Должность руководителя"), QStringLiteral("Руководитель")});
    departmentsTable->verticalHeader()->hide();
    departmentsTable->horizontalHeader()->setStretchLastSection(true);
    departmentsTable->setColumnWidth(0, 240);
    departmentsTable->setColumnWidth(1, 200);
    ui::on(departmentsTable, &QTableWidget::cellDoubleClicked, this, [this] { change(); });
    ui::on(addButton, &QPushButton::clicked, this, [this] { add(); });
    ui::on(changeButton, &QPushButton::clicked, this, [this] { change(); });
    ui::on(deleteButton, &QPushButton::clicked, this, [this] { remove(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
}

void DepartmentsList::reread(int id)
{
    departments_ = departments(desktop.dm().connection);
    departmentsTable->setRowCount(int(departments_.size()));
    int at = departments_.empty() ? -1 : 0;
    for (int r = 0; r < int(departments_.size()); ++r) {
        const Department& d = departments_[size_t(r)];
        const QString cells[] = {d.name, d.headPosition, d.headName};
        for (int c = 0; c < 3; ++c) departmentsTable->setItem(r, c, new QTableWidgetItem(cells[c]));
        if (d.id == id) at = r;
    }
    if (at >= 0) departmentsTable->setCurrentCell(at, 0);
    changeButton->setEnabled(!departments_.empty());
    deleteButton->setEnabled(!departments_.empty());
}

void DepartmentsList::openMaintenance()
{
    reread(0);
    departmentsTable->setFocus();
    ui::showModal(this);
}

void DepartmentsList::add()
{
    Department d;
    if (desktop.window<DepartmentCard>()->edit(d)) reread(d.id);
}

void DepartmentsList::change()
{
    const int r = departmentsTable->currentRow();
    if (r < 0 || r >= int(departments_.size())) return;
    Department d = departments_[size_t(r)];
    if (desktop.window<DepartmentCard>()->edit(d)) reread(d.id);
}

void DepartmentsList::remove()
{
    const int r = departmentsTable->currentRow();
    if (r < 0 || r >= int(departments_.size())) return;
    const Department d = departments_[size_t(r)];
    if (!ui::Dialogs::ask(QStringLiteral("Удалить подразделение «%1»?").arg(d.name))) return;
    if (const std::optional<QString> refused = deleteDepartment(desktop.dm().connection, d.id)) {
        ui::Dialogs::error(*refused);
        return;
    }
    reread(0);
}

} // namespace app
