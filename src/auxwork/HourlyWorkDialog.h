#pragma once
// HourlyWorkDialog: the entry dialog of one hourly-paid work of the journal's date. The journal
// prepares it (Card::New a new work, Card::Change a change of the journal's current row); it prices
// the hour, writes the work and keeps the worker's timesheet day cells right (core/HourlyWork.h).
#include "platform/db/Query.h"
#include "ui_HourlyWorkDialog.h"

#include "desktop/Modes.h"
#include "platform/ui/Window.h"

#include <QDialog>
#include <optional>

namespace app {

class Desktop;

class HourlyWorkDialog : public ui::Window, public Ui::HourlyWorkDialog {
    Q_OBJECT
public:
    HourlyWorkDialog(Desktop& desktop, QWidget* parent = nullptr);

    Card mode = Card::New; // as the opener chose

    db::Query kinds; // the kinds 7777 and 7778 with their norm price of one hour
    qint64 workerId = 0; // accounts_dep.person.id; 0: none chosen
    qint64 groupId = 0; // cmn_classifier.item.id; 0: none chosen

    // Opens type_work and fills the kinds (the journal does it before showing the dialog), and
    // closes it afterwards.
    void openKinds();
    void closeKinds();

    void pickWorker(); // pick the worker
    void pickGroup(); // pick the group
    void kindChosen(); // the chosen kind's norm price
    void hoursChanged(); // hours typed: the amount
    void save(); // save

    // The hour's price the save would write, exactly, as statement text: the chosen kind's norm
    // price with the journal's day off and this dialog's night; nothing when no kind's price is shown.
    std::optional<QString> hourPrice() const;

private:
    QString normPrice() const; // the chosen kind's norm price as read; empty when none is chosen
    Desktop& desktop;
};

// The kinds of hourly work with their norm price (and the price times :cnt).
extern const QStringList kindsSql;

} // namespace app
