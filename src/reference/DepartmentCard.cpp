#include "DepartmentCard.h"

#include "core/DataModule.h"
#include "desktop/Desktop.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<DepartmentCard> registration;

DepartmentCard::DepartmentCard(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui::on(saveButton, &QPushButton::clicked, this, [this] { save(); });
    ui::on(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

bool DepartmentCard::edit(Department& d)
{
    department_ = d;
    setWindowTitle(d.id ? QStringLiteral("Изменение подразделения") : QStringLiteral("Новое подразделение"));
    nameEdit->setText(d.name);
    headPositionEdit->setText(d.headPosition);
    headNameEdit->setText(d.headName);
    if (ui::showModal(this) != QDialog::Accepted) return false;
    d = department_;
    return true;
}

void DepartmentCard::activated() { nameEdit->setFocus(); }

void DepartmentCard::save()
{
    Department d = department_;
    d.name = nameEdit->text();
    d.headPosition = headPositionEdit->text();
    d.headName = headNameEdit->text();
    if (const std::optional<QString> refused = saveDepartment(desktop.dm().connection, d)) {
        ui::Dialogs::error(*refused);
        nameEdit->setFocus();
        return;
    }
    department_ = d;
    accept();
}

} // namespace app
