// A worker's month he can trust, in a real browser and asked of the server as his own role: his name
// and number at the top, newest day first, each record naming the factor its price carries as the
// save kept it and each hourly work its kind; the month's total his pay-sheet line to the kopeck for
// every worker of the demo months and of a generated one; a cleared month box and "Назад"; logins
// whatever their case; no page message in the database's English; the login and month pages on a
// phone and at 200 % zoom.
#include "web/ShopFloorFixture.h"

#include "core/PayLines.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "web/ShopFloor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace testing_support {
namespace {

class WorkerMonthTest : public ShopFloorTest {
protected:
    void SetUp() override
    {
        ShopFloorTest::SetUp();
        group = plant.group(QStringLiteral("Корпуса"));
        const qint64 item = plant.item(QStringLiteral("КС-12"), group);
        op = plant.operation(item, plant.kind(QStringLiteral("Сборка")), 0, {12.5, 10.37});
        worker = plant.worker(QStringLiteral("Тестов Пётр Ильич"));
    }
    // A record saved through the page's API as a foreman: what the save keeps of its price.
    QJsonObject save(ApiClient& foreman, const QDate& d, int shift, int quantity, qint64 copyOf = 0)
    {
        return foreman.post(QStringLiteral("/api/records"), {{QStringLiteral("worker"), worker},
                                                             {QStringLiteral("operation"), op},
                                                             {QStringLiteral("quantity"), quantity},
                                                             {QStringLiteral("rejects"), 0},
                                                             {QStringLiteral("hours"), 4},
                                                             {QStringLiteral("shift"), shift},
                                                             {QStringLiteral("date"), d.toString(Qt::ISODate)},
                                                             {QStringLiteral("copyOf"), copyOf}});
    }
    void showMonth(const QString& month)
    {
        browser->script(
            QStringLiteral("const m = document.getElementById('month'); m.value = arguments[0]; m.dispatchEvent(new Event('change'));"),
            {month});
    }
    qint64 group = 0, op = 0, worker = 0;
};

TEST_F(WorkerMonthTest, HisNameNewestDayFirstTheFactorOfEachPriceTheKindOfEachWorkAndBackFromAClearedBox)
{
    ApiClient foreman(base);
    const QString f = account(QStringLiteral("orbis_foreman"));
    foreman.logIn(f, password(f));
    // 4 November is a holiday: x2, and the third shift x1.2; 5 November overtime x1.5 and a plain one
    const QJsonObject night = save(foreman, QDate(2026, 11, 4), 3, 10);
    ASSERT_TRUE(night.value(QStringLiteral("saved")).toBool()) << QJsonDocument(night).toJson().toStdString();
    EXPECT_EQ(night.value(QStringLiteral("price")).toString(), QStringLiteral("24.888"));
    EXPECT_TRUE(save(foreman, QDate(2026, 11, 5), 4, 4).value(QStringLiteral("saved")).toBool());
    EXPECT_TRUE(save(foreman, QDate(2026, 11, 5), 1, 3).value(QStringLiteral("saved")).toBool());
    // a copy onto a working day's first shift keeps the holiday night's price, and says so
    const QJsonObject copy = save(foreman, QDate(2026, 11, 6), 1, 2, qint64(night.value(QStringLiteral("id")).toDouble()));
    EXPECT_EQ(copy.value(QStringLiteral("price")).toString(), QStringLiteral("24.888"));
    // a record stored before the save kept its factors, and a night's auxiliary work
    plant.record(QDate(2026, 11, 2), 1, worker, op, 5, 0, 10.37, 8);
    plant.work(QDate(2026, 11, 5), worker, 7777, group, 4, 150, true);
    EXPECT_EQ(
        scalarText(QStringLiteral("select string_agg(concat_ws(' ', data, smena, price_day_off, price_shift), '; ' order by data, smena)"
                                  "  from accounts_dep.smena where w_id = %1")
                       .arg(worker)),
        QStringLiteral("2026-11-02 1; 2026-11-04 3 t 3; 2026-11-05 1 f 1; 2026-11-05 4 f 4; 2026-11-06 1 t 3"));

    const QString login = account(QStringLiteral("orbis_worker"), worker);
    logIn(login);
    showMonth(QStringLiteral("2026-11"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.querySelectorAll('#days .card').length === 4")));
    EXPECT_EQ(browser->text(QStringLiteral("#person")),
              QStringLiteral("Тестов Пётр Ильич, таб. № %1")
                  .arg(scalarText(QStringLiteral("select tab_no from accounts_dep.person where id = %1").arg(worker))));
    const QJsonArray cards =
        browser->script(QStringLiteral("return [...document.querySelectorAll('#days .card')].map(c => c.innerText)")).toArray();
    ASSERT_EQ(cards.size(), 4);
    const struct {
        const char* day;
        std::vector<const char*> lines;
    } expected[] = {
        {"06.11.2026, пт",
         {"КС-12 · Сборка, 1 смена: 2 шт., 4 ч — 2 × 24,888 = 49,78 ₽ выходной ×2, ночная смена ×1,2"}},
        {"05.11.2026, чт",
         {"1 смена: 3 шт., 4 ч — 3 × 10,37 = 31,11 ₽ без надбавок",
          "сверхурочно: 4 шт., 4 ч — 4 × 15,555 = 62,22 ₽ сверхурочно ×1,5",
          "Хоз. работы, ночь: 4 ч × 150 = 600,00 ₽ ночь ×1,2"}},
        {"04.11.2026, ср",
         {"3 смена: 10 шт., 4 ч — 10 × 24,888 = 248,88 ₽ выходной ×2, ночная смена ×1,2"}},
        {"02.11.2026, пн", {"5 × 10,37 = 51,85 ₽ надбавки не записаны"}},
    };
    for (int i = 0; i < 4; ++i) {
        const QString card = cards[i].toString().simplified();
        EXPECT_TRUE(card.startsWith(QString::fromUtf8(expected[i].day))) << card.toStdString();
        for (const char* l : expected[i].lines) EXPECT_TRUE(card.contains(QString::fromUtf8(l))) << l << "\n in " << card.toStdString();
    }
    // the month: 49.78 + 31.11 + 62.22 + 600 + 248.88 + 51.85 = 1043.84
    EXPECT_TRUE(browser->text(QStringLiteral("#total")).simplified().contains(QStringLiteral("Заработано 1 043,84 ₽")))
        << browser->text(QStringLiteral("#total")).toStdString();

    // the month box cleared, as a thumb does: the month stays shown, and the arrows step from it
    browser->clear(QStringLiteral("#month"));
    EXPECT_EQ(browser->script(QStringLiteral("return document.querySelectorAll('#days .card').length")).toInt(), 4);
    browser->click(QStringLiteral("#previous"));
    EXPECT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('month').value === '2026-10' && "
                                                "document.querySelector('#days .empty') !== null")));
    browser->clear(QStringLiteral("#month"));
    browser->click(QStringLiteral("#next"));
    EXPECT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('month').value === '2026-11' && "
                                                "document.querySelectorAll('#days .card').length === 4")));
    EXPECT_EQ(browser->text(QStringLiteral("#month-error")), QString());
}

// Every worker's month as his own account reads it on the page's API against his line of the pay
// sheet (as the office reads it): the demo's two months and a generated one whose prices and hourly
// rates have every decimal, where adding records rounded one by one misses by kopecks.
TEST_F(WorkerMonthTest, TheMonthsTotalIsHisPaySheetLineToTheKopeckForEveryWorker)
{
    exec(QStringLiteral(
        "select setseed(0.36);\n"
        "insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, kol_vo, brak, cena, time, color, ok, price_day_off, price_shift)\n"
        "select d::date, 1 + (w.id + n) % 4, w.id, o.i_id, o.id, 1 + (random() * 40)::integer, (random() * 1.3)::integer,\n"
        "       round((1 + random() * 30)::numeric, 4)::float8, 2 + n, (n % 2) * 9003, 'ok', false, 1 + (w.id + n) % 4\n"
        "  from accounts_dep.person w, generate_series(date '2026-09-01', date '2026-09-30', interval '1 day') d, generate_series(0, 1) n,\n"
        "       lateral (select o.id, o.i_id from accounts_dep.oper o where exists (select from accounts_dep.norm m where m.o_id = o.id)\n"
        "                 order by o.id offset (w.id * 7 + extract(day from d)::integer * 3 + n) % 5 limit 1) o\n"
        " where extract(isodow from d) < 6;\n"
        "insert into accounts_dep.fatigue (id_p, id_o, id_nom, d_date, i_mnth, i_year, cnt, price, i_night)\n"
        "select w.id, 7777 + (w.id % 2), (select min(id) from cmn_classifier.item), d::date, 9, 2026, 1 + (random() * 7)::integer,\n"
        "       round((100 + random() * 100)::numeric, 3), (random() * 1.4)::integer\n"
        "  from accounts_dep.person w, generate_series(date '2026-09-01', date '2026-09-30', interval '3 day') d where w.id % 3 = 0"));
    const QDate today = QDate::currentDate(), demo(today.year(), today.month(), 1);
    db::Connection& office = as(As::Analyst);
    int workers = 0, missedByRounding = 0;
    for (const QDate& month : {QDate(2026, 9, 1), demo.addMonths(-1), demo}) {
        db::Query pay(&office);
        pay.setSql(app::paySheetStatement());
        app::setPayPeriod(pay, month, month.addMonths(1));
        pay.open();
        ASSERT_GT(pay.recordCount(), 30) << month.toString(Qt::ISODate).toStdString();
        for (pay.first(); !pay.eof(); pay.next()) {
            const qint64 w = pay.fieldByName(QStringLiteral("w_id")).asInteger();
            const QString line = pay.fieldByName(QStringLiteral("total")).asString();
            const QString login = account(QStringLiteral("orbis_worker"), w);
            ApiClient page(base);
            ASSERT_FALSE(page.logIn(login, password(login)).contains(QStringLiteral("error")));
            const QJsonObject answer = page.get(QStringLiteral("/api/month?month=%1").arg(month.toString(QStringLiteral("yyyy-MM"))));
            EXPECT_EQ(answer.value(QStringLiteral("total")).toObject().value(QStringLiteral("earned")).toString(), line)
                << "worker " << w << ", " << month.toString(Qt::ISODate).toStdString();
            page.post(QStringLiteral("/api/logout"), {});
            ++workers;
            // what adding the records and works rounded one by one gives
            const qint64 oneByOne = scalarInt(
                QStringLiteral(
                    "select round(100 * (coalesce((select sum(round(((kol_vo - brak) * cena)::numeric, 2)) from accounts_dep.smena"
                    "  where w_id = %1 and data >= '%2' and data < '%3'), 0) + coalesce((select sum(round(cnt * price, 2)) from accounts_dep.fatigue"
                    "  where id_p = %1 and d_date >= '%2' and d_date < '%3'), 0)))")
                    .arg(w)
                    .arg(month.toString(Qt::ISODate), month.addMonths(1).toString(Qt::ISODate)));
            if (oneByOne != qRound64(line.toDouble() * 100)) ++missedByRounding;
        }
    }
    EXPECT_GT(workers, 100);
    EXPECT_GT(missedByRounding, 5) << "the months tried must hold the sums that rounding one by one misses";
}

// Logins are compared without case: the web's login and the desktop's find the login typed in
// another case; one made by hand with capitals is found typed in small letters.
TEST_F(WorkerMonthTest, ALoginIsFoundWhateverTheCaseItIsTypedIn)
{
    const QString small = account(QStringLiteral("orbis_worker"), worker);
    ApiClient api(base);
    EXPECT_EQ(api.logIn(small.toUpper(), password(small)).value(QStringLiteral("login")).toString(), small);
    // an old login with capitals, as a hand on the server made it
    const QString capital = QStringLiteral("Old_%1").arg(small);
    conn.execute(QStringLiteral("create role \"%1\" login password 'Старый-1' in role orbis_foreman").arg(capital));
    conn.execute(QStringLiteral("grant connect on database %1 to \"%2\"").arg(database->name(), capital));
    ApiClient old(base);
    EXPECT_EQ(old.logIn(capital.toLower(), QStringLiteral("Старый-1")).value(QStringLiteral("login")).toString(), capital);
    // the browser: a wrong password marks the boxes, the message their description; then typed in
    // capitals, the worker's own month
    browser->go(base + QStringLiteral("/login"));
    browser->type(QStringLiteral("#login"), small.toUpper());
    browser->type(QStringLiteral("#password"), QStringLiteral("не тот"));
    browser->click(QStringLiteral("#enter"));
    EXPECT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('login-error').textContent !== ''")));
    EXPECT_EQ(
        browser
            ->script(QStringLiteral(
                "const l = document.getElementById('login');"
                "return l.getAttribute('aria-invalid') + ' ' + document.getElementById(l.getAttribute('aria-describedby')).textContent"))
            .toString(),
        QStringLiteral("true Неверное имя пользователя или пароль."));
    browser->clear(QStringLiteral("#login"));
    browser->type(QStringLiteral("#login"), small.toUpper());
    browser->type(QStringLiteral("#password"), password(small));
    browser->click(QStringLiteral("#enter"));
    EXPECT_TRUE(browser->waitFor(QStringLiteral("return location.pathname === '/month'")));
    conn.execute(QStringLiteral("drop owned by \"%1\"").arg(capital));
    conn.execute(QStringLiteral("drop role \"%1\"").arg(capital));
}

// What a page shows of a refusal is Russian: the server's own words kept, the database's English
// (a detail, a constraint, a host) never; the server made to refuse a few ways, the page asked.
TEST_F(WorkerMonthTest, NoMessageOfAPageEndsInTheDatabasesEnglish)
{
    const struct {
        const char *message, *state, *shown;
    } cases[] = {
        {"Кол-во — от 1 до 100000 штук.", "22023", "Кол-во — от 1 до 100000 штук."},
        {"Позиция закрыта.\nFailing row contains (1, 2, 3).", "23514", "Позиция закрыта."},
        {"Месяц закрыт (closed_month_guard)", "P0001", "Месяц закрыт"},
        {"new row for relation \"smena\" violates check constraint \"x\"", "23514", "Сервер базы данных отказал в этом действии."},
        {"permission denied for table smena", "42501", "Нет прав на это действие: сервер базы данных не разрешает его вашей роли."},
        {"Связь прервалась.\n(server closed the connection unexpectedly)", "08006",
         "Связь с сервером базы данных прервалась. Повторите действие чуть позже."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(web::refusalText(QString::fromUtf8(c.message), QString::fromLatin1(c.state)), QString::fromUtf8(c.shown)) << c.message;

    // the server refuses a save: a check of its own words, and a Russian refusal with an English detail
    conn.execute(QStringLiteral("alter table accounts_dep.smena add constraint no_thirteen check (kol_vo <> 13) not valid"));
    conn.execute(QStringLiteral(
        "create function accounts_dep.refuse_fourteen() returns trigger language plpgsql as $$ begin"
        " if new.kol_vo = 14 then raise exception using message = 'Запись отклонена сервером.', detail = 'Key (kol_vo)=(14) is refused.'; end if;"
        " return new; end $$"));
    conn.execute(QStringLiteral(
        "create trigger refuse_fourteen before insert on accounts_dep.smena for each row execute function accounts_dep.refuse_fourteen()"));
    ApiClient foreman(base);
    const QString f = account(QStringLiteral("orbis_foreman"));
    foreman.logIn(f, password(f));
    EXPECT_EQ(save(foreman, QDate(2026, 11, 5), 1, 13).value(QStringLiteral("error")).toString(),
              QStringLiteral("Сервер базы данных отказал в этом действии."));
    EXPECT_EQ(save(foreman, QDate(2026, 11, 5), 1, 14).value(QStringLiteral("error")).toString(),
              QStringLiteral("Запись отклонена сервером."));
    // a month asked of a worker whose views the server no longer lets him read
    const QString login = account(QStringLiteral("orbis_worker"), worker);
    conn.execute(QStringLiteral("revoke select on accounts_dep.own_staff from orbis_worker"));
    ApiClient page(base);
    page.logIn(login, password(login));
    const QString refused = page.get(QStringLiteral("/api/month?month=2026-11")).value(QStringLiteral("error")).toString();
    EXPECT_EQ(refused, QStringLiteral("Нет прав на это действие: сервер базы данных не разрешает его вашей роли."));
    // and the page shows it so
    logIn(login);
    EXPECT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('month-error').textContent !== ''")));
    const QString shown = browser->text(QStringLiteral("#month-error"));
    EXPECT_FALSE(shown.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << shown.toStdString();
}

// The login and month pages on a phone (360 px) and at 200 % zoom (half the CSS pixels: a phone's
// 180, a tablet's 400): nothing wider than the screen, every control at least 48 px.
TEST_F(WorkerMonthTest, TheLoginAndMonthPagesFitAPhoneAndDoubleZoom)
{
    for (int d = 2; d <= 6; ++d) plant.record(QDate(2026, 11, d), 4, worker, op, 123456, 2, 31.1234, 12);
    plant.work(QDate(2026, 11, 3), worker, 7778, group, 8, 412.75, true, true);
    exec(QStringLiteral("update accounts_dep.person set fio = 'Константинопольский-Воскресенский Александр Вениаминович' where id = %1")
             .arg(worker));
    const QString login = account(QStringLiteral("orbis_worker"), worker);
    // (a phone's browser widens the page to what sticks out: each element's right edge is measured
    // against the screen's width instead)
    const QString check = QStringLiteral(
        "const shown = [...document.querySelectorAll('body *')].filter(e => e.getClientRects().length > 0);"
        "const small = shown.filter(e => e.matches('button, input, select'))"
        "  .filter(e => e.getBoundingClientRect().height < 48 || e.getBoundingClientRect().width < 48).map(e => e.id || e.textContent);"
        "const wide = shown.filter(e => e.getBoundingClientRect().right > screen.width + 0.5).map(e => e.id || e.className || e.tagName);"
        "return JSON.stringify({ wide: [...new Set(wide)].slice(0, 5), small });");
    for (const auto& [w, h] : {std::pair{360, 740}, std::pair{180, 370}, std::pair{400, 640}}) {
        browser->emulate(w, h, true);
        browser->deleteCookies();
        browser->go(base + QStringLiteral("/login"));
        browser->find(QStringLiteral("#enter"));
        EXPECT_EQ(browser->script(check).toString().toStdString(), "{\"wide\":[],\"small\":[]}") << "login, " << w << " px";
        logIn(login);
        showMonth(QStringLiteral("2026-11"));
        EXPECT_TRUE(browser->waitFor(QStringLiteral("return document.querySelectorAll('#days .card').length === 5")));
        EXPECT_EQ(browser->script(check).toString().toStdString(), "{\"wide\":[],\"small\":[]}") << "month, " << w << " px";
    }
    browser->emulate(1280, 900, false);
}

} // namespace
} // namespace testing_support
