#pragma once
// GroupsList: the nomenclature groups. From the menu it maintains them; the hourly work's entry
// dialog opens it as a picker of the groups in use (reference/Pickers.h).
#include "platform/db/Query.h"
#include "ui_GroupsList.h"

#include "desktop/Modes.h"
#include "platform/ui/Window.h"

#include <QDialog>
#include <functional>

namespace app {

class Desktop;

class GroupsList : public ui::Window, public Ui::GroupsList {
    Q_OBJECT
public:
    GroupsList(Desktop& desktop, QWidget* parent = nullptr);

    db::Query groups; // the groups, with "V" in s_excl for those not in use
    db::Query groupUses; // what is booked to a group: items, auxiliary works, shift records

    // Where a picked group goes: the auxiliary work entry dialog's group box and its group id.
    using Receiver = std::function<void(const QString& caption, qint64 id)>;

    void openMaintenance();
    ListMode mode() const { return mode_; }
    // The auxiliary work entry dialog picks a group in use: the narrow window without the second
    // column, "Выбрать", add and delete hidden; all put back afterwards.
    void openPicking(Receiver receiver);

    void searchChanged();
    bool searchKeyDown(const QKeyEvent* e);
    void remove();
    void add();
    void changeOrChoose();

private:
    Desktop& desktop;
    ListMode mode_ = ListMode::Maintenance;
    Receiver receiver_;
};

} // namespace app
