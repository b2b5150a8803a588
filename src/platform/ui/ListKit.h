#pragma once
// Steps every list window takes, called one by one from its own handlers (so each list's
// differences stay visible there): the search box's filter and keys, and how the buttons stand
// for maintenance and for picking.
#include "platform/db/Query.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

namespace ui {

// "fio like 'Ив%'": the rows whose field starts with the typed text. An apostrophe in the text is
// doubled, so «Д'Ар» finds «Д'Артаньян» and never breaks the filter; the filter's wildcards
// typed into the box (% * _ ?) are looked for as the characters they are.
QString startsWithFilter(const QString& field, const QString& typed);
// "marka like '%12%'": the rows whose field holds the typed text anywhere.
QString containsFilter(const QString& field, const QString& typed);

// The search text into the query's filter: empty switches the filter off.
void applySearch(db::Query& q, const QString& field, const QString& typed);
// The same for a ready filter text (empty: off).
void applyFilter(db::Query& q, const QString& filter);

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

// After picking: "Выбрать" no longer the default and the search box hidden. Its text is cleared
// too, so the hidden box cannot go on filtering the next maintenance opening.
void endPicking(QPushButton* change, QLineEdit* search);

} // namespace ui
