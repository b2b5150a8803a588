#pragma once
// OperationKindCard: the card of a kind of operation, new (Card::New) or changed (Card::Change), opened by the kinds list.
#include "ui_OperationKindCard.h"

#include "desktop/Modes.h"
#include "platform/ui/Window.h"

#include <QDialog>

namespace app {

class Desktop;

class OperationKindCard : public ui::Window, public Ui::OperationKindCard {
    Q_OBJECT
public:
    OperationKindCard(Desktop& desktop, QWidget* parent = nullptr);

    Card mode = Card::New; // as the opener chose

    qint64 operationKindId = 0; // the kind a change writes (set by the list)

    void activated() override;
    void save();

private:
    Desktop& desktop;
};

} // namespace app
