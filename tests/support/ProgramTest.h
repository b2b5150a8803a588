#pragma once
// The program started on the test's database, with message boxes recorded and modal windows
// scripted; helpers that read what a list shows.
#include "desktop/Desktop.h"
#include "app/WorkWindow.h"
#include "core/DataModule.h"
#include "platform/ui/DataGrid.h"
#include "reference/OperationsList.h"
#include "reference/WorkersList.h"
#include "shifts/ShiftRecordDialog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "support/Plant.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <memory>

namespace testing_support {

class ProgramTest : public DbTest {
protected:
    void TearDown() override
    {
        desktop.reset(); // the program's connection goes before the database does
        DbTest::TearDown();
    }
    // The program as the administrator: the word login of the administrator's role, so every
    // statement the windows run passes the grants the server gives that role, as on a plant.
    // (The fixtures keep writing as the cluster's superuser through `conn`.)
    void startProgram()
    {
        desktop = std::make_unique<app::Desktop>(
            connectionStringAs(database->name(), QStringLiteral("orbis_word_admin1"), QStringLiteral("57302614")), [](int) {});
        desktop->session().role = app::Role::Administrator;
    }

    app::WorkWindow* work() { return desktop->window<app::WorkWindow>(); }
    app::ShiftRecordDialog* dialog() { return desktop->window<app::ShiftRecordDialog>(); }
    // Inside the open record dialog: the worker and the operation picked from their lists, then the numbers.
    void fill(qint64 worker, qint64 operation, const QString& qty, const QString& hours, const QString& colour = QString())
    {
        inside([&](QDialog*) {
            ASSERT_TRUE(desktop->dm().workers.locate(QStringLiteral("id"), worker));
            QTest::mouseClick(desktop->window<app::WorkersList>()->changeButton, Qt::LeftButton);
        });
        QTest::mouseClick(dialog()->workerPickButton, Qt::LeftButton);
        inside([&](QDialog*) {
            desktop->window<app::OperationsList>()->searchEdit->setText(QStringLiteral("КС")); // searched for, as a foreman would
            ASSERT_TRUE(desktop->dm().operations.locate(QStringLiteral("id"), operation));
            QTest::mouseClick(desktop->window<app::OperationsList>()->changeButton, Qt::LeftButton);
        });
        QTest::mouseClick(dialog()->operationPickButton, Qt::LeftButton);
        dialog()->quantityEdit->setText(qty);
        dialog()->hoursEdit->setText(hours);
        if (!colour.isNull()) dialog()->colourEdit->setText(colour);
    }
    // Adds a record through "Добавить" of the work window.
    void add(qint64 worker, qint64 operation, const QString& qty, const QString& hours, const QString& colour = QString())
    {
        inside([&](QDialog*) {
            fill(worker, operation, qty, hours, colour);
            QTest::mouseClick(dialog()->saveButton, Qt::LeftButton);
        });
        QTest::mouseClick(work()->addButton, Qt::LeftButton);
    }
    // The texts of one column as the grid shows them, top to bottom.
    static QStringList shown(ui::DataGrid* grid, const char* field)
    {
        QStringList out;
        auto& m = grid->model();
        const int col = grid->columnIndex(QString::fromUtf8(field));
        for (int r = 0; r < m.rowCount(); ++r) out << m.displayText(r, col).trimmed();
        return out;
    }
    // Runs `inside` while the next window is shown modally, then closes it if still open.
    void inside(const std::function<void(QDialog*)>& action)
    {
        script.then([action](QDialog* d) {
            QApplication::processEvents();
            action(d);
            if (d->isVisible()) d->close();
        });
    }
    static void type(QWidget* w, const QString& text)
    {
        // key by key, as typed (Cyrillic too: the event carries the text)
        for (const QChar c : text) {
            const int key = c.isDigit() || (c.unicode() >= 'A' && c.unicode() <= 'Z') ? c.unicode()
                            : (c.unicode() >= 'a' && c.unicode() <= 'z')              ? c.toUpper().unicode()
                                                                                      : int(Qt::Key_unknown);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QApplication::sendEvent(w, &release);
        }
    }

    Plant plant{conn};
    ui::Dialogs::Recorder rec;
    ui::ModalScript script;
    std::unique_ptr<app::Desktop> desktop;
};

} // namespace testing_support
