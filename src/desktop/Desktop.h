#pragma once
// The desktop program's owner of what lives as long as the program: the data module, what the
// work window shows, and every window. Each window is made once, when it is first asked for, and
// found by its type:
//     desktop.window<WorkersList>()->openPicking(...);
// A window says how it is made from its own source file:
//     static const WindowRegistration<ItemsList> registration;
// Made, the owner runs the program's start-up (app/Program.cpp): the data module, the database
// opened and checked, then the login window, the program's main window, and the work window.
#include "core/Access.h"
#include "core/WorkState.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

class QWidget;

namespace app {

class DataModule;
class WorkbookWriter;

class Desktop {
public:
    // How the program ends: QApplication::exit in the program, a recorder in tests.
    using ExitFn = std::function<void(int code)>;

    // Runs the start-up; the connection string is made from the command-line arguments
    // (database, server, standby).
    explicit Desktop(const QStringList& args, ExitFn exit = {});
    // The same with a ready connection string in place of the one the arguments make
    // (tests point the program at their own cluster this way).
    Desktop(const QString& connectionString, ExitFn exit);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // The one window of type W, made now when it is first asked for; null for a type that is no
    // registered window.
    template <class W>
    W* window()
    {
        return static_cast<W*>(windowOf(std::type_index(typeid(W))));
    }
    // Makes a window that is not registered (the start-up makes the login window).
    template <class W>
    W* create()
    {
        return static_cast<W*>(adopt(std::type_index(typeid(W)), std::make_unique<W>(*this)));
    }
    // The class names of the windows in the order they were made.
    QStringList creationOrder() const;

    DataModule& dm() { return *dm_; }
    // Made by the start-up as its first step.
    void createDataModule();
    // The date, shift and day off the work window shows; the work window keeps it in step.
    WorkState& workState() { return workState_; }
    const WorkState& workState() const { return workState_; }
    // Who logged in, as what, and who decides what they may do.
    Session& session() { return session_; }
    const Session& session() const { return session_; }
    // The spreadsheet the operations list and the reports window share for the life of the program.
    WorkbookWriter& sharedWorkbook() { return *sharedWorkbook_; }

    // The command-line arguments, and the connection string that replaces them in tests (empty:
    // made from the arguments).
    const QStringList& arguments() const { return args_; }
    const QString& connectionString() const { return connectionString_; }

    // Ends the program with the exit status (app::ExitCode, app/Program.h); once: a second end
    // changes nothing.
    void terminate(int status);
    bool terminated() const { return terminated_; }
    int exitCode() const { return exitCode_; }

    // How each window is made.
    using Factory = std::function<std::unique_ptr<QWidget>(Desktop&)>;
    static void registerWindow(std::type_index type, Factory make);
    // What runs as the owner is made: the program's start-up.
    using StartUp = std::function<void(Desktop&)>;
    static void registerStartUp(StartUp startUp);

private:
    void start();
    QWidget* windowOf(std::type_index type);
    QWidget* adopt(std::type_index type, std::unique_ptr<QWidget> window);

    QStringList args_;
    QString connectionString_;
    ExitFn exit_;
    bool terminated_ = false;
    int exitCode_ = 0;
    WorkState workState_;
    Session session_;
    std::unique_ptr<DataModule> dm_;
    std::unique_ptr<WorkbookWriter> sharedWorkbook_;
    std::vector<std::unique_ptr<QWidget>> windows_; // in the order created
    std::unordered_map<std::type_index, QWidget*> byType_;
};

// How a window is made, stated in the window's own source file: with its constructor W(Desktop&),
// when it is first asked for.
template <class W>
struct WindowRegistration {
    WindowRegistration()
    {
        Desktop::registerWindow(std::type_index(typeid(W)), [](Desktop& d) -> std::unique_ptr<QWidget> { return std::make_unique<W>(d); });
    }
};

} // namespace app
