// Entry at the pace of a shift: the search boxes forgive case, ё, Latin look-alikes, hyphens,
// spaces and leading zeros and say "не найдено" and "нет расценки"; a badge (a USB scanner's number
// and Enter, the camera) picks the worker and never sends the form; a record just saved is taken
// back with "Отменить" (the server's rule: the foreman's own, unaccepted, just saved); the date and
// shift are remembered, a closed month has no "Добавить", a future date is refused by the page and
// the server; an unusual quantity is asked about on the page and in the desktop's dialog.
#include "web/ShopFloorFixture.h"

#include "core/ShiftRecord.h"
#include "platform/db/DbError.h"
#include "shifts/ShiftRecordDialog.h"
#include "app/WorkWindow.h"
#include "core/WorkState.h"
#include "platform/ui/Handlers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

using namespace app;

namespace testing_support {
namespace {

const QDate kDay(2026, 11, 2); // a working Monday of a past month

class EntryAtPaceTest : public ShopFloorTest {
protected:
    // the plant of the test alone: the demo's workers and items would answer the searches too
    QString templateName() const override { return QStringLiteral("orbis_schema"); }
    void SetUp() override
    {
        ShopFloorTest::SetUp();
        const qint64 group = plant.group(QStringLiteral("Корпуса"));
        item = plant.item(QStringLiteral("КС-12"), group);
        op = plant.operation(item, plant.kind(QStringLiteral("Сборка")), 0, {12.5});
        bare = plant.operation(plant.item(QStringLiteral("ЁЖ-7"), group), plant.kind(QStringLiteral("Зачистка")), 0, {});
        worker = plant.worker(QStringLiteral("Ёжиков Фёдор Семёнович"));
        plant.setWorkerCode(worker, QStringLiteral("029"));
        other = plant.worker(QStringLiteral("Иванов Иван Петрович"));
        plant.setWorkerCode(other, QStringLiteral("3029"));
    }
    QString value(const QString& id)
    {
        return browser->script(QStringLiteral("return document.getElementById(arguments[0]).value"), {id}).toString();
    }
    qint64 records()
    {
        return plant.scalar(QStringLiteral("select count(*) from accounts_dep.smena where data = '%1'").arg(kDay.toString(Qt::ISODate)));
    }
    // The record typed in as a foreman does, the boxes' order; not yet saved.
    void fill(const QString& who, const QString& what, const QString& pieces)
    {
        browser->click(QStringLiteral("#add"));
        browser->type(QStringLiteral("#worker"), who);
        browser->click(QStringLiteral("#worker-choices li[role=option]:not([aria-disabled])"));
        browser->type(QStringLiteral("#operation"), what);
        browser->click(QStringLiteral("#operation-choices li[role=option]:not([aria-disabled])"));
        ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('price').value !== ''")));
        browser->clear(QStringLiteral("#quantity"));
        browser->type(QStringLiteral("#quantity"), pieces);
        browser->type(QStringLiteral("#hours"), QStringLiteral("8"));
    }
    // The desktop's record dialog, a new record of the worker and the assembly typed in, not yet saved.
    ShiftRecordDialog* desktopEntry(const QDate& day, int shift, const QString& pieces)
    {
        startProgram();
        desktop->workState() = WorkState{day, shift, false};
        auto* dialog = desktop->window<ShiftRecordDialog>();
        dialog->prepareNew(day);
        dialog->workerId = worker;
        dialog->operationId = op;
        dialog->itemId = item;
        dialog->workerEdit->setText(QStringLiteral("Ёжиков Фёдор Семёнович"));
        dialog->operationEdit->setText(QStringLiteral("КС-12; Сборка; Готовая продукция"));
        dialog->quantityEdit->setText(pieces);
        dialog->hoursEdit->setText(QStringLiteral("8"));
        return dialog;
    }
    qint64 item = 0, op = 0, bare = 0, worker = 0, other = 0;
};

TEST_F(EntryAtPaceTest, SearchForgivesWhatATabletsKeyboardTypesAndSaysWhatItDidNotFind)
{
    const QString foreman = account(QStringLiteral("orbis_foreman"));
    ApiClient api(base);
    api.logIn(foreman, password(foreman));
    auto names = [&](const QString& path, const QString& q, const char* key, const char* field) {
        QStringList out;
        for (const QJsonValue& r :
             api.get(path + QString::fromLatin1(QUrl::toPercentEncoding(q))).value(QString::fromLatin1(key)).toArray())
            out << r.toObject().value(QString::fromLatin1(field)).toString();
        return out.join(u'|');
    };
    const QString yozhikov = QStringLiteral("Ёжиков Фёдор Семёнович"), ivanov = QStringLiteral("Иванов Иван Петрович");
    struct Case {
        QString typed;
        QString found;
    };
    for (const Case& c :
         {Case{QStringLiteral("ежиков"), yozhikov}, Case{QStringLiteral("ФЕДОР"), yozhikov}, Case{QStringLiteral("029"), yozhikov},
          Case{QStringLiteral("29"), yozhikov}, Case{QStringLiteral("3029"), ivanov}, Case{QStringLiteral("Иванов И."), ivanov},
          Case{QStringLiteral("иванов  иван"), ivanov}, Case{QStringLiteral("Сидоров"), QString()}}) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(names(QStringLiteral("/api/workers?q="), c.typed, "workers", "name"), c.found);
    }
    EXPECT_TRUE(api.get(QStringLiteral("/api/workers?q=29"))
                    .value(QStringLiteral("workers"))
                    .toArray()
                    .at(0)
                    .toObject()
                    .value(QStringLiteral("badge"))
                    .toBool());
    const QString assembly = QStringLiteral("КС-12; Сборка; Готовая продукция");
    for (const QString& typed : {QStringLiteral("кс12"), QStringLiteral("KC-12"), QStringLiteral("kc 12 сбор"), QStringLiteral("КС 12"),
                                 QStringLiteral("сборка кс")}) {
        SCOPED_TRACE(typed.toStdString());
        EXPECT_EQ(names(QStringLiteral("/api/operations?q="), typed, "operations", "description"), assembly);
    }
    // an operation without a norm is listed, said to have no price
    const QJsonObject noNorm =
        api.get(QStringLiteral("/api/operations?q=%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("еж зачистка")))))
            .value(QStringLiteral("operations"))
            .toArray()
            .at(0)
            .toObject();
    EXPECT_TRUE(noNorm.value(QStringLiteral("noPrice")).toBool()) << QJsonDocument(noNorm).toJson().toStdString();

    // in the browser: the list points the screen reader at the highlighted choice, says "не найдено",
    // and "нет расценки" before and after the pick
    logIn(foreman);
    showShift(kDay, 1);
    browser->click(QStringLiteral("#add"));
    browser->type(QStringLiteral("#worker"), QStringLiteral("ЁЖИКОВ"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.querySelectorAll('#worker-choices li[role=option]').length === 1")));
    EXPECT_EQ(
        browser
            ->script(QStringLiteral(
                "const w = document.getElementById('worker');"
                "return w.getAttribute('aria-activedescendant') + ' ' + document.getElementById(w.getAttribute('aria-activedescendant')).getAttribute('aria-selected')"))
            .toString(),
        QStringLiteral("worker-choices-0 true"));
    EXPECT_TRUE(browser->text(QStringLiteral("#worker-choices li")).contains(QStringLiteral("таб. № 029")));
    browser->click(QStringLiteral("#worker-choices li"));
    EXPECT_EQ(browser->text(QStringLiteral("#worker-chosen")), QStringLiteral("Ёжиков Фёдор Семёнович · таб. № 029"))
        << "the number beside the name chosen";
    browser->type(QStringLiteral("#operation"), QStringLiteral("ничего такого"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.querySelector('#operation-choices li.none') !== null")));
    EXPECT_EQ(browser->text(QStringLiteral("#operation-choices li.none")), QStringLiteral("Не найдено: «ничего такого»"));
    browser->clear(QStringLiteral("#operation"));
    browser->type(QStringLiteral("#operation"), QStringLiteral("ЕЖ-7"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.querySelectorAll('#operation-choices li:not(.none)').length === 1")));
    EXPECT_TRUE(browser->text(QStringLiteral("#operation-choices li")).contains(QStringLiteral("нет расценки")));
    browser->click(QStringLiteral("#operation-choices li"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('base').value === 'нет расценки'")));
    EXPECT_TRUE(browser->text(QStringLiteral("#operation-said")).startsWith(QStringLiteral("Нет расценки")));
    EXPECT_EQ(browser->script(QStringLiteral("return document.getElementById('operation').getAttribute('aria-describedby')")).toString(),
              QStringLiteral("operation-error operation-said"));
}

TEST_F(EntryAtPaceTest, ABadgePicksItsWorkerOnceTheListHasAnsweredAndNeverSendsTheForm)
{
    // the camera: the browser's BarcodeDetector (stubbed: headless Chromium on Linux has none) reads
    // a QR badge from the camera's picture
    browser->cdp(
        QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
        {{QStringLiteral("source"),
          QStringLiteral("window.BarcodeDetector = class { static async getSupportedFormats() { return ['qr_code']; }"
                         "  async detect() { return window.badgeShown ? [{ rawValue: window.badgeShown, format: 'qr_code' }] : []; } };"
                         "navigator.mediaDevices.getUserMedia = async () => { const c = document.createElement('canvas');"
                         "  c.getContext('2d').fillRect(0, 0, 10, 10); return c.captureStream(); };")}});
    logIn(account(QStringLiteral("orbis_foreman")));
    showShift(kDay, 1);
    // a USB scanner on the shift's list: number and Enter at once open a new record for its worker
    browser->script(QStringLiteral("document.activeElement.blur()"));
    browser->keys(QStringLiteral("029\uE007"));
    ASSERT_TRUE(browser->waitFor(
        QStringLiteral("return !document.getElementById('entry').hidden && document.getElementById('worker-chosen').textContent !== ''")));
    EXPECT_EQ(browser->text(QStringLiteral("#worker-chosen")), QStringLiteral("Ёжиков Фёдор Семёнович · таб. № 029"));
    EXPECT_EQ(browser->script(QStringLiteral("return document.activeElement.id")).toString(), QStringLiteral("operation"));
    // in the worker box, before the list has answered: "29" is also in 3029's number, the badge's own is picked
    browser->click(QStringLiteral("#cancel"));
    browser->click(QStringLiteral("#add"));
    browser->type(QStringLiteral("#worker"), QStringLiteral("29\uE007"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('worker-chosen').textContent !== ''")));
    EXPECT_EQ(browser->text(QStringLiteral("#worker-chosen")), QStringLiteral("Ёжиков Фёдор Семёнович · таб. № 029"));
    EXPECT_TRUE(browser->text(QStringLiteral("#entry-error")).isEmpty()) << "the form was not sent";
    EXPECT_EQ(records(), 0);
    // a number nobody has: nothing picked, "не найдено", nothing sent
    browser->clear(QStringLiteral("#worker"));
    browser->type(QStringLiteral("#worker"), QStringLiteral("777\uE007"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.querySelector('#worker-choices li.none') !== null")));
    EXPECT_TRUE(browser->text(QStringLiteral("#worker-chosen")).isEmpty());
    EXPECT_EQ(records(), 0);
    // the camera
    browser->clear(QStringLiteral("#worker"));
    browser->click(QStringLiteral("#camera-open"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return !document.getElementById('camera').hidden")));
    browser->script(QStringLiteral("window.badgeShown = 'ТАБ:3029'"));
    ASSERT_TRUE(browser->waitFor(
        QStringLiteral("return document.getElementById('camera').hidden && document.getElementById('worker-chosen').textContent !== ''")));
    EXPECT_EQ(browser->text(QStringLiteral("#worker-chosen")), QStringLiteral("Иванов Иван Петрович · таб. № 3029"));
    EXPECT_EQ(records(), 0);
}

TEST_F(EntryAtPaceTest, ARecordJustSavedIsTakenBackByItsForemanAloneAndTheTrailKeepsIt)
{
    logIn(account(QStringLiteral("orbis_foreman")));
    showShift(kDay, 2);
    fill(QStringLiteral("ежиков"), QStringLiteral("кс12"), QStringLiteral("10"));
    browser->click(QStringLiteral("#save"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.querySelector('#records .card.fresh .undo') !== null")))
        << browser->text(QStringLiteral("#entry-error")).toStdString();
    const qint64 id = plant.scalar(QStringLiteral("select id from accounts_dep.smena where w_id = %1").arg(worker));
    EXPECT_TRUE(browser->text(QStringLiteral("#records .card.fresh .undo")).startsWith(QStringLiteral("Отменить (")));
    browser->click(QStringLiteral("#records .card.fresh .undo"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.querySelector('#records .empty') !== null")));
    EXPECT_TRUE(browser->text(QStringLiteral("#list-said")).startsWith(QStringLiteral("Запись отменена.")));
    EXPECT_EQ(records(), 0);
    EXPECT_EQ(
        plant.scalar(
            QStringLiteral(
                "select count(*) from accounts_dep.trail where table_name = 'accounts_dep.smena' and row_key = '%1' and action in ('I', 'D')")
                .arg(id)),
        2);
    EXPECT_EQ(plant.scalar(QStringLiteral("select count(*) from accounts_dep.h_tabel where w_id = %1").arg(worker)),
              plant.scalar(QStringLiteral("select count(*) from accounts_dep.h_tabel where w_id = %1 and coalesce(d2, 0) = 0").arg(worker)))
        << "the day cell emptied";
    // the offer ends after 10 seconds
    fill(QStringLiteral("ежиков"), QStringLiteral("кс12"), QStringLiteral("11"));
    browser->click(QStringLiteral("#save"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.querySelector('#records .card.fresh .undo') !== null")));
    EXPECT_TRUE(browser->waitFor(QStringLiteral("return document.querySelector('#records .undo') === null"), 13000));

    // the server's rule, asked directly as the roles: the foreman's own unaccepted record of the last
    // two minutes; not one another saved, an accepted one or an older one; the administrator any
    db::Connection& foreman = as(As::Foreman);
    auto save = [&](int shift) {
        ShiftRecordEntry e;
        e.worker = other;
        e.operation = op;
        e.quantity = 5;
        e.hours = 4;
        e.date = kDay;
        e.shift = shift;
        const SaveResult saved = saveShiftRecord(foreman, e);
        EXPECT_EQ(saved.outcome, SaveOutcome::Saved) << saved.message.toStdString();
        return saved.id;
    };
    auto refused = [&](qint64 record) {
        try {
            deleteRecord(foreman, record);
        } catch (const db::DbError& e) {
            return e.message();
        }
        return QString();
    };
    const QString rule = QStringLiteral("Отменить можно только свою непринятую запись");
    EXPECT_TRUE(refused(plant.record(kDay, 1, other, op, 3, 0, 12.5, 4)).startsWith(rule)) << "saved by another";
    const qint64 accepted = save(2);
    ASSERT_TRUE(setAccepted(as(As::Admin), accepted, true));
    EXPECT_TRUE(refused(accepted).startsWith(rule));
    const qint64 older = save(3);
    conn.execute(
        QStringLiteral(
            "update accounts_dep.trail set at = at - interval '3 minutes' where table_name = 'accounts_dep.smena' and row_key = '%1'")
            .arg(older));
    EXPECT_TRUE(refused(older).startsWith(rule));
    const qint64 fresh = save(4);
    EXPECT_TRUE(refused(fresh).isEmpty());
    EXPECT_EQ(plant.scalar(QStringLiteral("select count(*) from accounts_dep.smena where id = %1").arg(fresh)), 0);
    EXPECT_TRUE(deleteRecord(as(As::Admin), older));
}

TEST_F(EntryAtPaceTest, DateAndShiftAreRememberedAClosedMonthOffersNoAddAndAFutureDateIsRefused)
{
    plant.record(QDate(2026, 10, 5), 2, worker, op, 3, 0, 12.5, 4);
    const QString foreman = account(QStringLiteral("orbis_foreman"));
    logIn(foreman);
    showShift(kDay, 3);
    browser->go(base + QStringLiteral("/shift"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('records').dataset.shown !== undefined")));
    EXPECT_EQ(value(QStringLiteral("date")) + u' ' + value(QStringLiteral("shift")), kDay.toString(Qt::ISODate) + QStringLiteral(" 3"));
    EXPECT_FALSE(browser->script(QStringLiteral("return document.getElementById('add').hidden")).toBool());

    // a closed month: the banner, no "Добавить" and no "Копия"
    conn.execute(QStringLiteral("insert into accounts_dep.closed_month (year, month) values (2026, 10)"));
    showShift(QDate(2026, 10, 5), 2);
    EXPECT_EQ(browser->text(QStringLiteral("#closed")),
              QStringLiteral("Месяц Октябрь 2026 закрыт для изменений. Добавлять и копировать записи нельзя."));
    EXPECT_TRUE(
        browser->script(QStringLiteral("return document.getElementById('add').hidden && document.querySelector('#records .copy') === null"))
            .toBool());
    showShift(kDay, 2);
    EXPECT_TRUE(browser->script(QStringLiteral("return document.getElementById('closed').hidden && !document.getElementById('add').hidden"))
                    .toBool());

    // a day after today: refused beside the date, nothing to add; the server's save refuses it too
    const QDate tomorrow = QDate::currentDate().addDays(1);
    browser->script(
        QStringLiteral("const d = document.getElementById('date'); d.value = arguments[0]; d.dispatchEvent(new Event('change'));"),
        {tomorrow.toString(Qt::ISODate)});
    const QString refusal = QStringLiteral("Дата %1 ещё не наступила: записывают сделанное сегодня или раньше.")
                                .arg(tomorrow.toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(browser->text(QStringLiteral("#date-error")), refusal);
    EXPECT_TRUE(
        browser
            ->script(QStringLiteral(
                "return document.getElementById('add').hidden && document.getElementById('date').getAttribute('aria-invalid') === 'true'"))
            .toBool());
    ApiClient api(base);
    api.logIn(foreman, password(foreman));
    int status = 0;
    const QJsonObject a = api.post(QStringLiteral("/api/records"),
                                   {{QStringLiteral("worker"), worker},
                                    {QStringLiteral("operation"), op},
                                    {QStringLiteral("quantity"), QStringLiteral("5")},
                                    {QStringLiteral("rejects"), QStringLiteral("0")},
                                    {QStringLiteral("hours"), QStringLiteral("4")},
                                    {QStringLiteral("date"), tomorrow.toString(Qt::ISODate)},
                                    {QStringLiteral("shift"), 1}},
                                   &status);
    EXPECT_EQ(status, 422);
    EXPECT_EQ(a.value(QStringLiteral("error")).toString(), refusal);
    EXPECT_EQ(plant.scalar(QStringLiteral("select count(*) from accounts_dep.smena where data > current_date")), 0);
    // a record dated ahead (brought by the import) is still mended by the administrator, its date kept
    const qint64 ahead = plant.record(tomorrow, 1, other, op, 3, 0, 12.5, 4);
    ShiftRecordEntry e;
    e.id = ahead;
    e.worker = other;
    e.operation = op;
    e.quantity = 4;
    e.hours = 4;
    e.date = tomorrow;
    e.shift = 1;
    EXPECT_EQ(saveShiftRecord(as(As::Admin), e).outcome, SaveOutcome::Saved);

    // the desktop's record dialog saves through the same function: its refusal, nothing written
    ShiftRecordDialog* dialog = desktopEntry(tomorrow, 2, QStringLiteral("5"));
    ui::runHandler([dialog] { dialog->save(); });
    EXPECT_EQ(rec.texts(), refusal);
    EXPECT_EQ(plant.scalar(QStringLiteral("select count(*) from accounts_dep.smena where data > current_date and smena = 2")), 0);
}

TEST_F(EntryAtPaceTest, AnUnusualQuantityIsAskedAboutOnThePageAndInTheRecordDialogNeverRefused)
{
    for (int d = 1; d <= 5; ++d) plant.record(QDate(2026, 10, d), 1, worker, op, 10 + d % 3, 0, 12.5, 8); // usually 11
    EXPECT_EQ(usualPieces(conn, worker, op), 11);
    EXPECT_FALSE(usualPieces(conn, other, op).has_value()) << "no habit, no question";
    logIn(account(QStringLiteral("orbis_foreman")));
    showShift(kDay, 1);
    fill(QStringLiteral("ежиков"), QStringLiteral("кс12"), QStringLiteral("1100"));
    browser->click(QStringLiteral("#save"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return !document.getElementById('question').hidden")));
    EXPECT_EQ(browser->text(QStringLiteral("#question-text")),
              QStringLiteral("Обычно у этого работника по этой операции 11 шт. за запись. Записать 1100 шт.?"));
    browser->click(QStringLiteral("#question-no"));
    EXPECT_EQ(browser->script(QStringLiteral("return document.activeElement.id")).toString(), QStringLiteral("quantity"));
    EXPECT_EQ(records(), 0);
    browser->clear(QStringLiteral("#quantity"));
    browser->clear(QStringLiteral("#hours"));
    browser->type(QStringLiteral("#quantity"), QStringLiteral("110\uE007")); // ten times: no question
    EXPECT_EQ(browser->script(QStringLiteral("return document.activeElement.id")).toString(), QStringLiteral("hours"))
        << "the keyboard's Enter goes on to the hours still empty";
    browser->type(QStringLiteral("#hours"), QStringLiteral("8\uE007"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('entry').hidden")))
        << browser->text(QStringLiteral("#question-text")).toStdString();
    showShift(kDay, 2);
    fill(QStringLiteral("ежиков"), QStringLiteral("кс12"), QStringLiteral("1100"));
    browser->click(QStringLiteral("#save"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return !document.getElementById('question').hidden")));
    browser->click(QStringLiteral("#question-yes"));
    ASSERT_TRUE(browser->waitFor(QStringLiteral("return document.getElementById('entry').hidden")));
    EXPECT_EQ(
        conn.exec(QStringLiteral("select string_agg(kol_vo::text, ',' order by smena) from accounts_dep.smena where data = '2026-11-02'"),
                  {})
            .text(0, 0),
        QStringLiteral("110,1100"));

    // the desktop's record dialog asks the same, and "Нет" keeps it open with the quantity to retype
    ShiftRecordDialog* dialog = desktopEntry(QDate(2026, 11, 3), 1, QStringLiteral("1100"));
    rec.answers.push_back(ui::Answer::No);
    ui::runHandler([dialog] { dialog->save(); });
    ASSERT_EQ(rec.shown.size(), 1u);
    // (his last records now hold the 110 and the 1100 of the page: the median is 12)
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("Обычно у этого работника по этой операции 12 шт. за запись. Записать 1100 шт.?"));
    EXPECT_EQ(plant.scalar(QStringLiteral("select count(*) from accounts_dep.smena where data = '2026-11-03'")), 0);
    rec.shown.clear();
    rec.answers.push_back(ui::Answer::Yes);
    ui::runHandler([dialog] { dialog->save(); });
    EXPECT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(plant.scalar(QStringLiteral("select kol_vo from accounts_dep.smena where data = '2026-11-03'")), 1100);
}

} // namespace
} // namespace testing_support
