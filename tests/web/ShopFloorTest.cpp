// The shop floor in a real browser: a foreman logs in, adds a record and sees it in the list, and
// the database holds what the desktop's dialog writes for the same entry; the desktop's refusals
// beside their boxes; a change refused by the server; a worker's own month and nothing of
// another's, also when the server is asked directly; the login's slowing down, the session's
// cookie and token; the pages on a phone and a tablet.
#include "web/ShopFloorFixture.h"

#include "access/WordsDialog.h"
#include "app/LoginWindow.h"
#include "app/WorkWindow.h"
#include "core/Accounts.h"
#include "core/Calendar.h"
#include "core/LoginThrottle.h"
#include "core/ShiftRecord.h"
#include "shifts/ShiftRecordDialog.h"
#include "web/GuardedServer.h"
#include "web/Sessions.h"
#include "web/WebServer.h"

#include <QJsonArray>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTcpSocket>
#include "platform/db/DbError.h"

using namespace app;

namespace testing_support {
namespace {

const QDate kHoliday(2026, 11, 4); // a day off by the production calendar

// Everything a save writes of a record and its worker's shift row, as text.
QString written(db::Connection& c, qint64 worker, int shift, const QDate& d)
{
    const db::Result r = c.exec(
        QStringLiteral(
            "select coalesce(string_agg(concat_ws(' ', w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, ok, vvod, prize, id_doc,\n"
            "       id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use), '; ' order by id), '')\n"
            "  from accounts_dep.smena where w_id = $1 and smena = $2 and data = $3"),
        {worker, shift, d});
    const db::Result h = c.exec(
        QStringLiteral(
            "select coalesce(string_agg(to_jsonb(h)::text, '; '), '') from (select w_id, month, year, smena, i_type, i_night, id_nom,"
            " d1, d2, d3, d4, d5, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24,"
            " d25, d26, d27, d28, d29, d30, d31, d6, d7, d8, d9 from accounts_dep.h_tabel"
            " where w_id = $1 and smena = $2 and month = $3 and year = $4) h"),
        {worker, shift, d.month(), d.year()});
    return r.text(0, 0) + QStringLiteral(" | ") + h.text(0, 0);
}

class ShopFloorBrowserTest : public ShopFloorTest {
protected:
    // Runs the base fixture first, because the plant helpers, the connection and the server
    // address it prepares are used by everything that follows here.
    void SetUp() override
    {
        ShopFloorTest::SetUp();
        // Builds a small catalogue: one group, one item, an assembly operation and a paint
        // operation on it, and two workers, so that every test has its own records to write and
        // compare.
        const qint64 group = plant.group(QStringLiteral("Корпуса"));
        item = plant.item(QStringLiteral("КС-12"), group);
        // Two norm prices for the assembly. The lowest, 10.37, is the one a price is derived from,
        // and it is what the base box shows later.
        op = plant.operation(item, plant.kind(QStringLiteral("Сборка")), 0, {12.5, 10.37});
        // Paint takes a single norm price of 4. Its kind is the one that enables the colour box,
        // so it serves the colour refusal and the second record on the phone layout.
        paintOp = plant.operation(item, plant.kind(QStringLiteral("Покраска")), 0, {4});
        worker = plant.worker(QStringLiteral("Тестов Пётр Ильич"));
        // A second worker, whose records are used to show that a worker's login never reaches
        // anyone else's rows.
        other = plant.worker(QStringLiteral("Чужов Антон Павлович"));
    }
    // A choice of a search box picked as a person does: typed, then the first suggestion touched.
    void pick(const QString& box, const QString& typed)
    {
        // Typing comes first, so the suggestion list for the box is filled from the typed text
        // before the click picks from it.
        browser->type(u'#' + box, typed);
        // The selector matches the suggestion items under the box, and the click goes to the first
        // one, as a finger would touch the top entry.
        browser->click(QStringLiteral("#%1-choices li").arg(box));
    }
    // The ids are zero until SetUp fills them from the rows it creates. Each test gets fresh ones.
    qint64 item = 0, op = 0, paintOp = 0, worker = 0, other = 0;
};

// Compares the web page's write byte for byte with the desktop dialog's write for the same entry.
// The web record is deleted in between, so the desktop writes into the same empty slot and
// `written` must come out identical.
TEST_F(ShopFloorBrowserTest, AForemanAddsARecordAndTheDatabaseHoldsWhatTheDesktopWritesForIt)
{
    logIn(account(QStringLiteral("orbis_foreman")));
    EXPECT_TRUE(browser->url().endsWith(QStringLiteral("/shift")));
    // On the holiday in shift 3, both the day-off doubling and the shift factor apply: 10.37 × 2 ×
    // 1.2 = 24.888.
    showShift(kHoliday, 3);
    // A fresh database has no records for this slot, so the page must show its empty-list text
    // before anything is added.
    EXPECT_EQ(browser->text(QStringLiteral("#records .empty")), QStringLiteral("В этой смене записей нет."));

    browser->click(QStringLiteral("#add"));
    pick(QStringLiteral("worker"), QStringLiteral("тестов"));
    EXPECT_EQ(browser->script(QStringLiteral("return document.getElementById('worker').value")).toString(),
              QStringLiteral("Тестов Пётр Ильич"));
    pick(QStringLiteral("operation"), QStringLiteral("кс-12 сбор"));
    // the lowest norm price, doubled on the holiday, by 1.2 in shift 3: shown before the save
    EXPECT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('price').value === '24,888'")))
        << browser->script(QStringLiteral("return document.getElementById('price').value")).toString().toStdString();
    // The base box shows the unscaled lowest norm price (10.37), not the 12.5 one. This proves
    // which norm price was chosen.
    EXPECT_EQ(browser->script(QStringLiteral("return document.getElementById('base').value")).toString(), QStringLiteral("10,37"));
    EXPECT_TRUE(browser->script(QStringLiteral("return document.getElementById('colour').disabled")).toBool())
        << "no colour for an assembly";
    // The quantity box is cleared first so the typed 7 replaces any default rather than being
    // appended to it.
    browser->clear(QStringLiteral("#quantity"));
    browser->type(QStringLiteral("#quantity"), QStringLiteral("7"));
    browser->clear(QStringLiteral("#hours"));
    browser->type(QStringLiteral("#hours"), QStringLiteral("3"));
    // 7 × 24.888 = 174.216. The form shows it with three decimals, while the card after the save
    // rounds it to 174,22.
    EXPECT_EQ(browser->script(QStringLiteral("return document.getElementById('sum').value")).toString(), QStringLiteral("174,216"));
    browser->click(QStringLiteral("#save"));
    // Both conditions are awaited together: a card in the list and the entry form hidden. Only a
    // successful save does both, and on failure the form's error text is printed.
    ASSERT_TRUE(browser->waitFor(
        QStringLiteral("return document.querySelector('#records .card') !== null && document.getElementById('entry').hidden")))
        << browser->text(QStringLiteral("#entry-error")).toStdString();
    const QString card = browser->text(QStringLiteral("#records .card"));
    // Each expected piece of text on the card is checked separately, so a failure names the
    // missing one.
    for (const char* shown :
         {"Тестов Пётр Ильич", "не принято", "КС-12 · Сборка · Готовая продукция", "Кол-во 7", "Время 3", "Цена 24,888", "Сумма 174,22"})
        EXPECT_TRUE(card.contains(QString::fromUtf8(shown))) << shown << " in " << card.toStdString();

    // the same entry saved by the desktop's dialog, with the price its operations picker hands it
    const QString web = written(conn, worker, 3, kHoliday);
    // The columns price, quantity, rejects, date, shift, colour 0, hours and ok, in the order
    // `written` joins them, pin down what the web stored before the comparison with the desktop.
    ASSERT_TRUE(web.contains(QStringLiteral("24.888 7 0 2026-11-04 3 0 3 no"))) << web.toStdString();
    // The record's id is found by worker alone. This works only because this test wrote the
    // worker's only record.
    const qint64 id = plant.scalar(QStringLiteral("select id from accounts_dep.smena where w_id = %1").arg(worker));
    // The record is removed as the administrator, so the desktop's save below finds no duplicate
    // and writes a row of its own.
    ASSERT_TRUE(deleteRecord(as(As::Admin), id));
    startProgram();
    // The work state is set as the desktop's own shift choice would set it. The day-off flag is
    // taken from the calendar, so the price scaling follows the same rule as the server.
    desktop->workState() = WorkState{kHoliday, 3, desktop->dm().calendar.isDayOff(kHoliday)};
    auto* dialog = desktop->window<ShiftRecordDialog>();
    dialog->prepareNew(kHoliday);
    dialog->workerId = worker;
    dialog->operationId = op;
    dialog->itemId = item;
    // The price is computed as the desktop's operations picker hands it: the lowest norm price,
    // scaled for the day off and shift 3. It matches the web page's 24,888.
    dialog->price = scaledPiecePrice(*lowestNormPrice(conn, op), desktop->workState().dayOff, 3);
    dialog->workerEdit->setText(QStringLiteral("Тестов Пётр Ильич"));
    dialog->operationEdit->setText(QStringLiteral("КС-12; Сборка; Готовая продукция"));
    dialog->quantityEdit->setText(QStringLiteral("7"));
    dialog->hoursEdit->setText(QStringLiteral("3"));
    // The save is run through the UI handler, so any refusal ends up in `rec.shown`, and the next
    // check requires that nothing was shown.
    ui::runHandler([dialog] { dialog->save(); });
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
    // The text of both tables after the desktop's save must equal the text after the web's save.
    // Any difference in a column, including the tabel row, fails here.
    EXPECT_EQ(written(conn, worker, 3, kHoliday), web);
}

// Exercises a foreman created through the program's own account path, a save blocked by a table
// lock held in another session, and the retry after the lock is released.
TEST_F(ShopFloorBrowserTest, ANewForemanSavesOnATabletWhileAnotherSessionLocksTheRecords)
{
    // the administrator adds a foreman as the users window does: a login with the program's limits
    const QString login = QStringLiteral("novikov_%1").arg(getpid());
    const QString secret = QStringLiteral("Новый-мастер-1");
    // Creating the account as the administrator gives it the program's role and password limits.
    // The login is then typed into the page by hand rather than through the fixture's `logIn`
    // helper.
    createAccount(as(As::Admin), login, QStringLiteral("Новиков Максим"), Role::Foreman, secret);
    browser->go(base + QStringLiteral("/login"));
    browser->type(QStringLiteral("#login"), login);
    browser->type(QStringLiteral("#password"), secret);
    browser->click(QStringLiteral("#enter"));
    // The redirect is given 10 s to arrive. On failure, the login page's error text is printed.
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return location.pathname === '/shift'"), 10000))
        << browser->text(QStringLiteral("#login-error")).toStdString();
    showShift(QDate(2026, 11, 2), 1);
    browser->click(QStringLiteral("#add"));
    pick(QStringLiteral("worker"), QStringLiteral("тестов"));
    pick(QStringLiteral("operation"), QStringLiteral("кс-12 сбор"));
    // Any non-empty price is enough here. This test is about locking, not pricing.
    EXPECT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('price').value !== ''")));
    browser->clear(QStringLiteral("#quantity"));
    browser->type(QStringLiteral("#quantity"), QStringLiteral("5"));
    browser->type(QStringLiteral("#hours"), QStringLiteral("4"));

    // another session takes the whole table and keeps it
    db::Connection locker;
    // A separate connection to the test's database, independent of the server's sessions, so its
    // transaction can hold the lock while the page saves.
    locker.setConnectionString(connectionString(database->name()));
    locker.open();
    locker.execute(QStringLiteral("begin"));
    // Access exclusive mode blocks even reads of the records table, so the server's save cannot
    // proceed until the transaction ends.
    locker.execute(QStringLiteral("lock table accounts_dep.smena in access exclusive mode"));
    QElapsedTimer t;
    t.start();
    browser->click(QStringLiteral("#save"));
    // Up to 15 s are allowed for the error to appear, but the next check demands it within 10 s.
    // The server must give up on the lock in bounded time rather than wait for it.
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('entry-error').textContent !== ''"), 15000));
    EXPECT_LT(t.elapsed(), 10000);
    // The message must begin with the text about data being busy at another workstation, the same
    // refusal the desktop shows for a lock.
    EXPECT_TRUE(
        browser->text(QStringLiteral("#entry-error")).startsWith(QStringLiteral("Эти данные сейчас заняты на другом рабочем месте")))
        << browser->text(QStringLiteral("#entry-error")).toStdString();
    EXPECT_FALSE(browser->script(QStringLiteral("return document.getElementById('entry').hidden")).toBool())
        << "what was typed stays in the form";

    // the lock gone, the same form saves
    locker.execute(QStringLiteral("rollback"));
    // The form kept what was typed, so pressing save again sends the same entry with no retyping.
    browser->click(QStringLiteral("#save"));
    ASSERT_TRUE(browser->waitFor(
        QStringLiteral("return document.querySelector('#records .card') !== null && document.getElementById('entry').hidden")))
        << browser->text(QStringLiteral("#entry-error")).toStdString();
    // Exactly one row with quantity 5 proves that the refused attempt wrote nothing and the retry
    // wrote once.
    EXPECT_EQ(plant.scalar(QStringLiteral("select count(*) from accounts_dep.smena where w_id = %1 and kol_vo = 5").arg(worker)), 1);
    // The trail row is counted by the new login and the records table, so the save is recorded
    // under the foreman who made it, not under a shared server account.
    EXPECT_EQ(
        conn.exec(QStringLiteral("select count(*) from accounts_dep.trail where login = $1 and table_name = 'accounts_dep.smena'"), {login})
            .integer(0, 0),
        1)
        << "the save is trailed under the new foreman's name";
}

// Checks that the browser shows the desktop's refusal texts (duplicate, empty box, missing colour)
// under the box they concern, and that none of the refused saves reaches the database.
TEST_F(ShopFloorBrowserTest, RefusalsAreTheDesktopsMessagesBesideTheirBoxes)
{
    logIn(account(QStringLiteral("orbis_foreman")));
    // One record in shift 2 is seeded first so that its copy, saved unchanged, is a duplicate.
    plant.record(kHoliday, 2, worker, op, 5, 0, 20.74, 4);
    showShift(kHoliday, 2);
    // "Копия" of the record, saved unchanged: the desktop's duplicate
    browser->click(QStringLiteral("#records .copy"));
    // Price 20.74 is the seeded record's own price, which the copy keeps rather than recomputing
    // it.
    EXPECT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('price').value === '20,74'")))
        << "a copy keeps its record's price";
    browser->click(QStringLiteral("#save"));
    EXPECT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('entry-error').textContent !== ''")));
    EXPECT_EQ(browser->text(QStringLiteral("#entry-error")), kDuplicateMessage);
    // an empty box: the desktop's message beside it
    browser->clear(QStringLiteral("#quantity"));
    browser->click(QStringLiteral("#save"));
    EXPECT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('quantity-error').textContent !== ''")));
    EXPECT_EQ(browser->text(QStringLiteral("#quantity-error")), kAllFieldsMessage);
    // Focus is checked as well, so the foreman's cursor lands in the box that needs fixing.
    EXPECT_TRUE(browser->script(QStringLiteral("return document.activeElement.id")).toString() == QStringLiteral("quantity"));
    // a paint operation asks for the colour
    browser->clear(QStringLiteral("#operation"));
    pick(QStringLiteral("operation"), QStringLiteral("покраска"));
    EXPECT_TRUE(browser->waitFor(QStringLiteral("return !document.getElementById('colour').disabled")));
    // A quantity is typed again after the earlier clear, so the colour is the only box left empty
    // when saving.
    browser->type(QStringLiteral("#quantity"), QStringLiteral("4"));
    browser->click(QStringLiteral("#save"));
    EXPECT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('colour-error').textContent !== ''")));
    EXPECT_EQ(browser->text(QStringLiteral("#colour-error")), kAllFieldsMessage);
    // Still one row, the seeded one, after three refused saves.
    EXPECT_EQ(plant.scalar(QStringLiteral("select count(*) from accounts_dep.smena where w_id = %1").arg(worker)), 1) << "nothing written";
}

// The boxes show what was typed; a text that is not a whole number, or out of range, is refused
// beside its box in the desktop's words (the plant's limit of pieces by the server), and the sum is
// what the record earns: (pieces − rejects) × price.
TEST_F(ShopFloorBrowserTest, TypedNumbersAreCheckedBesideTheirBoxesNeverRewritten)
{
    // The slot is the holiday, shift 3, so the price is the known 24,888 and the final sum can be
    // checked exactly.
    logIn(account(QStringLiteral("orbis_foreman")));
    showShift(kHoliday, 3);
    browser->click(QStringLiteral("#add"));
    // The hours box starts empty, not at 0. The empty-hours case below therefore depends on the
    // page never filling it in.
    EXPECT_EQ(browser->script(QStringLiteral("return document.getElementById('hours').value")).toString(), QString())
        << "no silent 0 hours";
    pick(QStringLiteral("worker"), QStringLiteral("тестов"));
    pick(QStringLiteral("operation"), QStringLiteral("кс-12 сбор"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('price').value === '24,888'")));
    // Reads a box's current value through the page's script, exactly as the browser holds it.
    auto value = [&](const char* box) {
        return browser->script(QStringLiteral("return document.getElementById('%1').value").arg(QLatin1String(box))).toString();
    };
    // Clearing before typing keeps each case independent of what the previous case left in the
    // box.
    auto retype = [&](const char* box, const QString& text) {
        browser->clear(QStringLiteral("#") + QLatin1String(box));
        browser->type(QStringLiteral("#") + QLatin1String(box), text);
    };
    // One case: the three typed texts, the box whose error should appear, and the expected
    // message.
    struct Case {
        const char* quantity;
        const char* rejects;
        const char* hours;
        const char* box;
        QString said;
    };
    // The cases cover a negative fraction, an exponent, fractional hours, empty hours, hours over
    // 24, rejects above pieces, zero pieces, and a count beyond the plant's piece limit. Each
    // names the box the refusal must sit beside.
    const Case cases[] = {
        {"-12,5", "0", "8", "quantity", kWholeNumbersMessage},
        {"1e9", "0", "8", "quantity", kWholeNumbersMessage},
        {"12", "0", "7,5", "hours", kWholeNumbersMessage},
        {"12", "0", "", "hours", kAllFieldsMessage},
        {"12", "0", "25", "hours", kHoursRangeMessage},
        {"12", "13", "8", "rejects", kRejectsRangeMessage},
        {"0", "0", "8", "quantity", piecesRangeMessage(kDefaultMaxPieces)},
        {"100000000", "0", "8", "quantity", piecesRangeMessage(kDefaultMaxPieces)}, // the server's limit, beside the box too
    };
    for (const Case& c : cases) {
        // Each failure is tagged with its three inputs, so a failing case can be found among the
        // eight.
        SCOPED_TRACE(std::string(c.quantity) + "/" + c.rejects + "/" + c.hours);
        retype("quantity", QString::fromLatin1(c.quantity));
        retype("rejects", QString::fromLatin1(c.rejects));
        retype("hours", QString::fromLatin1(c.hours));
        // The boxes must still show what was typed, unchanged. This checks that the page never
        // reformats or clamps input before checking it.
        EXPECT_EQ((QStringList{value("quantity"), value("rejects"), value("hours")}),
                  (QStringList{QString::fromLatin1(c.quantity), QString::fromLatin1(c.rejects), QString::fromLatin1(c.hours)}))
            << "the boxes show what was typed";
        browser->click(QStringLiteral("#save"));
        const QString error = QStringLiteral("#%1-error").arg(QLatin1String(c.box));
        // The error text of the case's own box is awaited. A refusal shown elsewhere would time
        // out here.
        ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.querySelector('%1').textContent !== ''").arg(error)));
        EXPECT_EQ(browser->text(error), c.said);
        // Focus and aria-invalid both land on the refused box, so keyboard and screen-reader users
        // are sent to it too.
        EXPECT_EQ(browser->script(QStringLiteral("return document.activeElement.id")).toString(), QLatin1String(c.box));
        EXPECT_EQ(
            browser->script(QStringLiteral("return document.getElementById('%1').getAttribute('aria-invalid')").arg(QLatin1String(c.box)))
                .toString(),
            QStringLiteral("true"));
    }
    // the sum leaves the rejects out, as the record will earn it: 7 × 24.888
    retype("quantity", QStringLiteral("10"));
    retype("rejects", QStringLiteral("3"));
    retype("hours", QStringLiteral("8"));
    EXPECT_EQ(value("sum"), QStringLiteral("174,216"));
    browser->click(QStringLiteral("#save"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('entry').hidden")))
        << browser->text(QStringLiteral("#entry-error")).toStdString();
    EXPECT_EQ(plant.scalar(QStringLiteral("select count(*) from accounts_dep.smena where w_id = %1").arg(worker)), 1);
    // The three columns are packed into one number: 10 × 10000 + 3 × 100 + 8 = 100308. One
    // comparison thus checks quantity, rejects and hours together.
    EXPECT_EQ(plant.scalar(QStringLiteral("select kol_vo * 10000 + brak * 100 + time from accounts_dep.smena where w_id = %1").arg(worker)),
              100308);
    EXPECT_TRUE(browser->text(QStringLiteral("#records .card")).contains(QStringLiteral("Сумма 174,22")));
}

// Goes past the page and sends the server a change to an existing record directly. It checks that
// a foreman's rights, not the page, decide what is written.
TEST_F(ShopFloorBrowserTest, AForemanChangesNothingWhateverHeSends)
{
    const QString foreman = account(QStringLiteral("orbis_foreman"));
    // The record's id is sent below with a new quantity. This makes the post a change of an
    // existing record rather than a new one.
    const qint64 id = plant.record(kHoliday, 1, worker, op, 5, 0, 20.74, 4);
    // The text of the slot is taken before the attempt, so any write at all, even a partial one,
    // shows up in the comparisons.
    const QString before = written(conn, worker, 1, kHoliday);
    ApiClient api(base);
    // Logs in first, so the client holds the session cookie and the token that the post below
    // sends.
    ASSERT_EQ(api.logIn(foreman, password(foreman)).value(QStringLiteral("role")).toString(), QStringLiteral("orbis_foreman"));
    int status = 0;
    const QJsonObject a = api.post(QStringLiteral("/api/records"),
                                   {{QStringLiteral("id"), id},
                                    {QStringLiteral("worker"), worker},
                                    {QStringLiteral("operation"), op},
                                    {QStringLiteral("quantity"), QStringLiteral("500")},
                                    {QStringLiteral("rejects"), QStringLiteral("0")},
                                    {QStringLiteral("hours"), QStringLiteral("4")},
                                    {QStringLiteral("date"), kHoliday.toString(Qt::ISODate)},
                                    {QStringLiteral("shift"), 1}},
                                   &status);
    // The request was understood but refused: 422 with a rights message, and the slot's text
    // unchanged.
    EXPECT_EQ(status, 422);
    EXPECT_TRUE(a.value(QStringLiteral("error")).toString().startsWith(QStringLiteral("Нет прав на это действие")))
        << a.value(QStringLiteral("error")).toString().toStdString();
    EXPECT_EQ(written(conn, worker, 1, kHoliday), before);
    // a write without the page's token is not even tried
    const QJsonObject noToken = api.post(QStringLiteral("/api/records"), {{QStringLiteral("worker"), worker}}, &status, false);
    EXPECT_EQ(status, 403);
    EXPECT_EQ(written(conn, worker, 1, kHoliday), before);
}

// Seeds three records of this worker on two days and one of the other worker, then checks the
// month page, the API and a direct database login as the worker.
TEST_F(ShopFloorBrowserTest, AWorkerSeesHisOwnMonthAndNothingOfAnothers)
{
    plant.record(QDate(2026, 10, 5), 1, worker, op, 10, 1, 12.5, 8);
    plant.record(QDate(2026, 10, 5), 4, worker, op, 3, 0, 18.75, 2);
    plant.record(QDate(2026, 10, 6), 2, worker, op, 7, 0, 12.345, 8);
    plant.record(QDate(2026, 10, 5), 1, other, op, 99, 0, 12.5, 8);
    // Only records on the 5th are marked accepted. That leaves the single record on the 6th as the
    // one not accepted in the total.
    exec(QStringLiteral("update accounts_dep.smena set ok = 'ok' where data = '2026-10-05'"));
    const QString login = account(QStringLiteral("orbis_worker"), worker);
    logIn(login);
    EXPECT_TRUE(browser->url().endsWith(QStringLiteral("/month")));
    // The month is set through the page's script with a change event, as a person choosing it
    // would trigger the page's reload.
    browser->script(
        QStringLiteral("const m = document.getElementById('month'); m.value = '2026-10'; m.dispatchEvent(new Event('change'));"));
    // Two cards mean two days. The other worker's record on the 5th must not add a card or any
    // amount.
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.querySelectorAll('#days .card').length === 2")));
    // 9 × 12.5 + 3 × 18.75 = 168.75 on the 5th; 7 × 12.345 = 86.415 -> 86.42 on the 6th
    const QString fifth = browser->text(QStringLiteral("#days .card:nth-child(2)")),
                  sixth = browser->text(QStringLiteral("#days .card:nth-child(1)"));
    for (const char* s : {"05.10.2026, пн", "принято", "Часы 10", "Штук 13", "Заработано 168,75 ₽"})
        EXPECT_TRUE(fifth.contains(QString::fromUtf8(s))) << s << " in " << fifth.toStdString();
    for (const char* s : {"06.10.2026, вт", "не принято", "Часы 8", "Заработано 86,42 ₽"})
        EXPECT_TRUE(sixth.contains(QString::fromUtf8(s))) << s << " in " << sixth.toStdString();
    const QString total = browser->text(QStringLiteral("#total"));
    // The month's totals: hours 10 + 8 = 18, pieces 13 + 7 = 20, rejects 1, and 168.75 + 86.415 =
    // 255.165, shown as 255,17.
    for (const char* s : {"Часы 18", "Штук 20", "Брак 1", "Заработано 255,17 ₽", "Не принято позиций 1"})
        EXPECT_TRUE(total.contains(QString::fromUtf8(s))) << s << " in " << total.toStdString();

    // asking the server directly for another worker's month, or for a shift's list: nothing of his
    ApiClient api(base);
    api.logIn(login, password(login));
    // The worker parameter names the other worker, but the answer holds no days and earnings of
    // "0.00". The server answers for the logged-in worker only.
    const QJsonObject theirs = api.get(QStringLiteral("/api/month?month=2026-10&worker=%1").arg(other));
    EXPECT_TRUE(theirs.value(QStringLiteral("days")).toArray().isEmpty()) << QJsonDocument(theirs).toJson().toStdString();
    EXPECT_EQ(theirs.value(QStringLiteral("total")).toObject().value(QStringLiteral("earned")).toString(), QStringLiteral("0.00"));
    int status = 0;
    // A shift's list is a foreman's page. A worker's request for it gets an error and 422.
    EXPECT_TRUE(api.get(QStringLiteral("/api/records?date=2026-10-05&shift=1"), &status).contains(QStringLiteral("error")));
    EXPECT_EQ(status, 422);
    // Only the first nine characters of the error are compared, enough to see the no-rights
    // refusal for a worker's attempt to write.
    EXPECT_EQ(api.post(QStringLiteral("/api/records"),
                       {{QStringLiteral("worker"), worker},
                        {QStringLiteral("operation"), op},
                        {QStringLiteral("quantity"), 1},
                        {QStringLiteral("rejects"), 0},
                        {QStringLiteral("hours"), 1},
                        {QStringLiteral("shift"), 1},
                        {QStringLiteral("date"), QStringLiteral("2026-10-07")}},
                       &status)
                  .value(QStringLiteral("error"))
                  .toString()
                  .left(9),
              QStringLiteral("Нет прав "));
    // and the database itself, asked as the worker with a plain connection
    db::Connection asWorker;
    // The connection settings are taken from the fixture's connection, and only the user and
    // password are swapped for the worker's. It reaches the same database as the worker's own
    // login.
    db::ConnectionSettings s = db::ConnectionSettings::fromOdbc(conn.connectionString());
    s.user = login;
    s.password = password(login);
    asWorker.open(s);
    // his own rows through the server's view of them, and not the table itself
    EXPECT_EQ(asWorker.exec(QStringLiteral("select count(*), count(*) filter (where w_id = $1) from accounts_dep.own_records"), {worker})
                  .text(0, 0),
              QStringLiteral("3"));
    EXPECT_EQ(asWorker.exec(QStringLiteral("select count(*) from accounts_dep.own_records where w_id = $1"), {other}).integer(0, 0), 0);
    // The table, the tabel, the account table and the save function are each refused to the
    // worker's role. Only the view is readable.
    EXPECT_THROW(asWorker.exec(QStringLiteral("select count(*) from accounts_dep.smena"), {}), db::DbError);
    EXPECT_THROW(asWorker.exec(QStringLiteral("update accounts_dep.own_records set kol_vo = 1 where w_id = $1"), {worker}), db::DbError);
    EXPECT_THROW(
        asWorker.exec(QStringLiteral("select * from accounts_dep.save_shift_record(0, 0, $1, $2, 1, 0, 1, 0, '2026-10-07', 1, null)"),
                      {worker, op}),
        db::DbError);
    EXPECT_THROW(asWorker.exec(QStringLiteral("select * from accounts_dep.h_tabel"), {}), db::DbError);
    EXPECT_THROW(asWorker.exec(QStringLiteral("select * from accounts_dep.worker_account"), {}), db::DbError);
}

// Covers the growing login waits, a refusal during a wait, the cluster superuser being refused,
// the cookie's attributes, and the end of a session at logout.
TEST_F(ShopFloorBrowserTest, LoginsSlowDownAfterFailuresAndSessionsAreGuarded)
{
    const QString foreman = account(QStringLiteral("orbis_foreman"));
    // a wrong pair in the page
    browser->go(base + QStringLiteral("/login"));
    browser->type(QStringLiteral("#login"), foreman);
    browser->type(QStringLiteral("#password"), QStringLiteral("не тот"));
    browser->click(QStringLiteral("#enter"));
    EXPECT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('login-error').textContent !== ''")));
    // A wrong password through the page is the first failure of the account.
    EXPECT_EQ(browser->text(QStringLiteral("#login-error")), QStringLiteral("Неверное имя пользователя или пароль."));
    // then four more from the same place: the fifth failure makes it wait 4 s, and a try meanwhile is not even made
    ApiClient api(base);
    int status = 0;
    QJsonObject a;
    // Failures 2 to 5 come through the API. Before each one, the test waits out the delay the
    // previous failure earned, plus 50 ms, so every try is actually made and answered 401.
    for (int i = 2; i <= 5; ++i) {
        QTest::qWait(int(loginWait(i - 1).count()) + 50);
        a = api.post(QStringLiteral("/api/login"), {{QStringLiteral("login"), foreman}, {QStringLiteral("password"), QStringLiteral("x")}},
                     &status, false);
        EXPECT_EQ(status, 401) << i;
    }
    // After the fifth failure the answer says to wait 4 s, which matches `loginWait(5)` of 4000
    // ms.
    EXPECT_EQ(a.value(QStringLiteral("wait")).toInt(), 4);
    // The right password sent at once is refused with 429 without being checked, because the wait
    // is still running.
    a = api.post(QStringLiteral("/api/login"), {{QStringLiteral("login"), foreman}, {QStringLiteral("password"), password(foreman)}},
                 &status, false);
    EXPECT_EQ(status, 429);
    EXPECT_TRUE(a.value(QStringLiteral("error")).toString().startsWith(QStringLiteral("Слишком много неудачных попыток входа")));

    // the superuser is refused: the web never works past the server's rules
    QTest::qWait(4100);
    // The cluster's own superuser is refused by the server whatever password is sent, so the web
    // cannot act with more rights than the plant's roles allow.
    a = api.logIn(clusterUser(), QStringLiteral("any"));
    EXPECT_TRUE(a.value(QStringLiteral("error")).toString().startsWith(QStringLiteral("Под этой учётной записью в браузере не входят")))
        << a.value(QStringLiteral("error")).toString().toStdString();

    // the right pair: a session cookie the page's scripts cannot read, sent to this site alone
    a = api.logIn(foreman, password(foreman));
    ASSERT_FALSE(api.token.isEmpty()) << a.value(QStringLiteral("error")).toString().toStdString();
    // The last cookie set is the session's. The checks below read its attributes from the raw
    // header.
    const QByteArray cookie = api.setCookies().last();
    EXPECT_TRUE(cookie.startsWith("orbis_session=")) << cookie.constData();
    EXPECT_TRUE(cookie.contains("; HttpOnly") && cookie.contains("; SameSite=Strict")) << cookie.constData();
    // The server listens on plain HTTP here, so the cookie must not demand HTTPS. The TLS test
    // checks the opposite.
    EXPECT_FALSE(cookie.contains("Secure")) << "plain HTTP on the loopback";
    api.get(QStringLiteral("/api/session"), &status);
    EXPECT_EQ(status, 200);
    // logout ends it
    api.post(QStringLiteral("/api/logout"), {}, &status);
    EXPECT_EQ(status, 200);
    // After logout, the session endpoint answers 401. The answer still holds a `login` value, so
    // the check covers both the body and the status.
    EXPECT_TRUE(api.get(QStringLiteral("/api/session"), &status).value(QStringLiteral("login")).toBool());
    EXPECT_EQ(status, 401);
}

// Twenty raw logins are dropped right after being sent, so the server's answers go to closed
// sockets. A normal login afterwards must still succeed.
TEST_F(ShopFloorBrowserTest, TabletsThatDropOffBeforeTheirAnswerLeaveTheServerServing)
{
    // a tablet losing its network in the middle of a login or a save: the answer has nowhere to go
    const QString foreman = account(QStringLiteral("orbis_foreman"));
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("login"), foreman}, {QStringLiteral("password"), password(foreman)}}).toJson();
    const QUrl url(base);
    for (int i = 0; i < 20; ++i) {
        QTcpSocket s;
        s.connectToHost(url.host(), quint16(url.port()));
        ASSERT_TRUE(s.waitForConnected(5000));
        // The request is written by hand so that the socket can be aborted right after the last
        // byte, which a network manager would not allow.
        s.write("POST /api/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        s.waitForBytesWritten(1000);
        // `abort` closes at once without waiting for the answer, as a tablet losing its network
        // would.
        s.abort();
    }
    // The pause gives the server time to finish handling the dropped requests before the check.
    QTest::qWait(500);
    ApiClient api(base);
    EXPECT_EQ(api.logIn(foreman, password(foreman)).value(QStringLiteral("role")).toString(), QStringLiteral("orbis_foreman"));
}

// What a request gets when it is sent raw, as a script flooding the server would send it.
QByteArray rawAnswer(const QUrl& url, const QByteArray& request, int waitMs = 5000)
{
    // A socket is used instead of a network manager so that malformed and oversized requests go
    // out exactly as written.
    QTcpSocket s;
    s.connectToHost(url.host(), quint16(url.port()));
    // An empty result means no connection was made, and any status check on it fails.
    if (!s.waitForConnected(5000)) return {};
    s.write(request);
    QByteArray got;
    QElapsedTimer t;
    t.start();
    // Reads until 5 s pass, the server closes the socket, or the end of the headers is followed by
    // a JSON body's opening brace. An answer with a body returns as soon as the body starts.
    while (t.elapsed() < waitMs && s.state() == QAbstractSocket::ConnectedState && !got.contains("\r\n\r\n{")) {
        s.waitForReadyRead(100);
        got += s.readAll();
    }
    // Whatever arrived after the loop's last read is appended, so a short answer is returned
    // whole.
    return got + s.readAll();
}

// Sends oversized, unframed and unknown requests, opens too many sockets, tries a cross-site login
// and an office login, logs one account in many times and fires parallel guesses. After each, the
// server must keep answering.
TEST_F(ShopFloorBrowserTest, FloodsOfRequestsSocketsAndLoginsAreRefusedAndTheServerGoesOnServing)
{
    const QUrl url(base);
    // a body too big is refused by its announced length before any of it is read
    QByteArray a =
        rawAnswer(url, "POST /api/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 200000000\r\n\r\n{");
    EXPECT_TRUE(a.startsWith("HTTP/1.1 413")) << a.constData();
    // A chunked body gives no length up front and is refused with 411.
    a = rawAnswer(url, "POST /api/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n");
    EXPECT_TRUE(a.startsWith("HTTP/1.1 411")) << a.constData();
    // A single header line of 20,000 bytes with no end is refused with 431.
    a = rawAnswer(url, "GET /etc/passwd HTTP/1.1\r\nHost: x\r\n" + QByteArray(20000, 'x'));
    EXPECT_TRUE(a.startsWith("HTTP/1.1 431")) << a.constData();
    // an unknown address: not found, with the headers every answer carries
    a = rawAnswer(url, "GET /admin HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(a.startsWith("HTTP/1.1 404")) << a.constData();
    // Each of these headers must be on the 404 answer too, which shows they are added to every
    // answer, not only to pages.
    for (const char* h : {"X-Frame-Options: DENY", "X-Content-Type-Options: nosniff", "Content-Security-Policy: default-src 'self'",
                          "Cache-Control: no-store"})
        EXPECT_TRUE(a.contains(h)) << h;

    // sockets held open: beyond the limit per address a new one is closed at once; the held ones
    // close when idle, and the server answers again
    const QString quick = startServer({QStringLiteral("--idle-seconds"), QStringLiteral("2")});
    const QUrl q(quick);
    std::vector<std::unique_ptr<QTcpSocket>> held;
    // Eight more sockets than the per-address limit are opened from the same loopback address.
    for (int i = 0; i < web::GuardedServer::kSocketsPerAddress + 8; ++i) {
        auto& s = held.emplace_back(std::make_unique<QTcpSocket>());
        s->connectToHost(q.host(), quint16(q.port()));
        ASSERT_TRUE(s->waitForConnected(5000));
    }
    QTest::qWait(500);
    const auto open = [&] {
        return std::count_if(held.begin(), held.end(), [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; });
    };
    // After half a second, exactly the limit's worth is still connected. The eight extra were
    // closed on arrival.
    EXPECT_EQ(open(), web::GuardedServer::kSocketsPerAddress);
    // 2.5 s is past the 2 s idle limit, so every held socket should have been closed.
    QTest::qWait(2500);
    EXPECT_EQ(open(), 0) << "idle sockets close";
    a = rawAnswer(q, "GET /login HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(a.startsWith("HTTP/1.1 200")) << a.constData();

    // a login sent from another site's page gets no session
    const QString foreman = account(QStringLiteral("orbis_foreman"));
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("login"), foreman}, {QStringLiteral("password"), password(foreman)}}).toJson();
    // The Host header names the server, but the Origin header names a foreign site. The login is
    // refused with 403 and no cookie, although the password is right.
    a = rawAnswer(url, "POST /api/login HTTP/1.1\r\nHost: " + url.authority().toLatin1()
                           + "\r\nOrigin: http://evil.example\r\nContent-Type: application/json\r\nContent-Length: "
                           + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    EXPECT_TRUE(a.startsWith("HTTP/1.1 403")) << a.constData();
    EXPECT_FALSE(a.contains("Set-Cookie"));

    // the office's single-word logins open nothing here, with their right words too
    ApiClient api(base);
    int status = 0;
    // The office's word logins are roles of the desktop. With their right words, the web still
    // refuses them with 401.
    const auto [word, secret] = wordLogin(As::Foreman);
    api.post(QStringLiteral("/api/login"), {{QStringLiteral("login"), word}, {QStringLiteral("password"), secret}}, &status, false);
    EXPECT_EQ(status, 401);

    // one account logged in again and again holds three sessions at most: each a connection
    const auto connections = [&] {
        return conn.exec(QStringLiteral("select count(*) from pg_stat_activity where usename = $1"), {foreman}).integer(0, 0);
    };
    std::vector<std::unique_ptr<ApiClient>> tablets;
    // Six logins of one account, twice the limit stated in the comment above.
    for (int i = 0; i < 6; ++i) {
        auto& t = tablets.emplace_back(std::make_unique<ApiClient>(base));
        EXPECT_EQ(t->logIn(foreman, password(foreman)).value(QStringLiteral("role")).toString(), QStringLiteral("orbis_foreman")) << i;
    }
    // The pause lets connections of the ended sessions close before they are counted.
    QTest::qWait(300);
    EXPECT_EQ(connections(), web::Sessions::kPerAccount);
    // The first client's session has been pushed out by the later ones, while the last client's is
    // still valid.
    tablets.front()->get(QStringLiteral("/api/session"), &status);
    EXPECT_EQ(status, 401) << "the oldest session ended";
    tablets.back()->get(QStringLiteral("/api/session"), &status);
    EXPECT_EQ(status, 200);

    // guesses of one account sent at once do not all get tried: they take turns and then wait
    std::vector<QNetworkReply*> replies;
    QNetworkAccessManager net;
    // Twenty logins of one account with different wrong passwords are sent at once through one
    // manager, so they reach the server in parallel.
    for (int i = 0; i < 20; ++i) {
        QNetworkRequest r(QUrl(base + QStringLiteral("/api/login")));
        r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        replies.push_back(net.post(
            r, QJsonDocument(QJsonObject{{QStringLiteral("login"), foreman}, {QStringLiteral("password"), QString::number(1000 + i)}})
                   .toJson()));
    }
    int tried = 0, refused = 0;
    for (QNetworkReply* r : replies) {
        // Each reply is waited on in its own event loop until finished. Replies that finished
        // earlier are read straight away.
        if (!r->isFinished()) {
            QEventLoop loop;
            QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        const int code = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        (code == 401 ? tried : code == 429 ? refused : status) += 1;
        r->deleteLater();
    }
    // At most 3 tries: the third failure earns `loginWait(3)` of 1 s, so every later guess
    // arriving in that second is refused.
    EXPECT_LE(tried, 3) << "tried one at a time: the third failure brings a wait";
    EXPECT_EQ(tried + refused, 20);
}

// Starts the server with a freshly made certificate and checks that the cookie gains Secure. Then
// it starts the program with a certificate file that does not exist.
TEST_F(ShopFloorBrowserTest, UnderTlsTheCookieIsSecureAndAMissingCertificateStopsTheServer)
{
    QTemporaryDir dir;
    const QString crt = dir.filePath(QStringLiteral("web.crt")), key = dir.filePath(QStringLiteral("web.key"));
    QProcess openssl;
    // openssl makes a self-signed certificate and an unencrypted key for the loopback name, valid
    // for two days, in the temporary directory.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), crt});
    // Both the finish and a zero exit code are required, so a missing openssl stops the test here
    // instead of failing later.
    ASSERT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0) << "openssl made no certificate";
    // Passing a certificate and key must switch the address returned to https.
    const QString tls = startServer({QStringLiteral("--certificate"), crt, QStringLiteral("--key"), key});
    ASSERT_TRUE(tls.startsWith(QStringLiteral("https://"))) << tls.toStdString();
    const QString foreman = account(QStringLiteral("orbis_foreman"));
    ApiClient api(tls);
    ASSERT_FALSE(api.logIn(foreman, password(foreman)).value(QStringLiteral("token")).toString().isEmpty());
    // Under TLS, the session cookie ends with Secure, unlike the plain-HTTP test.
    EXPECT_TRUE(api.setCookies().last().endsWith("; Secure")) << api.setCookies().last().constData();
    // a certificate that is not there: no plain HTTP instead, a message
    QProcess missing;
    // Output and errors are merged so the message can be found whichever channel carries it.
    missing.setProcessChannelMode(QProcess::MergedChannels);
    // The program is started with an empty conf and a free port. The certificate path names a file
    // never created, while the key exists.
    missing.start(QStringLiteral(ORBIS_WEB_PROGRAM),
                  {QStringLiteral("--conf"), QStringLiteral("/dev/null"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                   QStringLiteral("--certificate"), dir.filePath(QStringLiteral("none.crt")), QStringLiteral("--key"), key});
    ASSERT_TRUE(missing.waitForFinished(10000));
    // A non-zero exit plus the message means the server refuses to start rather than falling back
    // to plain HTTP.
    EXPECT_NE(missing.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(missing.readAll()).contains(QStringLiteral("Не удалось прочитать сертификат")));
}

// Lays the shift page out at three mobile sizes and the month page at one. It checks that nothing
// overflows sideways, that no visible control is under 48 px high, and that the number boxes bring
// up the numeric keyboard.
TEST_F(ShopFloorBrowserTest, ThePagesFitAPhoneAndATablet)
{
    plant.record(kHoliday, 1, worker, op, 5, 0, 20.74, 4);
    // A paint record of the other worker with a large quantity and a colour, so the list holds a
    // long card and both kinds of record.
    plant.record(kHoliday, 1, other, paintOp, 12345, 2, 8, 4, "no", 3020);
    logIn(account(QStringLiteral("orbis_foreman")));
    // nothing wider than the screen, every control a finger's size, the numeric keyboard for numbers
    const QString check =
        QStringLiteral("const small = [...document.querySelectorAll('button, input, select, .choices li')]"
                       "  .filter(e => e.offsetParent !== null && e.getBoundingClientRect().height < 48).map(e => e.id || e.textContent);"
                       "return JSON.stringify({ wide: document.documentElement.scrollWidth - window.innerWidth, small });");
    // (400 × 640: the tablet at 200 % zoom)
    for (const auto& [w, h, mobile] : {std::tuple{360, 740, true}, std::tuple{800, 1280, true}, std::tuple{400, 640, true}}) {
        // Each size is emulated as a touch device, and the shift page is reloaded so its layout
        // follows the new size.
        browser->emulate(w, h, mobile);
        browser->go(base + QStringLiteral("/shift"));
        showShift(kHoliday, 1);
        browser->click(QStringLiteral("#add"));
        // Typing one letter opens the suggestion list, so the suggestion items are on screen when
        // the sizes are checked.
        browser->type(QStringLiteral("#worker"), QStringLiteral("о"));
        EXPECT_TRUE(browser->waitFor(QStringLiteral("return document.querySelectorAll('#worker-choices li').length > 0")));
        EXPECT_EQ(browser->script(check).toString(), QStringLiteral("{\"wide\":0,\"small\":[]}")) << w << " px";
        // (the suggestions lie over "Отмена"; else the form's draft comes back open on the next load)
        browser->script(QStringLiteral("document.getElementById('cancel').click()"));
    }
    // The four number boxes must have `inputMode` numeric. The last size's form is used, and the
    // boxes exist whether or not it is open.
    for (const char* box : {"quantity", "rejects", "hours", "colour"})
        EXPECT_EQ(browser->script(QStringLiteral("return document.getElementById(arguments[0]).inputMode"), {QString::fromLatin1(box)})
                      .toString(),
                  QStringLiteral("numeric"));
    // The foreman's session cookie is removed so the worker's login starts from the login page.
    browser->deleteCookies();
    logIn(account(QStringLiteral("orbis_worker"), other));
    // The worker's month page is checked at phone size only.
    browser->emulate(360, 740, true);
    browser->go(base + QStringLiteral("/month"));
    // the page's own first month drawn, so that it does not come over the one asked for
    EXPECT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('days').children.length > 0")));
    browser->script(
        QStringLiteral("const m = document.getElementById('month'); m.value = '2026-11'; m.dispatchEvent(new Event('change'));"));
    // The other worker has a single record in the month asked for, the paint record on the
    // holiday, so one card.
    EXPECT_TRUE(browser->waitFor(QStringLiteral("return document.querySelectorAll('#days .card').length === 1")));
    EXPECT_EQ(browser->script(check).toString(), QStringLiteral("{\"wide\":0,\"small\":[]}"));
    // The browser is shared by the whole suite, so the desktop size is restored for the tests that
    // follow.
    browser->emulate(1280, 900, false);
}

// The desktop's first administrator login while the words are those shipped with the program (on
// this suite's own cluster: the words are the cluster's, and the test changes them).
TEST_F(ShopFloorTest, TheAdministratorsFirstLoginWithTheShippedWordsAsksForNewOnes)
{
    // Deleting the word-change marks makes the program treat the roles' words as the shipped ones,
    // so the first administrator login must ask for new words.
    conn.execute(QStringLiteral("delete from accounts_dep.word_changed"));
    std::vector<int> exits;
    // started as a workstation is: no login of its own in the string, the gate before anyone logs in
    QStringList pieces = conn.connectionString().split(u';');
    pieces.removeIf([](const QString& p) {
        return p.startsWith(QStringLiteral("UID="), Qt::CaseInsensitive) || p.startsWith(QStringLiteral("PWD="), Qt::CaseInsensitive);
    });
    // The exit callback records exit codes instead of ending the test process.
    desktop = std::make_unique<Desktop>(pieces.join(u';'), [&](int code) { exits.push_back(code); });
    const QString strong = QStringLiteral("Цех-%1-");
    bool worked = false;
    // The first dialog opened after login must be the words dialog with five edits. It is filled,
    // refused twice, then accepted.
    script.then([&](QDialog* d) {
        auto* words = qobject_cast<WordsDialog*>(d);
        ASSERT_TRUE(words) << d->metaObject()->className();
        ASSERT_EQ(words->wordEdits.size(), 5u);
        // Each role gets a different long word built from its index, so every word is both long
        // enough and unique.
        for (size_t i = 0; i < words->wordEdits.size(); ++i) words->wordEdits[i]->setText(strong.arg(i) + QStringLiteral("слово"));
        // A seven-character word for the third role brings the length refusal, one message.
        words->wordEdits[2]->setText(QStringLiteral("planer1")); // seven characters
        QTest::mouseClick(words->saveButton, Qt::LeftButton);
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].text, QStringLiteral("Экономист: слово не короче 8 знаков — короткое подберут за минуты."));
        // Copying the second role's word makes two roles share a word, which brings the uniqueness
        // refusal and leaves the dialog open.
        words->wordEdits[2]->setText(words->wordEdits[1]->text());
        QTest::mouseClick(words->saveButton, Qt::LeftButton);
        ASSERT_EQ(rec.shown.size(), 2u);
        EXPECT_EQ(rec.shown[1].text, QStringLiteral("Экономист: у каждой роли своё слово."));
        EXPECT_TRUE(d->isVisible()) << "nothing written, the dialog stays";
        // A unique long word again, so the third save is accepted.
        words->wordEdits[2]->setText(strong.arg(2) + QStringLiteral("слово"));
        QTest::mouseClick(words->saveButton, Qt::LeftButton);
    });
    // Accepting the words must lead on to the work window, whose exit button ends the desktop
    // session.
    script.then([&](QDialog* d) {
        worked = qobject_cast<WorkWindow*>(d) != nullptr;
        static_cast<WorkWindow*>(d)->exitButton->click();
    });
    // The administrator's shipped word, typed as a workstation user would.
    desktop->window<LoginWindow>()->passwordEdit->setText(QStringLiteral("57302614"));
    QTest::mouseClick(desktop->window<LoginWindow>()->loginButton, Qt::LeftButton);
    EXPECT_TRUE(worked) << rec.texts().toStdString();
    // After the change, no role still has its shipped word.
    EXPECT_TRUE(wordsAsShipped(conn).isEmpty());
    // the old word opens nothing now; the new one does
    db::Connection c;
    // The shipped word is now refused for the administrator's role, and the new first word opens a
    // connection.
    c.setConnectionString(connectionStringAs(database->name(), QStringLiteral("orbis_word_admin1"), QStringLiteral("57302614")));
    EXPECT_THROW(c.open(), db::DbError);
    c.setConnectionString(
        connectionStringAs(database->name(), QStringLiteral("orbis_word_admin1"), strong.arg(0) + QStringLiteral("слово")));
    EXPECT_NO_THROW(c.open());
    c.close();
    // The desktop is closed before the words are put back, so no open session carries the changed
    // words.
    desktop.reset();
    // the shipped words back, for the tests after this one on the cluster
    for (As role : {As::Admin, As::Analyst, As::Foreman, As::Warehouse}) {
        const auto [login, word] = wordLogin(role);
        conn.execute(QStringLiteral("alter role %1 password '%2'").arg(login, word));
    }
    // The second administrator role is not in the `As` list above, so its word is restored
    // separately.
    conn.execute(QStringLiteral("alter role orbis_word_admin2 password '6342'"));
}

// Without a browser: the session's idle end, the login's waits, the server's settings.
TEST(ShopFloorServer, SessionsEndAfterThirtyIdleMinutes)
{
    // These checks feed times directly, so the 30-minute idle rule is tested without waiting.
    web::Sessions sessions;
    auto s = std::make_unique<web::Session>();
    const QByteArray id = sessions.add(std::move(s))->id;
    // A session id is 64 characters long.
    EXPECT_EQ(id.size(), 64);
    const auto now = web::Sessions::Clock::now();
    EXPECT_TRUE(sessions.find(id, now + std::chrono::minutes(29)));
    // At 58 minutes the session is only 29 minutes idle, because the find at 29 minutes counted as
    // use and renewed it.
    EXPECT_TRUE(sessions.find(id, now + std::chrono::minutes(58))) << "used 29 minutes before";
    // At 89 minutes it has been 31 minutes idle, so it is gone. The count of 0 shows an expired
    // session is removed, not just hidden.
    EXPECT_FALSE(sessions.find(id, now + std::chrono::minutes(89)));
    EXPECT_EQ(sessions.count(), 0);
}

TEST(ShopFloorServer, FailedLoginsWaitLongerEachTime)
{
    // The wait after the n-th failure: none for the first two, then 1 s doubling each time, capped
    // at 30 s from the eighth on.
    const int expected[] = {0, 0, 1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000};
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(loginWait(n).count(), expected[n - 1]) << n;

    using std::chrono::seconds;
    const QString boss = QStringLiteral("boss"), ivanov = QStringLiteral("ivanov");
    const QString tablet = QStringLiteral("10.0.0.7"), other = QStringLiteral("10.0.0.8");
    LoginThrottle t;
    const auto now = LoginThrottle::Clock::now();
    // Five failures a minute apart, each preceded by a try allowed at once, count against both the
    // account and the place.
    for (int n = 1; n <= 5; ++n) {
        ASSERT_EQ(t.begin(boss, tablet, now + seconds(60 * n)).count(), 0) << n;
        t.failed(boss, tablet, now + seconds(60 * n));
    }
    const auto later = now + seconds(301);
    // At 301 s the fifth failure's 4 s wait, started at 300 s, has 3 s left. Both the account and
    // the place are held to it.
    EXPECT_EQ(t.begin(boss, other, later).count(), 3000) << "the account waits wherever it is tried from";
    EXPECT_EQ(t.begin(ivanov, tablet, later).count(), 3000) << "the place waits whichever account it tries";
    EXPECT_EQ(t.begin(ivanov, other, later).count(), 0) << "another account from another tablet";

    // a place that guesses one account right goes on waiting for its failures on the others
    t.ended(ivanov, other);
    ASSERT_EQ(t.begin(ivanov, tablet, now + seconds(400)).count(), 0);
    // The success on `ivanov` does not reset the place's failures, as the 7 s wait for `petrov`
    // below shows.
    t.succeeded(ivanov, tablet);
    EXPECT_EQ(t.begin(boss, tablet, now + seconds(401)).count(), 0) << "the 4 s wait after the fifth failure is over";
    t.failed(boss, tablet, now + seconds(401));
    // The failure at 401 s is the sixth for both the account and the place: an 8 s wait, so 7 s
    // remain at 402 s, even for an account never tried from there.
    EXPECT_EQ(t.begin(QStringLiteral("petrov"), tablet, now + seconds(402)).count(), 7000) << "8 s after the sixth";

    // guesses sent in parallel take turns: one try of an account at a time, a few per place
    LoginThrottle p;
    EXPECT_EQ(p.begin(boss, tablet, now).count(), 0);
    // A fresh throttle: the account's first try is still open, so a second try of it from anywhere
    // must wait.
    EXPECT_GT(p.begin(boss, other, now).count(), 0) << "the same account tried again while its try is under way";
    // Further accounts from one place are allowed until the per-place count of tries at once is
    // reached, then the next must wait.
    for (int i = 1; i < LoginThrottle::kTriesAtOncePerPlace; ++i) EXPECT_EQ(p.begin(QStringLiteral("w%1").arg(i), tablet, now).count(), 0);
    EXPECT_GT(p.begin(QStringLiteral("w9"), tablet, now).count(), 0) << "too many tries at once from one place";

    // failures a quarter of an hour old are forgotten
    LoginThrottle f;
    // Six failures at the same moment give a wait, which holds 5 s later and is gone 16 minutes
    // later, once the failures are forgotten.
    for (int n = 1; n <= 6; ++n) {
        f.begin(boss, tablet, now);
        f.failed(boss, tablet, now);
    }
    EXPECT_GT(f.begin(boss, tablet, now + seconds(5)).count(), 0);
    EXPECT_EQ(f.begin(boss, tablet, now + seconds(16 * 60)).count(), 0);
}

TEST(ShopFloorServer, SettingsFromTheCommandLineAndThePlantsFile)
{
    QTemporaryDir dir;
    QFile conf(dir.filePath(QStringLiteral("orbis-tabel.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    // A plant's conf file naming the database, its server, the listen address, the web certificate
    // and key, and a root certificate for the database connection.
    conf.write(
        "DATABASE=plant2\nSERVER=10.0.0.5\nWEB_LISTEN=0.0.0.0:8443\nWEB_CERTIFICATE=/etc/orbis-tabel/web.crt\nWEB_KEY=/etc/orbis-tabel/web.key\nSSLROOTCERT=/etc/orbis-tabel/root.crt\n");
    conf.close();
    web::ServerSettings s;
    QString message;
    ASSERT_TRUE(web::readSettings({QStringLiteral("orbis-tabel-web"), QStringLiteral("--conf"), conf.fileName()}, s, message))
        << message.toStdString();
    EXPECT_EQ(s.database.database, QStringLiteral("plant2"));
    EXPECT_EQ(s.database.server, QStringLiteral("10.0.0.5"));
    // With a root certificate named, the settings read require encryption, and the mode used in
    // effect is the one that also checks the server's name.
    EXPECT_EQ(s.database.sslMode, QStringLiteral("require")) << "pay data crosses the network encrypted";
    EXPECT_EQ(s.database.effectiveSslMode(), QStringLiteral("verify-full"))
        << "the database server's name checked, as the desktop checks it";
    EXPECT_EQ(s.port, 8443);
    EXPECT_EQ(s.certificate, QStringLiteral("/etc/orbis-tabel/web.crt"));
    // The database and server given as plain arguments, with an empty conf. There is no encryption
    // mode, the loopback address and the default port 8080.
    ASSERT_TRUE(web::readSettings({QStringLiteral("orbis-tabel-web"), QStringLiteral("orbis_erp"), QStringLiteral("127.0.0.1"),
                                   QStringLiteral("--conf"), QStringLiteral("/dev/null")},
                                  s, message));
    EXPECT_EQ(s.database.sslMode, QString());
    EXPECT_EQ(s.address, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(s.port, 8080);
    // Database names with a semicolon, an equals sign or a quote are refused, so they cannot add
    // options to the connection string.
    for (const char* bad : {"plant;host=evil", "a=b", "it's"})
        EXPECT_FALSE(web::readSettings(
            {QStringLiteral("orbis-tabel-web"), QString::fromUtf8(bad), QStringLiteral("--conf"), QStringLiteral("/dev/null")}, s, message))
            << bad;
    // A listen value with a port but no address is refused.
    EXPECT_FALSE(web::readSettings({QStringLiteral("orbis-tabel-web"), QStringLiteral("--listen"), QStringLiteral("8080"),
                                    QStringLiteral("--conf"), QStringLiteral("/dev/null")},
                                   s, message));
}

} // namespace
} // namespace testing_support
