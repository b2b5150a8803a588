#include "GroupCard.h"

#include "GroupsList.h"
#include "desktop/Desktop.h"
#include "core/DataModule.h"
#include "core/ReferenceWrites.h"
#include "desktop/Modes.h"
#include "platform/ui/Handlers.h"

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<GroupCard> registration;

GroupCard::GroupCard(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui::on(saveButton, &QPushButton::clicked, this, [this] { save(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
}

void GroupCard::save()
{
    // The name is not checked: a group may be saved with an empty one.
    DataModule& dm = desktop.dm();
    db::Query& groups = desktop.window<GroupsList>()->groups;
    saveGroup(dm.connection, mode == Card::New ? 0 : groupId, nameEdit->text().trimmed(), notUsedBox->isChecked());
    groups.close();
    groups.open();
    accept();
}

} // namespace app
