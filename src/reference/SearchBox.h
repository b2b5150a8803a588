#pragma once
// The search box and the buttons of a reference list: the filter text the box sets, what it does
// with keys, and how the buttons stand in each mode.
#include "platform/db/Query.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

namespace app {

// "fio like 'Ив%'": the rows whose field starts with the typed text. An apostrophe in the text is
// doubled, so «Д'Ар» finds «Д'Артаньян» and never breaks the filter.
QString startsWithFilter(const QString& field, const QString& typed);

// The search text into the query's filter: empty switches the filter off.
void applySearch(db::Query& q, const QString& field, const QString& typed);

// A key-down in the search box: Up and Down move the query one row. With consumeAll, every key
// that types nothing is swallowed too (cursor keys, Home, End, Delete do nothing in the box);
// typed characters, Backspace, the edit shortcuts, Enter, Esc and Tab go on as usual.
// True when the key is consumed.
bool searchBoxKeyDown(db::Query& q, const QKeyEvent* e, bool consumeAll);

// Maintenance from the menu: "Добавить" the default again, "Изменить" not, add and delete shown.
void showMaintenanceButtons(QPushButton* add, QPushButton* change, QPushButton* remove);

// A caller picks from the list: "Выбрать" as the default, add and delete hidden, the search box
// shown and cleared.
void showPickingButtons(QPushButton* add, QPushButton* change, QPushButton* remove, QLineEdit* search);

} // namespace app
