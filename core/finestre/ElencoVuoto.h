#pragma once

class QAbstractItemView;

// A list or grid whose model holds no rows shows TestoNessunElemento()
// ("Nessun elemento da visualizzare") across its empty area, and hides it
// again as soon as a row arrives. Call it once per view, before or after
// its model is set: a model set or replaced later is followed too. The
// text is a label named "lblNessunElemento" above the view's viewport, so
// it never takes clicks or keys away from the view.
void MostraTestoElencoVuoto(QAbstractItemView *vista);
