#include "desktop/Desktop.h"

#include "core/DataModule.h"
#include "export/WorkbookWriter.h"

#include <QApplication>
#include <QWidget>

namespace app {

namespace {

std::unordered_map<std::type_index, Desktop::Factory>& registry()
{
    static std::unordered_map<std::type_index, Desktop::Factory> windows;
    return windows;
}

// the program's start-up
Desktop::StartUp& startUp()
{
    static Desktop::StartUp run;
    return run;
}

} // namespace

void Desktop::registerWindow(std::type_index type, Factory make) { registry().emplace(type, std::move(make)); }

void Desktop::registerStartUp(StartUp run) { startUp() = std::move(run); }

Desktop::Desktop(const QStringList& args, ExitFn exit) : args_(args), exit_(std::move(exit)) { start(); }

Desktop::Desktop(const QString& connectionString, ExitFn exit) : connectionString_(connectionString), exit_(std::move(exit)) { start(); }

void Desktop::start()
{
    if (!exit_) exit_ = [](int code) { QApplication::exit(code); };
    sharedWorkbook_ = std::make_unique<WorkbookWriter>();
    if (startUp()) startUp()(*this);
}

QWidget* Desktop::windowOf(std::type_index type)
{
    const auto made = byType_.find(type);
    if (made != byType_.end()) return made->second;
    const auto how = registry().find(type);
    if (how == registry().end()) return nullptr;
    return adopt(type, how->second(*this));
}

QWidget* Desktop::adopt(std::type_index type, std::unique_ptr<QWidget> window)
{
    QWidget* w = window.get();
    windows_.push_back(std::move(window));
    byType_[type] = w;
    return w;
}

QStringList Desktop::creationOrder() const
{
    QStringList names;
    for (const auto& w : windows_) names << QString::fromLatin1(w->metaObject()->className());
    return names;
}

Desktop::~Desktop()
{
    // the windows go in the reverse of their making, before the data module whose queries they show
    while (!windows_.empty()) windows_.pop_back();
    byType_.clear();
}

void Desktop::createDataModule() { dm_ = std::make_unique<DataModule>(); }

void Desktop::terminate(int status)
{
    if (terminated_) return;
    terminated_ = true;
    exitCode_ = status;
    exit_(exitCode_);
}

} // namespace app
