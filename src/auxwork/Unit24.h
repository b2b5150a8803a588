#pragma once
// TForm24: the entry dialog of one hourly-paid work of the journal's date. The journal prepares it
// (Tag 0 a new work, 1 a change of the journal's current row); it prices the hour, writes the work
// and keeps the worker's timesheet day cells right.
#include "platform/db/Query.h"
#include "ui_Unit24.h"

#include "platform/ui/Form.h"

#include <QDialog>
#include <optional>

namespace app {

class Forms;

namespace Entry {
constexpr int New = 0;
constexpr int Change = 1;
} // namespace Entry

class TForm24 : public ui::Form, public Ui::TForm24 {
    Q_OBJECT
public:
    TForm24(Forms& forms, QWidget* parent = nullptr);

    db::Query type_work;       // the kinds 7777 and 7778 with their norm price of one hour
    qint64 WorkerId = 0;       // accounts_dep.person.id; 0: none chosen
    qint64 GroupId = 0;        // cmn_classifier.item.id; 0: none chosen

    // Opens type_work and fills the kinds (the journal does it before showing the dialog), and
    // closes it afterwards.
    void OpenKinds();
    void CloseKinds();

    void Button3Click();       // pick the worker
    void Button4Click();       // pick the group
    void cb_type_workChange(); // the chosen kind's norm price
    void Edit6Change();        // hours typed: the amount
    void Button1Click();       // save

    // The hour's price the save would write, exactly, as statement text: the chosen kind's norm
    // price with the journal's day off and this dialog's night; nothing when no kind's price is shown.
    std::optional<QString> HourPrice() const;

private:
    QString normPrice() const;   // the chosen kind's norm price as read; empty when none is chosen
    Forms& forms;
};

// The kinds of hourly work with their norm price (and the price times :cnt).
extern const QStringList typeWorkSql;

} // namespace app
