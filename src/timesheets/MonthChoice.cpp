#include "MonthChoice.h"

#include "core/Period.h"
#include "platform/db/Query.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/LookupList.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace app {

void prepareMonthStatements(db::Connection* c, std::initializer_list<std::pair<db::Query*, QString>> statements)
{
    for (const auto& [q, text] : statements) {
        q->setConnection(c);
        q->setSql(text);
        for (int i = 0; i < q->params().count(); ++i)
            q->params()[i].setType(q->params()[i].name().startsWith(QStringLiteral("d_date")) ? db::ParamType::Date
                                                                                              : db::ParamType::Integer);
    }
}

void openOnThisMonth(QComboBox* month, ui::LookupList* year, db::Query& years, const std::function<void()>& refresh)
{
    const QDate today = QDate::currentDate();
    {
        const QSignalBlocker quiet(month);
        month->setCurrentIndex(today.month() - 1);
    }
    year->setKeyValue(today.year());
    ui::runHandler([&] {
        years.close();
        years.paramByName(QStringLiteral("this_year")).setAsInteger(today.year());
        years.open();
        year->fill(years, QStringLiteral("year"), QStringLiteral("year"));
        refresh();
    });
}

int chosenYear(const ui::LookupList* year)
{
    const QVariant key = year->keyValue();
    return key.isValid() ? int(key.toLongLong()) : QDate::currentDate().year();
}

void setMonthParams(db::Query& q, int month, int year)
{
    const QDate first = monthFirstDay(month, year), end = monthEndDay(month, year);
    for (int i = 1; i <= 8; ++i)
        if (db::Param* p = q.params().find(QStringLiteral("d_date%1").arg(i))) p->setAsDate(i % 2 ? end : first);
    if (db::Param* p = q.params().find(QStringLiteral("i_month"))) p->setAsInteger(month);
    if (db::Param* p = q.params().find(QStringLiteral("i_year"))) p->setAsInteger(year);
}

std::vector<ui::GridColumn> withDaysAndTotals(std::vector<ui::GridColumn> leading)
{
    static const QColor totals(225, 228, 255);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    for (ui::GridColumn& d : ui::dayColumns(22)) leading.push_back(d);
    for (ui::GridColumn c : {ui::column("f_price", "Итого (р.)", 80, right), ui::column("i_time", "Итого (ч.)", 70, right),
                             ui::column("average_price", "Час (р.)", 64, right)}) {
        c.background = totals;
        if (c.field != QStringLiteral("i_time")) c.mask = QStringLiteral("#0.00");
        leading.push_back(c);
    }
    return leading;
}

} // namespace app
