#include "reference/Pickers.h"

#include "desktop/Desktop.h"
#include "reference/GroupsList.h"
#include "reference/OperationsList.h"
#include "reference/WorkersList.h"

namespace app {

void pickWorker(Desktop& desktop, WorkerReceiver receiver) { desktop.window<WorkersList>()->openPicking(std::move(receiver)); }

void pickOperation(Desktop& desktop, qint64 current, OperationReceiver receiver)
{
    desktop.window<OperationsList>()->openPicking(current, std::move(receiver));
}

void pickGroup(Desktop& desktop, GroupReceiver receiver) { desktop.window<GroupsList>()->openPicking(std::move(receiver)); }

} // namespace app
