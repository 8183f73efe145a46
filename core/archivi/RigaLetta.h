#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QSqlDatabase;

// Several workstations share one archive. A window that saves a row it read
// earlier must not overwrite, or delete, what another workstation wrote
// meanwhile: it keeps the values it read, and the save writes only where the
// row still holds exactly those (Transazione::aggiornaRiga/cancellaRiga).
struct RigaLetta {
    QString tabella;
    QString colonnaChiave;
    QVariant chiave;
    // The columns as read, in the order read.
    QList<QPair<QString, QVariant>> valori;
    // How the user knows the record, for the message: "il problema 250
    // Diabete mellito", "l'utente Rossi".
    QString descrizione;

    QVariant valore(const QString &colonna) const;
    // After a save: the row now holds these values.
    void applica(const QList<QPair<QString, QVariant>> &nuovi);
    // The row as read holds these values already: writing them would change
    // nothing, and a row left alone needs no check (what another workstation
    // wrote into it stays). NULL equals NULL only.
    bool contieneGia(const QList<QPair<QString, QVariant>> &nuovi) const;
};

// Reads the named columns of the row whose colonnaChiave is chiave. False,
// with the driver's text, when the reading fails; a row that does not exist
// gives a RigaLetta whose valori are empty and *trovata false.
bool LeggiRiga(const QSqlDatabase &db, const QString &tabella, const QString &colonnaChiave, const QVariant &chiave,
               const QStringList &colonne, RigaLetta *riga, bool *trovata, QString *errore);

// The message shown when a save found its row changed or deleted elsewhere;
// the window keeps the user's edits.
QString MessaggioModificaAltrove(const RigaLetta &riga);
// The same for a deletion asked for by itself ("Elimina" in a list), not
// one of a window's pending edits: nothing was deleted.
QString MessaggioEliminazioneAltrove(const RigaLetta &riga);
