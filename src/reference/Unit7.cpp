#include "Unit7.h"

#include "core/Forms.h"
#include "core/Unit6.h"
#include "core/Picking.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"

#include <QEvent>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace app {

TForm7::TForm7(Forms& f, QWidget* parent) : ui::Form(parent), forms(f)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Edit2->setDigits(9, 6);   // boxes per piece: numeric(15,6)
    item.setConnection(&forms.dm().ADO_DB);
    item.setSql(QStringLiteral("select * from cmn_classifier.item order by s_caption"));
    item.setFilter(QStringLiteral("id_level=2 and b_excluded=0"));
    item.setFiltered(true);

    ui::on(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ui::on(Button2, &QPushButton::clicked, this, [this] { reject(); });
}

void TForm7::OpenGroups()
{
    item.close();
    item.open();
    cb_item->fill(item, QStringLiteral("id"), QStringLiteral("s_caption"));
}

void TForm7::CloseGroups()
{
    item.close();
    cb_item->clearRows();
}

void TForm7::FormActivate() { Edit1->setFocus(); }

void TForm7::Button1Click()
{
    TDataModule6& dm = forms.dm();
    const QString mark = Edit1->text().trimmed();
    const QString boxes = Edit2->text().trimmed();
    // A group key of 0 is refused; a list with no key at all passes, and a new item then goes to
    // the group shown or, with none shown, to the first group by name.
    const QVariant key = cb_item->keyValue();
    const bool boxesGiven = boxes.contains(QRegularExpression(QStringLiteral("[0-9]")));
    if (mark.isEmpty() || !boxesGiven || (key.isValid() && key.toLongLong() == 0)) {
        ui::Dialogs::error(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    // The number goes into both statements with a point, the only decimal separator statement
    // text knows (a "," from the version row's delimiter made every change of a fraction fail).
    // The box takes digits and one point as typed; text put there otherwise (pasted around the
    // box's rule, or by the program) is read the same way, and never goes into the statement as it stands.
    const std::optional<QString> massa = db::sqlTypedNumber(boxes, 9, 6);
    if (!massa) {
        ui::Dialogs::error(QStringLiteral("Коробки: нужно число, до 9 цифр до точки и до 6 после!"));
        return;
    }
    QString statement = QStringLiteral("select count(*) as cnt from accounts_dep.izdel where upper(marka)='") + db::sqlQuote(mark.toUpper());
    db::Query& items = dm.Izdel;
    if (Tag == Card::New) statement += u'\'';
    else statement += QStringLiteral("'and id<>") + db::sqlNumber(ItemId);
    if (dm.CheckDuplicate(statement, QStringLiteral("Такая марка изделия уже заведена!"))) return;

    if (Tag == Card::New) {
        qint64 group = 0;
        if (cb_item->currentIndex() >= 0) group = cb_item->currentData().toLongLong();
        else if (item.isActive() && !item.isEmpty()) { item.first(); group = item.fieldByName(QStringLiteral("id")).asInteger(); }
        dm.SQL_exec.setText(QStringLiteral("INSERT INTO cmn_gds_and_srv.gds_and_srv(s_caption, s_description, id_msm_bs, massa, id_class_item)VALUES('")
                            + db::sqlQuote(mark) + QStringLiteral("', '', 6, ") + *massa + QStringLiteral(",") + db::sqlNumber(group)
                            + QStringLiteral(")"));
    }
    else
        dm.SQL_exec.setText(QStringLiteral("UPDATE cmn_gds_and_srv.gds_and_srv SET s_caption='") + db::sqlQuote(mark)
                            + QStringLiteral("', s_description='', id_msm_bs=6, massa=") + *massa
                            + QStringLiteral(", id_class_item=") + db::sqlNumber(key.toLongLong()) + QStringLiteral(" where id=")
                            + db::sqlNumber(ItemId));
    dm.SQL_exec.execute();
    items.close();
    items.open();
    accept();
}

} // namespace app
