#pragma once
// RecordHistoryWindow: "История записи" — a record's trail of changes: who entered it, who changed
// what from what to what, who accepted it or withdrew the acceptance, and when. Opened from the
// work window's records and from the journal of hourly works, for every role; the administrator's
// "Вернуть" undoes the change chosen (core/Undo.h).
#include "core/Trail.h"
#include "ui_RecordHistoryWindow.h"

#include "platform/ui/Window.h"

#include <vector>

namespace app {

class Desktop;

class RecordHistoryWindow : public ui::Window, public Ui::RecordHistoryWindow {
    Q_OBJECT
public:
    explicit RecordHistoryWindow(Desktop& desktop, QWidget* parent = nullptr);

    // The history of the row `id` of the table ("accounts_dep.smena", "accounts_dep.fatigue"),
    // with `what` naming the record above it; shown modally.
    void openFor(const QString& table, qint64 id, const QString& what);
    // The same, filled but not shown.
    void fill(const QString& table, qint64 id, const QString& what);
    // "Вернуть": the chosen change undone after the question, the history read again.
    void undoChosen();
    // The change of the current row; none on the note "Изменений … не записано".
    const TrailRow* chosen() const;

protected:
    // the rows as high as their wrapped changes, once the columns have their widths on screen
    void showEvent(QShowEvent* e) override;

private:
    void choiceMoved();
    Desktop& desktop;
    std::vector<TrailRow> rows_;
    QString table_, what_;
    qint64 id_ = 0;
};

} // namespace app
