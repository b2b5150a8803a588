// Program entry: the windows are created once, in their order, and the login window is shown.
#include "Appearance.h"
#include "Program.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false); // the login window's closing ends the program, see Desktop
    app::setUpApplication(app);
    QStringList args = app.arguments();
    args.removeFirst();
    return app::runProgram(args, [] { return QApplication::exec(); });
}
