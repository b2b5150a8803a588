/*
 * Shows the twelve months of a chosen year as open or closed, and closes or reopens the current
 * one. showMonths reads the closed months from the server into closed_, which both the table and
 * the two buttons depend on. After a close or reopen, yearChosen reads again and keeps the same
 * row current. The buttons are set from closed_ whenever the current cell changes, so showMonths
 * forces such a change even when the row stays the same.
 */
#include "access/MonthClosingWindow.h"

#include "core/DataModule.h"
#include "core/Period.h"
#include "desktop/Desktop.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Widgets.h"

#include <QHeaderView>
#include <QLocale>

namespace app {

static const WindowRegistration<MonthClosingWindow> registration;

namespace {
// Indexed by month minus one, for both the table rows and the confirmation texts.
const char* const kMonths[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                               "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
}

MonthClosingWindow::MonthClosingWindow(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    monthsTable->setColumnCount(3);
    monthsTable->setRowCount(12);
    monthsTable->setHorizontalHeaderLabels({QStringLiteral("Месяц"), QStringLiteral("Состояние"), QStringLiteral("Кто и когда закрыл")});
    monthsTable->verticalHeader()->hide();
    monthsTable->horizontalHeader()->setStretchLastSection(true);
    monthsTable->setColumnWidth(0, 110);
    monthsTable->setColumnWidth(1, 100);
    ui::on(yearBox, &QComboBox::activated, this, [this] { yearChosen(); });
    ui::on(closeMonthButton, &QPushButton::clicked, this, [this] { closeMonth(); });
    ui::on(reopenButton, &QPushButton::clicked, this, [this] { reopenMonth(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
    ui::on(monthsTable, &QTableWidget::currentCellChanged, this, [this] {
        // A month counts as closed when closed_ has an entry with the shown year and the current
        // month. Exactly one of the two buttons is enabled.
        const bool closed =
            std::any_of(closed_.begin(), closed_.end(), [&](const ClosedMonth& m) { return m.year == year() && m.month == month(); });
        closeMonthButton->setEnabled(!closed);
        reopenButton->setEnabled(closed);
    });
}

void MonthClosingWindow::choose(const QDate& date)
{
    // The offered years come from timesheetYears for today, with the year of `date` chosen.
    ui::chooseYear(yearBox, timesheetYears(QDate::currentDate()), date.year());
    showMonths();
    // Row month − 1, so January is row 0.
    monthsTable->setCurrentCell(date.month() - 1, 0);
}

void MonthClosingWindow::openFor(const QDate& date)
{
    choose(date);
    ui::showModal(this);
}

void MonthClosingWindow::yearChosen()
{
    // The current row is kept across the reload, with no row treated as January.
    const int row = std::max(0, monthsTable->currentRow());
    showMonths();
    monthsTable->setCurrentCell(row, 0);
}

void MonthClosingWindow::showMonths()
{
    // Read again on every call, so the table shows closings made elsewhere as well as this
    // window's own.
    closed_ = closedMonths(desktop.dm().connection);
    const QLocale locale;
    for (int m = 1; m <= 12; ++m) {
        const auto c = std::find_if(closed_.begin(), closed_.end(), [&](const ClosedMonth& x) { return x.year == year() && x.month == m; });
        const bool closed = c != closed_.end();
        const QStringList cells = {QString::fromUtf8(kMonths[m - 1]), closed ? QStringLiteral("закрыт") : QStringLiteral("открыт"),
                                   closed ? QStringLiteral("%1, %2").arg(
                                       c->closedBy, locale.toString(c->closedAt.toLocalTime(), QStringLiteral("dd.MM.yyyy HH:mm")))
                                          : QString()};
        for (int col = 0; col < 3; ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            // Closed months are written in dark red in all three columns.
            if (closed) item->setForeground(QColor(0xB0, 0, 0));
            monthsTable->setItem(m - 1, col, item);
        }
    }
    const int row = monthsTable->currentRow();
    // Clearing and then restoring the current cell makes currentCellChanged fire, so the buttons
    // follow the data just read even if the row did not move.
    monthsTable->setCurrentCell(-1, -1);
    monthsTable->setCurrentCell(std::max(0, row), 0);
}

void MonthClosingWindow::closeMonth()
{
    // Returns without asking when month() is below 1.
    if (month() < 1) return;
    const QString name = QStringLiteral("%1 %2").arg(QString::fromUtf8(kMonths[month() - 1])).arg(year());
    if (!ui::Dialogs::ask(QStringLiteral("Закрыть месяц %1? Сдельные работы, хоз. работы и табель этого месяца нельзя будет изменить, пока "
                                         "администратор не откроет его снова.")
                              .arg(name),
                          QStringLiteral("Закрытие месяца")))
        return;
    // After closing, yearChosen reads the months again, so the table and buttons show the new
    // state on the same row.
    app::closeMonth(desktop.dm().connection, year(), month());
    yearChosen();
}

void MonthClosingWindow::reopenMonth()
{
    if (month() < 1) return;
    const QString name = QStringLiteral("%1 %2").arg(QString::fromUtf8(kMonths[month() - 1])).arg(year());
    if (!ui::Dialogs::ask(QStringLiteral("Открыть месяц %1 для изменений?").arg(name), QStringLiteral("Закрытие месяца"))) return;
    // Reopening follows the same order as closing: the question, the server call, then a fresh
    // read on the same row.
    app::reopenMonth(desktop.dm().connection, year(), month());
    yearChosen();
}

} // namespace app
