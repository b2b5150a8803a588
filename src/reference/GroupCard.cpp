#include "GroupCard.h"

#include "GroupsList.h"
#include "desktop/Desktop.h"
#include "core/DataModule.h"
#include "desktop/Modes.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Handlers.h"

namespace app {

// Its place in the start-up order (desktop/Desktop.h).
static const WindowRegistration<GroupCard> registration(240);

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
    const QString name = db::sqlQuote(nameEdit->text().trimmed());
    const QString excluded = notUsedBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (mode == Card::New)
        dm.saveCommand.setText(QStringLiteral("INSERT INTO cmn_classifier.item(s_caption, b_excluded) VALUES('") + name + QStringLiteral("', ")
                            + excluded + QStringLiteral(")"));
    else
        dm.saveCommand.setText(QStringLiteral("UPDATE cmn_classifier.item SET s_caption='") + name + QStringLiteral("', b_excluded=") + excluded
                            + QStringLiteral(" where id=") + db::sqlNumber(groupId));
    dm.saveCommand.execute();
    groups.close();
    groups.open();
    accept();
}

} // namespace app
