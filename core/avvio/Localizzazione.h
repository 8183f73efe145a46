#pragma once
#include "platform/LocalizzazioneQt.h"

#include <QString>

// LocalizzaComponenti() (shared with the editor) makes the stock dialogs
// speak Italian. Below, texts of the program's own report preview and
// grids, worded like those dialogs so the two never disagree.

// A grid without rows.
QString TestoNessunElemento();
// A preview with nothing to show.
QString TestoNessunaPagina();
// The preview's status bar when idle.
QString TestoPronto();
// The preview's status bar while sending pages to the printer.
QString TestoStampaInCorso(int pagine);
// The preview's status bar while the report is being built.
QString TestoGenerazioneReport(int percento);
// Zoom choices of the preview; the stock preview uses the same words.
QString TestoPaginaIntera();
QString TestoLarghezzaPagina();
// Label of the paper's name in the preview's status bar.
QString TestoGrandezzaPagina();
