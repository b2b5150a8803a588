#pragma once
// The shift record dialog filled in as a foreman does for a new record: Иванов И.И. and КС-12's
// "Сборка" picked beforehand (their ids given), `qty` pieces in 2 hours at a price of 10; then
// "Запись", its messages recorded by the test.
#include "platform/ui/Handlers.h"
#include "shifts/ShiftRecordDialog.h"

namespace testing_support {

inline void saveNewRecord(app::ShiftRecordDialog* d, const QDate& day, qint64 worker, qint64 operation, qint64 item, int qty)
{
    d->prepareNew(day);
    d->workerId = worker;
    d->operationId = operation;
    d->itemId = item;
    d->price = 10;
    d->workerEdit->setText(QStringLiteral("Иванов И.И."));
    d->operationEdit->setText(QStringLiteral("КС-12; Сборка; Готовая продукция"));
    d->quantityEdit->setText(QString::number(qty));
    d->hoursEdit->setText(QStringLiteral("2"));
    ui::runHandler([d] { d->save(); });
}

} // namespace testing_support
