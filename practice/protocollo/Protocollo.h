#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>

class TReportWriter;

// The health-surveillance protocol of a company: for each department and job
// role, the job role's visit periodicity, its risks and, under each risk,
// the exams enabled for that job role with their periodicity.

// One line of the protocol. A risk gives a line of its own with no exam,
// then one line per enabled exam; its description is on the first of them
// only. The ids keep apart what the texts alone could merge: two
// departments, job roles or risks with the same description.
struct RigaProtocollo {
    int idReparto = 0;
    int idMansione = 0;
    int idRischio = 0;
    QString reparto;
    // The job role's description, followed by " - Visita " and its visit
    // periodicity when it has one.
    QString mansione;
    QString rischio;
    QString esame;
    QString periodicita;
};

// The company as the protocol's titles name it.
struct AziendaProtocollo {
    QString ragioneSociale;
    QString indirizzo;
    QString numeroCivico;
    QString cap;
    int idComune = 0;
};

// The job role's title: its description, with " - Visita " and the
// periodicity's description when the job role has a visit periodicity
// (code greater than 0).
QString TitoloMansione(const QString &mansione, int idPeriodicita, const QString &periodicita);

// The lines of the company's protocol, by department, job role and risk.
// The visit periodicities come from the data module (one look-up per job
// role). False on a database error.
bool CaricaProtocollo(const QSqlDatabase &db, int idAzienda, QList<RigaProtocollo> *righe, QString *errore);

// False on a database error; a company that does not exist gives empty texts.
bool CaricaAziendaProtocollo(const QSqlDatabase &db, int idAzienda, AziendaProtocollo *azienda, QString *errore);

// "Protocollo di Sorveglianza Sanitaria dell'azienda " + the name.
QString TitoloProtocollo(const AziendaProtocollo &azienda);
// The block under the page header: "Ditta : " and the name, then the
// address and the postcode with the municipality, each indented.
QString IntestazioneDitta(const AziendaProtocollo &azienda);

// A4 portrait: the caption as page header, the company block, then the
// lines grouped by department and job role.
void DisegnaProtocollo(const QString &titolo, const QString &ditta, const QList<RigaProtocollo> &righe,
                       TReportWriter &writer);
