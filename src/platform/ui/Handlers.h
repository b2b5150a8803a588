#pragma once
// The application's error display: an exception that leaves an event handler (a database error
// above all) is shown with its text in a stop box captioned "Ошибка"; that handler ends and the
// program goes on. Every handler is connected through `on`, so no exception reaches Qt's loop.
#include <QObject>

class QKeyEvent;
class QWidget;
#include <functional>
#include <type_traits>

namespace ui {

// Runs a handler; shows what it throws.
void runHandler(const std::function<void()>& handler);

template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection on(Sender* sender, Signal signal, QObject* context, Handler handler)
{
    return QObject::connect(sender, signal, context, [handler](auto&&... args) {
        runHandler([&] {
            if constexpr (std::is_invocable_v<Handler, decltype(args)...>) handler(args...);
            else handler();
        });
    });
}

// Key-downs of one control go first to a handler (a search box's Enter, a number box's filter); a handler that
// answers true consumes the key, so the control never sees it.
void onKeyDown(QWidget* control, QObject* context, std::function<bool(const QKeyEvent*)> handler);

} // namespace ui
