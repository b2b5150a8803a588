#pragma once
// GroupCard: the card of a nomenclature group, new (Card::New) or changed (Card::Change), opened by the groups list.
#include "ui_GroupCard.h"

#include "desktop/Modes.h"
#include "platform/ui/Window.h"

#include <QDialog>

namespace app {

class Desktop;

class GroupCard : public ui::Window, public Ui::GroupCard {
    Q_OBJECT
public:
    GroupCard(Desktop& desktop, QWidget* parent = nullptr);

    Card mode = Card::New; // as the opener chose

    qint64 groupId = 0; // the group a change writes (set by the list)

    void save();

private:
    Desktop& desktop;
};

} // namespace app
