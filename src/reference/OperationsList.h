#pragma once
// OperationsList: the operations with their lowest norm price. From the menu it maintains them
// and exports them; the shift record dialog opens it as a picker (reference/Pickers.h), which hands back the
// item, the operation, its product kind and its price scaled for the work window's day off and
// shift.
#include "export/WorkbookWriter.h"
#include "platform/db/Query.h"
#include "ui_OperationsList.h"

#include "desktop/Modes.h"
#include "reference/Pickers.h"
#include "platform/ui/Window.h"

#include <functional>

namespace app {

class Desktop;

class OperationsList : public ui::Window, public Ui::OperationsList {
    Q_OBJECT
public:
    OperationsList(Desktop& desktop, QWidget* parent = nullptr);

    using Receiver = OperationReceiver;

    db::Query exportRows; // every operation, with or without norm rows, for the export

    // "Цены" of the work window's menu: maintenance, the list shown modally.
    void openMaintenance();
    // The shift record dialog picks an operation: positioned on `operation` (the first row when 0).
    void openPicking(qint64 operation, Receiver receiver);

    ListMode mode() const { return mode_; }

    void activated() override;
    void searchChanged();
    bool searchKeyDown(const QKeyEvent* e);
    void rowDoubleClicked();
    void add();
    void changeOrChoose();
    void remove();
    void exportWorkbook();

private:
    void openNorms();
    Desktop& desktop;
    ListMode mode_ = ListMode::Maintenance;
    Receiver receiver_;
};

} // namespace app
