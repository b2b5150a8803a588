#include "core/Forms.h"

#include "Unit1.h"
#include "Unit23.h"
#include "core/Unit6.h"
#include "reference/Unit2.h"
#include "reference/Unit3.h"
#include "reference/Unit4.h"
#include "reference/Unit5.h"
#include "reference/Unit7.h"
#include "reference/Unit8.h"
#include "reference/Unit9.h"
#include "reference/Unit10.h"
#include "reference/Unit22.h"
#include "shifts/Unit11.h"
#include "reference/Unit26.h"
#include "reference/Unit29.h"
#include "timesheets/Unit15.h"
#include "timesheets/Unit19.h"
#include "auxwork/Unit24.h"
#include "auxwork/Unit25.h"
#include "timesheets/Unit27.h"
#include "timesheets/Unit31.h"
#include "reports/Unit16.h"
#include "reports/Unit17.h"
#include "reports/Unit18.h"
#include "reports/Unit20.h"
#include "reports/Unit21.h"
#include "maintenance/TimesheetCheck.h"
#include "reference/CalendarWindow.h"
#include "reports/PaySheetWindow.h"
#include "timesheets/TimesheetT13.h"

#include <QApplication>

namespace app {

Forms::Forms(const QStringList& args, ExitFn exit) : exit_(std::move(exit)) { createWindows(args); }

Forms::Forms(const QString& connectionString, ExitFn exit) : connectionString_(connectionString), exit_(std::move(exit))
{
    createWindows({});
}

void Forms::createWindows(const QStringList& args)
{
    if (!exit_) exit_ = [](int code) { QApplication::exit(code); };
    // 1. the work window; its creation makes the data module, opens the database and makes the login
    form1_ = std::make_unique<TForm1>(*this, args);
    // 2.. the other windows, in the start-up order, join here as they are built
    form2_ = std::make_unique<TForm2>(*this);
    form3_ = std::make_unique<TForm3>(*this);
    form4_ = std::make_unique<TForm4>(*this);
    form5_ = std::make_unique<TForm5>(*this);
    form7_ = std::make_unique<TForm7>(*this);
    form8_ = std::make_unique<TForm8>(*this);
    form9_ = std::make_unique<TForm9>(*this);
    form10_ = std::make_unique<TForm10>(*this);
    form11_ = std::make_unique<TForm11>(*this);
    // the reports window, the timesheets and the printed layouts they preview
    form18_ = std::make_unique<TForm18>(*this);
    form19_ = std::make_unique<TForm19>(*this);
    form21_ = std::make_unique<TForm21>(*this);
    form15_ = std::make_unique<TForm15>(*this);
    form16_ = std::make_unique<TForm16>(*this);
    form17_ = std::make_unique<TForm17>(*this);
    form20_ = std::make_unique<TForm20>(*this);
    form22_ = std::make_unique<TForm22>(*this);
    form24_ = std::make_unique<TForm24>(*this);
    form25_ = std::make_unique<TForm25>(*this);
    form26_ = std::make_unique<TForm26>(*this);
    form27_ = std::make_unique<TForm27>(*this);
    form29_ = std::make_unique<TForm29>(*this);
    form31_ = std::make_unique<TForm31>(*this);
    // the check of a month's timesheet
    formCheck_ = std::make_unique<TFormCheck>(*this);
    // the production calendar
    formCalendar_ = std::make_unique<TFormCalendar>(*this);
    // month-end hand-over: the time sheet Т-13 and the month's pay sheet
    formT13_ = std::make_unique<TFormT13>(*this);
    formPay_ = std::make_unique<TFormPay>(*this);
}

Forms::~Forms() = default;

void Forms::createDataModule() { dm_ = std::make_unique<TDataModule6>(); }

void Forms::createForm23()
{
    form23_ = std::make_unique<TForm23>(*this);
    form23_->show();
}

void Forms::loginClosed()
{
    if (!terminated_) exit_(0);
}

const WorkState& Forms::workState() const { return form1_->Shown; }

void Forms::terminate(int code)
{
    if (terminated_) return;
    terminated_ = true;
    exitCode_ = code;
    exit_(code);
}

} // namespace app
