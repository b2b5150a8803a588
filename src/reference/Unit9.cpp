#include "Unit9.h"

#include "core/Forms.h"
#include "core/Unit6.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"

#include <QEvent>

namespace app {

TForm9::TForm9(Forms& f, QWidget* parent) : ui::Form(parent), forms(f)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui::on(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ui::on(Button2, &QPushButton::clicked, this, [this] { reject(); });
}

void TForm9::FormActivate() { Edit1->setFocus(); }

void TForm9::Button1Click()
{
    TDataModule6& dm = forms.dm();
    db::Query& kinds = dm.Vid_oper;
    const QString name = Edit1->text().trimmed();
    if (name.isEmpty()) {
        ui::Dialogs::error(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    QString statement = QStringLiteral("select count(*) as cnt from accounts_dep.vid_oper where upper(vid)='") + db::sqlQuote(name.toUpper());
    if (Tag == 1) statement += u'\'';
    else statement += QStringLiteral("' and id<>") + db::sqlNumber(kinds.fieldByName(QStringLiteral("id")).asInteger());
    if (dm.CheckDuplicate(statement, QStringLiteral("Такая операция уже заведена!"))) return;

    const int rn = kinds.recNo();
    if (Tag == 1) kinds.append();
    else kinds.edit();
    try {
        kinds.fieldByName(QStringLiteral("vid")).setAsString(name);
        kinds.post();
    } catch (...) {
        kinds.cancel();   // a refused post leaves the list as it was
        throw;
    }
    kinds.close();
    kinds.open();
    if (kinds.recordCount() > 0 && rn > 0) kinds.setRecNo(rn);
    accept();
}

} // namespace app
