#pragma once
#include "core/telefoni/Telefoni.h"
#include "core/archivi/RigaLetta.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class TfrmDatiStile;

// Rules of the patient registry: what a new patient starts with, the checks
// of the registry in the order the user meets them, the tax-code checks,
// the save of the patient with his phones and the removal of a new patient
// given up. The window applies them; none of them needs a widget.

// ---- Pages and fields named by the checks ------------------------------------

enum class PaginaAnagrafica { DatiAnagrafici = 0, DatiLavorativi = 1, AltriDati = 2 };

enum class CampoAnagrafica {
    Nessuno,
    Nome,
    Cognome,
    DataNascita,
    ComuneNascita,
    StatoNascita,
    ComuneResidenza,
    CAP,
    CodiceFiscale,
    Azienda,
    Reparto,
    Mansione,
    DataUltimaVisita,
};

// A refused check: its message, and where the window takes the user.
struct RifiutoAnagrafica {
    QString messaggio;
    CampoAnagrafica campo = CampoAnagrafica::Nessuno;
    PaginaAnagrafica pagina = PaginaAnagrafica::DatiAnagrafici;
    bool accettato() const { return messaggio.isEmpty(); }
};

// What the checks read, as the window holds it. Dates as typed ("  /  /    "
// for none); idReparto / idMansione 0 when the drop-down shows nothing (a
// department of another company, a job role of another department).
struct DatiAnagrafica {
    QString nome, cognome, dataNascita, dataUltimaVisita, cap, codiceFiscale;
    int idAzienda = 0, idReparto = 0, idMansione = 0;
};

// A masked date left blank.
bool DataVuota(const QString &testo);

// The birth date and the date of the last visit, in this order.
RifiutoAnagrafica ControllaDateAnagrafica(const DatiAnagrafica &d);
// What follows the municipalities and the birth state: postal code, tax
// code, company, department, job role.
RifiutoAnagrafica ControllaRestoAnagrafica(const DatiAnagrafica &d);
// What the save asks for after the checks: name, surname, birth date.
RifiutoAnagrafica ControllaObbligatoriAnagrafica(const DatiAnagrafica &d);

// The age label: completed years from the typed birth date to oggi; '' for
// no date, a text that is no date, or an age below 0 or above 160.
QString TestoEtaAnagrafica(const QString &dataNascita, const QDate &oggi);

// ---- "Calcola" ------------------------------------------------------------------

// The place the tax code is computed for: the birth municipality, or the
// foreign state of birth when no municipality is given.
struct LuogoNascita {
    QString descrizione;
    QString codice;
};

// The checks before the tax-code dialog, in order; '' and *luogo filled
// when the dialog may open. campo says where the focus goes.
QString ControllaCalcoloCodiceFiscale(TfrmDatiStile &dati, const QString &cognome, const QString &nome,
                                      const QString &dataNascita, const QString &comune, const QString &stato,
                                      LuogoNascita *luogo, CampoAnagrafica *campo = nullptr);

// ---- Look-ups ----------------------------------------------------------------------

// A row of a small table the registry offers: id and description.
struct VoceAnagrafica {
    int id = 0;
    QString descrizione;
};
// Physicians as "Cognome Nome", by surname and name; a secretary is nobody's
// physician, and is not among them.
bool LeggiMedici(const QSqlDatabase &db, QList<VoceAnagrafica> *medici, QString *errore = nullptr);
// Departments of the company, job roles of the department (by description).
bool LeggiReparti(const QSqlDatabase &db, int idAzienda, QList<VoceAnagrafica> *reparti, QString *errore = nullptr);
bool LeggiMansioni(const QSqlDatabase &db, int idReparto, QList<VoceAnagrafica> *mansioni, QString *errore = nullptr);
// Name of the company, '' when there is none with that id.
QString RagioneSocialeAzienda(const QSqlDatabase &db, int idAzienda);
// Kinds of phone number, in the list's order.
bool LeggiTipiTelefonoPaziente(const QSqlDatabase &db, QList<VoceAnagrafica> *tipi, QString *errore = nullptr);
// States of birth, in the table's order.
bool LeggiStati(const QSqlDatabase &db, QList<VoceAnagrafica> *stati, QString *errore = nullptr);
// Id of the entry so described, without regard to case, accents and blanks
// at the ends; 0 when none.
int IDVoceAnagrafica(const QList<VoceAnagrafica> &voci, const QString &descrizione);
QString DescrizioneVoceAnagrafica(const QList<VoceAnagrafica> &voci, int id);
// Adds a state of birth (standard tables), at once. False with the driver's text.
bool AggiungiStato(const QSqlDatabase &standards, const QString &descrizione, int *id, QString *errore = nullptr);

// ---- The patient and his phones ---------------------------------------------

// Columns of Anagrafica the registry reads and writes, the mark of a patient
// not yet confirmed among them.
QStringList ColonneAnagrafica();

using TelefonoPaziente = Telefono;  // a number of a patient

// Stores a new patient with the defaults of a new registry row: the
// physician given, male, last visit today, no municipality, state, company,
// department, job role, consent not recorded. So the patient exists, with
// his id, while the registry is open; he is marked as not yet confirmed
// (core/pazienti/PazientiNonConfermati.h) until a save writes the mark's
// column back to NULL.
bool CreaPaziente(const QSqlDatabase &db, int idMedico, const QDate &oggi, int *idPaziente, QString *errore = nullptr);
// Reads the patient and his phones (in the order stored). *trovato false
// when there is no such patient.
bool LeggiPaziente(const QSqlDatabase &db, int idPaziente, RigaLetta *paziente, QList<TelefonoPaziente> *telefoni,
                   bool *trovato, QString *errore = nullptr);
// Writes the registry row (campi: column -> value), its search keys and
// its phones in one transaction: phones with id 0 added, the others
// updated when changed, the rows of eliminati deleted. All or nothing; a row
// another workstation changed or deleted since it was read refuses the
// save, *modificataAltrove true and errore saying so.
bool SalvaPaziente(QSqlDatabase db, const RigaLetta &paziente, const QList<QPair<QString, QVariant>> &campi,
                   const QList<TelefonoPaziente> &telefoni, const QList<RigaLetta> &eliminati,
                   QString *errore = nullptr, bool *modificataAltrove = nullptr);
// Removes a new patient the user gave up: every row of his, then his photo
// file in whatever format it was saved. With letto (the registry row as the
// window read it) only while the row still holds it: a patient another
// workstation has filled in or confirmed meanwhile stays, whole.
bool ScartaPazienteNuovo(QSqlDatabase db, int idPaziente, QString *errore = nullptr, const RigaLetta *letto = nullptr);

// Birth date and date of the last visit as the archive keeps them.
QVariant DataAnagraficaSql(const QString &testo);
QVariant DataOraAnagraficaSql(const QString &testo);
// A stored date or date-time as the masked editor shows it.
QString TestoDataAnagrafica(const QVariant &valore);
