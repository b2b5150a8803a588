#pragma once
// ShiftClockWindow: the plant's shift clock ("Сервис → Смены", the administrator's): when shifts 1–3
// begin and end, and overtime's when it has a clock of its own; beside each shift the night hours a
// full shift holds. "Записать" keeps the clock for every workstation in one transaction. The time
// sheet Т-13 codes the night part of a day's hours by it (core/ShiftClock.h).
#include "core/ShiftClock.h"
#include "ui_ShiftClockWindow.h"

#include "platform/ui/Window.h"

#include <QLineEdit>
#include <optional>

namespace app {

class Desktop;

class ShiftClockWindow : public ui::Window, public Ui::ShiftClockWindow {
    Q_OBJECT
public:
    ShiftClockWindow(Desktop& desktop, QWidget* parent = nullptr);

    // The clock kept, shown modally.
    void openClock();

    void clockEdited(); // the night hours beside each shift again
    void save(); // "Записать"

    // The clock as typed; nothing (and `why` says what) when a time is not one.
    std::optional<ShiftClock> typedClock(QString* why) const;

private:
    void showClock(const ShiftClock& c);
    Desktop& desktop;
};

} // namespace app
