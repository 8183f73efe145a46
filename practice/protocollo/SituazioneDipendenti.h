#pragma once
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class TReportWriter;

// The employees of a company with their department and job role, their last
// visit, the periodicity and verdict of their newest visit and the date of
// their next visit.

inline constexpr int kCaratteriPeriodicitaDipendente = 20;

struct DipendenteSituazione {
    int idPaziente = 0;
    QString nome;                 // first name, a blank, surname
    QDate dataUltimaVisita;       // as the registry keeps it; invalid when never visited
    // No visit in the archive and the registry's date still the one the
    // new row got (today, then) or none: no visit, and the preventive visit
    // is due now. A date typed over it is a visit made before the program
    // kept them.
    bool maiVisitato = false;
    QString reparto;
    int idMansione = 0;
    QString mansione;
    QDate dataProssimaVisita;     // invalid: none; today when never visited
    QString periodicita;          // of the newest visit with a periodicity
    QString giudizio;             // of that visit
};

class SituazioneDipendenti
{
public:
    // The last visit moved on by the months of the job role's periodicity,
    // the day kept (the target month's last day when it has no such day).
    // No periodicity (code 0 or less) or no last visit: no date.
    static QDate ProssimaVisita(const QDate &ultimaVisita, int idPeriodicita, int mesi);
    // The verdict as the list shows it: 1 "Idoneo", 2 "Id. pres. : " and the
    // prescriptions, 3 "In sospeso", anything else nothing.
    static QString Giudizio(const QVariant &idIdoneita, const QString &prescrizioni);
    // A periodicity's description as the list shows it (at most 20 characters).
    static QString Periodicita(const QString &descrizione);

    // The two dates as the list and the printouts show them: "Nessuna" and
    // "Subito" for an employee never visited.
    static QString TestoUltimaVisita(const DipendenteSituazione &d);
    static QString TestoProssimaVisita(const DipendenteSituazione &d);

    // "Situzione Dipendenti dell'azienda " + the name.
    static QString Titolo(const QString &ragioneSociale);

    // Reads the employees listed for the company: patients of the company
    // whose department and job role exist, the job role belonging to that
    // department. One query for the employees, one for the visits of all of
    // them; each job role's periodicity is looked up once. An employee with
    // no row in Visite whose registry date is still the one his new row got
    // (or none) is due today, whatever the job role's periodicity. Sorted by
    // next visit, latest first, employees without one last. False on a database
    // error, with its text in *errore.
    bool Carica(const QSqlDatabase &db, int idAzienda, QString *errore);

    const QList<DipendenteSituazione> &dipendenti() const { return m_dipendenti; }

private:
    QList<DipendenteSituazione> m_dipendenti;
};

// The printouts, A4 landscape, titled as the window: the table, one line
// per employee, or the cards, one box per employee.
void DisegnaTabellaDipendenti(const QString &titolo, const QList<DipendenteSituazione> &dipendenti,
                              TReportWriter &writer);
void DisegnaSchedeDipendenti(const QString &titolo, const QList<DipendenteSituazione> &dipendenti,
                             TReportWriter &writer);
