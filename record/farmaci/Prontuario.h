#pragma once
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class QSqlQuery;

// Reading the drug catalogue (core/farmaci/ArchivioFarmaci.h): the searches
// of the drug window, the classification tree, the coded lists and the
// fixed-width records of "Note Generiche". No widget here.

// ---- Searches ------------------------------------------------------------------

// The drug lists of the five pages of the search window.
enum class ListaFarmaci { Nome, ATC, Principio, Ditta, Nota };

struct RicercaFarmaci {
    ListaFarmaci lista = ListaFarmaci::Nome;
    QString tipoFarmaco = QStringLiteral("1");  // Nome: "1" drug, "2" para-pharmaceutical, "3" homeopathic
    // Beginning of the name (Nome, ATC), taken as typed: "%" and "_" are
    // letters, case and accents do not count. On the name page a text of
    // digits also finds products by code, whatever their kind (see
    // CodiciCercati).
    QString testo;
    QString atc;        // ATC: the node's code; its drugs and those of every code below
    qint64 chiave = 0;  // Principio, Ditta: the ingredient's Codice, the producer's CodiceDitta
    QString nota;       // Nota: the note's CodiceElemento
    bool soloInCommercio = true;
};
// Columns 0-5: CodiceProdotto, Descrizione, TipoRicetta, Prezzo, Classe,
// ATCGMP; the columns of the list's order follow them. In name order (on
// the tree page by class, then name), so that the first rows come straight
// from an index. `dopo` (those values of the
// last row read) continues the list after that row; `limite` > 0 reads at
// most so many rows.
bool PreparaRicercaFarmaci(QSqlQuery &q, const RicercaFarmaci &r, const QVariantList &dopo = {}, int limite = 0);

// The codes a text of one to nine digits (blanks around them ignored)
// names: those whose nine digits begin with it ("034157067", "0341") and the
// one it is without its leading zeros ("34157067"). Nothing for any other
// text.
struct CodiciCercati {
    qint64 da = 0, a = 0;  // [da, a)
    qint64 esatto = 0;
};
std::optional<CodiciCercati> CodiciDaTesto(const QString &testo);

// "1" for the first radio button of the name page ("Farmaci"), "3" for the
// third ("Omeopatici"), "2" otherwise.
QString CodiceTipoFarmaco(int pulsante);

// ---- Prescription kinds -----------------------------------------------------------

// The kinds of list "09", by code in upper case.
QHash<QString, QString> LeggiTipiRicetta(QSqlDatabase db);
// Whether a drug of that prescription kind needs a prescription: the kind
// is in the list and its description says neither "non richiesta" nor
// "libera vendita" (in any case).
bool RicettaRichiesta(const QHash<QString, QString> &tipi, const QString &tipoRicetta);

// What the note grid shows of a note's description: up to its first ":".
QString DescrizioneNotaBreve(const QString &descrizione);

// ---- Classification tree -----------------------------------------------------------

struct VoceATC {
    QString codice, descrizione;
    bool intermedio = false;
};
// The first level, ATC (codes beginning with a letter) or GMP (a digit).
bool PrimoLivelloATC(QSqlDatabase db, bool gmp, QList<VoceATC> &voci, QString *errore = nullptr);
// Length of the codes one level below a code of that length: 1, 3, 4, 5, 7.
int LunghezzaFigliATC(int lunghezza);
// The entries one level below the code, in code order.
bool FigliATC(QSqlDatabase db, const QString &codice, QList<VoceATC> &voci, QString *errore = nullptr);
// A node's code: its text before the first " - ".
QString CodiceNodoATC(const QString &testoNodo);
// The chain of the code's classes that the catalogue knows: prefixes of 1,
// 3, 4 and 5 characters and, with 7 characters, the whole code; the first
// one missing (or a code too short for the next) ends it.
QList<VoceATC> PercorsoATC(QSqlDatabase db, const QString &codice);

// ---- Coded lists ---------------------------------------------------------------------

// The coded list (TipoTabella) read for each kind of InfoFarmacoTabella; ''
// for kinds above 19.
QString ListaInfoFarmaco(int tipo);
// The text of a code of one coded list (the kinds of the detail window: 0
// SSN regime, 1 prescribability, 2 prescription kind, 3 AIFA note ...):
// Dati for kind 15, for kind 3 the note's description in lower case, and
// when it holds "nota" without its first five and last two characters and
// cut before a ":", for the others DescrizioneEstesa. '' when the code is
// not in the list, so that a value of a previous product or region never
// stays on screen.
QString InfoFarmacoTabella(QSqlDatabase db, const QString &codice, int tipo);
// The kind-3 rule on a description alone.
QString TestoNotaAifa(const QString &descrizione);

// ---- Records of "Note Generiche" ----------------------------------------------------------

// The product code with its nine digits (AIC codes mostly begin with 0):
// how it is shown and printed, and how the records' keys begin.
QString CodiceProdottoNove(qint64 codice);
// "yyyyMMdd" -> "dd/MM/yyyy".
QString DataRecord(const QString &aaaammgg);

// A regional record ("DR", line 1): the codes it holds, each empty when its
// flag is not "S"; a record too short gives empty fields.
struct RecordRegionale {
    QString entrataInVigore;  // dd/MM/yyyy
    QString regime, classe;   // list "14", class as it is
    QString prescrivibilita;  // list "17"
    QString ricetta;          // list "09"
    QString nota;             // list "28"
    QString prezzo;           // euros without leading zeros (at least one digit), "," and three more
    QString particolare;      // list "29"
};
RecordRegionale DecodificaRegionale(const QString &testo);

// A doping record ("DP").
struct RecordDoping {
    QString provvedimento;  // positions 9-10
    QString data;           // dd/MM/yyyy
    QString fonte;          // list "27"
    QString numeroFonte, annoFonte, riferimento;
    QString classi[3];      // list "34"
    QString note[3];        // list "35"
};
RecordDoping DecodificaDoping(const QString &testo);
// "09 31/12/2020": what the provision list shows.
QString VoceProvvedimento(const RecordDoping &r);

// One defined daily dose, from its rows ("DD").
struct RigaNota {
    QString codiceElemento;
    int numeroRiga = 0;
    QString testo;
};
struct DoseGiornaliera {
    QString via;    // route code, list "32" ('' when none)
    QString unita;  // unit code, list "33"
    QString dose;   // "0.000"; '' when positions 1-14 are not a number
    QString note;
};
QList<DoseGiornaliera> DosiGiornaliere(const QList<RigaNota> &righe);
// The dose text of positions 1-14 ("." or "," as decimal separator).
QString TestoDose(const QString &campo);
