#pragma once
// OperationCard: the operation card, new (Card::New) or changed (Card::Change), opened by the operations list:
// an item and a kind of operation picked from their lists, and the product kind.
#include "ui_OperationCard.h"

#include "desktop/Modes.h"
#include "platform/ui/Window.h"

namespace app {

class Desktop;

class OperationCard : public ui::Window, public Ui::OperationCard {
    Q_OBJECT
public:
    OperationCard(Desktop& desktop, QWidget* parent = nullptr);

    Card mode = Card::New; // as the opener chose

    qint64 itemId = 0; // the picked item
    qint64 operationKindId = 0; // the picked kind of operation
    qint64 operationId = 0; // the operation a change writes (set by the list)

    void activated() override;
    void save();
    void pickItem(); // picks the item
    void pickKind(); // picks the kind of operation

private:
    Desktop& desktop;
};

} // namespace app
