#include "Program.h"

#include "desktop/Desktop.h"
#include "platform/ui/Handlers.h"

#include <memory>

namespace app {

int runProgram(const QStringList& args, const std::function<int()>& loop)
{
    return runProgram([&] { return std::make_unique<Desktop>(args); }, loop);
}

int runProgram(const std::function<std::unique_ptr<Desktop>()>& makeDesktop, const std::function<int()>& loop)
{
    int code = 1;
    bool done = false;
    std::unique_ptr<Desktop> desktop;
    ui::runHandler([&] {
        desktop = makeDesktop();
        if (desktop->terminated()) {   // no database: the message was shown
            code = desktop->exitCode();
            done = true;
            return;
        }
        const int result = loop();
        code = desktop->terminated() ? desktop->exitCode() : result;
        done = true;
    });
    return done ? code : 1;
}

} // namespace app
