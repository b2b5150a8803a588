#include "Unit29.h"

#include "Unit26.h"
#include "core/Forms.h"
#include "core/Unit6.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Handlers.h"

namespace app {

TForm29::TForm29(Forms& f, QWidget* parent) : ui::Form(parent), forms(f)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui::on(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ui::on(Button6, &QPushButton::clicked, this, [this] { reject(); });
}

void TForm29::Button1Click()
{
    // The name is not checked: a group may be saved with an empty one.
    TDataModule6& dm = forms.dm();
    db::Query& groups = forms.form26()->item;
    const QString name = db::sqlQuote(Edit1->text().trimmed());
    const QString excluded = CheckBox1->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (Tag == 1)
        dm.SQL_exec.setText(QStringLiteral("INSERT INTO cmn_classifier.item(s_caption, b_excluded) VALUES('") + name + QStringLiteral("', ")
                            + excluded + QStringLiteral(")"));
    else
        dm.SQL_exec.setText(QStringLiteral("UPDATE cmn_classifier.item SET s_caption='") + name + QStringLiteral("', b_excluded=") + excluded
                            + QStringLiteral(" where id=") + db::sqlNumber(groups.fieldByName(QStringLiteral("id")).asInteger()));
    dm.SQL_exec.execute();
    groups.close();
    groups.open();
    accept();
}

} // namespace app
