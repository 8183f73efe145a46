#pragma once
#include <QString>
#include <QStringList>

// The installed printers and the one the program currently prints on.
// Tests replace the list so they do not depend on the machine's print
// system.
QStringList ElencoStampanti();
// The printer the print system reports as current ('' when there is none).
QString StampanteCorrente();
void ImpostaStampanteCorrente(const QString &nome);
// Replaces the installed printers (tests); the first becomes current.
void SimulaStampanti(const QStringList &nomi);
void RipristinaStampantiDiSistema();
