#pragma once
#include "core/telefoni/Telefoni.h"
#include "core/archivi/RigaLetta.h"
#include "core/archivi/RigheDaConfermare.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include "core/archivi/ElencoPaginato.h"
#include <QString>
#include <QVariant>

class TReportWriter;

// ---- Search key ------------------------------------------------------------------

// The key a company is searched and sorted by: its name without regard to
// case or accents ("Èdil" = "edil"), stored beside the name in
// ChiaveRagioneSociale so that the archive finds and orders the companies
// through a plain index.
QString ChiaveAzienda(const QString &ragioneSociale);
// Writes the key of the company with that id, from the name it holds now
// (0: of every company). Whoever writes a name writes its key in the same
// transaction; this is for rows written by other means.
bool ScriviChiaveAzienda(const QSqlDatabase &db, int idAzienda, QString *errore = nullptr);

// ---- The companies list -------------------------------------------------------

// The companies whose name begins with the text searched (case and accents
// aside, every other character literal: "%", "_" and apostrophes too), in
// name order; a text of blanks only finds them all. Read-only; rows are
// read a page at a time as the view scrolls to them.
class ModelloAziende : public ModelloPaginato
{
    Q_OBJECT
public:
    enum Colonna {
        colIDAzienda = 0,
        colRagioneSociale,
        colIndirizzoSede,
        colNumeroCivicoSede,
        colCAPSede,
        colIDComuneSede,
        colComune,  // the municipality's name and province abbreviation, "Forlì (FC)"
    };
    using ModelloPaginato::ModelloPaginato;

    // Runs the search on the patient archive connection (the standard tables
    // attached to it). False, with the driver's text, when the archive
    // cannot be read: the list is then empty.
    bool Cerca(const QSqlDatabase &db, const QString &testo, QString *errore = nullptr);

    int IDAzienda(int riga) const;
    // The company at that row as the list read it, for a deletion that must
    // not touch a company another workstation changed since.
    RigaLetta AziendaMostrata(int riga) const;
    // Row of the company, -1 when the list does not hold it (rows not fetched
    // yet are fetched).
    int RigaAzienda(int idAzienda);
};

// Deletes the company with its phones, departments, job roles, their risks
// and enabled exams, all or nothing; its employees stay. Only while the
// company still reads as the list showed it: one changed or deleted by
// another workstation since is left alone, *modificataAltrove true and
// errore saying so. So is a new company whose editor another running
// program has open (core/archivi/RigheDaConfermare.h): errore then says
// where. False, with the archive's text, when the deletion fails.
bool EliminaAzienda(const QSqlDatabase &db, const RigaLetta &azienda, QString *errore = nullptr,
                    bool *modificataAltrove = nullptr);

// Draws the rows of the model (every one, not only those fetched so far) as
// the printed companies list: title, columns Azienda / Indirizzo / Comune,
// page numbers.
void DisegnaElencoAziende(ModelloPaginato &modello, TReportWriter &writer);

// ---- The company editor -----------------------------------------------------------

// Columns of Aziende the editor reads and writes (the key aside, which
// follows the name), the mark of a company not yet confirmed among them.
QStringList ColonneAzienda();

// The longest texts the editors accept.
namespace LunghezzaAzienda {
inline constexpr int RagioneSociale = 100;
inline constexpr int PIVA = 11;
inline constexpr int CodiceFiscale = 30;
inline constexpr int Indirizzo = 100;
inline constexpr int NumeroCivico = 10;
inline constexpr int CAP = 5;
inline constexpr int EMail = 100;
inline constexpr int Numero = 50;
inline constexpr int Reperibile = 255;
inline constexpr int TipoTelefono = 50;
} // namespace LunghezzaAzienda

// What is wrong with a postal code, '' when nothing: empty (or blanks only)
// or five characters, each a digit or ".".
QString ErroreCAP(const QString &cap);
// What is wrong with a VAT number, '' when nothing: eleven characters, each
// a digit or "." (there is no check digit test).
QString ErrorePartitaIVA(const QString &piva);


// One phone of a company as the editor holds it; id 0 for one not stored yet.
using TelefonoAzienda = Telefono;  // a number of a company

// Stores a new company with no data and both municipalities 0, so that it
// exists, with its id, while the editor is open; it is marked as not yet
// confirmed (core/archivi/RigheDaConfermare.h) until a save writes the
// mark's column back to NULL. False, with the archive's text, when it
// cannot be written.
bool CreaAzienda(const QSqlDatabase &db, int *idAzienda, QString *errore = nullptr);
// Reads the company and its phones (in the order they were stored).
// *trovata false when there is no such company.
bool LeggiAzienda(const QSqlDatabase &db, int idAzienda, RigaLetta *azienda, QList<TelefonoAzienda> *telefoni,
                  bool *trovata, QString *errore = nullptr);
// Writes the company (campi: column -> value, the key written with the
// name) and its phones in one transaction: phones with id 0 are added, the
// others updated when they changed, the rows in eliminati deleted. All or
// nothing; a company or phone another workstation changed or deleted since
// it was read refuses the save, *modificataAltrove true and errore saying so.
bool SalvaAzienda(const QSqlDatabase &db, const RigaLetta &azienda, const QList<QPair<QString, QVariant>> &campi,
                  const QList<TelefonoAzienda> &telefoni, const QList<RigaLetta> &eliminati, QString *errore = nullptr,
                  bool *modificataAltrove = nullptr);
// Removes a company created by CreaAzienda that the user abandoned, with
// whatever hangs off it; never one another running program's editor holds.
bool RimuoviAziendaNuova(const QSqlDatabase &db, int idAzienda, QString *errore = nullptr);

// ---- New companies never confirmed ------------------------------------------------

// "Impossibile eliminare l'azienda: la sua scheda è aperta in questo
// momento su un'altra postazione (...)...".
QString MessaggioAziendaTrattenuta(const Postazione &chi);
// The companies as a kind of row a start-up tidies: a new company whose
// editor was never confirmed goes when its program no longer runs and it
// holds nothing (no data typed, no phone, department or worker of its own).
RigheDaConfermare AziendeDaConfermare();
