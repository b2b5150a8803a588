/*
 * Runs the TForm18 reports window. The period comes from DTPicker1 and DTPicker2 and the product
 * kind from RadioGroup1. Four buttons each preview a printed report held by its own form, got from
 * forms, and another button exports XLS_Rep to a spreadsheet through the Excel handle. showReport
 * closes the chosen query, sets the period and kind, opens it whole under an hourglass, sets the
 * title and previews the report. A guard closes the query however the preview ends. Button6Click
 * reads XLS_Rep the same way and writes a heading row, then one row per record, before showing the
 * workbook.
 */
#include "Unit18.h"

#include "ReportKit.h"
#include "Unit16.h"
#include "Unit17.h"
#include "Unit20.h"
#include "Unit21.h"
#include "core/Forms.h"
#include "core/Unit6.h"
#include "platform/db/Format.h"
#include "platform/report/Report.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

namespace app {

namespace sql {
// Sums the good quantity (kol_vo minus brak) per product, colour, operation and kind of operation,
// for records with data1 ≤ date < data2. The mass is the product's massa times that quantity, and
// rows are sorted by product nom.
const QStringList XLS_Rep = {
    QStringLiteral("select sum(smena.kol_vo-smena.brak)::numeric as kolvo, vid_oper.vid,"),
    QStringLiteral("izdel.nom, oper.naimen, color,izdel.massa*sum(smena.kol_vo-smena.brak) as mass "),
    QStringLiteral("from accounts_dep.smena,accounts_dep.izdel,accounts_dep.vid_oper, accounts_dep.oper where izdel.id=smena.i_id and vid_oper.id=oper.vid"),
    QStringLiteral("and oper.id=smena.o_id and smena.data<:data2 and smena.data>=:data1 "),
    QStringLiteral("group by izdel.nom,color, oper.naimen, vid_oper.vid, izdel.massa order by izdel.nom"),
};
} // namespace sql

namespace {

// Closes a report's query however the preview ends.
class ClosesQuery {
public:
    // The guard holds the query by reference, so the query must outlive it; copying is deleted so
    // that no copy can close the query twice.
    explicit ClosesQuery(db::Query& q) : q_(q) {}
    ~ClosesQuery() { q_.close(); }
    ClosesQuery(const ClosesQuery&) = delete;
    ClosesQuery& operator=(const ClosesQuery&) = delete;

private:
    db::Query& q_;
};

} // namespace

TForm18::TForm18(Forms& f, QWidget* parent) : ui::Form(parent), forms(f)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The product kind starts at the first choice, and Open leaves it as the user last set it.
    RadioGroup1->setItemIndex(0);
    Excel.setName(QStringLiteral("Выпуск продукции"));

    XLS_Rep.setConnection(&forms.dm().ADO_DB);
    forms.dm().readOnStandby(this, {&XLS_Rep});
    forms.dm().Reports.showStatusIn(this, LabelStandby);
    XLS_Rep.setSqlLines(sql::XLS_Rep);
    XLS_Rep.paramByName(QStringLiteral("data1")).setType(db::ParamType::DateTime);
    // Both bounds are date-times, with data1 inclusive and data2 exclusive in the statement.
    XLS_Rep.paramByName(QStringLiteral("data2")).setType(db::ParamType::DateTime);

    ui::on(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    ui::on(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    ui::on(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ui::on(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    ui::on(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    ui::on(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
}

void TForm18::Open(const QDate& from, const QDate& to)
{
    DTPicker1->setDate(from);
    DTPicker2->setDate(to);
    ui::showModal(this);
}

void TForm18::showReport(db::Query& query, report::Report& rep, report::Item* title, const QString& prefix)
{
    const QDate from = DTPicker1->date(), to = DTPicker2->date();
    // The query is closed before the parameters are set, so the open below always starts afresh.
    query.close();
    // The guard's destructor runs at return or on an exception, so the query never stays open
    // after the preview.
    ClosesQuery closes(query);
    setPeriodParams(query, from, to);
    setProductKindFilter(query, RadioGroup1->itemIndex());
    const QString text = reportTitle(prefix, from, to);
    {
        ui::Hourglass busy;
        // The query is opened whole under the hourglass, before the title is set and before the
        // preview starts.
        query.open();
        title->text = text;
        // The three leading spaces of the prefix stay on the printed label but are dropped from
        // the preview window's title.
        rep.title = text.trimmed();   // the preview window is titled after what it shows
    }
    // the preview shows the first page as soon as it is laid out, and lays out the rest meanwhile
    rep.preview(this);
}

void TForm18::Button4Click()
{
    TForm16* f = forms.form16();
    // Each button passes its form's query, report, title label and title prefix.
    showReport(f->t_Report, f->QuickRep1, f->QRLabel1, QStringLiteral("   Отчет по рабочим за период с "));
}

void TForm18::Button2Click()
{
    TForm17* f = forms.form17();
    showReport(f->t_Report, f->QuickRep1, f->QRLabel1, QStringLiteral("   Отчет по продукции за период с "));
}

void TForm18::Button1Click()
{
    TForm20* f = forms.form20();
    showReport(f->w_Report, f->QuickRep1, f->QRLabel1, QStringLiteral("   Детальный отчет по рабочим за период с "));
}

void TForm18::Button3Click()
{
    TForm21* f = forms.form21();
    showReport(f->i_Report, f->QuickRep1, f->QRLabel1, QStringLiteral("   Детальный отчет по продукции за период с "));
}

void TForm18::Button6Click()
{
    // The hourglass lasts for the whole export and ends on every return.
    ui::Hourglass busy;
    XLS_Rep.close();
    ClosesQuery closes(XLS_Rep);
    setPeriodParams(XLS_Rep, DTPicker1->date(), DTPicker2->date());
    setProductKindFilter(XLS_Rep, RadioGroup1->itemIndex());
    XLS_Rep.open();
    // A result of -1 means the workbook could not be opened; on this return the guard closes
    // XLS_Rep.
    if (ExcelOpen(QString(), Excel) == -1) return;   // the message is shown; the cursor comes back

    // The record count sets the range of the progress shown on Button6.
    const int total = XLS_Rep.recordCount();
    ExcelProgress progress(Button6, total);
    XLS_Rep.first();
    const QStringList heads = {QStringLiteral("Наименование"), QStringLiteral("Операция"), QStringLiteral("Вид продукции"),
                               QStringLiteral("Коробки"), QStringLiteral("Кол-во")};
    // The headings fill row 1, columns 1 to 5, in the order the loop writes the fields.
    for (int c = 0; c < heads.size(); ++c) ExcelWriteCell(1, c + 1, 1, heads[c], Excel);

    int written = 0;
    while (!XLS_Rep.eof()) {
        // Data starts in row 2, so the third record (written = 2) goes to row 4.
        const int row = written + 2;
        const QString vid = XLS_Rep.fieldByName(QStringLiteral("vid")).asString().trimmed();
        const int color = XLS_Rep.fieldByName(QStringLiteral("color")).asInt();
        const int naimen = XLS_Rep.fieldByName(QStringLiteral("naimen")).asInt();
        const double mass = XLS_Rep.fieldByName(QStringLiteral("mass")).asFloat();
        const double kolvo = XLS_Rep.fieldByName(QStringLiteral("kolvo")).asFloat();
        ExcelWriteCell(1, 1, row, XLS_Rep.fieldByName(QStringLiteral("nom")).asString(), Excel);
        // The operation column joins the trimmed kind of operation with the note for the colour
        // code.
        ExcelWriteCell(1, 2, row, vid + exportColourNote(color), Excel);
        ExcelWriteCell(1, 3, row, productKindText(naimen), Excel);
        ExcelWriteCell(1, 4, row, db::formatGeneral(mass), Excel);
        // kolvo is written as a whole number, without decimals.
        ExcelWriteCell(1, 5, row, QString::number(qint64(db::roundHalfEven(kolvo, 0))), Excel);
        XLS_Rep.next();
        progress.step(++written);
    }
    // The spreadsheet is made visible only after the last row has been written.
    ExcelSetVisible(true, Excel);
}

// Closes the modal window with a rejected result, the same as Esc.
void TForm18::Button5Click() { reject(); }

} // namespace app
