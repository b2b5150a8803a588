#pragma once
// NormRowsWindow: the norm rows of one operation (norm, piece price, bonus), edited in place. Every row
// it writes carries the operation shown, so no norm row is ever saved without its operation.
#include "platform/db/Query.h"
#include "ui_NormRowsWindow.h"

#include "platform/ui/Window.h"

namespace app {

class Desktop;

class NormRowsWindow : public ui::Window, public Ui::NormRowsWindow {
    Q_OBJECT
public:
    NormRowsWindow(Desktop& desktop, QWidget* parent = nullptr);

    db::Query normRows; // accounts_dep.norm in table mode, sorted by norma, filtered to one operation

    // Opens the norm rows of the operation and shows the window modally.
    void openFor(qint64 operation);

    // A typed value goes into its row at once.
    void cellEdited(int record, const QString& field, const QString& typed);
    // Insert, or Down on the last row: a new row for the operation shown, a copy of the current
    // one (so the operation's lowest price does not change until the new row is edited).
    bool gridKeyDown(const QKeyEvent* e);
    void appendRow();
    void save(); // "Сохранить" (Enter and Esc alike)
    void deleteRow(); // "Удалить", never the last row

protected:
    void reject() override { save(); }

private:
    Desktop& desktop;
    qint64 operation_ = 0;
};

} // namespace app
