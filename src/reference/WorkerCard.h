#pragma once
// WorkerCard: the worker card, for a new worker (Card::New) or a change (Card::Change), opened by the
// workers list: the name, the personnel number ("Табельный номер", required and the worker's own),
// the department (from the list "Справочники → Подразделения"), the position, the dates of hiring and
// dismissal the time sheet Т-13 lists him by (core/Staff.h).
#include "core/Staff.h"
#include "platform/db/Command.h"
#include "platform/db/Query.h"
#include "ui_WorkerCard.h"

#include "desktop/Modes.h"
#include "platform/ui/Window.h"

#include <QDialog>

namespace app {

class Desktop;

class WorkerCard : public ui::Window, public Ui::WorkerCard {
    Q_OBJECT
public:
    WorkerCard(Desktop& desktop, QWidget* parent = nullptr);

    Card mode = Card::New; // as the opener chose

    qint64 personId = 0; // the worker being changed
    QString personPosition; // his position as it was, kept when none is chosen

    db::Query departments, positions, roles; // the three pick lists, whole tables
    db::Command personCommand; // statements of the list and the card on workers

    // Closes and reopens the three pick lists; each keeps its last choice.
    void openLists();
    // A new worker: the fields empty, the next free personnel number proposed, no dates.
    void showNew();
    // A change: the worker's card as kept.
    void showWorker(const WorkerStaff& w);
    // On change: the position list starts on the worker's position (the time sheet Т-13 prints it
    // under his name), or on nothing when he has none yet or it is not in the list.
    void showPosition(const QString& position);
    // What the card holds now.
    WorkerStaff typed() const;

    void activated() override;
    void save();

protected:
    void wheelEvent(QWheelEvent* e) override; // the wheel steps the focused pick list

private:
    Desktop& desktop;
};

} // namespace app
