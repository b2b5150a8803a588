#pragma once
// ItemsList: the items. From the menu it maintains them; the operation card opens it as a picker. Deleting an item takes its operations and shift records with it, after warnings.
#include "platform/db/Query.h"
#include "ui_ItemsList.h"

#include "desktop/Modes.h"
#include "platform/ui/Window.h"

#include <QDialog>
#include <functional>

namespace app {

class Desktop;

class ItemsList : public ui::Window, public Ui::ItemsList {
    Q_OBJECT
public:
    ItemsList(Desktop& desktop, QWidget* parent = nullptr);

    db::Query itemRecords; // shift records of an item
    db::Query itemOperations; // operations of an item

    // Where a picked item goes: the operation card's mark box and its item id.
    using Receiver = std::function<void(const QString& marka, qint64 id)>;

    // Maintenance from the menu. The search box stays as the last opener left it.
    void openMaintenance();
    // The operation card picks an item: "Выбрать" as the default, add and delete hidden, the search
    // box shown and cleared; afterwards "Выбрать" is no longer the default and the box is hidden.
    void openPicking(Receiver receiver);

    ListMode mode() const { return mode_; }

    void activated() override;
    void searchChanged();
    bool searchKeyDown(const QKeyEvent* e);
    void add();
    void changeOrChoose();
    void remove();

private:
    Desktop& desktop;
    ListMode mode_ = ListMode::Maintenance;
    Receiver receiver_;
};

} // namespace app
