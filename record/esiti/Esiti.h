#pragma once
#include "record/esiti/DatiEsiti.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

// The exam outcomes of a patient as the outcomes window lists them, their
// summaries, and the routines that add and delete outcomes.

// Category codes of the services; the filter's item index is the code.
enum CategoriaPrestazione { catTutte = 0, catLaboratorio = 1, catStrumentali = 2, catVisiteSpec = 3, catAltri = 4 };
// "Tutti", "Laboratorio", "Strumentali", "Visite Spec.", "Altri".
QStringList VociFiltroCategorie();

// One listed outcome: the outcome row, its exam and, for a single exam, its
// value.
struct RigaEsito {
    QDate DataVisita;
    qint64 IDEsitoGen = 0;
    qint64 IDRichiesta = 0;
    qint64 CodicePrestazione = 0;
    QDate DataPrescrizione;
    QDate DataEsito;
    QDate DataEsecuzione;
    int IDPaziente = 0;
    QVariant IDVisita;
    bool EsitoNormale = false;
    QString DescrizionePrestazione;
    int IDCategoria = 0;
    QString DescrizioneCategoria;  // the short one ("Laboratorio")
    QString TipoPrestazione;
    QString TipoValore;
    QVariant IDUDM;
    QVariant IDGruppoEnumerativo;
    QVariant ValoreNumerico;
    QVariant ValoreAltro;
    QVariant IDValoreEnumerativo;
};

// The patient's outcomes that belong to a visit, one line each, newest
// outcome date first (outcomes without a date last); categoria 0 all of them.
bool LeggiEsitiGenerici(const QSqlDatabase &db, int idPaziente, int categoria, QList<RigaEsito> &righe,
                        QString *errore);

// The summary the "Esito" column shows for one outcome.
struct TEsitoGenVis {
    QString EsitoStr;
    bool FuoriNorma = false;
    qint64 IDEsitoGen = 0;
};
// "Non inserito" without an outcome date; "Normale" when marked normal; a
// single laboratory exam its value with unit; a composite one how many of
// its values are filled ("un valore su 6", "2 valori su 6"); others their
// report or media ("Referto inserito", "un esito MM inserito", "2 esiti MM
// inseriti"). FuoriNorma when a value lies outside its range.
TEsitoGenVis ImpostaEsitoVis(const RigaEsito &riga, TDataModuleEsiti &dati);
// Index of the first summary of that outcome, -1 when none.
int CercaEsitoVis(const QList<TEsitoGenVis> &lista, qint64 idEsitoGen);

// The listed outcomes as the clinical diary reads them (IDEsitoGen,
// DataEsito, DescrizionePrestazione).
QList<QSqlRecord> RecordDiarioEsiti(const QList<RigaEsito> &righe);

// ---- Adding ------------------------------------------------------------------

// Writes an outcome of a service for the patient: its row in "Esiti Generici"
// (no request) and its value rows, one for a single service, one per
// component of a composite one (whatever the category). Runs inside the
// caller's transaction and opens none of its own. idEsitoGen receives the
// new outcome's id when not null.
bool AggiungiEsito(const QSqlDatabase &db, int idPaziente, qint64 codicePrestazione,
                   const QVariant &dataPrescrizione, bool composta, const QVariant &idVisita, qint64 *idEsitoGen,
                   QString *errore);

// The scratch request through which the service selection hands its choice
// back: written at once, its id in idRichiesta.
bool CreaRichiestaFittizia(const QSqlDatabase &db, int idPaziente, qint64 *idRichiesta, QString *errore);
// In one transaction: the outcomes of every service chosen for the scratch
// request (composite when its TipoPrestazione is "C"), then the request and
// its service rows deleted; the rows of any other request stay. nuovi
// receives the new outcomes' ids when not null.
bool AggiungiEsitiRichiesta(const QSqlDatabase &db, int idPaziente, qint64 idRichiesta, const QVariant &idVisita,
                            QList<qint64> *nuovi, QString *errore);
// The whole command: scratch request, service selection, outcomes of the
// choice, scratch rows wiped (also when the selection is cancelled).
bool AggiungiEsitiDaSelezione(QWidget *genitore, const QSqlDatabase &db, int idPaziente, const QVariant &idVisita,
                              QList<qint64> *nuovi, QString *errore);

// ---- Deleting ----------------------------------------------------------------

// The files an outcome leaves: its text report and every file of its media
// (any extension) in the folder of their kind.
// Only the files that exist.
QStringList FileEsito(int idPaziente, qint64 idEsitoGen, const QList<ElementoEsitoMM> &elementi);

// Deletes one outcome with its value and media rows in one transaction;
// once committed, its diary row and its files. false with the reason when
// the rows could not be deleted (nothing changed then); a file that stays
// is reported in erroreFile, the outcome being gone all the same.
bool EliminaEsito(const QSqlDatabase &db, int idPaziente, qint64 idEsitoGen, QString *errore,
                  QString *erroreFile = nullptr);
