#include "Modal.h"

#include <QApplication>
#include <QTimer>

namespace ui {

namespace {
ModalScript* script = nullptr;
}

ModalScript::ModalScript() { script = this; }
ModalScript::~ModalScript()
{
    if (script == this) script = nullptr;
}

int showModal(QDialog* window)
{
    if (script) {
        script->shown.push_back(window);
        if (!script->actions.empty()) {
            ModalScript::Action action = std::move(script->actions.front());
            script->actions.pop_front();
            QTimer::singleShot(0, window, [window, action] { action(window); });
        }
    }
    return window->exec();
}

Hourglass::Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
Hourglass::~Hourglass() { QApplication::restoreOverrideCursor(); }

} // namespace ui
