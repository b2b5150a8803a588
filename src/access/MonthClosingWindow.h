#pragma once
// MonthClosingWindow: "Сервис → Закрытие месяца", the administrator's. The months of a year, open
// or closed (when, by whom); closing a month makes the server refuse any change of its records,
// hourly works and timesheet rows; reopening it is the administrator's too. Both are in the trail.
#include "core/ClosedMonths.h"
#include "ui_MonthClosingWindow.h"

#include "platform/ui/Window.h"

namespace app {

class Desktop;

class MonthClosingWindow : public ui::Window, public Ui::MonthClosingWindow {
    Q_OBJECT
public:
    explicit MonthClosingWindow(Desktop& desktop, QWidget* parent = nullptr);

    // From the menu: the year of `date`, its month chosen, shown modally.
    void openFor(const QDate& date);
    void choose(const QDate& date);

    void yearChosen(); // another year: its months
    void closeMonth(); // "Закрыть месяц"
    void reopenMonth(); // "Открыть месяц"

    int year() const { return yearBox->currentText().toInt(); }
    int month() const { return monthsTable->currentRow() + 1; }

private:
    void showMonths();
    Desktop& desktop;
    std::vector<ClosedMonth> closed_;
};

} // namespace app
