// One workstation deletes a worker, an operation, an item or a group while another saves a record
// or an hourly work naming it: either the save comes first and the deletion is refused for the
// record it now has, or the deletion comes first and the save is refused with a message. Never a
// record or work naming something that is gone.
#include "support/ProgramTest.h"
#include "core/HourlyWork.h"
#include "core/ShiftRecord.h"
#include "core/Guards.h"
#include "platform/db/DbError.h"
#include "reference/ItemsList.h"
#include "reference/GroupsList.h"
#include "reference/OperationsList.h"
#include "reference/WorkersList.h"
#include "shifts/NewRecord.h"

#include <chrono>
#include <thread>

using namespace app;

namespace testing_support {
namespace {

constexpr const char* kWorkerGone = "Этого работника уже нет: его удалили на другом рабочем месте. Выберите работника заново.";
constexpr const char* kOperationGone = "Этой операции уже нет: её удалили на другом рабочем месте. Выберите операцию заново.";

class DeletedMeanwhileTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        item = plant.item(QStringLiteral("КС-12"), plant.group(QStringLiteral("Корпуса")));
        op = plant.operation(item, plant.kind(QStringLiteral("Сборка")), 0, {10});
        w = plant.worker(QStringLiteral("Иванов И.И."));
        group = plant.group(QStringLiteral("Прочее"));
        startProgram();
        // another workstation, the administrator's
        const auto [login, password] = wordLogin(As::Admin);
        other.setConnectionString(connectionStringAs(database->name(), login, password));
        other.open();
    }
    // The shift record dialog, filled in for the worker and operation it picked, saved.
    void saveRecord() { saveNewRecord(desktop->window<ShiftRecordDialog>(), day, w, op, item, 5); }
    WorkEntry work() const
    {
        WorkEntry e;
        e.worker = w;
        e.group = group;
        e.hours = 3;
        e.date = day;
        return e;
    }
    enum class List { Workers, Operations, Items };
    // "Удалить" in the workers, operations or items list, on the row of `id`, answered "Да".
    void deleteFromList(List list, qint64 id)
    {
        inside([&](QDialog*) {
            rec.answers = {ui::Answer::Yes};
            db::Query& q = list == List::Workers      ? desktop->dm().workers
                           : list == List::Operations ? desktop->dm().operations
                                                      : desktop->dm().items;
            ASSERT_TRUE(q.locate(QStringLiteral("id"), id));
            QTest::mouseClick(list == List::Workers      ? desktop->window<WorkersList>()->deleteButton
                              : list == List::Operations ? desktop->window<OperationsList>()->deleteButton
                                                         : desktop->window<ItemsList>()->deleteButton,
                              Qt::LeftButton);
        });
        (list == List::Workers      ? desktop->window<WorkWindow>()->workersAction
         : list == List::Operations ? desktop->window<WorkWindow>()->pricesAction
                                    : desktop->window<WorkWindow>()->itemsAction)
            ->trigger();
    }
    // Ends the other workstation's transaction a moment later, while this one waits for its lock.
    std::thread commitLater(db::Transaction& tx)
    {
        return std::thread([&tx] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1200));
            tx.commit();
        });
    }
    // The worker, operation or group a case deleted, made again for the next case.
    void recreate()
    {
        if (!scalarInt(QStringLiteral("select count(*) from accounts_dep.person where id=%1").arg(w)))
            w = plant.worker(QStringLiteral("Иванов И.И."));
        if (!scalarInt(QStringLiteral("select count(*) from accounts_dep.oper where id=%1").arg(op)))
            op = plant.operation(item, plant.kind(QStringLiteral("Сборка")), 0, {10});
        if (!scalarInt(QStringLiteral("select count(*) from cmn_classifier.item where id=%1").arg(group)))
            group = plant.group(QStringLiteral("Прочее"));
    }
    qint64 count(const char* table) { return scalarInt(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(table))); }

    const QDate day{2024, 3, 5};
    qint64 item = 0, op = 0, w = 0, group = 0;
    db::Connection other; // another workstation
};

TEST_F(DeletedMeanwhileTest, ASaveNamingAWorkerOrOperationDeletedSinceItWasPickedIsRefused)
{
    struct Case {
        bool worker;
        const char* message;
    };
    const Case cases[] = {{true, kWorkerGone}, {false, kOperationGone}};
    for (const Case& c : cases) {
        exec(c.worker ? QStringLiteral("delete from accounts_dep.person where id=%1").arg(w)
                      : QStringLiteral("delete from accounts_dep.oper where id=%1").arg(op));
        rec.shown.clear();
        saveRecord();
        ASSERT_EQ(rec.shown.size(), 1u) << rec.texts().toStdString();
        EXPECT_EQ(rec.shown[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(count("accounts_dep.smena"), 0);
        EXPECT_EQ(count("accounts_dep.h_tabel"), 0) << "no day cell either";
        recreate();
    }
    // an hourly work of a deleted worker, or into a deleted group
    const Case works[] = {{true, kWorkerGone},
                          {false, "Этой номенклатурной группы уже нет: её удалили на другом рабочем месте. Выберите группу заново."}};
    for (const Case& c : works) {
        exec(c.worker ? QStringLiteral("delete from accounts_dep.person where id=%1").arg(w)
                      : QStringLiteral("delete from cmn_classifier.item where id=%1").arg(group));
        try {
            saveWork(desktop->dm().connection, work());
            ADD_FAILURE() << "the work was saved";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(count("accounts_dep.fatigue"), 0);
        EXPECT_EQ(count("accounts_dep.h_tabel"), 0);
        recreate();
    }
}

// A person the enterprise system added, with no row among the workers, is listed with its records
// by its id or by the number in its code: a record naming it is no record of a deleted worker.
TEST_F(DeletedMeanwhileTest, APersonOfTheEnterpriseAloneStillTakesRecords)
{
    const qint64 person =
        scalarInt(QStringLiteral("insert into cmn_contractor.person(id, s_code, s_caption)"
                                 " values(nextval('accounts_dep.person_id_seq'), '9100', 'Предприятие П.П.') returning id"));
    int qty = 5;
    for (const qint64 named : {person, qint64(9100)}) {
        w = named;
        saveNewRecord(desktop->window<ShiftRecordDialog>(), day, w, op, item, ++qty);
        EXPECT_TRUE(rec.shown.empty()) << named << ": " << rec.texts().toStdString();
    }
    EXPECT_EQ(count("accounts_dep.smena"), 2);
}

TEST_F(DeletedMeanwhileTest, ADeletionWaitsForTheSaveUnderWayAndThenRefuses)
{
    struct Case {
        List list;
        const char* refusal;
    };
    const Case cases[] = {
        {List::Workers, "Работника нельзя удалить, на него заведены: сдельные работы — 1."},
        {List::Operations, "Операцию нельзя удалить, по ней заведены: сдельные работы — 1."},
        {List::Items, "Расценки изделия не удалены, по ним заведены: сдельные работы — 1."},
    };
    for (const Case& c : cases) {
        exec(QStringLiteral("delete from accounts_dep.smena"));
        rec.shown.clear();
        // the other workstation is saving a record for the worker and the operation right now
        db::Transaction saving(other);
        ShiftRecordEntry e;
        e.worker = w;
        e.operation = op;
        e.quantity = 5;
        e.hours = 2;
        e.date = day;
        ASSERT_EQ(saveShiftRecord(other, e).outcome, SaveOutcome::Saved);
        std::thread done = commitLater(saving);
        deleteFromList(c.list, c.list == List::Workers ? w : c.list == List::Operations ? op : item);
        done.join();
        ASSERT_EQ(rec.shown.size(), 2u) << rec.texts().toStdString(); // the question, then the refusal
        EXPECT_EQ(rec.shown[1].text, QString::fromUtf8(c.refusal));
        EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.person where id=%1").arg(w)), 1);
        EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.oper where id=%1").arg(op)), 1);
        EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.norm where o_id=%1").arg(op)), 1) << "the norm rows stay";
        EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from cmn_gds_and_srv.gds_and_srv where id=%1").arg(item)), 1);
    }
    // a group while an hourly work is being saved into it
    rec.shown.clear();
    db::Transaction saving(other);
    ASSERT_TRUE(saveWork(other, work()).saved);
    std::thread done = commitLater(saving);
    inside([&](QDialog*) {
        ASSERT_TRUE(desktop->window<GroupsList>()->groups.locate(QStringLiteral("id"), group));
        QTest::mouseClick(desktop->window<GroupsList>()->deleteButton, Qt::LeftButton);
    });
    desktop->window<WorkWindow>()->groupsAction->trigger();
    done.join();
    ASSERT_EQ(rec.shown.size(), 1u) << rec.texts().toStdString();
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("В номенклатурной группе есть операции."));
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from cmn_classifier.item where id=%1").arg(group)), 1);
}

TEST_F(DeletedMeanwhileTest, ASaveWaitsForTheDeletionUnderWayAndThenRefuses)
{
    struct Case {
        bool worker;
        const char* message;
    };
    const Case cases[] = {{true, kWorkerGone}, {false, kOperationGone}};
    for (const Case& c : cases) {
        rec.shown.clear();
        {
            // the other workstation is deleting the worker (or the operation) right now
            db::Transaction deleting(other);
            if (c.worker) {
                lockWorkerForDeletion(other, w);
                deleteRows(other, "accounts_dep.person", "id", {w});
            } else {
                lockOperationForDeletion(other, op);
                deleteRows(other, "accounts_dep.oper", "id", {op});
            }
            std::thread done = commitLater(deleting);
            saveRecord();
            done.join();
        }
        ASSERT_EQ(rec.shown.size(), 1u) << rec.texts().toStdString();
        EXPECT_EQ(rec.shown[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(count("accounts_dep.smena"), 0);
        EXPECT_EQ(count("accounts_dep.h_tabel"), 0);
        recreate();
    }
}

} // namespace
} // namespace testing_support
