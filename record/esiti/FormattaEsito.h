#pragma once
#include "record/prestazioni/Prestazioni.h"

#include <QDate>
#include <QString>
#include <QVariant>

class ControlloFuoriNorma;

// One stored value of an outcome, with what its exam says about it.
struct ValoreEsito {
    qint64 CodicePrestazione = 0;
    QString TipoValore;             // "N" numeric, "E" enumerated, "A" free text
    QVariant ValoreNumerico;
    QVariant IDValoreEnumerativo;
    QVariant ValoreAltro;
    QVariant IDGruppoEnumerativo;   // of the exam, for an enumerated value
    QVariant IDUDM;                 // of the exam, for a number
};

// The patient the value belongs to: the range depends on sex and age.
struct PazienteEsito {
    bool Maschio = true;
    QDate DataNascita;
};

struct TestoEsito {
    QString Testo;
    bool FuoriNorma = false;
};

// The text an outcome list, chart or printout shows for a stored value, and
// whether it lies outside its reference range:
// - a number in its shortest form with a decimal comma and no thousands
//   separator ("5,5", "1234,5", "7"), followed by a blank and its unit when
//   aggiungiUnita and the exam's unit is in the laboratory units (a unit no
//   longer in the list shows the number alone);
// - an enumerated value by its description in its group (empty when the
//   pair is not in the list);
// - otherwise ValoreAltro (also for a number or an enumerated value left
//   empty), never flagged.
// With a range checker the number or enumerated value is tested at the
// patient's age on dataEsito (no age when the outcome has no date); without
// one (nullptr) nothing is flagged and no query runs.
TestoEsito FormattaValoreEsito(const ValoreEsito &valore, const ListeValori &liste, bool aggiungiUnita,
                               ControlloFuoriNorma *controlloRange, const PazienteEsito &paziente,
                               const QDate &dataEsito);

// A measured value as the outcomes show it: "5,5", "1234,5", "7", "0,0001".
QString TestoValoreNumerico(double valore);
