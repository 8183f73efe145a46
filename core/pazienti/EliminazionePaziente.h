#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>

struct Postazione;

class Transazione;
struct RigaLetta;

// Every table that holds rows of a patient is declared here by the area that
// defines it, beside its definition, so that deleting a patient (from the
// patient list, or a new patient given up) takes all of them: rows left
// behind would be orphans no window shows.
//
// A table whose rows carry the patient's key.
void RegistraTabellaPaziente(const QString &tabella, const QString &colonna = QStringLiteral("IDPaziente"));
// A table whose rows belong to a row of another patient table: colonna holds
// the colonnaMadre of that row (doses by the vaccination they were given
// for). They are deleted before the rows they hang off.
void RegistraTabellaDipendente(const QString &tabella, const QString &colonna, const QString &tabellaMadre,
                               const QString &colonnaMadre);
// The table of the patients themselves, whose row goes last.
void RegistraAnagraficaPazienti(const QString &tabella, const QString &colonna = QStringLiteral("IDPaziente"));

struct TabellaPaziente {
    QString tabella;
    QString colonna;
    // Empty for the patient's own key (colonna holds it).
    QString tabellaMadre;
    QString colonnaMadre;
    bool anagrafica = false;
};

// The declared tables in the order a deletion empties them: those hanging
// off others first (the deepest first), then those keyed by the patient,
// the patients' own table last.
QList<TabellaPaziente> TabellePaziente();

// Whether any declared table other than the patients' own holds a row of
// the patient, by his key or through the row it hangs off. False on a
// database error, with its text in errore.
bool RighePazientePresenti(const QSqlDatabase &db, int idPaziente, bool *presenti, QString *errore);

// Deletes every row of the patient from every declared table, inside the
// caller's open transaction (the caller confirms it). The patient's own row
// goes last: when anagrafica is given, only while it still holds what was
// read (Transazione::cancellaRiga; t.modificataAltrove() tells a refusal).
// A new patient whose registry is open in another running program is that
// registry's (core/archivi/RigheDaConfermare.h): nothing goes, *trattenuto
// true and errore saying where, however the deletion was reached.
// False with the reason in errore, the transaction rolled back.
bool EliminaRighePaziente(QSqlDatabase &db, int idPaziente, Transazione &t, QString *errore,
                          const RigaLetta *anagrafica = nullptr, bool *trattenuto = nullptr);
// "Impossibile eliminare il paziente: la sua scheda anagrafica è aperta in
// questo momento su un'altra postazione (...)...".
QString MessaggioPazienteTrattenuto(const Postazione &chi);
