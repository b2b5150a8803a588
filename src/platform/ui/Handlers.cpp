#include "Handlers.h"

#include "Dialogs.h"
#include "platform/db/DbError.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace ui {

void runHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const db::DbError& e) {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        Dialogs::error(e.message());
    } catch (const std::exception& e) {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        Dialogs::error(QString::fromUtf8(e.what()));
    } catch (...) {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        Dialogs::error(QString());
    }
}

namespace {
class KeyDownFilter : public QObject {
public:
    KeyDownFilter(QObject* parent, std::function<bool(const QKeyEvent*)> h) : QObject(parent), handler_(std::move(h)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return false;
        bool consumed = false;
        runHandler([&] { consumed = handler_(static_cast<QKeyEvent*>(e)); });
        return consumed;
    }

private:
    std::function<bool(const QKeyEvent*)> handler_;
};
} // namespace

void onKeyDown(QWidget* control, QObject* context, std::function<bool(const QKeyEvent*)> handler)
{
    control->installEventFilter(new KeyDownFilter(context, std::move(handler)));
}

} // namespace ui
