#pragma once
// BackupsWindow: "Сервис → Резервные копии", the administrator's, read-only. The backups the
// server's backup tool keeps (pgBackRest, made by the daily timer or ./run backup), the moments the
// database can be restored to, whether the log still reaches the archive, and the repository's last
// verification. Restoring is the server administrator's (the guide; ./run restore for the embedded
// database), never a button here.
#include "ui_BackupsWindow.h"

#include "platform/ui/Window.h"

namespace app {

class Desktop;

class BackupsWindow : public ui::Window, public Ui::BackupsWindow {
    Q_OBJECT
public:
    explicit BackupsWindow(Desktop& desktop, QWidget* parent = nullptr);

    void open(); // from the menu: read, then shown modally
    void refresh(); // "Обновить"

private:
    Desktop& desktop;
};

} // namespace app
