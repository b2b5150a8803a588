/*
 * Norm rows of one operation, edited in a grid. OpenFor opens the query on that operation's rows
 * and shows the window modally. Each typed value is parsed, checked and posted at once, with o_id
 * written again. Insert, or Down on the last row, appends a copy of the current row, and Button2
 * deletes the current row unless it is the only one. Closing, by button or by Esc, goes through
 * Button1Click, which writes pending typing and reopens the operations list so figures derived
 * from norms are read again.
 */
#include "Unit22.h"

#include "core/Forms.h"
#include "core/Unit6.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QAbstractItemDelegate>
#include <QKeyEvent>

namespace app {

TForm22::TForm22(Forms& f, QWidget* parent) : ui::Form(parent), forms(f)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    norm.setConnection(&forms.dm().ADO_DB);
    norm.setSql(QStringLiteral("select * from accounts_dep.norm"));
    norm.setUpdateTable(QStringLiteral("accounts_dep.norm"));
    norm.setSort(QStringLiteral("norma"));

    // Each column is right-aligned, 110 wide and editable; only price gets a display mask.
    auto col = [](const char* field, const char* title, const char* mask = "") {
        ui::GridColumn c{QString::fromUtf8(field), QString::fromUtf8(title), Qt::AlignRight | Qt::AlignVCenter};
        c.width = 110;
        c.mask = QString::fromUtf8(mask);
        c.editable = true;
        return c;
    };
    DBGrid1->setColumns({col("norma", "Норматив"), col("price", "Цена", "#0.00#"), col("prize", "Премия, %")});
    DBGrid1->setTitlesBoldCentered(true);
    DBGrid1->setQuery(&norm);
    DBGrid1->setEditable([this](int record, const ui::GridColumn& c, const QString& typed) { DBGrid1Edit(record, c.field, typed); });
    ui::onKeyDown(DBGrid1, this, [this](const QKeyEvent* e) { return DBGrid1KeyDown(e); });

    ui::on(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ui::on(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TForm22::OpenFor(qint64 operation)
{
    operation_ = operation;
    norm.close();
    // The filter is set while the query is closed, so it opens on this operation's rows only.
    norm.setFilter(QStringLiteral("o_id=") + QString::number(operation));
    norm.setFiltered(true);
    norm.open();
    ui::showModal(this);
}

void TForm22::DBGrid1Edit(int record, const QString& field, const QString& typed)
{
    QString t = typed.trimmed();
    QVariant value;
    bool ok = false;
    // A comma is taken as the decimal point: "12,50" becomes "12.50", parsed as 12.5; the allowed
    // range is 0 up to, not including, 1e9.
    if (field == u"price") {
        t.replace(u',', u'.');
        const double v = t.toDouble(&ok);
        ok = ok && v >= 0 && v < 1e9;
        value = v;
    } else {
        // norma and prize must be whole and not negative: "-3" and "2.5" are both refused.
        const int v = t.toInt(&ok);
        ok = ok && v >= 0;
        value = v;
    }
    // A refused value writes nothing, and the row keeps what it had.
    if (!ok) {
        ui::Dialogs::error(field == u"price" ? QStringLiteral("Цена — число не меньше 0, например 12,50.")
                                             : QStringLiteral("Здесь нужно целое число не меньше 0."));
        return;
    }
    // The grid's record is zero-based and recNo one-based: grid row 0 is record 1.
    norm.setRecNo(record + 1);
    norm.edit();
    try {
        norm.fieldByName(field).setValue(value);
        // o_id is written on every post, so the row stays tied to the shown operation.
        norm.fieldByName(QStringLiteral("o_id")).setValue(operation_);
        norm.post();
    } catch (...) {
        norm.cancel();
        throw;
    }
}

bool TForm22::DBGrid1KeyDown(const QKeyEvent* e)
{
    // onLast is also true for an open but empty query, so Down on an empty grid adds the first
    // row.
    const bool onLast = norm.isActive() && (norm.isEmpty() || norm.recNo() == norm.recordCount());
    // Down while a cell is being typed in is left to the grid.
    if (e->key() == Qt::Key_Insert || (e->key() == Qt::Key_Down && onLast && !DBGrid1->isEditing())) {
        AppendRow();
        return true;
    }
    return false;
}

void TForm22::AppendRow()
{
    // With no current row, the new row starts at zeros.
    qint64 norma = 0, prize = 0;
    double price = 0;
    if (norm.isActive() && !norm.isEmpty()) {
        norma = norm.fieldByName(QStringLiteral("norma")).asInteger();
        price = norm.fieldByName(QStringLiteral("price")).asFloat();
        prize = norm.fieldByName(QStringLiteral("prize")).asInteger();
    }
    // The current values are read before append, which moves to a new empty record.
    norm.append();
    try {
        norm.fieldByName(QStringLiteral("o_id")).setValue(operation_);
        norm.fieldByName(QStringLiteral("norma")).setValue(norma);
        norm.fieldByName(QStringLiteral("price")).setValue(price);
        norm.fieldByName(QStringLiteral("prize")).setValue(prize);
        norm.post();
    } catch (...) {
        norm.cancel();
        throw;
    }
}

void TForm22::Button1Click()
{
    // a value still being typed is written first
    DBGrid1->commitTyping();
    db::Query& oper = forms.dm().Oper;
    // Reopening at the same record number keeps the list's cursor where it was.
    if (oper.isActive()) oper.reopenAt(oper.recNo());   // "Цена (min)" and "Нормы (шт.)" show the change
    // QDialog::reject is called directly, since this class's reject() comes back here.
    hide();
    QDialog::reject();
}

void TForm22::Button2Click()
{
    // Requiring more than one row keeps the last row; the query is then read again at the record
    // number it now has.
    if (norm.isActive() && norm.recordCount() > 1) norm.remove();
    norm.reopenAt(norm.recNo());
}

} // namespace app
