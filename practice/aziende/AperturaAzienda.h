#pragma once
#include <QWidget>
#include <functional>

// The windows that work on the company current in the companies list, each
// opened modally from it. Each registers itself when it is built; until one
// does, its command says the function is not available yet.
enum class FinestraAzienda { Reparti, ProtocolloSorveglianza, Dipendenti };

using AperturaFinestraAzienda = std::function<void(int idAzienda, QWidget *genitore)>;
void RegistraFinestraAzienda(FinestraAzienda finestra, AperturaFinestraAzienda apri);
// False (after the message) when the window is not available yet.
bool ApriFinestraAzienda(FinestraAzienda finestra, int idAzienda, QWidget *genitore);
