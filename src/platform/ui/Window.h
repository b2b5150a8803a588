#pragma once
// Window: a window of the program. A dialog that runs activated() when it is shown and whenever it
// becomes active again because one of the program's own windows that it opened (through
// showModal) has closed over it. Closing a message box over it, or coming back to it from another
// program, does not run it: that would reset what the user was doing, and a failing activated()
// would show its error box again each time that box closed.
#include "platform/ui/Handlers.h"

#include <QDialog>
#include <QEvent>

namespace ui {

class Window : public QDialog {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr) : QDialog(parent) {}

    virtual void activated() {}

    // One of the program's windows that this one opened has closed: the user is back here.
    void returnedFromChild()
    {
        returning_ = true;
        runActivate();
        returning_ = false;
    }

protected:
    // True while activated runs because a window this one opened has closed, false when the
    // window has just been shown: a dialog puts the focus on its first field only when shown.
    bool returningFromChild() const { return returning_; }

    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::Show) showing_ = true;
        if (e->type() == QEvent::WindowActivate && showing_) {
            showing_ = false;
            runActivate();
        }
        return QDialog::event(e);
    }

private:
    void runActivate()
    {
        if (activating_) return; // a window opened by the handler must not run it again
        activating_ = true;
        runHandler([this] { activated(); });
        activating_ = false;
    }
    bool showing_ = false;
    bool activating_ = false;
    bool returning_ = false;
};

} // namespace ui
