/*
 * Edits the norm rows of one operation directly in the grid. openFor filters normRows to that
 * operation's o_id and shows the window. Each typed cell is checked and posted at once by
 * cellEdited, and Insert, or Down on the last row, appends a copy of the current row. Saving
 * finishes any typing and reopens dm.operations so its price and norm columns follow the changes.
 * Esc goes to save as well, so closing the window always saves.
 */
#include "NormRowsWindow.h"

#include "desktop/Desktop.h"
#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QAbstractItemDelegate>
#include <QKeyEvent>

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<NormRowsWindow> registration;

NormRowsWindow::NormRowsWindow(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    normRows.setConnection(&desktop.dm().connection);
    normRows.setSql(QStringLiteral("select * from accounts_dep.norm"));
    normRows.setUpdateTable(QStringLiteral("accounts_dep.norm"));
    // a norm row goes through the server, as every deletion of the reference data
    normRows.setRemoveStatement(QStringLiteral("select accounts_dep.delete_rows('accounts_dep.norm', 'id', array[$1::text])"));
    normRows.setSort(QStringLiteral("norma"));

    // Each column is right-aligned, 110 wide and editable; a mask is given only for the price.
    auto col = [](const char* field, const char* title, const char* mask = "") {
        ui::GridColumn c{QString::fromUtf8(field), QString::fromUtf8(title), Qt::AlignRight | Qt::AlignVCenter};
        c.width = 110;
        c.mask = QString::fromUtf8(mask);
        c.editable = true;
        return c;
    };
    normsGrid->setColumns({col("norma", "Норматив"), col("price", "Цена", "#0.00#"), col("prize", "Премия, %")});
    normsGrid->setTitlesBoldCentered(true);
    normsGrid->setQuery(&normRows);
    // The grid's record index is 0-based; cellEdited adds 1 for setRecNo.
    normsGrid->setEditable([this](int record, const ui::GridColumn& c, const QString& typed) { cellEdited(record, c.field, typed); });
    ui::onKeyDown(normsGrid, this, [this](const QKeyEvent* e) { return gridKeyDown(e); });

    ui::on(saveButton, &QPushButton::clicked, this, [this] { save(); });
    ui::on(deleteButton, &QPushButton::clicked, this, [this] { deleteRow(); });
}

void NormRowsWindow::openFor(qint64 operation)
{
    operation_ = operation;
    normRows.close();
    normRows.setFilter(QStringLiteral("o_id=") + QString::number(operation));
    normRows.setFiltered(true);
    normRows.open();
    ui::showModal(this);
}

// The price accepts a comma: "12,50" becomes "12.50", which is 12.5 and must be at least 0 and
// below 1e9. Norm and bonus must be whole numbers of 0 or more, so "-1", "1.5" and empty text are
// refused with a message and nothing is written.
void NormRowsWindow::cellEdited(int record, const QString& field, const QString& typed)
{
    QString t = typed.trimmed();
    QVariant value;
    bool ok = false;
    if (field == u"price") {
        t.replace(u',', u'.');
        const double v = t.toDouble(&ok);
        ok = ok && v >= 0 && v < 1e9;
        value = v;
    } else {
        const int v = t.toInt(&ok);
        ok = ok && v >= 0;
        value = v;
    }
    if (!ok) {
        ui::Dialogs::error(field == u"price" ? QStringLiteral("Цена — число не меньше 0, например 12,50.")
                                             : QStringLiteral("Здесь нужно целое число не меньше 0."));
        return;
    }
    normRows.setRecNo(record + 1);
    normRows.edit();
    try {
        normRows.fieldByName(field).setValue(value);
        // o_id is written on every post, so no edited row loses its operation.
        normRows.fieldByName(QStringLiteral("o_id")).setValue(operation_);
        normRows.post();
    } catch (...) {
        normRows.cancel();
        throw;
    }
}

bool NormRowsWindow::gridKeyDown(const QKeyEvent* e)
{
    // An empty list also counts as being on the last row.
    const bool onLast = normRows.isActive() && (normRows.isEmpty() || normRows.recNo() == normRows.recordCount());
    // Down appends only while no cell is being edited; returning true consumes the key.
    if (e->key() == Qt::Key_Insert || (e->key() == Qt::Key_Down && onLast && !normsGrid->isEditing())) {
        appendRow();
        return true;
    }
    return false;
}

// Copies norma, price and prize from the current row. With no rows, the new row gets zeros.
void NormRowsWindow::appendRow()
{
    qint64 norma = 0, prize = 0;
    double price = 0;
    if (normRows.isActive() && !normRows.isEmpty()) {
        norma = normRows.fieldByName(QStringLiteral("norma")).asInteger();
        price = normRows.fieldByName(QStringLiteral("price")).asFloat();
        prize = normRows.fieldByName(QStringLiteral("prize")).asInteger();
    }
    normRows.append();
    try {
        normRows.fieldByName(QStringLiteral("o_id")).setValue(operation_);
        normRows.fieldByName(QStringLiteral("norma")).setValue(norma);
        normRows.fieldByName(QStringLiteral("price")).setValue(price);
        normRows.fieldByName(QStringLiteral("prize")).setValue(prize);
        normRows.post();
    } catch (...) {
        normRows.cancel();
        throw;
    }
}

void NormRowsWindow::save()
{
    // a value still being typed is written first
    normsGrid->commitTyping();
    db::Query& oper = desktop.dm().operations;
    // The operations query is reopened at the same row number.
    if (oper.isActive()) oper.reopenAt(oper.recNo()); // "Цена (min)" and "Нормы (шт.)" show the change
    hide();
    // The base reject is called directly because this class's reject calls save, and calling it
    // here would call save again.
    QDialog::reject();
}

void NormRowsWindow::deleteRow()
{
    // The last remaining row is never removed; the list is reopened at the current row number
    // either way.
    if (normRows.isActive() && normRows.recordCount() > 1) normRows.remove();
    normRows.reopenAt(normRows.recNo());
}

} // namespace app
