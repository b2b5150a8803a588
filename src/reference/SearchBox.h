#pragma once
// The search box above a reference list: the filter text it sets and what it does with keys.
#include "platform/db/Query.h"

#include <QKeyEvent>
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

} // namespace app
