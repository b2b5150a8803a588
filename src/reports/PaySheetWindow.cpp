#include "PaySheetWindow.h"

#include "PaySheet.h"
#include "core/Forms.h"
#include "core/Period.h"
#include "core/Unit6.h"
#include "platform/db/Format.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Widgets.h"

namespace app {

TFormPay::TFormPay(Forms& f, QWidget* parent) : ui::Form(parent), forms(f)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ComboBox2->addItems(timesheetYears(QDate::currentDate()));
    Pay.setConnection(&forms.dm().ADO_DB);
    forms.dm().readOnStandby(this, {&Pay});
    Pay.setSql(paySheetStatement());
    layOutPaySheet(QuickRep1, Pay, &shownTitle_);

    ui::on(ComboBox1, &QComboBox::activated, this, [this] { Label7->clear(); });
    ui::on(ComboBox2, &QComboBox::activated, this, [this] { Label7->clear(); });
    ui::on(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ui::on(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    ui::on(Button4, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormPay::OpenFor(const QDate& today)
{
    const QDate last = today.addMonths(-1);
    ComboBox1->setCurrentIndex(last.month() - 1);
    ui::chooseYear(ComboBox2, timesheetYears(QDate::currentDate()), last.year());
    Label7->clear();
    ui::showModal(this);
    Pay.close();
}

QString TFormPay::title() const { return QStringLiteral("Ведомость за %1 %2 г.").arg(ComboBox1->currentText()).arg(year()); }

void TFormPay::readMonth()
{
    ui::Hourglass wait;
    const QDate first(year(), month(), 1);
    Pay.close();
    setPayPeriod(Pay, first, first.addMonths(1));
    Pay.open();
    double total = 0;
    for (int r = 0; r < Pay.recordCount(); ++r) total += Pay.value(r, Pay.fieldIndex(QStringLiteral("total"))).toDouble();
    Label7->setText(QStringLiteral("Работников: %1, начислено: %2 (без р/к %3).")
                        .arg(Pay.recordCount())
                        .arg(db::formatMask(total, QStringLiteral("#0.00")), withoutCoefficient(total)));
}

void TFormPay::prepareSheet()
{
    ui::Hourglass wait;
    shownTitle_ = title();
    QuickRep1.title = shownTitle_;
    QuickRep1.prepare();
}

void TFormPay::Button1Click()
{
    readMonth();
    prepareSheet();
    QuickRep1.preview(this);
}

void TFormPay::Button2Click()
{
    readMonth();
    excel.setName(title());
    if (ExcelOpen(QString(), excel) == -1) return;
    ExcelSetVisible(false, excel);
    {
        ui::Hourglass wait;
        writePaySheet(*excel.workbook(), Pay, title());
    }
    ExcelSetVisible(true, excel);
}

} // namespace app
