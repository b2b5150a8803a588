#pragma once
// The program's run from start to end: the windows created once, in order, then the message loop.
#include <QStringList>
#include <functional>
#include <memory>

namespace app {

class Desktop;

// Creates every window (the login shows itself), runs the loop and returns the exit code. An
// exception that escapes the creation or the loop outside the guarded steps is shown by the error
// display, and the program ends with 1 instead of vanishing without a word.
int runProgram(const QStringList& args, const std::function<int()>& loop);
// The same with the windows' owner made by the caller (tests point it at their own database).
int runProgram(const std::function<std::unique_ptr<Desktop>()>& makeDesktop, const std::function<int()>& loop);

} // namespace app
