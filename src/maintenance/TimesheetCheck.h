#pragma once
// TFormCheck: the check of a month's timesheet ("Сервис → Проверка табеля", the administrator's).
// Lists every day cell of the month's monthly rows that is not the sum of its records or works, and
// rewrites exactly those cells from their sources on "Исправить".
#include "CellCheck.h"
#include "ui_TimesheetCheck.h"

#include "platform/ui/Form.h"

#include <QDate>
#include <QDialog>

namespace app {

class Forms;

class TFormCheck : public ui::Form, public Ui::TFormCheck {
    Q_OBJECT
public:
    TFormCheck(Forms& forms, QWidget* parent = nullptr);

    // From the work window: the month and year of its date, checked at once, shown modally.
    void OpenFor(const QDate& date);
    // The same without showing (the check of the chosen month).
    void choose(const QDate& date);

    int month() const { return ComboBox1->currentIndex() + 1; }
    int year() const { return ComboBox2->currentText().toInt(); }

    void Button1Click();    // "Проверить"
    void Button2Click();    // "Исправить"

    const std::vector<CellDifference>& differences() const { return found_; }

private:
    void list(std::vector<CellDifference> found);
    Forms& forms;
    std::vector<CellDifference> found_;
};

} // namespace app
