#pragma once
// The desktop program's owner of what lives as long as the program: the data module, what the
// work window shows, and every window. Each window is created once at start-up, in its rank of the
// start-up order, and found by its type:
//     desktop.window<WorkersList>()->openPicking(...);
// A window joins the start-up from its own source file:
//     static const WindowRegistration<ItemsList> registration(30);
// The work window comes first (rank 0): its creation makes the data module, opens the database and
// makes the login window, which is the program's main window.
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
class ExcelHandle;

class Desktop {
public:
    // How the program ends: QApplication::exit in the program, a recorder in tests.
    using ExitFn = std::function<void(int code)>;

    // Creates every registered window in rank order; the connection string is made from the
    // command-line arguments (database, server, standby).
    explicit Desktop(const QStringList& args, ExitFn exit = {});
    // The same with a ready connection string in place of the one the arguments make
    // (tests point the program at their own cluster this way).
    Desktop(const QString& connectionString, ExitFn exit);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // The one window of type W; null before it is created.
    template <class W>
    W* window() const
    {
        const auto found = byType_.find(std::type_index(typeid(W)));
        return found == byType_.end() ? nullptr : static_cast<W*>(found->second);
    }
    // Creates a window out of the registered order (the work window makes the login window).
    template <class W>
    W* create()
    {
        return static_cast<W*>(adopt(std::type_index(typeid(W)), std::make_unique<W>(*this)));
    }
    // The class names of the windows in the order they were created.
    QStringList creationOrder() const;

    DataModule& dm() { return *dm_; }
    // Made by the work window as its first step.
    void createDataModule();
    // The date, shift and day off the work window shows; the work window keeps it in step.
    WorkState& workState() { return workState_; }
    const WorkState& workState() const { return workState_; }
    // Who logged in, as what, and who decides what they may do.
    Session& session() { return session_; }
    const Session& session() const { return session_; }
    // The spreadsheet the operations list and the reports window share for the life of the program.
    ExcelHandle& sharedWorkbook() { return *sharedWorkbook_; }

    // The command-line arguments, and the connection string that replaces them in tests (empty:
    // made from the arguments).
    const QStringList& arguments() const { return args_; }
    const QString& connectionString() const { return connectionString_; }

    // Ends the program with the code (1: no database, 2: the build is older than the database's,
    // 3: the database is older than the program needs).
    void terminate(int code);
    // The login window is the main window: its closing ends the program.
    void loginClosed();
    bool terminated() const { return terminated_; }
    int exitCode() const { return exitCode_; }

    // The windows that join the start-up, by rank.
    using Factory = std::function<std::unique_ptr<QWidget>(Desktop&)>;
    static void registerWindow(int rank, std::type_index type, Factory make);

private:
    void createWindows();
    QWidget* adopt(std::type_index type, std::unique_ptr<QWidget> window);

    QStringList args_;
    QString connectionString_;
    ExitFn exit_;
    bool terminated_ = false;
    int exitCode_ = 0;
    WorkState workState_;
    Session session_;
    std::unique_ptr<DataModule> dm_;
    std::unique_ptr<ExcelHandle> sharedWorkbook_;
    std::vector<std::unique_ptr<QWidget>> windows_;        // in the order created
    std::unordered_map<std::type_index, QWidget*> byType_;
};

// A window's place in the start-up order, stated in the window's own source file. The window is
// made with its constructor W(Desktop&).
template <class W>
struct WindowRegistration {
    explicit WindowRegistration(int rank)
    {
        Desktop::registerWindow(rank, std::type_index(typeid(W)), [](Desktop& d) -> std::unique_ptr<QWidget> { return std::make_unique<W>(d); });
    }
};

} // namespace app
