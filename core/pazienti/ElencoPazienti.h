#pragma once
#include <QDate>
#include <QList>
#include "core/archivi/ElencoPaginato.h"
#include <QString>
#include <QVariant>
#include <utility>

// The list of the archive's patients as both the patient list and the
// patient picker show it: what their controls ask for, the statement that
// reads it, the model over its rows.

// What the controls of the patient list ask for. Age bounds are kept as the
// user typed them: a bound counts only when, blanks removed, it is a whole
// number.
struct FiltroPazienti {
    enum Campo { Nominativo = 0, CodiceFiscale = 1 };

    QString testo;  // as typed: a trailing blank narrows "Rossi " to that surname
    Campo campo = Nominativo;
    bool seleziona = false;  // false: "Tutti"
    bool liberaProfessione = false;
    bool assistitiSSN = false;
    bool cessataAssistenza = false;
    bool propriaCompetenza = false;
    bool deceduti = false;
    bool eta = false;
    QString etaDa;
    QString etaA;
};

// The statement of the list, in name order.
struct QueryPazienti {
    InterrogazioneElenco elenco;
    // True when no row can match (characteristics chosen, none ticked).
    bool vuota = false;
};

// The name as the list composes it from surname and first name (SQL).
QString EspressioneNominativoPaziente();

// Builds the list's statement. The physician is the logged-in user's, today
// the date ages are counted to (completed years, as the Età column shows
// them).
QueryPazienti CostruisciQueryPazienti(const FiltroPazienti &filtro, int idMedico, const QDate &oggi);

// A bound counts when, blanks removed, it is a whole number; -1 otherwise.
int LimiteEta(const QString &testo);

// The rows of the list, with the age in completed years in place of the birth
// date. Read-only; rows are read a page at a time as the view scrolls to them.
class ModelloPazienti : public ModelloPaginato
{
    Q_OBJECT
public:
    enum Colonna {
        colIDPaziente = 0,
        colNominativo,
        colEta,
        colCodiceFiscale,
        colIDTipoAssistenza,
        colIDMedico,
        colDeceduto,
        colASLRevoca,
        colIndirizzo,
    };
    using ModelloPaginato::ModelloPaginato;
    QVariant data(const QModelIndex &indice, int ruolo = Qt::DisplayRole) const override;
    // The age shown for a birth date as the archive keeps it ('' when none).
    static QString TestoEta(const QVariant &nascita, const QDate &oggi);
};
