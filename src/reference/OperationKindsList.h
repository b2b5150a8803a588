#pragma once
// OperationKindsList: the kinds of operations. From the menu it maintains them; the operation card
// opens it as a picker.
#include "ui_OperationKindsList.h"

#include "desktop/Modes.h"
#include "platform/ui/Window.h"

#include <QDialog>
#include <functional>

namespace app {

class Desktop;

class OperationKindsList : public ui::Window, public Ui::OperationKindsList {
    Q_OBJECT
public:
    OperationKindsList(Desktop& desktop, QWidget* parent = nullptr);


    // Where a picked kind goes: the operation card's kind box and its kind id.
    using Receiver = std::function<void(const QString& vid, qint64 id)>;

    void openMaintenance();
    // The operation card picks a kind: "Выбрать" as the default, add and delete hidden, the search
    // box shown and cleared; afterwards the buttons and the box are put back as they were.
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
