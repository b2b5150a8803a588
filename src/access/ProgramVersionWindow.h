#pragma once
// ProgramVersionWindow: "Сервис → Версия программы", the administrator's. The build stamp the
// database keeps (a workstation with an older build stops at its version gate), this program's
// build, and the builds the persons' logins have run. The stamp is raised by an administrator's
// login of a newer build; here he may set it to a build of the list, lower too (a wrong stamp
// undone), and nobody else may.
#include "ui_ProgramVersionWindow.h"

#include "platform/ui/Window.h"

namespace app {

class Desktop;

class ProgramVersionWindow : public ui::Window, public Ui::ProgramVersionWindow {
    Q_OBJECT
public:
    explicit ProgramVersionWindow(Desktop& desktop, QWidget* parent = nullptr);

    void open(); // from the menu: read, then shown modally
    void refresh();
    void setFromChosen(); // "Пускать не старше выбранной"

private:
    Desktop& desktop;
};

// A build stamp for people: "14.12.2026 09:30:05".
QString buildStampText(int date, int time);

} // namespace app
