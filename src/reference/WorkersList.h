#pragma once
// WorkersList: the list of workers. From the menu it maintains them; a dialog that needs a worker
// (the shift record dialog, the hourly work's entry dialog) opens it as a picker (reference/Pickers.h).
#include "ui_WorkersList.h"

#include "desktop/Modes.h"
#include "platform/ui/Window.h"

#include <QDialog>
#include <functional>

namespace app {

class Desktop;

class WorkersList : public ui::Window, public Ui::WorkersList {
    Q_OBJECT
public:
    WorkersList(Desktop& desktop, QWidget* parent = nullptr);


    // Where a picked worker goes: the caller's name box and its worker id.
    using Receiver = std::function<void(const QString& fio, qint64 id)>;

    // Maintenance from the menu: the buttons as designed, the list shown modally.
    void openMaintenance();
    // A dialog picks a worker: "Выбрать" as the default, add and delete hidden, the
    // search box shown and cleared. The receiver gets the chosen worker; nothing when none is chosen.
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
