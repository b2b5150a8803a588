// What the program says of the backups: the administrator's "Резервная копия: …" in the status
// line, red when the last good backup is older than 26 hours or the log archive fails, and
// "Сервис → Резервные копии", read-only. The backups are written by the backup tool as the server's
// superuser; the administrator reads them and nobody else does.
#include "access/BackupsWindow.h"
#include "app/LoginWindow.h"
#include "core/Backups.h"
#include "platform/db/DbError.h"
#include "support/ProgramTest.h"

using namespace app;

namespace testing_support {
namespace {

TEST(BackupNoteTest, RedWhenTheBackupIsOldOrTheArchiveFails)
{
    const QDateTime now(QDate(2026, 12, 13), QTime(10, 0));
    const auto ago = [&](int hours) { return std::optional<QDateTime>(now.addSecs(-3600 * hours)); };
    struct Case {
        const char* what;
        std::optional<QDateTime> backup;
        bool archiving;
        std::optional<QDateTime> archived, failed;
        QString text;
        bool alarm;
    };
    const Case cases[] = {
        {"none yet", std::nullopt, true, ago(0), std::nullopt, QStringLiteral("Резервная копия: нет"), true},
        {"last night's", ago(9), true, ago(0), std::nullopt, QStringLiteral("Резервная копия: 13.12.2026 01:00"), false},
        {"26 hours old", ago(26), true, ago(0), std::nullopt, QStringLiteral("Резервная копия: 12.12.2026 08:00"), false},
        {"a night missed", ago(27), true, ago(0), std::nullopt, QStringLiteral("Резервная копия: 12.12.2026 07:00 — старше суток"), true},
        {"the archive failing", ago(9), true, ago(2), ago(1),
         QStringLiteral("Резервная копия: 13.12.2026 01:00 — архив журнала не пишется с 13.12.2026 09:00"), true},
        {"failing since the start", ago(9), true, std::nullopt, ago(1),
         QStringLiteral("Резервная копия: 13.12.2026 01:00 — архив журнала не пишется с 13.12.2026 09:00"), true},
        {"a failure since mended", ago(9), true, ago(1), ago(2), QStringLiteral("Резервная копия: 13.12.2026 01:00"), false},
        {"no archiving at all", ago(9), false, std::nullopt, std::nullopt,
         QStringLiteral("Резервная копия: 13.12.2026 01:00 — журнал не архивируется"), true},
        {"nothing at all", std::nullopt, false, std::nullopt, std::nullopt, QStringLiteral("Резервная копия: нет; журнал не архивируется"),
         true},
    };
    for (const Case& k : cases) {
        const BackupNote n = backupNote({k.backup, k.archiving, k.archived, k.failed, now});
        EXPECT_EQ(n.text.toStdString(), k.text.toStdString()) << k.what;
        EXPECT_EQ(n.alarm, k.alarm) << k.what;
    }
}

// pgBackRest's description of a repository with a full and a differential backup, as
// "pgbackrest info --output=json" gives it (the fields the program keeps).
QString repositoryDescription(const QDateTime& fullEnd, const QDateTime& diffEnd)
{
    const auto backup = [](const char* label, const char* type, const QDateTime& end, const char* prior, bool error) {
        return QStringLiteral(R"({"label": "%1", "type": "%2", "error": %6, "prior": %5,
                                  "timestamp": {"start": %3, "stop": %4},
                                  "info": {"size": 33497418, "delta": 33497418, "repository": {"size": 4014119, "delta": 4014119}}})")
            .arg(QLatin1String(label), QLatin1String(type))
            .arg(end.toSecsSinceEpoch() - 60)
            .arg(end.toSecsSinceEpoch())
            .arg(prior ? QStringLiteral("\"%1\"").arg(QLatin1String(prior)) : QStringLiteral("null"),
                 error ? QStringLiteral("true") : QStringLiteral("false"));
    };
    return QStringLiteral(
               R"([{"name": "orbis-tabel", "archive": [{"id": "15-1", "min": "000000010000000000000001", "max": "00000001000000000000000A"}],
                              "backup": [%1, %2, %3]}])")
        .arg(backup("20261210-013000F", "full", fullEnd, nullptr, false),
             backup("20261211-013000F_20261211-013000D", "diff", diffEnd, "20261210-013000F", false),
             backup("20261212-013000F_20261212-013000D", "diff", diffEnd.addDays(1), "20261210-013000F", true));
}

class BackupsWindowTest : public ProgramTest {
protected:
    // The program as a workstation starts it, logged in by a role's word; `inWorkWindow` runs
    // while the work window is shown.
    void signIn(const QString& word, const std::function<void()>& inWorkWindow)
    {
        desktop = std::make_unique<Desktop>(connectionStringWithoutLogin(database->name()), [](int) {});
        bool shown = false;
        inside([&](QDialog*) {
            shown = true;
            inWorkWindow();
            QTest::mouseClick(work()->exitButton, Qt::LeftButton);
        });
        LoginWindow* login = desktop->window<LoginWindow>();
        login->passwordEdit->setText(word);
        QTest::mouseClick(login->loginButton, Qt::LeftButton);
        ASSERT_TRUE(shown) << rec.texts().toStdString();
    }
    QString cell(int row, int column)
    {
        const QTableWidgetItem* item = desktop->window<BackupsWindow>()->backupsTable->item(row, column);
        return item ? item->text() : QString();
    }
};

TEST_F(BackupsWindowTest, TheAdministratorSeesTheBackupsAndNobodyElse)
{
    const QDateTime fullEnd = QDateTime::currentDateTime().addDays(-3), diffEnd = QDateTime::currentDateTime().addSecs(-3600);
    exec(QStringLiteral("select accounts_dep.record_backups('%1'::jsonb, '/srv/backup/orbis-tabel')")
             .arg(repositoryDescription(fullEnd, diffEnd)));
    const QString last = QLocale().toString(diffEnd, QStringLiteral("dd.MM.yyyy HH:mm"));

    signIn(QStringLiteral("57302614"), [&] {
        // the test cluster archives no log: the backup is fresh, the line red all the same
        EXPECT_TRUE(work()->backupLabel->isVisible());
        EXPECT_EQ(work()->backupLabel->text(), QStringLiteral("Резервная копия: %1 — журнал не архивируется").arg(last));
        EXPECT_TRUE(work()->backupLabel->styleSheet().contains(QStringLiteral("color")));
        inside([&](QDialog*) {
            auto* w = desktop->window<BackupsWindow>();
            ASSERT_EQ(w->backupsTable->rowCount(), 2) << "the backup with errors is not listed";
            EXPECT_EQ(cell(0, 1), QStringLiteral("разностная"));
            EXPECT_EQ(cell(0, 5), QStringLiteral("20261211-013000F_20261211-013000D"));
            EXPECT_EQ(cell(1, 1), QStringLiteral("полная"));
            EXPECT_EQ(w->rangeLabel->text(), QStringLiteral("Восстановить можно на любой момент с %1 по %2 (журнал не архивируется).")
                                                 .arg(QLocale().toString(fullEnd, QStringLiteral("dd.MM.yyyy HH:mm")), last));
            EXPECT_EQ(w->locationLabel->text(), QStringLiteral("Хранилище: /srv/backup/orbis-tabel"));
            EXPECT_EQ(w->verifyLabel->text(), QStringLiteral("Проверка копий: ещё не проводилась."));
        });
        ASSERT_TRUE(work()->backupsAction->isEnabled());
        work()->backupsAction->trigger();
    });

    // a foreman sees no such line and no such window; the server lets him read none of it, and
    // lets no role of the program write it
    signIn(QStringLiteral("brigade"), [&] {
        EXPECT_FALSE(work()->backupLabel->isVisible());
        EXPECT_FALSE(work()->backupsAction->isEnabled());
    });
    for (const auto& [login, password] : {std::pair{"orbis_word_foreman", "brigade"}, std::pair{"orbis_word_analyst", "planer"}}) {
        db::Connection c;
        c.setConnectionString(connectionStringAs(database->name(), QString::fromLatin1(login), QString::fromLatin1(password)));
        c.open();
        EXPECT_THROW(c.execute(QStringLiteral("select * from accounts_dep.backup")), db::DbError) << login;
    }
    db::Connection admin;
    admin.setConnectionString(connectionStringAs(database->name(), QStringLiteral("orbis_word_admin1"), QStringLiteral("57302614")));
    admin.open();
    EXPECT_THROW(admin.execute(QStringLiteral("select accounts_dep.record_backups('[]', 'x')")), db::DbError);
    EXPECT_THROW(admin.execute(QStringLiteral("delete from accounts_dep.backup")), db::DbError);
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.backup")), 2);
}

} // namespace
} // namespace testing_support
