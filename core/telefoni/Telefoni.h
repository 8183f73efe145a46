#pragma once
#include "core/archivi/RigaLetta.h"

#include <QList>
#include <QString>

class QSqlDatabase;
class Transazione;

// The telephone numbers of a company or of a patient: the same rows
// (ID, IDTipo, Numero, Reperibile) in AziendeTelefono by IDAzienda and in
// AnagraficaTelefono by IDPaziente.
struct Telefono {
    int id = 0;  // 0 for one not stored yet
    int idTipo = 0;
    QString numero;
    QString reperibile;
    RigaLetta letta;  // the row as read (empty for a new one)
};

// A kind of phone number of ListaDescrizioniTelefono.
struct TipoTelefono {
    int idTipo = 0;
    QString descrizione;
};
// The kinds in the list's order, from the lookup archive or from a
// connection that attaches it. False, with the driver's text, when the
// list cannot be read.
bool LeggiTipiTelefono(const QSqlDatabase &db, QList<TipoTelefono> *tipi, QString *errore = nullptr);
// The id of the kind so described (case, accents and blanks at the ends
// aside), 0 when the list has none.
int IDTipoTelefono(const QList<TipoTelefono> &tipi, const QString &descrizione);
// Description of the kind with that id ('' when the list has none).
QString DescrizioneTipoTelefono(const QList<TipoTelefono> &tipi, int idTipo);

// Where the numbers of one owner lie: the table and its owner column.
struct TabellaTelefoni {
    QString tabella;
    QString colonnaProprietario;
};

// The owner's numbers in the order they were stored, each with the row as
// read. False, with the driver's text, when they cannot be read.
bool LeggiTelefoni(const QSqlDatabase &db, const TabellaTelefoni &dove, int idProprietario, QList<Telefono> *telefoni,
                   QString *errore = nullptr);

// Inside the caller's transaction: deletes the numbers removed, writes the
// changed ones where they still hold what was read, inserts the new ones.
// A number changed or deleted elsewhere rolls the transaction back
// (t.modificataAltrove()); an archive error too, with its text.
bool ScriviTelefoni(Transazione &t, const QSqlDatabase &db, const TabellaTelefoni &dove, int idProprietario,
                    const QList<Telefono> &telefoni, const QList<RigaLetta> &eliminati, QString *errore);
