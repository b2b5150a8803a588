#include "Program.h"

#include "core/Forms.h"
#include "platform/ui/Handlers.h"

#include <memory>

namespace app {

int runProgram(const QStringList& args, const std::function<int()>& loop)
{
    return runProgram([&] { return std::make_unique<Forms>(args); }, loop);
}

int runProgram(const std::function<std::unique_ptr<Forms>()>& makeForms, const std::function<int()>& loop)
{
    int code = 1;
    bool done = false;
    std::unique_ptr<Forms> forms;
    ui::runHandler([&] {
        forms = makeForms();
        if (forms->terminated()) {   // no database: the message was shown
            code = forms->exitCode();
            done = true;
            return;
        }
        const int result = loop();
        code = forms->terminated() ? forms->exitCode() : result;
        done = true;
    });
    return done ? code : 1;
}

} // namespace app
