#pragma once

class QAbstractItemView;

// A list read a page at a time (ModelloPaginato) asks for its next page as
// it is scrolled to its end. A page that could not be read leaves the list
// there, at its end, where Qt's view would ask again only once the user has
// scrolled away and back: with this, every further step down at the end (the
// arrow, page and end keys, the wheel) asks again. Call it once per view.
void RiprovaInFondoAllElenco(QAbstractItemView *vista);
