#pragma once
#include <QString>
#include <QStringList>

class TfrmDatiStile;

// Inserts the name into ElencoComuni keeping the Italian order; nothing when
// the list holds it already (case and accents aside).
void AggiungiAElencoComuni(const QString &nome);

// Brings ElencoComuni up to date with the municipalities of that name as
// the standard tables now hold them: a name that has just become shared by
// two current municipalities is replaced by one "Nome (XX)" per province.
// On a database error the name is simply added.
void AggiornaElencoComuni(TfrmDatiStile &dati, const QString &nome);

// What to tell the user who typed a bare name that several current
// municipalities share (omonimi as IDComuneDaNome gives them).
QString MessaggioComuneOmonimo(const QString &testo, const QStringList &omonimi);
