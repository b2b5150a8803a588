#include "ItemCard.h"

#include "desktop/Desktop.h"
#include "desktop/Refusals.h"
#include "core/DataModule.h"
#include "core/ReferenceWrites.h"
#include "desktop/Modes.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"

#include <QEvent>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<ItemCard> registration;

ItemCard::ItemCard(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    boxesEdit->setDigits(9, 6); // boxes per piece: numeric(15,6)
    groups.setConnection(&desktop.dm().connection);
    groups.setSql(QStringLiteral("select * from cmn_classifier.item order by s_caption"));
    groups.setFilter(QStringLiteral("id_level=2 and b_excluded=0"));
    groups.setFiltered(true);

    ui::on(saveButton, &QPushButton::clicked, this, [this] { save(); });
    ui::on(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

void ItemCard::openGroups()
{
    groups.close();
    groups.open();
    groupList->fill(groups, QStringLiteral("id"), QStringLiteral("s_caption"));
}

void ItemCard::closeGroups()
{
    groups.close();
    groupList->clearRows();
}

void ItemCard::activated() { markEdit->setFocus(); }

void ItemCard::save()
{
    DataModule& dm = desktop.dm();
    const QString mark = markEdit->text().trimmed();
    const QString boxes = boxesEdit->text().trimmed();
    // A group key of 0 is refused; a list with no key at all passes, and a new item then goes to
    // the group shown or, with none shown, to the first group by name.
    const QVariant key = groupList->keyValue();
    const bool boxesGiven = boxes.contains(QRegularExpression(QStringLiteral("[0-9]")));
    if (mark.isEmpty() || !boxesGiven || (key.isValid() && key.toLongLong() == 0)) {
        ui::Dialogs::error(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    // The number is stored with a point, the only decimal separator the server reads (a "," from
    // the version row's delimiter made every change of a fraction fail). The box takes digits and
    // one point as typed; text put there otherwise (pasted around the box's rule, or by the
    // program) is read the same way.
    const std::optional<QString> massa = db::typedNumber(boxes, 9, 6);
    if (!massa) {
        ui::Dialogs::error(QStringLiteral("Коробки: нужно число, до 9 цифр до точки и до 6 после!"));
        return;
    }
    db::Query& items = dm.items;
    if (itemMarkTaken(dm.connection, mark, mode == Card::New ? 0 : itemId)) {
        ui::Dialogs::error(QStringLiteral("Такая марка изделия уже заведена!"));
        return;
    }
    qint64 group = key.toLongLong();
    if (mode == Card::New) {
        group = 0;
        if (groupList->currentIndex() >= 0) group = groupList->currentData().toLongLong();
        else if (groups.isActive() && !groups.isEmpty()) {
            groups.first();
            group = groups.fieldByName(QStringLiteral("id")).asInteger();
        }
    }
    saveItem(dm.connection, mode == Card::New ? 0 : itemId, mark, *massa, group);
    items.close();
    items.open();
    accept();
}

} // namespace app
