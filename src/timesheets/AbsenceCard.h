#pragma once
// AbsenceCard: one absence entered or changed ("Неявки" → "Добавить", "Изменить"): the worker, the
// code from the form's list, the first and last day, a note. "Записать" writes it in one transaction
// or says why it cannot (core/Absences.h): the card stays open for a correction.
#include "core/Absences.h"
#include "ui_AbsenceCard.h"

#include "platform/ui/Window.h"

namespace app {

class Desktop;

class AbsenceCard : public ui::Window, public Ui::AbsenceCard {
    Q_OBJECT
public:
    AbsenceCard(Desktop& desktop, QWidget* parent = nullptr);

    // Shows `a` (a new one when its id is 0) modally; true when it was saved. The absence as saved
    // is then `absence`.
    bool openFor(const Absence& a);
    Absence absence;

    void pickWorker(); // "..."
    void datesChanged(); // the count of days beside the dates
    void save(); // "Записать"

    void activated() override;

private:
    Desktop& desktop;
};

} // namespace app
