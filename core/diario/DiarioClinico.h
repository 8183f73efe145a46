#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

class QTreeWidgetItem;

// The clinical diary: one row of "Diario Clinico" per clinical event of a
// patient, derived from the windows that own the events. A row is known by
// (IDPaziente, IDRecordEvento, CodiceEvento), never by a key of its own.

// Kinds of event (CodiceEvento).
enum CodiceEventoDiario {
    ceVisita = 1,
    ceTerapia = 2,
    ceRichiesta = 3,
    ceEsito = 4,
    ceRicettaLibera = 5,
    ceSomministrazione = 6,
};

// The data of a node of the diary and problems trees. In the problems tree
// CodiceEvento is 0 and IDRecord is the IDProblemaCorrente.
struct TDatiNodo {
    int CodiceEvento = 0;
    int IDRecord = 0;
};
// Kept in the node's item data, so the node owns nothing to free.
inline constexpr int kRuoloCodiceEvento = Qt::UserRole + 1;
inline constexpr int kRuoloIDRecord = Qt::UserRole + 2;
void ImpostaDatiNodo(QTreeWidgetItem *nodo, const TDatiNodo &dati);
TDatiNodo DatiNodo(const QTreeWidgetItem *nodo);

// ---- Entry texts --------------------------------------------------------------

// "Visita : " and the measurements taken (each rounded to the nearest
// integer first, so a weight of 0.4 is no weight); '' with none of them.
QString TestoVisitaDiario(double peso, double altezza, double pressioneMin, double pressioneMax,
                          double frequenzaCardiaca);
// "1º dose" ... "5º dose", "dose unica" (6), "Richiamo" (7); '' otherwise.
QString TestoNumeroDose(int idNumeroDose);
// The entry text of one row of a source (visits, outcomes or doses) for the
// kind of event; '' means the row has no place in the diary.
QString TestoEventoDiario(const QSqlRecord &riga, int codiceEvento);
// A source's date as the diary stores it ("yyyy-MM-dd"); '' when empty or
// not a date.
QString DataEventoDiario(const QVariant &valore);

// ---- Writing ------------------------------------------------------------------

struct EsitoDiario {
    bool riuscito = true;
    bool modificato = false;  // rows were written or deleted; the trees were reloaded
    QString errore;
};

// Brings the current patient's diary rows of one kind of event in line with
// the rows of a source. campoChiave holds the event's id, campoData its
// date; IDCodiceCIM is copied when the source has that field. With
// ricostruisci every row of that kind is deleted and written again; without
// it, rows whose event is not in the source are left alone (a deleted event
// goes through CancellaEventoDiario). An event whose text or date has become
// empty loses its row. Everything is written in one transaction: on error
// nothing changes and the error is shown. The main window's trees are
// reloaded only when something changed. Call it outside any transaction of
// the patient archive's connection.
EsitoDiario AggiornaDiarioClinico(const QList<QSqlRecord> &sorgente, const QString &campoChiave,
                                  const QString &campoData, bool ricostruisci, int codiceEvento);

// Deletes the row of one event and reloads the trees.
EsitoDiario CancellaEventoDiario(int idPaziente, int idRecordEvento, int codiceEvento);

// Deletes the rows of those events of one kind inside the caller's
// transaction on db, so that they go with what the caller deletes or stay
// with it; reloads nothing: call RicaricaAlberiDiario after the commit.
bool CancellaEventiDiario(const QSqlDatabase &db, int idPaziente, int codiceEvento, const QList<qint64> &idRecord,
                          QString *errore);
// Reloads the main window's diary and problems trees.
void RicaricaAlberiDiario();

// ---- Reading ------------------------------------------------------------------

// The patient's diary, newest first; events of one date in the order they
// were written. A diary that cannot be read is reported to the user.
QList<QSqlRecord> RigheDiarioClinico(int idPaziente);
