#pragma once
// ProductionCalendarWindow: the production calendar ("Справочники → Производственный календарь", the
// administrator's). A year at a glance, twelve month grids with the days off in red and the
// shortened days marked; a click or Space on a day cycles it working → day off → shortened; the
// year's norms beside them as the official calendar prints them; "Записать" saves the year in one
// transaction, "Отмена" drops the edits; "Загрузить из файла…" reads a year from the XML file public
// calendars publish, shows what it changes and saves it in one transaction.
#include "core/Calendar.h"
#include "ui_ProductionCalendarWindow.h"

#include "platform/ui/Window.h"

#include <QTableWidget>
#include <array>

namespace app {

class Desktop;

class ProductionCalendarWindow : public ui::Window, public Ui::ProductionCalendarWindow {
    Q_OBJECT
public:
    ProductionCalendarWindow(Desktop& desktop, QWidget* parent = nullptr);

    // From the menu: the year of `date`, shown modally.
    void openFor(const QDate& date);

    int year() const { return yearBox->currentText().toInt(); }
    QTableWidget* monthGrid(int month) const { return months_[size_t(month - 1)]; }
    const CalendarYear& shownYear() const { return year_; }
    bool edited() const { return edited_; }

    void yearChosen(); // another year: asks first when the shown one has unsaved edits
    void dayClicked(const QDate& d); // cycles the day: working → day off → shortened → working
    void save(); // "Записать"
    void cancel(); // "Отмена"
    void loadFromFile(); // "Загрузить из файла…"
    // The year of the file at `path`, after the user saw what it changes; false when it was not loaded.
    bool loadFile(const QString& path);

    // The cell of a day in its month's grid.
    static int rowOf(const QDate& d);
    static int columnOf(const QDate& d) { return d.dayOfWeek() - 1; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void load(int year);
    void listYears(int shown); // 2007 … next year, and any later year the database holds
    void keepEdits(); // asks whether the shown year's edits are saved first
    void showYear();
    void showTotals();
    QDate dateAt(int month, int row, int column) const;
    Desktop& desktop;
    std::array<QTableWidget*, 12> months_{};
    CalendarYear year_; // as edited
    CalendarYear loaded_; // as read, for the notes a day gets back
    bool edited_ = false;
    int shownYear_ = 0;
};

} // namespace app
