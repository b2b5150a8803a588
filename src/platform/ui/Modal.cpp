#include "Modal.h"

#include "platform/ui/Window.h"

#include <QApplication>
#include <QPointer>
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
    // The window this one is opened over: the user comes back to it when this one closes.
    QPointer<QWidget> opener = QApplication::activeWindow();
    const int result = window->exec();
    if (auto* back = qobject_cast<Window*>(opener.data()); back && back != window && back->isVisible()) back->returnedFromChild();
    return result;
}

Hourglass::Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
Hourglass::~Hourglass() { QApplication::restoreOverrideCursor(); }

} // namespace ui
