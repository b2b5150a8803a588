#pragma once
// The program's run from start to end: the start-up (the database opened and checked, the first
// windows made), then the message loop, and how it ends.
#include <QStringList>
#include <functional>
#include <memory>

namespace app {

class Desktop;

// How the program ends, as its exit status tells a script that started it.
enum class ExitCode {
    Normal = 0, // the user ended it
    NoDatabase = 1, // no connection to the database
    BuildOlder = 2, // this build is older than the one the database expects
    DatabaseOlder = 3, // the database is older than the program needs: upgrade it first
};

// Ends the program with the code (once; a second end changes nothing).
void exitProgram(Desktop& desktop, ExitCode code);

// The start-up, run as the windows' owner is made (Program.cpp registers it with the owner):
//   1. the data module;
//   2. the connection string: the one the owner was given, or the command line's (a value the
//      command line may not carry ends the program: NoDatabase);
//   3. the connection, first through the version gate's login (connectToServer);
//   4. the schema: a database older than this program ends it (DatabaseOlder); no connection, or
//      a database not upgraded for logins by name, ends it too (NoDatabase);
//   5. the login window, the program's main window, shown; the work window behind it, on the open
//      connection, until someone logs in.
// Every end is said in a stop box captioned "Ошибка!" first.
void startUp(Desktop& desktop);

// Creates the windows' owner (the start-up runs), runs the loop and returns the exit code. An
// exception that escapes the start-up or the loop outside the guarded steps is shown by the error
// display, and the program ends with 1 instead of vanishing without a word.
int runProgram(const QStringList& args, const std::function<int()>& loop);
// The same with the windows' owner made by the caller (tests point it at their own database).
int runProgram(const std::function<std::unique_ptr<Desktop>()>& makeDesktop, const std::function<int()>& loop);

} // namespace app
