#pragma once
// TimesheetCheckWindow: the check of a month's timesheet ("Сервис → Проверка табеля", the administrator's).
// Lists every day cell of the month's monthly rows that is not the sum of its records or works, and
// rewrites exactly those cells from their sources on "Исправить".
#include "core/TimesheetCheck.h"
#include "ui_TimesheetCheckWindow.h"

#include "platform/ui/Window.h"

#include <QDate>
#include <QDialog>

namespace app {

class Desktop;

class TimesheetCheckWindow : public ui::Window, public Ui::TimesheetCheckWindow {
    Q_OBJECT
public:
    TimesheetCheckWindow(Desktop& desktop, QWidget* parent = nullptr);

    // From the work window: the month and year of its date, checked at once, shown modally.
    void openFor(const QDate& date);
    // The same without showing (the check of the chosen month).
    void choose(const QDate& date);

    int month() const { return monthBox->currentIndex() + 1; }
    int year() const { return yearBox->currentText().toInt(); }

    void check(); // "Проверить"
    void repair(); // "Исправить"

    const std::vector<CellDifference>& differences() const { return found_; }

private:
    void list(std::vector<CellDifference> found);
    Desktop& desktop;
    std::vector<CellDifference> found_;
};

} // namespace app
