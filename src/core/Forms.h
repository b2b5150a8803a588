#pragma once
// The owner of every window: creates the data module and the windows once, in the start-up
// order, and destroys them at exit. Windows reach each other through it (forms.form5()).
#include <QStringList>
#include <functional>
#include <memory>

namespace app {

class TDataModule6;
struct WorkState;
class TForm1;
class TForm23;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm7;
class TForm8;
class TForm9;
class TForm10;
class TForm11;
class TForm22;
class TForm26;
class TForm27;
class TForm29;
class TForm31;
// timesheets
class TForm19;
class TForm15;
// period reports
class TForm18;
class TForm21;
class TForm16;
class TForm17;
class TForm20;
// hourly-paid works
class TForm24;
class TForm25;
// maintenance
class TFormCheck;
// the production calendar
class TFormCalendar;
// month-end hand-over: the time sheet Т-13 and the month's pay sheet
class TFormT13;
class TFormPay;

class Forms {
public:
    // How the program ends: QApplication::exit in the program, a recorder in tests.
    using ExitFn = std::function<void(int code)>;

    // Creates TForm1 (whose creation creates the data module, opens the connection from the
    // command-line arguments and creates TForm23), then every other window in order.
    explicit Forms(const QStringList& args, ExitFn exit = {});
    // The same with a ready connection string in place of the one the arguments make
    // (tests point the program at their own cluster this way).
    Forms(const QString& connectionString, ExitFn exit);
    ~Forms();
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;

    TDataModule6& dm() { return *dm_; }
    // The date, shift and day off the work window shows.
    const WorkState& workState() const;
    TForm1* form1() { return form1_.get(); }
    TForm23* form23() { return form23_.get(); }
    TForm2* form2() { return form2_.get(); }
    TForm3* form3() { return form3_.get(); }
    TForm4* form4() { return form4_.get(); }
    TForm5* form5() { return form5_.get(); }
    TForm7* form7() { return form7_.get(); }
    TForm8* form8() { return form8_.get(); }
    TForm9* form9() { return form9_.get(); }
    TForm10* form10() { return form10_.get(); }
    TForm11* form11() { return form11_.get(); }
    TForm22* form22() { return form22_.get(); }
    TForm26* form26() { return form26_.get(); }
    TForm27* form27() { return form27_.get(); }
    TForm29* form29() { return form29_.get(); }
    TForm31* form31() { return form31_.get(); }
    // timesheets
    TForm19* form19() { return form19_.get(); }
    TForm15* form15() { return form15_.get(); }
    // period reports: the window and its four printed layouts
    TForm18* form18() { return form18_.get(); }
    TForm21* form21() { return form21_.get(); }
    TForm16* form16() { return form16_.get(); }
    TForm17* form17() { return form17_.get(); }
    TForm20* form20() { return form20_.get(); }
    // hourly-paid works
    TForm24* form24() { return form24_.get(); }
    TForm25* form25() { return form25_.get(); }
    // maintenance
    TFormCheck* formCheck() { return formCheck_.get(); }
    // the production calendar
    TFormCalendar* formCalendar() { return formCalendar_.get(); }
    // month-end hand-over
    TFormT13* formT13() { return formT13_.get(); }
    TFormPay* formPay() { return formPay_.get(); }

    // Ends the program with the code (1: no database, 2: the build is older than the database's,
    // 3: the database is older than the program needs).
    void terminate(int code);
    // The login window is the main window: its closing ends the program.
    void loginClosed();
    bool terminated() const { return terminated_; }
    int exitCode() const { return exitCode_; }

private:
    friend class TForm1;
    void createDataModule();
    void createForm23();
    void createWindows(const QStringList& args);

    QString connectionString_;            // empty: made from the command-line arguments
    ExitFn exit_;
    bool terminated_ = false;
    int exitCode_ = 0;
    std::unique_ptr<TDataModule6> dm_;
    std::unique_ptr<TForm23> form23_;
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<TForm3> form3_;
    std::unique_ptr<TForm4> form4_;
    std::unique_ptr<TForm5> form5_;
    std::unique_ptr<TForm7> form7_;
    std::unique_ptr<TForm8> form8_;
    std::unique_ptr<TForm9> form9_;
    std::unique_ptr<TForm10> form10_;
    std::unique_ptr<TForm11> form11_;
    std::unique_ptr<TForm22> form22_;
    std::unique_ptr<TForm26> form26_;
    std::unique_ptr<TForm27> form27_;
    std::unique_ptr<TForm29> form29_;
    std::unique_ptr<TForm31> form31_;
    // timesheets
    std::unique_ptr<TForm19> form19_;
    std::unique_ptr<TForm15> form15_;
    // period reports
    std::unique_ptr<TForm18> form18_;
    std::unique_ptr<TForm21> form21_;
    std::unique_ptr<TForm16> form16_;
    std::unique_ptr<TForm17> form17_;
    std::unique_ptr<TForm20> form20_;
    // hourly-paid works
    std::unique_ptr<TForm24> form24_;
    std::unique_ptr<TForm25> form25_;
    // maintenance
    std::unique_ptr<TFormCheck> formCheck_;
    std::unique_ptr<TFormCalendar> formCalendar_;
    std::unique_ptr<TFormT13> formT13_;
    std::unique_ptr<TFormPay> formPay_;
};

} // namespace app
