#pragma once
// ItemCard: the item card, new (Card::New) or changed (Card::Change), opened by the items list.
#include "platform/db/Query.h"
#include "ui_ItemCard.h"

#include "desktop/Modes.h"
#include "platform/ui/Window.h"

#include <QDialog>

namespace app {

class Desktop;

class ItemCard : public ui::Window, public Ui::ItemCard {
    Q_OBJECT
public:
    ItemCard(Desktop& desktop, QWidget* parent = nullptr);

    Card mode = Card::New; // as the opener chose

    qint64 itemId = 0; // the item a change writes (set by the list)
    db::Query groups; // the groups in use, by name, for groupList
    // boxesEdit (boxes per piece) is a DecimalEdit: digits and one point, "," typed as ".".

    void openGroups(); // opens item and fills the group list; the list keeps its choice
    void closeGroups();

    void activated() override;
    void save();

private:
    Desktop& desktop;
};

} // namespace app
