#pragma once
// What the other windows may ask of the reference lists: a worker, an operation or a nomenclature
// group, picked by the user from its list shown over the asking dialog. Nothing else of the
// reference windows is theirs to use. Each receiver is told the chosen row once, before the list
// closes; nothing when the user closes the list without a choice.
#include <QString>
#include <functional>

namespace app {

class Desktop;

// A worker: the name as the list shows it and the worker's id.
using WorkerReceiver = std::function<void(const QString& name, qint64 id)>;
void pickWorker(Desktop& desktop, WorkerReceiver receiver);

// An operation: its item, its kind of product, its lowest norm price scaled for the work
// window's day off and shift (core/WorkState.h), and the text the dialog shows.
struct PickedOperation {
    qint64 itemId = 0, operationId = 0;
    int productKind = 0;
    double price = 0;
    QString description; // "mark; kind of operation; product kind"
};
using OperationReceiver = std::function<void(const PickedOperation&)>;
// The list opens on `current` (its first row when 0).
void pickOperation(Desktop& desktop, qint64 current, OperationReceiver receiver);

// A nomenclature group in use: its name and id.
using GroupReceiver = std::function<void(const QString& name, qint64 id)>;
void pickGroup(Desktop& desktop, GroupReceiver receiver);

} // namespace app
