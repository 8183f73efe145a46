#pragma once
#include <QString>

// Makes the stock dialogs (file, print, page setup, print preview, message
// and input boxes, colour, font) speak Italian: Qt's own Italian catalogue,
// and above it a few texts of ours where that catalogue has nothing or reads
// badly. Run once at start-up, after the application object exists; later
// calls, and calls made before there is an application, do nothing.
void LocalizzaComponenti();

// Texts of the program's own report preview and grids, worded like the
// stock dialogs above so the two never disagree.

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
