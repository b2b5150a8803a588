#pragma once
// Showing a window modally goes through one place, so that tests can act inside the modal loop.
#include <QDialog>
#include <deque>
#include <functional>

namespace ui {

// Shows the window modally and returns its result. While a test has queued actions, the next
// window shown runs the first of them inside its modal loop (the action must close it).
int showModal(QDialog* window);

class ModalScript {
public:
    using Action = std::function<void(QDialog*)>;
    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;
    void then(Action a) { actions.push_back(std::move(a)); }
    std::deque<Action> actions;
    std::vector<QDialog*> shown; // every window shown modally, in order
};

// The hourglass cursor for the life of a scope (long work).
class Hourglass {
public:
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

} // namespace ui
