#pragma once
// WorkWindow: the work window. The piece-work records of one date and shift, their commands and the
// main menu. Made at start-up on the open connection (Program.cpp), shown when someone logs in.
#include "core/Access.h"
#include "core/WorkState.h"
#include "platform/db/Command.h"
#include "platform/db/Query.h"
#include "ui_WorkWindow.h"

#include "platform/ui/Window.h"

#include <QDialog>
#include <QMenu>
#include <QTimer>

namespace app {

class Desktop;
class DataModule;

class WorkWindow : public ui::Window, public Ui::WorkWindow {
    Q_OBJECT
public:
    explicit WorkWindow(Desktop& desktop, QWidget* parent = nullptr);

    WorkState& shown; // the date, shift and day off shown (the desktop's), read by the windows opened from here
    db::Query* currentRecords = nullptr; // the list the last record command worked on
    int buildDate = 0, buildTime = 0; // this build's stamp

    QTimer* versionTimer; // 30 s: the version gate, from creation on
    QMenu* addMenu; // context menu of "Добавить": "Копия"
    QMenu* recordMenu; // context menu of the grid: "История записи"

    void activated() override;
    void dateChosen(); // the date picker's calendar closed
    void dateKeyPressed(int key); // Enter in the date picker takes the typed date
    void shiftChosen(int shift); // a shift button (1, 2, 3, 4 overtime)
    void dayOffToggled(); // "Выходной"
    void refresh(); // "Обновить"
    // The record commands on the list of the shown shift.
    void addRecord(); // "Добавить"
    void changeRecord(); // "Изменить"
    void copyRecord(); // "Копия", also when "Изменить" is disabled for the role
    void deleteCurrentRecord(); // "Удалить"
    void toggleAcceptance(); // a double click: accepts or withdraws the acceptance
    void showRecordHistory(); // "История записи" of the current record
    void leave(); // "Выход"
    // The menu.
    void openWorkers(); // "Справочники → Рабочие"
    void openItems(); // "Справочники → Изделия"
    void openPrices(); // "Справочники → Цены": the operations and their prices
    void openOperationKinds(); // "Справочники → Операции": the kinds of operations
    void openGroups(); // "Справочники → Ном. группы"
    void openCalendar(); // "Справочники → Производственный календарь" (administrator)
    void openDepartments(); // "Справочники → Подразделения" (administrator)
    void openShiftTimesheet(); // "Табель → Табель по сменам"
    void openPieceworkTimesheet(); // "Табель → Табель сделка"
    void openAuxiliaryByWorker(); // "Табель → Табель хоз. работ → По людям"
    void openAuxiliaryByGroup(); // "Табель → Табель хоз. работ → По номенклатуре"
    void openAveragePieceworkByWorker(); // "Табель → Табель ср. сдельная → По людям"
    void openAveragePieceworkByGroup(); // "Табель → Табель ср. сдельная → По номенклатуре"
    void openGeneralTimesheet(); // "Табель → Общий табель"
    void openT13(); // "Табель → Табель Т-13" (administrator)
    void openAbsences(); // "Табель → Неявки" (administrator)
    void openHandOver(); // "Табель → Передача в расчёт" (administrator)
    void openShiftClock(); // "Сервис → Смены" (administrator)
    void openReports(); // "Отчеты → Сводные отчеты", on last month
    void openPaySheet(); // "Отчеты → Ведомость за месяц" (administrator, planner)
    void openTimesheetCheck(); // "Сервис → Проверка табеля" (administrator)
    void openUsers(); // "Сервис → Пользователи" (administrator)
    void openChangeLog(); // "Сервис → Журнал изменений" (administrator, analyst)
    void openMonthClosing(); // "Сервис → Закрытие месяца" (administrator)
    void openBackups(); // "Сервис → Резервные копии" (administrator, read-only)
    void openProgramVersion(); // "Сервис → Версия программы" (administrator)
    void showBackupStatus(); // the administrator's "Резервная копия: …" in the status line
    void importLegacy(); // "Импорт": the legacy import (maintenance, hidden item)
    void openHourlyWorks(); // "Ср.сд./хоз. работы": the journal of hourly-paid works
    void versionTick(); // the 30-second timer
    void runVersionGate();
    // After login: the menu of the role, the legacy import for the administrator alone, and who is
    // at the workstation in the status line.
    void loginAs(Role role);
    // A login refused: the timesheet and service menus stay closed until one succeeds.
    void loginRefused();

    // The grid's colouring of the acceptance mark.
    void drawRecordCell(int record, const ui::GridColumn& column, ui::CellStyle& style);

private:
    void openShiftRecords(const QDate& date);
    Desktop& desktop;
    DataModule* dm = nullptr;
    bool gateRunning_ = false;
    bool buildNoted_ = false; // this login's build is noted (a login that may not raise the stamp)
};

} // namespace app
