#include "OperationCard.h"

#include "NormRowsWindow.h"
#include "ItemsList.h"
#include "OperationKindsList.h"
#include "desktop/Desktop.h"
#include "desktop/Refusals.h"
#include "core/Guards.h"
#include "desktop/Modes.h"
#include "core/DataModule.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"


namespace app {

// Its place in the start-up order (desktop/Desktop.h).
static const WindowRegistration<OperationCard> registration(100);

OperationCard::OperationCard(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui::on(saveButton, &QPushButton::clicked, this, [this] { save(); });
    ui::on(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
    ui::on(itemPickButton, &QPushButton::clicked, this, [this] { pickItem(); });
    ui::on(kindPickButton, &QPushButton::clicked, this, [this] { pickKind(); });
}

void OperationCard::activated() { itemPickButton->setFocus(); }

void OperationCard::pickItem()
{
    desktop.window<ItemsList>()->openPicking([this](const QString& mark, qint64 id) {
        itemEdit->setText(mark);
        itemId = id;
    });
}

void OperationCard::pickKind()
{
    desktop.window<OperationKindsList>()->openPicking([this](const QString& name, qint64 id) {
        kindEdit->setText(name);
        operationKindId = id;
    });
}

void OperationCard::save()
{
    DataModule& dm = desktop.dm();
    if (itemEdit->text().trimmed().isEmpty() || kindEdit->text().trimmed().isEmpty()) {
        ui::Dialogs::error(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    const QString n = QString::number(productKindBox->currentIndex()), k = db::sqlNumber(operationKindId), i = db::sqlNumber(itemId);
    qint64 created = 0;
    if (mode == Card::New) {
        if (checkDuplicate(dm, QStringLiteral("select count(ID) as cnt from accounts_dep.OPER where vid=") + k + QStringLiteral(" and naimen=")
                                  + n + QStringLiteral(" and i_id=") + i,
                              QStringLiteral("Операция с такими параметрами уже заведена!")))
            return;
        // A new operation gets its first norm row at once (norm, price and bonus 0): the list shows
        // only operations with norm rows, and the norm window opens on it for the real figures.
        db::Transaction tx(dm.connection);
        dm.insertOperation.setText(QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id, cena_new)values (") + k + QStringLiteral(", ") + n
                            + QStringLiteral(", ") + i + QStringLiteral(", 0) returning id"));
        created = dm.connection.exec(dm.insertOperation.text().toUtf8()).integer(0, 0);
        dm.saveCommand.setText(QStringLiteral("insert into accounts_dep.norm(o_id, norma, prize, price) values (") + db::sqlNumber(created)
                            + QStringLiteral(", 0, 0, 0)"));
        dm.saveCommand.execute();
        tx.commit();
    } else {
        if (refusedAsReserved(operationId, QStringLiteral("Операция"))) return;
        const QString d = db::sqlNumber(operationId);
        if (checkDuplicate(dm, QStringLiteral("select count(*) as cnt from accounts_dep.OPER where vid=") + k + QStringLiteral(" and naimen=") + n
                                  + QStringLiteral(" and i_id=") + i + QStringLiteral(" and id<>") + d,
                              QStringLiteral("Операция с такими параметрами уже заведена!")))
            return;
        dm.updateOperation.setText(QStringLiteral("update accounts_dep.oper set vid=") + k + QStringLiteral(", naimen=") + n + QStringLiteral(",  i_id=") + i
                           + QStringLiteral(" where id=") + d);
        dm.updateOperation.execute();
    }
    dm.operations.close();
    dm.operations.open();
    accept();
    if (created > 0 && dm.operations.locate(QStringLiteral("id"), created)) desktop.window<NormRowsWindow>()->openFor(created);
}

} // namespace app
