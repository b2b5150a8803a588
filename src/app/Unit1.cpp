#include "Unit1.h"

#include "platform/ui/Widgets.h"
#include "core/Forms.h"
#include "Unit23.h"
#include "core/Unit6.h"
#include "core/SchemaVersion.h"
#include "core/VersionGate.h"
#include "core/ConnectionString.h"
#include "reference/Unit3.h"
#include "reference/Unit4.h"
#include "shifts/Unit11.h"
#include "shifts/ShiftRecord.h"
#include "core/DayCell.h"
#include "core/Picking.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "reference/Unit5.h"
#include "reference/Unit8.h"
#include "reference/Unit26.h"
#include "maintenance/ImportCommand.h"
#include "auxwork/Unit25.h"
#include "timesheets/Unit27.h"
#include "timesheets/Unit31.h"
#include "timesheets/Unit19.h"
#include "reports/ReportKit.h"
#include "reports/Unit18.h"
#include "maintenance/TimesheetCheck.h"
#include "reference/CalendarWindow.h"
#include "reports/PaySheetWindow.h"
#include "timesheets/TimesheetT13.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QEvent>

namespace app {

namespace {
const QColor kGreen(0, 0x80, 0);   // the standard green, 0x8000
const QColor kRed(255, 0, 0);

} // namespace

TForm1::TForm1(Forms& f, const QStringList& args, QWidget* parent) : ui::Form(parent), forms(f)
{
    setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    const Qt::Alignment center = Qt::AlignCenter, right = Qt::AlignRight | Qt::AlignVCenter;
    using ui::column;
    DBGrid2->setColumns({
        column("fio", "Фамилия И.О.", 230),
        column("marka", "Марка изделия", 120),
        column("vid", "Операция", 145),
        column("nmn", "Вид", 130),
        column("color", "Цвет", 50, center),
        column("time", "Часы", 45, right),
        column("kol_vo", "Кол-во", 60, right),
        column("brak", "Брак", 45, right),
        column("summa", "Итого (р.)", 80, right),
        column("prize", "Премия (%)", 70, right, false),
        column("ok", "OK", 40, center),
        column("vvod", "Заведен", 150, center),
    });
    DBGrid2->setTitlesBoldCentered(true);
    DBGrid2->setDrawCellHook([this](int r, const ui::GridColumn& c, ui::CellStyle& s) { DBGrid2DrawColumnCell(r, c, s); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(N21);
    connect(Button1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(Button1->mapToGlobal(p)); });

    Timer1 = new QTimer(this);
    Timer1->setInterval(30000);

    ui::on(DateT, &ui::DatePicker::closeUp, this, [this] { DateTChange(); });
    ui::on(DateT, &ui::DatePicker::keyPress, this, [this](int key) { DateTKeyPress(key); });
    ui::on(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    ui::on(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
    ui::on(RadioButton3, &QRadioButton::clicked, this, [this] { RadioButton3Click(); });
    ui::on(RadioButton4, &QRadioButton::clicked, this, [this] { RadioButton4Click(); });
    ui::on(CBox1, &QCheckBox::toggled, this, [this] { CBox1Click(); });
    ui::on(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
    ui::on(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ui::on(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    ui::on(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    ui::on(N21, &QAction::triggered, this, [this] { N21Click(); });
    ui::on(DBGrid2, &ui::DataGrid::recordDoubleClicked, this, [this] { DBGrid2DblClick(); });
    ui::on(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    ui::on(N5, &QAction::triggered, this, [this] { N5Click(); });
    ui::on(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    ui::on(N1, &QAction::triggered, this, [this] { N1Click(); });
    ui::on(N3, &QAction::triggered, this, [this] { N3Click(); });
    ui::on(N4, &QAction::triggered, this, [this] { N4Click(); });
    ui::on(N6, &QAction::triggered, this, [this] { N6Click(); });
    ui::on(N8, &QAction::triggered, this, [this] { N8Click(); });
    ui::on(N10, &QAction::triggered, this, [this] { N10Click(); });
    ui::on(N12, &QAction::triggered, this, [this] { N12Click(); });
    ui::on(N13, &QAction::triggered, this, [this] { N13Click(); });
    ui::on(NCheck, &QAction::triggered, this, [this] { NCheckClick(); });
    ui::on(NCalendar, &QAction::triggered, this, [this] { NCalendarClick(); });
    ui::on(NT13, &QAction::triggered, this, [this] { NT13Click(); });
    ui::on(NPay, &QAction::triggered, this, [this] { NPayClick(); });
    N12->setVisible(maintenance::importMenuShown());
    ui::on(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    ui::on(N9, &QAction::triggered, this, [this] { N9Click(); });
    ui::on(N20, &QAction::triggered, this, [this] { N20Click(); });
    ui::on(N18, &QAction::triggered, this, [this] { N18Click(); });
    ui::on(N17, &QAction::triggered, this, [this] { N17Click(); });
    ui::on(N19, &QAction::triggered, this, [this] { N19Click(); });
    ui::on(N22, &QAction::triggered, this, [this] { N22Click(); });

    FormCreate(args);
}

void TForm1::FormCreate(const QStringList& args)
{
    forms.createDataModule();
    dm = &forms.dm();
    ver.setConnection(&dm->ADO_DB);
    updtOK.setConnection(&dm->ADO_DB);
    updtOK.setText(QStringLiteral("update accounts_dep.smena set ok=:ok where id=:id"));
    updtOK.paramByName(QStringLiteral("ok")).setType(db::ParamType::Text);
    updtOK.paramByName(QStringLiteral("id")).setType(db::ParamType::Integer);
    DBGrid2->setQuery(&dm->Smena1);
    RadioButton1Click();
    Timer1->start();
    int schema = kSchemaVersion;
    try {
        dm->ADO_DB.close();
        dm->ADO_DB.setConnectionString(forms.connectionString_.isEmpty() ? connectionStringFromArgs(args) : forms.connectionString_);
        dm->ADO_DB.open();
        // the standby is connected when a window first reads there
        dm->ADO_Report.setConnectionString(standbyConnectionString(dm->ADO_DB.connectionString()));
        schema = databaseSchemaVersion(dm->ADO_DB);
        if (schema >= kSchemaVersion) forms.createForm23();
    } catch (const std::exception&) {
        ui::Dialogs::show(QStringLiteral("Подключение к БД отсутсвует!!!"), QStringLiteral("Ошибка!"), ui::Icon::Stop);
        Timer1->stop();
        forms.terminate(1);
        close();
        return;
    }
    if (schema < kSchemaVersion) {
        // a database an earlier version made: said plainly now, not as a missing table later
        ui::Dialogs::show(schemaTooOldMessage(schema), QStringLiteral("Ошибка!"), ui::Icon::Stop);
        Timer1->stop();
        forms.terminate(3);
        close();
    }
}

void TForm1::openShiftLists(const QDate& date)
{
    Shown.date = date;
    for (int shift = 1; shift <= 4; ++shift) {
        db::Query& q = dm->shiftList(shift);
        q.paramByName(QStringLiteral("data")).setAsDateTime(QDateTime(date, QTime(0, 0)));
        q.open();
    }
}

void TForm1::FormActivate()
{
    const QDate today = QDate::currentDate();
    DateT->setDate(today);
    dm->Calendar.forget();   // an edit of the calendar, here or on another workstation
    if (dm->Calendar.isDayOff(today)) CBox1->setChecked(true);
    for (int shift = 1; shift <= 4; ++shift) {
        dm->shiftList(shift).close();
        dm->shiftList(shift).setFiltered(false);
    }
    openShiftLists(DateT->date());
}

void TForm1::DateTChange()
{
    ui::Hourglass wait;
    for (int shift = 1; shift <= 4; ++shift) dm->shiftList(shift).close();
    openShiftLists(DateT->date());
    CBox1->setChecked(dm->Calendar.isDayOff(DateT->date()));
    DBGrid2->setFocus();
}

void TForm1::DateTKeyPress(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) DateTChange();
}

void TForm1::RadioButtonClick(int shift)
{
    QRadioButton* buttons[] = {RadioButton1, RadioButton2, RadioButton3, RadioButton4};
    if (!buttons[shift - 1]->isChecked()) return;
    DBGrid2->setQuery(&dm->shiftList(shift));
    for (int n = 1; n <= 4; ++n) {
        // the shown shift's button: green (0x8000) and bold; the others button face, regular
        buttons[n - 1]->setStyleSheet(n == shift ? QStringLiteral("QRadioButton { background-color: #008000; font-weight: bold; padding: 2px 4px; }")
                                                 : QStringLiteral("QRadioButton { font-weight: normal; padding: 2px 4px; }"));
    }
    CurrentShift = shift;
}

void TForm1::CBox1Click()
{
    ui::emphasiseWhenChecked(CBox1, kRed);
    Shown.dayOff = CBox1->isChecked();
}

void TForm1::Button8Click()
{
    ui::Hourglass wait;
    for (int shift = 1; shift <= 4; ++shift) dm->shiftList(shift).close();
    for (int shift = 1; shift <= 4; ++shift) dm->shiftList(shift).open();
}

void TForm1::Button1Click()
{
    CurrentQuery = &dm->shiftList(CurrentShift);
    TForm11* dialog = forms.form11();
    dialog->PrepareNew(DateT->date());
    ui::showModal(dialog);
}

void TForm1::Button2Click()
{
    CurrentQuery = &dm->shiftList(CurrentShift);
    const int rn = CurrentQuery->recNo();
    if (!CurrentQuery->isActive() || CurrentQuery->isEmpty()) return;
    TForm11* dialog = forms.form11();
    dialog->setWindowTitle(QStringLiteral("Изменение данных о позиции (11)"));
    if (dialog->Tag != 3) dialog->Tag = Card::Change;   // 3: a copy in progress
    if (!dialog->FillFromRecord(*CurrentQuery)) return;
    ui::showModal(dialog);
    if (CurrentQuery->isActive() && !CurrentQuery->isEmpty() && rn > 0) CurrentQuery->setRecNo(rn);
}

void TForm1::N21Click()
{
    TForm11* dialog = forms.form11();
    dialog->Tag = 3;
    struct Reset { TForm11* d; ~Reset() { d->Tag = 0; } } reset{dialog};
    Button2Click();
}

void TForm1::Button3Click()
{
    db::Query& list = dm->shiftList(CurrentShift);
    if (!list.isActive() || list.isEmpty() || list.fieldByName(QStringLiteral("id")).isNull()) return;
    if (!ui::Dialogs::ask(QStringLiteral("Удалить позицию из списка?"))) {
        list.reopen();
        return;
    }
    const qint64 id = list.fieldByName(QStringLiteral("id")).asInteger();
    // the day cell of the record's own date: the picker may show a date typed but not yet taken
    const ShiftCell cell{list.fieldByName(QStringLiteral("w_id")).asInteger(), CurrentShift,
                         list.fieldByName(QStringLiteral("data")).asDateTime().date()};
    // the record and its timesheet day go together; the last record of the day empties the cell
    deleteRecord(dm->ADO_DB, id, cell);
    list.reopen();
}

void TForm1::DBGrid2DblClick()
{
    if (LoginWord == u"brigade") return;   // the foremen may not accept records
    CurrentQuery = &dm->shiftList(CurrentShift);
    if (!CurrentQuery->isActive() || CurrentQuery->isEmpty()) return;
    const QString ok = CurrentQuery->fieldByName(QStringLiteral("ok")).asString().trimmed();
    updtOK.paramByName(QStringLiteral("ok")).setAsString(ok == u"да" || ok == u"ok" ? QStringLiteral("no") : QStringLiteral("ok"));
    updtOK.paramByName(QStringLiteral("id")).setAsInteger(CurrentQuery->fieldByName(QStringLiteral("id")).asInteger());
    updtOK.execute();
    CurrentQuery->reopenAt(CurrentQuery->recNo());
}

void TForm1::DBGrid2DrawColumnCell(int record, const ui::GridColumn& column, ui::CellStyle& style)
{
    if (column.field != u"ok") return;
    db::Query* q = DBGrid2->query();
    const QString ok = q->text(record, q->fieldIndex(QStringLiteral("ok"))).trimmed();
    style.bold = true;
    style.text = (ok == u"ok" || ok == u"да") ? kGreen : kRed;
}

void TForm1::Timer1Timer()
{
    // A check nobody asked for: while the server cannot be reached it says nothing and tries again
    // at the next tick. The user's next action says it once, instead of a message box piling up
    // every 30 seconds in front of an empty chair.
    try {
        CheckBuildVersion();
        dm->Calendar.forget();   // an edit of the calendar on another workstation is read at the next question
    } catch (const db::DbError&) {
    }
}

void TForm1::CheckBuildVersion()
{
    if (gateRunning_) return;   // the 30-second timer may fire while the gate's message is open
    gateRunning_ = true;
    struct Done { bool& flag; ~Done() { flag = false; } } done{gateRunning_};
    const BuildStamp stamp = currentBuildStamp();
    BuildDate = stamp.date;
    BuildTime = stamp.time;
    if (checkBuildVersion(ver, stamp, dm->DecimalDelimiter) == GateOutcome::BuildOlder) {
        forms.form23()->Timer1->start();
        ui::Dialogs::show(QStringLiteral("Версия программы не соответсвует БД! Запустите программу через 5 мин."),
                          QStringLiteral("Ошибка"), ui::Icon::Stop);
        forms.terminate(2);
    }
}

void TForm1::Button4Click() { reject(); }

void TForm1::N1Click() { forms.form5()->OpenMaintenance(); }

void TForm1::N3Click() { forms.form3()->OpenMaintenance(); }

void TForm1::N4Click() { forms.form4()->OpenMaintenance(); }

void TForm1::N6Click() { forms.form8()->OpenMaintenance(); }

void TForm1::N8Click() { forms.form26()->OpenMaintenance(); }

void TForm1::N13Click() { forms.form19()->OpenFor(DateT->date()); }
void TForm1::N10Click()
{
    const ReportPeriod last = defaultReportPeriod(QDate::currentDate());
    forms.form18()->Open(last.from, last.to);
}

void TForm1::NCheckClick() { forms.formCheck()->OpenFor(DateT->date()); }

void TForm1::NCalendarClick() { forms.formCalendar()->OpenFor(DateT->date()); }

void TForm1::NT13Click() { forms.formT13()->OpenFor(DateT->date()); }

void TForm1::NPayClick() { forms.formPay()->OpenFor(QDate::currentDate()); }

void TForm1::N12Click() { maintenance::runImport(dm->ADO_DB, Label1, {Timer1}); }
void TForm1::Button5Click() { forms.form25()->OpenFor(DateT->date()); }
void TForm1::N9Click() { forms.form27()->OpenMode(9); }
void TForm1::N20Click() { forms.form27()->OpenMode(14); }
void TForm1::N18Click() { forms.form27()->OpenMode(15); }
void TForm1::N17Click() { forms.form27()->OpenMode(17); }
void TForm1::N19Click() { forms.form31()->OpenMode(7778); }
void TForm1::N22Click() { forms.form31()->OpenMode(7777); }

} // namespace app
