#include "Handlers.h"

#include "Dialogs.h"
#include "platform/db/DbError.h"

#include <QApplication>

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

} // namespace ui
