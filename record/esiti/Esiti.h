#pragma once
#include "record/esiti/DatiEsiti.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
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
    // The mark of the outcome's rows (ImprontaEsiti), and whether it has
    // media.
    qint64 Impronta = 0;
    bool ConMultimedia = false;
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

// What the outcomes window shows of a patient, in short: compared, never
// shown, so that a write elsewhere in the archive (another worker, another
// table) reads nothing again while one that touches what the window shows
// is always read. What every summary is read against (the patient's sex and
// birth date, the exams' catalogue and reference ranges, the lists of
// units, values, age classes and categories) makes one mark; the rows of
// all the listed outcomes together (outcome, visit date, values, media)
// another, read in one look at little cost; each outcome has its own, made
// of its rows and of whether its text report exists, read with the list or
// when the rows together have changed.
struct ImprontaEsiti {
    bool letta = false;
    int idPaziente = 0;
    QByteArray comune;
    QByteArray insieme;
    // Each outcome's own marks are known (otherwise they come with the
    // whole list, CompletaImprontaEsiti).
    bool perEsito = false;
    QHash<qint64, qint64> righe;
    // The outcomes whose summary a text report would change (dated, not
    // marked normal, not laboratory exams, without media unless specialist
    // visits), and whether each has one.
    QHash<qint64, bool> referti;
    // The reports' folder: its time as last looked at (a report written or
    // removed anywhere moves it), since when it has shown that time and
    // when it was looked at (this process's steady clock, in ms). The files
    // are looked at again unless the folder kept its time since a look made
    // well after it first showed it: a file system keeps a folder's time to
    // a tick (two seconds on FAT), and a report written in the tick the
    // folder was seen in leaves it the same.
    QDateTime cartellaReferti;
    qint64 cartellaFermaDa = 0;
    qint64 momento = 0;
    bool cartellaFerma = false;
};
// What LeggiImprontaEsiti reads beside the common mark: nothing more when
// the whole list is read with it (CompletaImprontaEsiti); the mark of the
// rows together, each outcome's own ones kept from precedente while it has
// not changed; or also, when it has, each outcome's own marks.
enum class LetturaImpronta { Comune, Insieme, PerEsito };
// Reads the patient's marks, in the read transaction the caller holds if
// any (read the marks before the rows they stand for, or with them, never
// after: a change committed between the two is then read twice, never
// missed). What precedente holds is reused where nothing has moved.
bool LeggiImprontaEsiti(const QSqlDatabase &db, int idPaziente, const ImprontaEsiti &precedente, LetturaImpronta cosa,
                        ImprontaEsiti &impronta, QString *errore);
// Each outcome's own marks from the whole list just read with them
// (LeggiEsitiGenerici, every category), when LeggiImprontaEsiti left them.
void CompletaImprontaEsiti(ImprontaEsiti &impronta, const QList<RigaEsito> &tutte, const ImprontaEsiti &precedente);
// What changed from prima to dopo: tutti when the common part did, or the
// rows when either lacks its outcomes' own marks (every summary must be
// made again); otherwise the outcomes added, changed or gone in esiti.
// False when nothing the window shows has changed.
bool ConfrontaImprontaEsiti(const ImprontaEsiti &prima, const ImprontaEsiti &dopo, bool *tutti,
                            QSet<qint64> *esiti);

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
