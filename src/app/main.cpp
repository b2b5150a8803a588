// Program entry: the windows are created once, in their order, and the login window is shown.
#include "core/Forms.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);   // the login window's closing ends the program, see Forms
    QStringList args = app.arguments();
    args.removeFirst();
    app::Forms forms(args);
    if (forms.terminated()) return forms.exitCode();   // no database: the message was shown
    const int code = app.exec();
    return forms.terminated() ? forms.exitCode() : code;
}
