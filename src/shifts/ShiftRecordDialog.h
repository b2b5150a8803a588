#pragma once
// ShiftRecordDialog: one piece-work record entered (Card::New), changed (Card::Change) or copied
// (Card::Copy, saved as a new record). The worker and the operation are picked from their lists;
// "Запись" checks the entry and saves it through core (core/ShiftRecord.h) in one call: the server
// prices it, refuses a duplicate, writes the record and brings the worker's timesheet day in step.
#include "ui_ShiftRecordDialog.h"

#include <QDate>

#include "core/ShiftRecord.h"
#include "desktop/Modes.h"
#include "platform/ui/Window.h"

namespace db {
class Query;
}

namespace app {

class Desktop;

class ShiftRecordDialog : public ui::Window, public Ui::ShiftRecordDialog {
    Q_OBJECT
public:
    ShiftRecordDialog(Desktop& desktop, QWidget* parent = nullptr);

    Card mode = Card::New; // as the opener chose

    qint64 workerId = 0;
    qint64 operationId = 0;
    qint64 itemId = 0;
    int productKind = 0;
    double price = 0;

    // Opening by the record commands of the work window.
    void prepareNew(const QDate& date);
    // Fills the dialog from the list's current record (change and copy); false when the list is empty.
    bool fillFromRecord(db::Query& list);

    void activated() override;
    void pickWorker(); // "..." beside "ФИО" (also a click on workerEdit)
    void pickOperation(); // "..." beside "Операция" (also a click on operationEdit)
    void quantityLeft(); // the shown prices (on leaving quantityEdit or hoursEdit)
    void save(); // "Запись"

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showColour(bool paint, const QString& colour);
    void showSum();
    QLineEdit* boxOf(EntryField field) const;
    Desktop& desktop;
    qint64 recordId_ = 0; // the record a change writes
    qint64 priceOf_ = 0; // the record changed or copied, whose price stands until an operation is picked
    QDate recordDate_; // the date the changed record had when opened
};

} // namespace app
