#pragma once
// The shift record dialog filled in as a foreman does for a new record: Иванов И.И. and КС-12's
// "Сборка" picked beforehand (their ids given), `qty` pieces in 2 hours at a price of 10; then
// "Запись", its messages recorded by the test.
#include "platform/ui/Handlers.h"
#include "shifts/Unit11.h"

namespace testing_support {

inline void saveNewRecord(app::TForm11* d, const QDate& day, qint64 worker, qint64 operation, qint64 item, int qty)
{
    d->PrepareNew(day);
    d->WorkerId = worker;
    d->OperationId = operation;
    d->ItemId = item;
    d->Price = 10;
    d->Edit1->setText(QStringLiteral("Иванов И.И."));
    d->Edit2->setText(QStringLiteral("КС-12; Сборка; Готовая продукция"));
    d->Edit3->setText(QString::number(qty));
    d->Edit6->setText(QStringLiteral("2"));
    ui::runHandler([d] { d->Button1Click(); });
}

} // namespace testing_support
