#pragma once
#include "core/esiti/FuoriNorma.h"
#include "record/esiti/FormattaEsito.h"
#include "record/prestazioni/Prestazioni.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// One value row of a composite outcome, with what its component exam says.
struct SottoEsame {
    qint64 IDEsitoLab = 0;
    QString Descrizione;
    ValoreEsito Valore;
};

// One image, audio or video of an outcome.
struct ElementoEsitoMM {
    qint64 IDEsitoMM = 0;
    QString TipoMM;  // "I", "A", "V"
};

// What the outcome windows share about one patient's outcomes: the
// laboratory lists, the patient's sex and birth date for the ranges, and the
// kept range query. Each window that needs it owns one for its lifetime, so
// no window is left without it when another ends.
class TDataModuleEsiti
{
public:
    explicit TDataModuleEsiti(const QSqlDatabase &db);

    // Reads the lists and the patient, and the reference ranges afresh;
    // false with the reason otherwise.
    bool Apri(int idPaziente, QString *errore);

    const ListeValori &Liste() const { return m_liste; }
    const PazienteEsito &Paziente() const { return m_paziente; }
    int IDPaziente() const { return m_idPaziente; }

    // The stored value as the lists show it; the range is tested only with
    // controllaRange.
    TestoEsito FormattaValoreEsito(const ValoreEsito &valore, bool aggiungiUnita, bool controllaRange,
                                   const QDate &dataEsito);

    // The value rows of a composite outcome, in the order they were written.
    bool SottoEsami(qint64 idEsitoGen, QList<SottoEsame> &righe, QString *errore) const;
    bool EsitiMM(qint64 idEsitoGen, QList<ElementoEsitoMM> &righe, QString *errore) const;

private:
    QSqlDatabase m_db;
    ListeValori m_liste;
    PazienteEsito m_paziente;
    int m_idPaziente = 0;
    ControlloFuoriNorma m_controllo;
};
