// Piece-work records: the price calculations, the record dialog and the work window's record
// commands, with the worker's timesheet day following every save and deletion.
#include "support/ProgramTest.h"
#include "reference/OperationsList.h"
#include "reference/WorkersList.h"
#include "platform/db/Format.h"
#include "core/ShiftRecord.h"
#include "shifts/ShiftRecordDialog.h"
#include "platform/db/SqlText.h"
#include "platform/db/DbError.h"

#include <atomic>
#include <thread>

using namespace app;

namespace testing_support {
namespace {

// Checks the three pure helpers without a database: how a price is scaled by day off and shift,
// the text a price is stored as, and whether an operation counts as paint by its name.
TEST(ShiftRecordCalc, PiecePriceFactorsRoundingAndPaint)
{
    // One scaling case: a base price, the day-off flag, the shift number and the price expected
    // back.
    struct Price {
        double base;
        bool dayOff;
        int shift;
        double scaled;
    };
    // The cases fix the factors: ×2 on a day off, ×1.2 in shift 3, ×1.5 in shift 4 and ×1 in
    // shifts 1 and 2. The factors multiply, so 10 on a day off in shift 3 gives 10 × 2 × 1.2 = 24,
    // and 12.5 on a day off in shift 2 gives 25.
    for (const Price& c : {Price{10, false, 1, 10}, Price{10, true, 1, 20}, Price{10, false, 3, 12}, Price{10, true, 3, 24},
                           Price{10, false, 4, 15}, Price{10, true, 4, 30}, Price{12.5, true, 2, 25}})
        EXPECT_DOUBLE_EQ(scaledPiecePrice(c.base, c.dayOff, c.shift), c.scaled) << c.base << " " << c.dayOff << " " << c.shift;
    struct Text {
        double price;
        const char* statement;
    };
    // The stored text keeps at most four decimals and drops trailing zeros, so 2 gives "2" and 0.1
    // × 3 gives "0.3" without its binary tail. The two ties expect the even fourth digit: 12.34565
    // gives 12.3456 and 12.34575 gives 12.3458.
    for (const Text& c : {Text{12.34567, "12.3457"}, Text{2, "2"}, Text{12.34565, "12.3456"}, Text{12.34575, "12.3458"},
                          Text{0.1 * 3, "0.3"}, Text{29.616, "29.616"}})
        EXPECT_EQ(storedPriceText(c.price), QString::fromLatin1(c.statement)) << c.price;
    // Each spelling carries the paint word in another case or position, including a full operation
    // text with item and group, and each must count as paint.
    for (const char* paint : {"Покраска", "КРАСКА", "грунт-краска", "КС-12; Краска; Готовая продукция"})
        EXPECT_TRUE(isPaintOperation(QString::fromUtf8(paint))) << paint;
    // For these names the expected result is whatever a case-sensitive search for the lowercase
    // word gives, so "Окраска", which holds it, is expected to count as paint and the other two
    // are not.
    for (const char* other : {"Сборка", "Сварка", "Окраска"})
        EXPECT_EQ(isPaintOperation(QString::fromUtf8(other)), QString::fromUtf8(other).contains(QStringLiteral("краска"))) << other;
}

// Workstations saving at once through the dialog's own save: one identical record passes the
// duplicate check once, and one worker's month and shift get one monthly row with every hour.
class ConcurrentSaveTest : public DbTest {};

TEST_F(ConcurrentSaveTest, TwoWorkstationsNeitherPassADuplicateTwiceNorMakeTwoMonthlyRows)
{
    // Builds one operation with a single norm of 10 and one worker, and every thread saves against
    // these two ids.
    Plant plant{conn};
    const qint64 op = plant.operation(plant.item(QStringLiteral("КС-12"), plant.group(QStringLiteral("Корпуса"))),
                                      plant.kind(QStringLiteral("Сборка")), 0, {10});
    const qint64 w = plant.worker(QStringLiteral("Иванов"));
    // Four connections each try the same twelve records, one per month, so each month has one
    // winner and three losers.
    constexpr int stations = 4, rounds = 12;
    // The counters are atomic because every thread adds to them at once. A thread that throws
    // counts once in failures and does not finish its rounds.
    std::atomic<int> saved{0}, duplicates{0}, failures{0};
    std::vector<std::thread> threads;
    // Each station logs in as a foreman on a connection of its own, so the races meet in the
    // server and not in one shared session.
    const auto [login, password] = wordLogin(As::Foreman);
    for (int t = 0; t < stations; ++t)
        threads.emplace_back([&] {
            try {
                db::Connection c;
                c.setConnectionString(connectionStringAs(database->name(), login, password));
                c.open();
                for (int i = 0; i < rounds; ++i) {
                    // every station enters the same record of the round: the first of a month makes its row
                    ShiftRecordEntry e;
                    e.worker = w;
                    e.operation = op;
                    e.quantity = 5;
                    e.hours = 3;
                    // Round i writes day 10 of month i + 1, so the twelve rounds cover January to
                    // December 2024 and each one opens a fresh monthly row.
                    e.date = QDate(2024, 1 + i, 10);
                    e.shift = 2;
                    switch (saveShiftRecord(c, e).outcome) {
                    case SaveOutcome::Saved:
                        ++saved;
                        break;
                    case SaveOutcome::Duplicate:
                        ++duplicates;
                        break;
                    // A Gone outcome counts toward neither total, so any such answer shows up as a
                    // shortfall in the checks below.
                    case SaveOutcome::Gone:
                        break;
                    }
                }
            } catch (...) {
                ++failures;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(saved.load(), rounds) << "one record a round";
    // 4 stations × 12 rounds = 48 tries, of which 12 save and 36 are duplicates.
    EXPECT_EQ(duplicates.load(), rounds * (stations - 1));
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.smena")), rounds);
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel")), rounds) << "one monthly row a month";
    // Each monthly row must hold exactly 3 hours on day 10, the hours of the one record saved for
    // it. A row written twice or missed breaks this count.
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel where d10=3")), rounds);
}

// The server prices every record it saves as the dialog always priced it: the operation's lowest
// norm price, ×2 on a day off, ×1.2 in shift 3 or ×1.5 in overtime, rounded to 4 decimals a half
// to the even digit; a copy keeps the copied record's price while its operation stays.
TEST_F(ConcurrentSaveTest, TheServerPricesEveryRecordAsTheDialogDid)
{
    Plant plant{conn};
    const qint64 item = plant.item(QStringLiteral("КС-12"), plant.group(QStringLiteral("Корпуса")));
    const qint64 w = plant.worker(QStringLiteral("Иванов"));
    const qint64 kind = plant.kind(QStringLiteral("Сборка"));
    struct Case {
        std::initializer_list<double> norms;
        bool dayOff;
        int shift;
        const char* stored;
    };
    // The norms list every price the operation has, and each case gives the text expected in the
    // table. Norms {10, 12} store 10, the lowest. 12.37 on a day off in shift 3 stores 12.37 × 2 ×
    // 1.2 = 29.688. No norms at all stores 0.
    const Case cases[] = {
        {{12.34567}, false, 1, "12.3457"},
        {{12.34565}, false, 1, "12.3456"},
        {{12.34575}, false, 2, "12.3458"},
        {{10, 12}, false, 1, "10"},
        {{10}, true, 1, "20"},
        {{10}, false, 3, "12"},
        {{10}, true, 3, "24"},
        {{10}, false, 4, "15"},
        {{10}, true, 4, "30"},
        {{12.37}, true, 3, "29.688"},
        {{}, false, 1, "0"},
    };
    // Each case takes the next day of March 2024, so no two cases share a date and none is refused
    // as another's duplicate.
    int day = 1;
    for (const Case& c : cases) {
        ShiftRecordEntry e;
        e.worker = w;
        // Each case gets a fresh operation, so the norms of one case never price another.
        e.operation = plant.operation(item, kind, 0, c.norms);
        e.quantity = 3;
        e.hours = 1;
        e.date = QDate(2024, 3, ++day); // working days and weekends alike: the box decides
        e.shift = c.shift;
        e.dayOff = c.dayOff;
        const SaveResult r = saveShiftRecord(as(As::Foreman), e);
        ASSERT_EQ(r.outcome, SaveOutcome::Saved) << r.message.toStdString();
        // Reads the price back as the server's own text, so the rounding checked is the one stored
        // and not a client rendering of it.
        EXPECT_EQ(scalarText(QStringLiteral("select cena::text from accounts_dep.smena where id = %1").arg(r.id)),
                  QString::fromLatin1(c.stored))
            << c.stored;
        EXPECT_EQ(storedPriceText(r.price), QString::fromLatin1(c.stored)) << "the price the save answers is the one stored";
    }
    // a copy keeps the copied record's price (here one from before a norm changed) while its operation stays
    const qint64 op = plant.operation(item, kind, 0, {10});
    // The old record is written with a price of 7.77 though its operation's norm is 10, so only a
    // kept price can give 7.77 back.
    const qint64 old = plant.record(QDate(2024, 4, 1), 1, w, op, 5, 0, 7.77, 8);
    ShiftRecordEntry copy;
    // priceOf names the record whose price this save is to reuse.
    copy.priceOf = old;
    copy.worker = w;
    copy.operation = op;
    copy.quantity = 5;
    copy.hours = 8;
    copy.date = QDate(2024, 4, 2);
    EXPECT_DOUBLE_EQ(saveShiftRecord(as(As::Foreman), copy).price, 7.77);
    // The same copy gets a new operation normed at 11 and a new date. The kept price no longer
    // applies and the norm decides.
    copy.operation = plant.operation(item, kind, 0, {11});
    copy.date = QDate(2024, 4, 3);
    EXPECT_DOUBLE_EQ(saveShiftRecord(as(As::Foreman), copy).price, 11) << "another operation is priced anew";
}

// The server's save refuses what the fronts refuse, in their words, whoever calls it: a request
// forged past the page or the dialog is refused the same, and nothing of it is written.
class ServerSaveTest : public DbTest {};

TEST_F(ServerSaveTest, TheSaveRefusesNumbersOutOfRangeInTheFrontsWords)
{
    Plant plant{conn};
    const qint64 op = plant.operation(plant.item(QStringLiteral("КС-12"), plant.group(QStringLiteral("Корпуса"))),
                                      plant.kind(QStringLiteral("Сборка")), 0, {10});
    const qint64 w = plant.worker(QStringLiteral("Иванов"));
    // The wording for the default limit, which every too-small or too-large quantity case expects.
    const QString pieces = piecesRangeMessage(kDefaultMaxPieces);
    struct Case {
        qint64 quantity, rejects, hours;
        QString said;
    };
    // An empty expected message means the save must pass. Rejects equal to the quantity with 24
    // hours, and a single piece with 0 hours, both lie inside the ranges.
    const Case cases[] = {
        {0, 0, 8, pieces},
        {-5, 0, 8, pieces},
        {100001, 0, 8, pieces},
        {100000000, 0, 8, pieces},
        {12, 13, 8, kRejectsRangeMessage},
        {12, -1, 8, kRejectsRangeMessage},
        {12, 0, 25, kHoursRangeMessage},
        {12, 0, -1, kHoursRangeMessage},
        {12, 0, 99, kHoursRangeMessage},
        {100000, 100000, 24, QString()},
        {1, 0, 0, QString()},
    };
    // Each case gets its own day of October 2026, so the count of records on that date shows
    // whether this case alone wrote anything.
    int day = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2/%3").arg(c.quantity).arg(c.rejects).arg(c.hours).toStdString());
        ShiftRecordEntry e;
        e.worker = w;
        e.operation = op;
        e.quantity = c.quantity;
        e.rejects = c.rejects;
        e.hours = c.hours;
        e.date = QDate(2026, 10, ++day);
        QString said;
        // A refusal arrives as a DbError and its message is kept. A passing save leaves said
        // empty, which matches the cases that expect no message.
        try {
            const SaveResult r = saveShiftRecord(as(As::Foreman), e);
            EXPECT_EQ(r.outcome, SaveOutcome::Saved);
        } catch (const db::DbError& err) {
            said = err.message();
        }
        EXPECT_EQ(said, c.said);
        // The date must hold one record when the save passed and none when it was refused, so a
        // refused save has written nothing.
        EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.smena where data = '%1'").arg(e.date.toString(Qt::ISODate))),
                  c.said.isEmpty() ? 1 : 0);
    }
    // hours not typed are not 0
    EXPECT_THROW(
        {
            try {
                // Calls the server function directly with null hours. The message is checked
                // inside the catch and the error is rethrown, so EXPECT_THROW still sees it.
                as(As::Foreman)
                    .exec(
                        QStringLiteral("select * from accounts_dep.save_shift_record(0, 0, $1, $2, 5, 0, null, 0, '2026-10-20', 1, null)"),
                        {w, op});
            } catch (const db::DbError& err) {
                EXPECT_EQ(err.message(), kAllFieldsMessage);
                throw;
            }
        },
        db::DbError);
    // the plant's own limit, read by both fronts and kept by the server
    exec(QStringLiteral("insert into accounts_dep.settings (name, value) values ('records.max_pieces', '500')"));
    // A settings row named records.max_pieces sets the limit that maxPieces reads, here 500.
    EXPECT_EQ(maxPieces(as(As::Foreman)), 500);
    ShiftRecordEntry e;
    e.worker = w;
    e.operation = op;
    e.quantity = 501;
    e.hours = 8;
    e.date = QDate(2026, 10, 21);
    try {
        saveShiftRecord(as(As::Foreman), e);
        ADD_FAILURE() << "501 pieces saved above a limit of 500";
    } catch (const db::DbError& err) {
        // The limit appears in the message, so a setting of 500 puts 500 into this text.
        EXPECT_EQ(err.message(), QStringLiteral("Кол-во — от 1 до 500 штук."));
    }
    // The limit itself is allowed, so the range includes 500.
    e.quantity = 500;
    EXPECT_EQ(saveShiftRecord(as(As::Foreman), e).outcome, SaveOutcome::Saved);
}

// Drives the running program. Each test starts with two operations of one item, two workers and
// the work window set to the test day.
class ShiftRecordTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        const qint64 g = plant.group(QStringLiteral("Корпуса"));
        item = plant.item(QStringLiteral("КС-12"), g);
        // The paint operation has one norm of 7.5. Assembly has norms 10 and 12, so it is priced
        // 10.
        paint = plant.operation(item, plant.kind(QStringLiteral("Покраска")), 1, {7.5});
        assembly = plant.operation(item, plant.kind(QStringLiteral("Сборка")), 0, {10, 12});
        ivanov = plant.worker(QStringLiteral("Иванов И.И."));
        petrov = plant.worker(QStringLiteral("Петров П.П."));
        startProgram();
        for (int s = 1; s <= 4; ++s) desktop->dm().shiftRecords(s).paramByName(QStringLiteral("ok")).setAsString(QStringLiteral("ta"));
        work()->datePicker->setDate(day);
        work()->dateChosen();
    }
    // Reads one day's cell of a worker's monthly row for a shift as text. An empty cell comes back
    // as the text 'null', so asserts can compare it like any value.
    QString cell(qint64 w, int shift, const QDate& d)
    {
        return scalarText(
            QStringLiteral(
                "select coalesce(d%1::text, 'null') from accounts_dep.h_tabel where w_id=%2 and smena=%3 and month=%4 and year=%5")
                .arg(d.day())
                .arg(w)
                .arg(shift)
                .arg(d.month())
                .arg(d.year()));
    }
    // Counts the records that match a raw SQL condition placed after where; the default condition
    // counts every record.
    qint64 records(const QString& where = QStringLiteral("true"))
    {
        return scalarInt(QStringLiteral("select count(*) from accounts_dep.smena where ") + where);
    }
    // Moves the cursor of the record set for the shift the window shows onto the given id. It
    // returns false when that record is not among those shown.
    bool onRecord(qint64 id) { return desktop->dm().shiftRecords(work()->shown.shift).locate(QStringLiteral("id"), id); }

    // Day 5 of March 2024, so its hours land in column d5 of the March 2024 monthly row.
    const QDate day{2024, 3, 5};
    qint64 item = 0, assembly = 0, paint = 0, ivanov = 0, petrov = 0;
};

TEST_F(ShiftRecordTest, AddedRecordsAreWrittenAsEnteredAndTheirHoursAddUpInTheDayCell)
{
    add(ivanov, assembly, QStringLiteral("12"), QStringLiteral("3"));
    // A correct entry must show no message, and the texts are printed if one appears.
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
    ASSERT_EQ(records(), 1);
    // The expected row holds price 10 from the lower assembly norm, 12 pieces, 0 rejects, shift 1,
    // colour 0, 3 hours and ok set to "no". The bonus and every link are 0, and the entry date is
    // today.
    EXPECT_EQ(scalarText(QStringLiteral("select concat_ws('|', w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, ok, prize,"
                                        " id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use, vvod::date = current_date)"
                                        " from accounts_dep.smena")),
              QStringLiteral("%1|%2|%3|10|12|0|2024-03-05|1|0|3|no|0|0|0|0|0|0|t").arg(ivanov).arg(item).arg(assembly));
    EXPECT_EQ(cell(ivanov, 1, day), QStringLiteral("3")) << "the first record of the month makes the row with that day";
    // The new row holds day 5 only; the neighbouring days 4 and 6 stay null.
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel where d4 is not null or d6 is not null")), 0);
    // A paint record with colour 9005 and 5 hours on the same day adds to the cell: 3 + 5 = 8.
    add(ivanov, paint, QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("9005"));
    EXPECT_EQ(cell(ivanov, 1, day), QStringLiteral("8"));
    EXPECT_EQ(records(QStringLiteral("color=9005")), 1);
    EXPECT_TRUE(dialog()->workerEdit->text().isEmpty()) << "a saved dialog is cleared";
    // Both records appear in the window's grid under the worker's name.
    EXPECT_EQ(shown(work()->recordsGrid, "fio"), (QStringList{"Иванов И.И.", "Иванов И.И."}));
}

// Keys go where the user's keys go: to the widget that has the focus in the dialog.
void press(QDialog* d, int key)
{
    // When no widget has the focus, the key goes to the dialog itself.
    QWidget* target = d->focusWidget() ? d->focusWidget() : d;
    QTest::keyClick(target, Qt::Key(key));
}

TEST_F(ShiftRecordTest, TheKeyboardWalksFromTheWorkerToTheSave)
{
    // Keeps the name of the focused widget at each step of the walk; "-" marks a moment with no
    // focus.
    QStringList focusTrail;
    auto focused = [&] { return dialog()->focusWidget() ? dialog()->focusWidget()->objectName() : QStringLiteral("-"); };
    // The outer callback acts on the record dialog that the click on the add button below opens.
    // Each inner callback acts on the list window the dialog opens next.
    inside([&](QDialog* d) {
        focusTrail << focused();
        EXPECT_FALSE(dialog()->colourEdit->isEnabled()) << "no colour before a paint operation is picked";
        // Enter on the worker's "..." opens the workers list (not "Запись" with its complaint)
        inside([&](QDialog*) {
            // Puts the workers list on the second worker, so the pick made with Enter is Petrov
            // and not the first row.
            ASSERT_TRUE(desktop->dm().workers.locate(QStringLiteral("id"), petrov));
            QTest::keyClick(desktop->window<WorkersList>()->searchEdit, Qt::Key_Return);
        });
        // Enter on the focused worker button opens the list, the callback above picks and returns,
        // and the focus moves on to the operation's button.
        press(d, Qt::Key_Return);
        focusTrail << focused();
        // Space on the operation's "..." opens the operations list
        inside([&](QDialog*) {
            ASSERT_TRUE(desktop->dm().operations.locate(QStringLiteral("id"), assembly));
            QTest::mouseClick(desktop->window<OperationsList>()->changeButton, Qt::LeftButton);
        });
        press(d, Qt::Key_Space);
        focusTrail << focused();
        // After the operation is picked, the focus sits in the quantity box, which takes the typed
        // 12.
        QTest::keyClicks(d->focusWidget(), QStringLiteral("12"));
        press(d, Qt::Key_Tab); // "Брак"
        press(d, Qt::Key_Tab); // "Время"
        focusTrail << focused();
        QTest::keyClicks(d->focusWidget(), QStringLiteral("3"));
        press(d, Qt::Key_Return); // the default button takes Enter from a box
    });
    QTest::mouseClick(work()->addButton, Qt::LeftButton);
    // The trail proves the order: worker button, operation button, quantity, then hours after two
    // tabs past the rejects box.
    EXPECT_EQ(focusTrail, (QStringList{"workerPickButton", "operationPickButton", "quantityEdit", "hoursEdit"}));
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
    EXPECT_EQ(scalarText(QStringLiteral("select concat_ws('|', w_id, o_id, kol_vo, time) from accounts_dep.smena")),
              QStringLiteral("%1|%2|12|3").arg(petrov).arg(assembly));
}

TEST_F(ShiftRecordTest, AnEmptyBoxStaysEmptyWhenAMessageTakesTheFocus)
{
    // The same steps run once for the quantity box and once for the hours box.
    for (const char* box : {"quantityEdit", "hoursEdit"}) {
        SCOPED_TRACE(box);
        // Clears the recorded messages, so each box's messages are counted alone.
        rec.shown.clear();
        inside([&](QDialog* d) {
            // Fills a complete entry first, so the emptied box is the only thing wrong.
            fill(ivanov, assembly, QStringLiteral("5"), QStringLiteral("2"));
            auto* edit = d->findChild<QLineEdit*>(QString::fromLatin1(box));
            edit->setFocus();
            edit->clear();
            d->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(d));
            // Enter in the empty box tries the save and must raise the all-fields message.
            press(d, Qt::Key_Return);
            // the message box takes the focus (the recorder shows none, so a window stands in for it)
            QDialog box;
            box.show();
            box.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
            box.close();
            d->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(d));
            EXPECT_EQ(edit->text(), QString()) << "nothing written behind the box";
            press(d, Qt::Key_Return);
            // The second Enter is refused as well, and the dialog stays open.
            EXPECT_TRUE(d->isVisible());
            // leaving the box for another box of the dialog leaves it empty too: never a silent 0
            press(d, Qt::Key_Tab);
            EXPECT_EQ(edit->text(), QString());
            // Closes the dialog without saving, so the next box starts with a new dialog.
            d->reject();
        });
        QTest::mouseClick(work()->addButton, Qt::LeftButton);
        // The box gets two refusals, one for each Enter, with the same message both times.
        EXPECT_EQ(rec.texts(), QStringLiteral("Все поля должны быть заполнены!\nВсе поля должны быть заполнены!"));
        EXPECT_EQ(records(), 0);
    }
}

TEST_F(ShiftRecordTest, ColourIsAskedForOnlyForAPaintOperation)
{
    // One paint record with colour 9005 for Ivanov and one assembly record for Petrov, both on the
    // test day.
    const qint64 painted = plant.record(day, 1, ivanov, paint, 10, 0, 7.5, 3, "no", 9005);
    const qint64 assembled = plant.record(day, 1, petrov, assembly, 10, 0, 10, 3);
    // Choosing the date again reloads the grid, so both new records can be located.
    work()->dateChosen();
    struct Case {
        qint64 id;
        bool copy;
        bool enabled;
        const char* colour;
    };
    // A change and a copy of the paint record both show its colour in an enabled box. A change of
    // the assembly record shows an empty, disabled box.
    for (const Case& c : {Case{painted, false, true, "9005"}, Case{painted, true, true, "9005"}, Case{assembled, false, false, ""}}) {
        // The trace number joins the record id and the copy flag, so a failure can be traced to
        // its case.
        SCOPED_TRACE(c.id * 10 + c.copy);
        ASSERT_TRUE(onRecord(c.id));
        // Starts from the opposite of the expected value, so a dialog that never opens fails the
        // check.
        bool enabled = !c.enabled;
        QString colour;
        inside([&](QDialog*) {
            enabled = dialog()->colourEdit->isEnabled();
            colour = dialog()->colourEdit->text();
        });
        // A copy goes through the window's copy action and a change through its change button.
        if (c.copy) work()->copyAction->trigger();
        else QTest::mouseClick(work()->changeButton, Qt::LeftButton);
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(colour, QString::fromLatin1(c.colour));
    }
    // a new record after the paint record's change: disabled again until a paint operation is picked
    bool enabled = true;
    // A new record opened after the changes must not keep the colour box enabled from the paint
    // record.
    inside([&](QDialog*) { enabled = dialog()->colourEdit->isEnabled(); });
    QTest::mouseClick(work()->addButton, Qt::LeftButton);
    EXPECT_FALSE(enabled);
}

// The boxes hold what was typed, key by key; "Запись" takes a whole quantity from 1 to the plant's
// limit, rejects up to the quantity and hours from 0 to 24, and refuses anything else with the
// message of the box, which gets the focus back. Nothing is read as the digits in it.
TEST_F(ShiftRecordTest, TypedNumbersAreKeptAsTypedAndCheckedNeverRewritten)
{
    const QString numbers = kWholeNumbersMessage, pieces = piecesRangeMessage(kDefaultMaxPieces);
    struct Case {
        const char* quantity;
        const char* rejects;
        const char* hours;
        QString said;
        const char* focus;
        const char* stored;
    };
    const Case cases[] = {
        {"-12,5", "0", "8", numbers, "quantityEdit", nullptr}, // once saved as 125
        {"12", "0", "7,5", numbers, "hoursEdit", nullptr}, // once 75 hours
        {"1e9", "0", "8", numbers, "quantityEdit", nullptr}, // once 19
        {"12", "1.", "8", numbers, "rejectsEdit", nullptr},
        {"12", "0", "", kAllFieldsMessage, "hoursEdit", nullptr}, // a skipped box is not 0 hours
        {"0", "0", "8", pieces, "quantityEdit", nullptr},
        {"100001", "0", "8", pieces, "quantityEdit", nullptr},
        {"100000000", "0", "8", pieces, "quantityEdit", nullptr},
        {"1234567890123", "0", "8", numbers, "quantityEdit", nullptr},
        {"12", "13", "8", kRejectsRangeMessage, "rejectsEdit", nullptr}, // once a sum below 0
        {"12", "0", "25", kHoursRangeMessage, "hoursEdit", nullptr},
        {"12", "0", "99", kHoursRangeMessage, "hoursEdit", nullptr},
        {" 12 ", "12", "24", QString(), nullptr, "12|12|24"},
        {"100000", "0", "0", QString(), nullptr, "100000|0|0"},
        {"007", "1", "08", QString(), nullptr, "7|1|8"},
    };
    // Each case saves under a colour of its own, and the stored check reads back only rows of that
    // colour.
    int colour = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.quantity) + "/" + c.rejects + "/" + c.hours);
        rec.shown.clear();
        QStringList held;
        QString focus;
        inside([&](QDialog* d) {
            // a paint operation with a colour of its own each time, so no saved case is another's duplicate
            fill(ivanov, paint, QString(), QString(), QString::number(++colour));
            // Each box is cleared and the case's text typed key by key. What the box then shows is
            // kept for the check below.
            for (auto [box, text] :
                 {std::pair{dialog()->quantityEdit, c.quantity}, {dialog()->rejectsEdit, c.rejects}, {dialog()->hoursEdit, c.hours}}) {
                box->clear();
                QTest::keyClicks(box, QString::fromLatin1(text));
                held << box->text();
            }
            QTest::mouseClick(dialog()->saveButton, Qt::LeftButton);
            focus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            // A refused entry leaves the dialog open, so it is closed here and the next case
            // starts fresh.
            if (d->isVisible()) d->reject();
        });
        QTest::mouseClick(work()->addButton, Qt::LeftButton);
        EXPECT_EQ(held, (QStringList{QString::fromLatin1(c.quantity), QString::fromLatin1(c.rejects), QString::fromLatin1(c.hours)}))
            << "the boxes show what was typed";
        EXPECT_EQ(rec.texts(), c.said);
        // The focus is checked only for refused cases, where the box named in the message must
        // hold it.
        if (c.focus) EXPECT_EQ(focus, QString::fromLatin1(c.focus)) << "back in the box the message is about";
        // Lists every record saved with this case's colour as quantity|rejects|hours, or gives an
        // empty text when none was saved.
        const QString stored = scalarText(
            QStringLiteral(
                "select coalesce(string_agg(concat_ws('|', kol_vo, brak, time), ','), '') from accounts_dep.smena where color = %1")
                .arg(colour));
        EXPECT_EQ(stored, QString::fromLatin1(c.stored ? c.stored : ""));
    }
    // Only the three accepted cases wrote a record.
    EXPECT_EQ(records(), 3);
}

// The shown sum is what the record earns, (pieces − rejects) × price, as the rejects are typed too.
TEST_F(ShiftRecordTest, TheSumLeavesTheRejectsOut)
{
    QStringList sums;
    inside([&](QDialog*) {
        // Assembly is priced 10, so 12 pieces earn 120.
        fill(ivanov, assembly, QStringLiteral("12"), QStringLiteral("8")); // price 10
        sums << dialog()->sumEdit->text();
        // Three rejects leave 9 paying pieces: 9 × 10 = 90.
        dialog()->rejectsEdit->setText(QStringLiteral("3"));
        sums << dialog()->sumEdit->text();
        // "3," is not a whole number, so no sum is shown at all rather than one built from its
        // digits.
        dialog()->rejectsEdit->setText(QStringLiteral("3,"));
        sums << dialog()->sumEdit->text();
        dialog()->reject();
    });
    QTest::mouseClick(work()->addButton, Qt::LeftButton);
    EXPECT_EQ(sums, (QStringList{db::formatGeneral(120), db::formatGeneral(90), QString()}));
}

TEST_F(ShiftRecordTest, TheDayOffFollowsTheProductionCalendar)
{
    struct Case {
        QDate day;
        bool dayOff;
    };
    const Case cases[] = {
        {{2026, 11, 4}, true}, // a Wednesday, День народного единства
        {{2026, 11, 5}, false}, {{2026, 1, 9}, true}, // a Friday given off for 3 January
        {{2024, 4, 27}, false}, // a Saturday made working
        {{2025, 11, 1}, false}, // a Saturday made working, an hour shorter
        {{2026, 11, 7}, true}, // an ordinary Saturday
    };
    // Each picked date must set both the window's day-off box and the shared work state, and the
    // state's date must follow the picker.
    for (const Case& c : cases) {
        work()->datePicker->setDate(c.day);
        work()->dateChosen();
        EXPECT_EQ(work()->dayOffBox->isChecked(), c.dayOff) << c.day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(desktop->workState().dayOff, c.dayOff);
        EXPECT_EQ(desktop->workState().date, c.day);
    }
    // a record of the holiday gets the doubled price without the foreman ticking anything
    work()->datePicker->setDate(QDate(2026, 11, 4));
    work()->dateChosen();
    // Assembly's 10 on a day off in shift 1 is stored as 20 on the picked date.
    add(ivanov, assembly, QStringLiteral("3"), QStringLiteral("2"));
    EXPECT_EQ(scalarText(QStringLiteral("select cena::text || ' ' || data from accounts_dep.smena")), QStringLiteral("20 2026-11-04"));
}

TEST_F(ShiftRecordTest, PickedOperationIsPricedForTheDayOffAndTheShift)
{
    // The overtime button puts the window in shift 4, the ×1.5 shift.
    work()->overtimeButton->click();
    work()->dayOffBox->setChecked(true);
    inside([&](QDialog*) {
        fill(petrov, assembly, QStringLiteral("2"), QStringLiteral("1"));
        EXPECT_EQ(dialog()->operationEdit->text(), QStringLiteral("КС-12; Сборка; Готовая продукция"));
        // 10 × 2 for the day off × 1.5 for overtime = 30.
        EXPECT_DOUBLE_EQ(dialog()->price, 30) << "10.00 on a day off in overtime";
        EXPECT_EQ(dialog()->basePriceEdit->text(), db::formatGeneral(10)) << "the picked operation's base price";
        EXPECT_EQ(dialog()->priceEdit->text(), db::formatGeneral(30));
        // 2 pieces × 30 = 60.
        EXPECT_EQ(dialog()->sumEdit->text(), db::formatGeneral(60));
        EXPECT_FALSE(dialog()->colourEdit->isEnabled()) << "not a paint operation";
        QTest::mouseClick(dialog()->saveButton, Qt::LeftButton);
    });
    QTest::mouseClick(work()->addButton, Qt::LeftButton);
    // The save stores the scaled price and the overtime shift, 4.
    EXPECT_EQ(scalarText(QStringLiteral("select cena::text || '/' || smena from accounts_dep.smena")), QStringLiteral("30/4"));
}

TEST_F(ShiftRecordTest, EntryCheckRefusesMissingFieldsAPaintWithoutColourAndTooLongNumbers)
{
    const QString missing = QStringLiteral("Все поля должны быть заполнены!");
    inside([&](QDialog*) {
        // First refusal: no worker and no operation picked.
        QTest::mouseClick(dialog()->saveButton, Qt::LeftButton); // nothing picked
        fill(ivanov, paint, QStringLiteral("3"), QStringLiteral("2"));
        EXPECT_TRUE(dialog()->colourEdit->isEnabled()) << "a paint operation asks for the colour";
        // Second refusal: a paint operation with no colour.
        QTest::mouseClick(dialog()->saveButton, Qt::LeftButton);
        dialog()->colourEdit->setText(QStringLiteral("1"));
        dialog()->rejectsEdit->clear(); // "Брак" emptied by hand
        // Third refusal: the colour is given but the rejects box is empty.
        QTest::mouseClick(dialog()->saveButton, Qt::LeftButton);
        dialog()->rejectsEdit->setText(QStringLiteral("0"));
        dialog()->quantityEdit->clear();
        // The box takes all twelve digits, but they exceed the nine-digit rule, so this save gets
        // the whole-numbers message.
        QTest::keyClicks(dialog()->quantityEdit, QStringLiteral("123456789012")); // a 12-digit quantity
        EXPECT_EQ(dialog()->quantityEdit->text(), QStringLiteral("123456789012")) << "the box keeps what was typed";
        QTest::mouseClick(dialog()->saveButton, Qt::LeftButton);
        EXPECT_TRUE(dialog()->isVisible());
        dialog()->reject();
    });
    QTest::mouseClick(work()->addButton, Qt::LeftButton);
    // Four messages in all: three for missing fields, each a stop-icon error, and the
    // whole-numbers one last, checked and removed before the loop.
    ASSERT_EQ(rec.shown.size(), 4u) << rec.texts().toStdString();
    EXPECT_EQ(rec.shown.back().text, kWholeNumbersMessage);
    rec.shown.pop_back();
    for (const ui::Message& m : rec.shown) {
        EXPECT_EQ(m.text, missing);
        EXPECT_EQ(m.caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(m.icon, ui::Icon::Stop);
    }
    EXPECT_EQ(records(), 0);
}

// Whatever text stands in a box (typed, pasted, or put there by the program) that is not a whole
// number is refused with a message and never becomes part of a statement.
TEST_F(ShiftRecordTest, NumbersPastTheBoxesRuleAreRefusedAndALeapDayIsADayLikeAnother)
{
    const QString numbers = QStringLiteral("Количество, брак, время и цвет — целые числа, не длиннее 9 цифр!");
    struct Case {
        int box;
        const char* text;
    }; // box: 3 quantity, 4 rejects, 6 hours, 5 colour
    const Case cases[] = {
        {3, "12a"}, {3, "1.5"},       {3, "1,5"}, {3, "-3"},  {3, "1/0"},  {3, "1)--"}, {4, "1-1"},
        {4, "x"},   {6, "0,ok='ta'"}, {6, "8 8"}, {5, "abc"}, {5, "1;--"}, {5, "1 2"},
    };
    // Maps each case's box number to its line edit. Any number other than 3, 4 and 5 gives the
    // hours box.
    auto box = [&](int n) -> QLineEdit* {
        switch (n) {
        case 3:
            return dialog()->quantityEdit;
        case 4:
            return dialog()->rejectsEdit;
        case 5:
            return dialog()->colourEdit;
        default:
            return dialog()->hoursEdit;
        }
    };
    // A paint record with colour 1 for the change pass. Writing it leaves the monthly table empty,
    // as the later count shows.
    const qint64 id = plant.record(day, 1, ivanov, paint, 10, 1, 7.5, 3, "no", 1);
    work()->dateChosen();
    // The cases run twice: first in a new record, then in a change of the record above.
    for (bool change : {false, true}) {
        if (change) {
            ASSERT_TRUE(onRecord(id));
        }
        inside([&](QDialog*) {
            // Only a new record needs filling, since a change opens with the record's own values.
            if (!change) fill(petrov, paint, QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("7"));
            for (const Case& c : cases) {
                // Keeps the box's valid text and puts it back after the refusal, so each case has
                // exactly one bad box.
                const QString good = box(c.box)->text();
                box(c.box)->setText(QString::fromUtf8(c.text));
                QTest::mouseClick(dialog()->saveButton, Qt::LeftButton);
                EXPECT_TRUE(dialog()->isVisible()) << c.text;
                box(c.box)->setText(good);
            }
            dialog()->reject();
        });
        QTest::mouseClick(change ? work()->changeButton : work()->addButton, Qt::LeftButton);
    }
    // Each case gives one whole-numbers message per pass, so 13 cases × 2 passes = 26 identical
    // lines.
    EXPECT_EQ(rec.texts(), QStringList(2 * std::size(cases), numbers).join(u'\n'));
    EXPECT_EQ(records(), 1);
    // The changed record still holds what was written, so no refused text reached a statement.
    EXPECT_EQ(scalarText(QStringLiteral("select concat_ws('|', w_id, kol_vo, brak, time, color, ok) from accounts_dep.smena")),
              QStringLiteral("%1|10|1|3|1|no").arg(ivanov));
    // No monthly row was made, since no save got through.
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel")), 0);

    // 29 February of a leap year: the record and its timesheet day; leading zeros read as the number
    rec.shown.clear();
    const QDate leap(2024, 2, 29);
    work()->datePicker->setDate(leap);
    work()->dateChosen();
    // The leading zeros in "007" and "08" read as 7 pieces and 8 hours.
    add(petrov, assembly, QStringLiteral("007"), QStringLiteral("08"));
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
    EXPECT_EQ(records(QStringLiteral("data='2024-02-29' and kol_vo=7 and time=8 and w_id=%1").arg(petrov)), 1);
    // February of a leap year has a day 29, and its hours land in column d29.
    EXPECT_EQ(cell(petrov, 1, leap), QStringLiteral("8"));
    EXPECT_EQ(shown(work()->recordsGrid, "fio"), QStringList{QStringLiteral("Петров П.П.")});
}

TEST_F(ShiftRecordTest, CopyOfAnUnchangedRecordIsRefusedAndAChangeKeepsTheAcceptance)
{
    // Ivanov's record is accepted with "ok" and Petrov's with "да", both on the test day.
    const qint64 id = plant.record(day, 1, ivanov, assembly, 10, 1, 10, 3, "ok");
    const qint64 other = plant.record(day, 1, petrov, assembly, 5, 0, 10, 4, "да");
    work()->dateChosen();
    ASSERT_TRUE(onRecord(id));
    inside([&](QDialog*) {
        // The change dialog opens with the located record's values.
        EXPECT_EQ(dialog()->windowTitle(), QStringLiteral("Изменение данных о позиции (11)"));
        EXPECT_EQ(dialog()->workerEdit->text(), QStringLiteral("Иванов И.И."));
        EXPECT_EQ(dialog()->quantityEdit->text(), QStringLiteral("10"));
        // Saved with nothing changed, the copy equals its source and is refused as a duplicate, so
        // the dialog stays open.
        QTest::mouseClick(dialog()->saveButton, Qt::LeftButton); // copied unchanged: a duplicate
        EXPECT_TRUE(dialog()->isVisible());
        dialog()->colourEdit->setText(QString());
        // A new quantity and the next day make the copy a record of its own.
        dialog()->quantityEdit->setText(QStringLiteral("11"));
        dialog()->datePicker->setDate(day.addDays(1)); // another date: a new record
        QTest::mouseClick(dialog()->saveButton, Qt::LeftButton);
    });
    work()->copyAction->trigger();
    // Read after the copy's dialog has closed: the dialog must no longer be in copy mode.
    EXPECT_NE(dialog()->mode, Card::Copy) << "the copy mode lasts one showing";
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("Позиция с такими параметрами уже заведена!"));
    // The two seeded records plus the copy. The copy is stored unaccepted, with ok "no", though
    // its source had "ok".
    EXPECT_EQ(records(), 3);
    EXPECT_EQ(records(QStringLiteral("ok='no' and data='06.03.2024' and kol_vo=11")), 1);

    // a change keeps "ok", resets the bonus and the links, and writes today as the entry date
    exec(QStringLiteral("update accounts_dep.smena set prize=5, id_doc=7 where id=%1").arg(other));
    work()->dateChosen();
    ASSERT_TRUE(onRecord(other));
    inside([&](QDialog*) {
        dialog()->hoursEdit->setText(QStringLiteral("6"));
        QTest::mouseClick(dialog()->saveButton, Qt::LeftButton);
    });
    work()->changeButton->click();
    EXPECT_EQ(
        scalarText(
            QStringLiteral("select concat_ws('|', ok, prize, id_doc, time, vvod::date = current_date) from accounts_dep.smena where id=%1")
                .arg(other)),
        QStringLiteral("да|0|0|6|t"));
    // Petrov's day holds the changed 6 hours. The seeded record had no monthly row, so the save
    // made one.
    EXPECT_EQ(cell(petrov, 1, day), QStringLiteral("6"));
}

TEST_F(ShiftRecordTest, AMovedRecordLeavesNoStaleDayBehind)
{
    // On the test day Ivanov has 3 hours of assembly and 2 hours of paint.
    const qint64 id = plant.record(day, 1, ivanov, assembly, 10, 0, 10, 3);
    plant.record(day, 1, ivanov, paint, 1, 0, 7.5, 2, "no", 1);
    work()->dateChosen();
    ASSERT_TRUE(onRecord(id));
    inside([&](QDialog*) {
        // The change moves the assembly record to Petrov and two days later.
        fill(petrov, assembly, QStringLiteral("10"), QStringLiteral("3")); // another worker
        dialog()->datePicker->setDate(day.addDays(2)); // and another day
        QTest::mouseClick(dialog()->saveButton, Qt::LeftButton);
    });
    // the cells are rebuilt from the records alone: what the rows hold now is what they must hold
    QTest::mouseClick(work()->changeButton, Qt::LeftButton);
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
    // Ivanov's day keeps only the 2 hours of the paint record still there.
    EXPECT_EQ(cell(ivanov, 1, day), QStringLiteral("2")) << "the day the record left";
    // Petrov's new day, 7 March, holds the moved record's 3 hours.
    EXPECT_EQ(cell(petrov, 1, day.addDays(2)), QStringLiteral("3"));
}

TEST_F(ShiftRecordTest, DeletingKeepsTheOtherRecordsHoursAndTheLastEmptiesTheDay)
{
    // Ivanov has 3 + 5 hours on 5 March and 7 on 6 March. The monthly row is inserted by hand
    // below to match, with 8 and 7.
    const qint64 three = plant.record(day, 1, ivanov, assembly, 10, 0, 10, 3);
    const qint64 five = plant.record(day, 1, ivanov, paint, 1, 0, 7.5, 5, "no", 1);
    plant.record(day.addDays(1), 1, ivanov, assembly, 10, 0, 10, 7);
    exec(QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, d5, d6) values (1, %1, 3, 2024, 8, 7)").arg(ivanov));
    work()->dateChosen();
    // The recorder answers the next question with No, so the first delete is declined.
    rec.answers = {ui::Answer::No};
    ASSERT_TRUE(onRecord(three));
    QTest::mouseClick(work()->deleteButton, Qt::LeftButton);
    EXPECT_EQ(records(), 3) << "No deletes nothing";
    rec.answers = {ui::Answer::Yes};
    ASSERT_TRUE(onRecord(three));
    QTest::mouseClick(work()->deleteButton, Qt::LeftButton);
    // With the 3-hour record gone, the day holds the remaining 5.
    EXPECT_EQ(cell(ivanov, 1, day), QStringLiteral("5"));
    rec.answers = {ui::Answer::Yes};
    ASSERT_TRUE(onRecord(five));
    QTest::mouseClick(work()->deleteButton, Qt::LeftButton);
    EXPECT_EQ(cell(ivanov, 1, day), QStringLiteral("null")) << "no record left: the day is empty";
    EXPECT_EQ(cell(ivanov, 1, day.addDays(1)), QStringLiteral("7")) << "the other days stay";
    // Each delete click asks one confirmation question, three in all, all with the same text.
    ASSERT_EQ(rec.shown.size(), 3u);
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("Удалить позицию из списка?"));
    EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Удаление"));
    EXPECT_EQ(rec.shown[0].icon, ui::Icon::Question);
}

TEST_F(ShiftRecordTest, DoubleClickTogglesAcceptanceExceptForTheForemen)
{
    // The record starts accepted with "да".
    const qint64 id = plant.record(day, 1, ivanov, assembly, 10, 0, 10, 3, "да");
    work()->dateChosen();
    auto ok = [&] { return scalarText(QStringLiteral("select ok from accounts_dep.smena where id=%1").arg(id)); };
    // Any accepted text toggles to "no" and "no" toggles to "ok", so three toggles give no, ok,
    // no.
    for (const char* expected : {"no", "ok", "no"}) {
        ASSERT_TRUE(onRecord(id));
        work()->toggleAcceptance();
        EXPECT_EQ(ok(), QString::fromUtf8(expected));
    }
    // As a foreman the toggle leaves the record as it was, still "no", with the cursor on the same
    // record.
    desktop->session().role = Role::Foreman;
    work()->toggleAcceptance();
    EXPECT_EQ(ok(), QStringLiteral("no")) << "the foremen's double click changes nothing";
}

TEST_F(ShiftRecordTest, AStatementFailingMidSaveOrMidDeleteLeavesNothingHalfWritten)
{
    // A monthly row already holds 3 hours on day 5, so deleting a record of that day has to update
    // it.
    exec(QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, d5) values (1, %1, 3, 2024, 3)").arg(ivanov));
    // The trigger refuses every insert and update of a monthly row, so any save or delete that
    // must touch a day fails there.
    exec(QStringLiteral(
        "create function pg_temp.refuse() returns trigger language plpgsql as $$ begin raise exception 'табель закрыт'; end $$"));
    exec(QStringLiteral(
        "create trigger refuse before insert or update on accounts_dep.h_tabel for each row execute function pg_temp.refuse()"));
    add(ivanov, assembly, QStringLiteral("12"), QStringLiteral("3"));
    ASSERT_EQ(rec.shown.size(), 1u);
    // The server's error text reaches the user's message.
    EXPECT_TRUE(rec.shown[0].text.contains(QStringLiteral("табель закрыт"))) << rec.texts().toStdString();
    // The failed day also undoes the record's insert, so the record and its day are written
    // together or not at all.
    EXPECT_EQ(records(), 0) << "no record without its timesheet day";
    // A record written directly by the test, so there is something to delete.
    const qint64 id = plant.record(day, 1, ivanov, assembly, 10, 0, 10, 3);
    work()->dateChosen();
    rec.answers = {ui::Answer::Yes};
    ASSERT_TRUE(onRecord(id));
    QTest::mouseClick(work()->deleteButton, Qt::LeftButton);
    // The delete fails at the monthly row, and the record is kept.
    EXPECT_EQ(records(), 1) << "the record stays while its day cannot follow";
}

} // namespace
} // namespace testing_support
