#include "OperationKindCard.h"

#include "desktop/Desktop.h"
#include "desktop/Refusals.h"
#include "core/DataModule.h"
#include "core/ReferenceWrites.h"
#include "desktop/Modes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"

#include <QEvent>

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<OperationKindCard> registration;

OperationKindCard::OperationKindCard(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui::on(saveButton, &QPushButton::clicked, this, [this] { save(); });
    ui::on(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

void OperationKindCard::activated() { nameEdit->setFocus(); }

void OperationKindCard::save()
{
    DataModule& dm = desktop.dm();
    db::Query& kinds = dm.operationKinds;
    const QString name = nameEdit->text().trimmed();
    if (name.isEmpty()) {
        ui::Dialogs::error(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    if (operationKindTaken(dm.connection, name, mode == Card::New ? 0 : operationKindId)) {
        ui::Dialogs::error(QStringLiteral("Такая операция уже заведена!"));
        return;
    }

    const int rn = kinds.recNo();
    if (mode == Card::New) kinds.append();
    else {
        if (!kinds.locate(QStringLiteral("id"), operationKindId)) return; // gone meanwhile: nothing to change
        kinds.edit();
    }
    try {
        kinds.fieldByName(QStringLiteral("vid")).setAsString(name);
        kinds.post();
    } catch (...) {
        kinds.cancel(); // a refused post leaves the list as it was
        throw;
    }
    kinds.reopenAt(rn);
    accept();
}

} // namespace app
