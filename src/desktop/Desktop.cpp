#include "desktop/Desktop.h"

#include "core/DataModule.h"
#include "excel/Excel.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

namespace app {

namespace {

struct Registered {
    int rank;
    std::type_index type;
    Desktop::Factory make;
};

std::vector<Registered>& registry()
{
    static std::vector<Registered> windows;
    return windows;
}

} // namespace

void Desktop::registerWindow(int rank, std::type_index type, Factory make)
{
    registry().push_back({rank, type, std::move(make)});
}

Desktop::Desktop(const QStringList& args, ExitFn exit) : args_(args), exit_(std::move(exit)) { createWindows(); }

Desktop::Desktop(const QString& connectionString, ExitFn exit) : connectionString_(connectionString), exit_(std::move(exit))
{
    createWindows();
}

void Desktop::createWindows()
{
    if (!exit_) exit_ = [](int code) { QApplication::exit(code); };
    sharedWorkbook_ = std::make_unique<ExcelHandle>();
    std::vector<Registered> order = registry();
    std::stable_sort(order.begin(), order.end(), [](const Registered& a, const Registered& b) { return a.rank < b.rank; });
    for (const Registered& r : order) {
        if (byType_.count(r.type)) continue;   // created out of order by a window before it
        adopt(r.type, r.make(*this));
    }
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

void Desktop::loginClosed()
{
    if (!terminated_) exit_(0);
}

void Desktop::terminate(int code)
{
    if (terminated_) return;
    terminated_ = true;
    exitCode_ = code;
    exit_(code);
}

} // namespace app
