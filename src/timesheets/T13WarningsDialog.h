#pragma once
// T13WarningsDialog: before the time sheet Т-13 is shown, written or issued, what the clerk should
// look at, worker by worker (with his personnel number) and day: hours on a day of an absence, more
// hours than the norm on a shortened day, a shift crossing midnight into or out of a day off, hours
// before hiring or after dismissal (core/T13.h, t13Warnings). "Исправить" goes back to fix them,
// "Оставить как есть" goes on with the days as they are written.
#include "core/T13.h"
#include "ui_T13WarningsDialog.h"

#include "platform/ui/Window.h"

#include <vector>

namespace app {

class Desktop;

class T13WarningsDialog : public ui::Window, public Ui::T13WarningsDialog {
    Q_OBJECT
public:
    T13WarningsDialog(Desktop& desktop, QWidget* parent = nullptr);

    // Lists them and asks: true to go on as they are, false to fix them first. True at once for none.
    bool keepAsTheyAre(const std::vector<T13Warning>& warnings, const QString& month);
};

} // namespace app
