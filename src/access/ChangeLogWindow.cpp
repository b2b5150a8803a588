/*
 * Lists the change trail for a filter of period, person and table, reading it a page at a time.
 * TrailModel counts the filter's rows, holds the first page, and fetches the next one whenever the
 * view scrolls to the end, continuing after the last row's time text and id. ChangeLogWindow
 * builds the filter from its controls and resets the model on "Показать". It lets the
 * administrator undo the current row's change. It also exports every row to a workbook, pulling
 * the remaining pages as the export reaches the last row loaded. The changes column's text is
 * built once per row, on first display, and kept.
 */
#include "access/ChangeLogWindow.h"

#include "core/Access.h"
#include "core/DataModule.h"
#include "core/Undo.h"
#include "desktop/Desktop.h"
#include "export/WorkbookWriter.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QHeaderView>
#include <QLocale>

namespace app {

static const WindowRegistration<ChangeLogWindow> registration;

void TrailModel::reset(db::Connection* c, const TrailFilter& filter)
{
    beginResetModel();
    c_ = c;
    filter_ = filter;
    rows_.clear();
    changes_.clear();
    // The count is read before the first page, and canFetchMore compares the loaded rows against
    // it to decide whether more pages exist.
    total_ = trailCount(*c_, filter_);
    rows_ = trailPage(*c_, filter_, QString(), 0, kPage);
    // changes_ stays the same length as rows_, with one empty string per row until that row's text
    // is built.
    changes_.resize(rows_.size());
    endResetModel();
}

bool TrailModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && c_ && qint64(rows_.size()) < total_; }

void TrailModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent) || rows_.empty()) return;
    // The next page starts after the last loaded row, identified by its time text and id, so pages
    // neither repeat nor skip rows.
    std::vector<TrailRow> next = trailPage(*c_, filter_, rows_.back().atText, rows_.back().id, kPage);
    if (next.empty()) {
        // Lowering total_ to the loaded count makes canFetchMore false, so the view stops asking.
        total_ = qint64(rows_.size()); // fewer than counted: rows of the period deleted meanwhile cannot be, but end here
        return;
    }
    beginInsertRows(QModelIndex(), int(rows_.size()), int(rows_.size() + next.size()) - 1);
    for (TrailRow& r : next) rows_.push_back(std::move(r));
    changes_.resize(rows_.size());
    endInsertRows();
}

QString TrailModel::text(int row, int column) const
{
    const TrailRow& r = rows_[size_t(row)];
    switch (column) {
    case When:
        return QLocale().toString(r.at, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case Who:
        return r.login;
    case Workstation:
        return r.workstation;
    case Address:
        return r.client;
    case What:
        return trailTableCaption(r.table);
    case Key:
        return r.key;
    case Action:
        return trailActionText(r);
    case Changes:
        // A null string marks text not yet built, so the changes text of each row is computed only
        // once.
        if (changes_[size_t(row)].isNull()) changes_[size_t(row)] = trailChangesText(r);
        return changes_[size_t(row)];
    default:
        return QString();
    }
}

QVariant TrailModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size())) return QVariant();
    // && binds tighter than ||: every column answers the display role, and only the changes column
    // answers tooltips, with the same long text.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole && index.column() == Changes) return text(index.row(), index.column());
    return QVariant();
}

QVariant TrailModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    // The eight titles follow the Column enum, from When to Changes.
    static const char* const titles[] = {"Когда", "Кто", "Рабочее место", "Адрес", "Что", "Запись", "Что сделано", "Изменения"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}

ChangeLogWindow::ChangeLogWindow(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    changesView->setModel(&model_);
    changesView->verticalHeader()->hide();
    changesView->horizontalHeader()->setStretchLastSection(true);
    // Seven widths for the first seven columns; the eighth, Changes, takes the stretch.
    const int widths[] = {150, 150, 100, 80, 160, 80, 110};
    for (int c = 0; c < int(std::size(widths)); ++c) changesView->setColumnWidth(c, widths[c]);
    // The first item carries an empty table name, which the filter reads as every table.
    tableBox->addItem(QStringLiteral("Всё"), QString());
    for (const QString& t : trailTables()) tableBox->addItem(trailTableCaption(t), t);
    ui::on(showButton, &QPushButton::clicked, this, [this] { showChanges(); });
    ui::on(exportButton, &QPushButton::clicked, this, [this] { exportWorkbook(); });
    ui::on(undoButton, &QPushButton::clicked, this, [this] { undoChosen(); });
    ui::on(changesView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { choiceMoved(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
}

TrailFilter ChangeLogWindow::filter() const
{
    TrailFilter f;
    f.from = fromPicker->date();
    // Example: "по" 31.01 becomes 01.02 here, so changes made during the 31st still fall in the
    // range.
    f.to = toPicker->date().addDays(1); // "по" includes its day
    // Index 0 is "Все", which gives an empty login, meaning everyone.
    f.login = personBox->currentIndex() > 0 ? personBox->currentText() : QString();
    f.table = tableBox->currentData().toString();
    return f;
}

void ChangeLogWindow::choose(const QDate& date)
{
    fromPicker->setDate(QDate(date.year(), date.month(), 1));
    // From the first to the last day of the month: the 1st plus one month minus one day.
    toPicker->setDate(QDate(date.year(), date.month(), 1).addMonths(1).addDays(-1));
    personBox->clear();
    personBox->addItem(QStringLiteral("Все"));
    personBox->addItems(trailLogins(desktop.dm().connection));
    tableBox->setCurrentIndex(0);
    showChanges();
}

void ChangeLogWindow::openFor(const QDate& date)
{
    choose(date);
    ui::showModal(this);
}

void ChangeLogWindow::showChanges()
{
    ui::Hourglass wait;
    model_.reset(&desktop.dm().connection, filter());
    countLabel->setText(QStringLiteral("Изменений: %1").arg(model_.total()));
    // undoing is the administrator's (and the server's rule): the planner does not see the button
    undoButton->setVisible(desktop.session().role == Role::Administrator);
    choiceMoved();
}

void ChangeLogWindow::choiceMoved()
{
    const int r = changesView->currentIndex().row();
    // Enabled only on a real row whose change undoable accepts.
    undoButton->setEnabled(r >= 0 && r < model_.rowCount() && undoable(model_.change(r)));
}

void ChangeLogWindow::undoChosen()
{
    const int r = changesView->currentIndex().row();
    if (r < 0 || r >= model_.rowCount() || !undoable(model_.change(r))) return;
    const TrailRow change = model_.change(r);
    if (ui::Dialogs::show(undoQuestion(change), QStringLiteral("Вернуть"), ui::Icon::Question, ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    const UndoResult result = undoChange(desktop.dm().connection, change);
    if (result.outcome != UndoOutcome::Done) ui::Dialogs::show(result.message, QStringLiteral("Вернуть"), ui::Icon::Stop);
    // Reloading puts the undo's own trail row into the list, and the current row is kept at the
    // same position or at the last row.
    showChanges(); // the undo is in the trail too
    changesView->setCurrentIndex(model_.index(std::min(r, model_.rowCount() - 1), 0));
}

void ChangeLogWindow::exportWorkbook()
{
    if (model_.total() == 0) return;
    WorkbookWriter workbook; // this export's own
    if (!workbook.open()) return;
    workbook.setName(QStringLiteral("Журнал изменений"));
    // Row 1 holds the headers in bold; workbook columns and rows count from 1, so model cell (r,
    // c) goes to (c + 1, r + 2).
    for (int c = 0; c < TrailModel::ColumnCount; ++c)
        workbook.write(c + 1, 1, model_.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                       {.asText = true, .autoFit = true, .bold = true});
    ExportProgress progress(exportButton, int(model_.total()));
    for (int r = 0; r < model_.rowCount(); ++r) {
        // Reaching the last loaded row fetches the next page, so rowCount grows and the loop
        // writes the whole trail, not just what was scrolled.
        if (r + 1 == model_.rowCount() && model_.canFetchMore(QModelIndex())) model_.fetchMore(QModelIndex());
        for (int c = 0; c < TrailModel::ColumnCount; ++c)
            workbook.write(c + 1, r + 2, model_.text(r, c), {.asText = true, .autoFit = c != TrailModel::Changes});
        progress.step(r + 1);
    }
    workbook.show();
}

} // namespace app
