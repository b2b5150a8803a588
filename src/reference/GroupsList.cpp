/*
 * Lists the nomenclature groups and serves two callers: maintenance from the menu, and picking a
 * group in use for another dialog. The groups query feeds the grid and is narrowed by the search
 * box. Add and change fill the shared GroupCard and show it modally, then return to the row number
 * held before. Remove counts what is booked to the group with groupUses and deletes only when all
 * three counts are zero. mode_ and receiver_ are set by openMaintenance or openPicking before the
 * window is shown, and every handler branches on them.
 */
#include "GroupsList.h"

#include "platform/ui/ListKit.h"
#include "GroupCard.h"
#include "desktop/Desktop.h"
#include "core/Guards.h"
#include "core/DataModule.h"
#include "desktop/Modes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<GroupsList> registration;

namespace {
// Keeps only groups not marked excluded. Picking always applies it, and a search typed while
// picking is appended to it with " and ".
const QString inUse = QStringLiteral("b_excluded=0");
}

GroupsList::GroupsList(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    DataModule& dm = desktop.dm();
    groups.setConnection(&dm.connection);
    // id_level=2 restricts the classifier to groups; s_excl becomes "V" only where b_excluded=1,
    // and that is what the second column shows.
    groups.setSql(QStringLiteral(
        "select *, case when b_excluded=1  then 'V' else '' end as s_excl from cmn_classifier.item where id_level=2 order by s_caption"));
    groupUses.setConnection(&dm.connection);
    // Returns one row of three counts. Each subquery has its own parameter name, so remove sets
    // all three to the same group id.
    groupUses.setSqlLines({
        QStringLiteral("select (select count(gds.*) cnt_gds from cmn_gds_and_srv.gds_and_srv gds where gds.id_class_item = :id_nom3),"),
        QStringLiteral("(select count(f.*) cnt_f from accounts_dep.fatigue f where f.id_nom = :id_nom1),"),
        QStringLiteral(
            "(select count(s.*) cnt_s from accounts_dep.smena s,cmn_gds_and_srv.gds_and_srv gds where gds.id = s.i_id and gds.id_class_item = :id_nom2)"),
    });
    // Only the parameter type is fixed here; remove supplies the values before each open.
    for (const char* p : {"id_nom1", "id_nom2", "id_nom3"}) groupUses.paramByName(QString::fromLatin1(p)).setType(db::ParamType::Numeric);

    groupsGrid->setColumns({
        {QStringLiteral("s_caption"), QStringLiteral("Наименование")},
        {QStringLiteral("s_excl"), QStringLiteral("Не используется"), Qt::AlignCenter},
    });
    groupsGrid->setColumnWidth(0, 330);
    groupsGrid->setColumnWidth(1, 110);
    groupsGrid->setQuery(&groups);
    // 585 is the maintenance width; openPicking narrows the window to 460 and sets this width
    // again when it ends.
    resize(585, height());
    ui::onKeyDown(searchEdit, this, [this](const QKeyEvent* e) { return searchKeyDown(e); });

    ui::on(groupsGrid, &ui::DataGrid::recordDoubleClicked, this, [this] { changeOrChoose(); });
    ui::on(deleteButton, &QPushButton::clicked, this, [this] { remove(); });
    ui::on(addButton, &QPushButton::clicked, this, [this] { add(); });
    ui::on(changeButton, &QPushButton::clicked, this, [this] { changeOrChoose(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
    ui::on(searchEdit, &QLineEdit::textChanged, this, [this] { searchChanged(); });

    // the list is open from its creation on (the gate a workstation starts on may not read it: then
    // it opens when first shown)
    if (dm.connection.connected() && !desktop.session().atGate) ui::runHandler([this] { groups.open(); });
}

// The groups are open only while the modal window is shown; everything after showModal runs once
// it returns.
void GroupsList::openMaintenance()
{
    mode_ = ListMode::Maintenance;
    groups.open();
    changeButton->setText(QStringLiteral("Изменить"));
    deleteButton->setVisible(true);
    addButton->setVisible(true);
    ui::showModal(this);
    groups.close();
}

// Picking narrows the list to groups in use, hides the excluded column and the add and delete
// buttons, and restores all of these after showModal returns. The clear on the next line runs
// while mode_ is already Picking, so the searchChanged it triggers takes the picking path.
void GroupsList::openPicking(Receiver receiver)
{
    mode_ = ListMode::Picking;
    searchEdit->clear();
    groups.setFilter(inUse);
    groups.setFiltered(true);
    changeButton->setText(QStringLiteral("Выбрать"));
    deleteButton->setVisible(false);
    addButton->setVisible(false);
    groupsGrid->setColumnShown(1, false);
    resize(460, height());
    groups.open();
    // The receiver is held only while the modal window is open, and it is cleared as soon as the
    // window returns.
    receiver_ = std::move(receiver);
    ui::showModal(this);
    receiver_ = nullptr;
    deleteButton->setVisible(true);
    addButton->setVisible(true);
    groups.close();
    groupsGrid->setColumnShown(1, true);
    // the window system may still report the narrow width it was shown with: take that first
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    resize(585, height());
    // mode_ must be Maintenance before the clear on the next line: its textChanged reaches
    // searchChanged, which while picking would set the filter back to inUse. setFiltered(false)
    // then drops every filter.
    mode_ = ListMode::Maintenance; // the box is cleared as maintenance knows it: no filter at all
    searchEdit->clear();
    groups.setFiltered(false);
}

// Example: typing "Мет" while picking sets the filter to inUse, then " and ", then the starts-with
// condition on s_caption built from "Мет". Empty text leaves only inUse.
void GroupsList::searchChanged()
{
    // While picking, the groups not in use stay out whatever is typed.
    if (mode_ == ListMode::Picking) {
        groups.setFilter(searchEdit->text().isEmpty()
                             ? inUse
                             : inUse + QStringLiteral(" and ") + ui::startsWithFilter(QStringLiteral("s_caption"), searchEdit->text()));
        groups.setFiltered(true);
        return;
    }
    ui::applySearch(groups, QStringLiteral("s_caption"), searchEdit->text());
}

bool GroupsList::searchKeyDown(const QKeyEvent* e) { return ui::searchBoxKeyDown(groups, e, true); }

// The card is reset for a new group with id 0. Afterwards the cursor goes back to the same row
// number, not necessarily the same group; rn > 0 skips this when no row was current.
void GroupsList::add()
{
    GroupCard* card = desktop.window<GroupCard>();
    const int rn = groups.recNo();
    card->nameEdit->clear();
    card->mode = Card::New;
    card->groupId = 0;
    ui::showModal(card);
    if (groups.isActive() && groups.recordCount() > 0 && rn > 0) groups.setRecNo(rn);
}

// While picking, the window closes whether or not a row exists. With an empty or closed list the
// receiver is not called, so the caller's fields keep their values.
void GroupsList::changeOrChoose()
{
    const bool any = groups.isActive() && groups.recordCount() > 0;
    if (mode_ == ListMode::Picking) {
        if (any && receiver_)
            receiver_(groups.fieldByName(QStringLiteral("s_caption")).asString(), groups.fieldByName(QStringLiteral("id")).asInteger());
        close();
        return;
    }
    // In maintenance with no rows there is nothing to change.
    if (!any) return;
    GroupCard* card = desktop.window<GroupCard>();
    const int rn = groups.recNo();
    card->mode = Card::Change;
    card->groupId = groups.fieldByName(QStringLiteral("id")).asInteger();
    card->nameEdit->setText(groups.fieldByName(QStringLiteral("s_caption")).asString().trimmed());
    // The card's not-used box mirrors b_excluded; any nonzero value counts as excluded.
    card->notUsedBox->setChecked(groups.fieldByName(QStringLiteral("b_excluded")).asInteger() != 0);
    ui::showModal(card);
    if (groups.isActive() && groups.recordCount() > 0) groups.setRecNo(rn);
}

void GroupsList::remove()
{
    if (!groups.isActive() || groups.recordCount() == 0) return;
    DataModule& dm = desktop.dm();
    const qint64 id = groups.fieldByName(QStringLiteral("id")).asInteger();
    // The same id goes into id_nom1, id_nom2 and id_nom3, one for each subquery.
    for (const char* p : {"id_nom1", "id_nom2", "id_nom3"}) groupUses.paramByName(QString::fromLatin1(p)).setAsInteger(id);
    qint64 items = 0, works = 0, records = 0;
    {
        // counted under the group's lock: an hourly work being saved into the group on another
        // workstation right now is counted, and none is saved into it once it is gone
        db::Transaction tx(dm.connection);
        // The lock is taken before the counts are read, so the counts reflect the state under the
        // lock.
        lockGroupForDeletion(dm.connection, id);
        groupUses.close();
        groupUses.open();
        items = groupUses.fieldByName(QStringLiteral("cnt_gds")).asInteger();
        works = groupUses.fieldByName(QStringLiteral("cnt_f")).asInteger();
        records = groupUses.fieldByName(QStringLiteral("cnt_s")).asInteger();
        groupUses.close();
        // The row is deleted and the transaction committed only when all three counts are zero;
        // otherwise nothing is committed.
        if (items == 0 && works == 0 && records == 0) {
            deleteRows(dm.connection, "cmn_classifier.item", "id", {id});
            tx.commit();
        }
    }
    // Items are reported first. A group with 2 items and 5 shift records gets only the items
    // message.
    if (items > 0) {
        ui::Dialogs::error(QStringLiteral("В номенклатурной группе есть изделия."), QStringLiteral("Удаление"));
        return;
    }
    if (works > 0 || records > 0) {
        ui::Dialogs::error(QStringLiteral("В номенклатурной группе есть операции."), QStringLiteral("Удаление"));
        return;
    }
    // Reached only after a deletion; it reopens the list at the same row number.
    groups.reopenAt(groups.recNo());
}

} // namespace app
