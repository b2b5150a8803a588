#pragma once
// AbsencesWindow: the month's absences ("Табель → Неявки", the administrator's): a line per absence
// with the worker, the code, the first and last day, the days of it in the month and the note;
// "Добавить", "Изменить" (also Enter or a double click on a line) and "Удалить". The time sheet Т-13
// codes those days with the absence's letter.
#include "core/Absences.h"
#include "ui_AbsencesWindow.h"

#include "platform/ui/Window.h"

#include <vector>

namespace app {

class Desktop;

class AbsencesWindow : public ui::Window, public Ui::AbsencesWindow {
    Q_OBJECT
public:
    AbsencesWindow(Desktop& desktop, QWidget* parent = nullptr);

    // The month of `date`, shown modally.
    void openFor(const QDate& date);

    int month() const { return monthBox->currentIndex() + 1; }
    int year() const { return yearBox->currentText().toInt(); }
    const std::vector<Absence>& absences() const { return absences_; }

    void monthChosen(); // reads the chosen month's absences
    void add(); // "Добавить"
    void change(); // "Изменить": the current line
    void remove(); // "Удалить": the current line, after a question

private:
    void readMonth(qint64 current); // the month's absences read and listed, the line of `current` chosen
    const Absence* currentAbsence() const;
    Desktop& desktop;
    std::vector<Absence> absences_;
};

} // namespace app
