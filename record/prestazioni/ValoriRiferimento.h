#pragma once
#include "record/prestazioni/Prestazioni.h"

#include <QList>
#include <QString>
#include <QVariant>

// The rules of the reference-value editor (TfrmModificaValoriDiRiferimento):
// a new value's defaults, which editors the age class and the kind of
// interval enable, the checks run before a value is accepted into the
// service's pending list, and the age bands that may stand together.

inline const QString kMancaValoreMassimo = QStringLiteral("Non è stato inserito il valore massimo !");
inline const QString kMancaValoreMinimo = QStringLiteral("Non è stato inserito il valore minimo !");
inline const QString kMassimoNonSuperiore = QStringLiteral("Il valore massimo deve essere superiore a quello minimo !");
inline const QString kMancaEtaMinima = QStringLiteral("Non è stata inserita l'età minima !");
inline const QString kMancaEtaMassima = QStringLiteral("Non è stata inserita l'età massima !");
inline const QString kEtaMassimaNonSuperiore =
    QStringLiteral("Il valore dell'età massima deve essere superiore a quello dell'età minima !");
inline const QString kFasciaNonCompatibile =
    QStringLiteral("La fascia d'età inserita non è compatibile con quelle pre-esistenti !");
inline const QString kTutteLeEtaUnaVolta =
    QStringLiteral("La fascia \"Tutte le età\" può essere inserita una sola volta per ogni sesso !");

// Age classes of ListaClassiDiEtaValoriNormali: 1 every age, 6 an explicit
// range; 2 to 5 are fixed bands.
inline constexpr int kClasseTutteLeEta = 1;
inline constexpr int kClasseIntervalloEta = 6;
inline constexpr int kUltimaClasseEta = 6;

// A value just created for an exam: both sexes, every age, a Min-Max range.
ValoreRiferimento NuovoValoreRiferimento();

// "Età Min" and "Età Max" are open only for the explicit range.
bool EtaModificabili(int idClasseEta);

// Which bound editors an interval kind opens ("M" Min-Max, "S" above,
// "I" below); a closed editor shows nothing.
struct EditoriIntervallo {
    bool minMaxDa = false;      // ValoreMin of Min-Max
    bool minMaxA = false;       // ValoreMax of Min-Max
    bool superiore = false;     // ValoreMin of "Superiore a"
    bool inferiore = false;     // ValoreMax of "Inferiore a"
};
EditoriIntervallo EditoriAperti(const QString &tipoIntervallo);

// The editor a failed check sends the user to.
enum class CampoValore { Nessuno, MinMaxDa, MinMaxA, Superiore, Inferiore, EtaMin, EtaMax };

struct EsitoControlloValore {
    QString messaggio;                      // empty: the value is accepted
    CampoValore campo = CampoValore::Nessuno;
    bool valido() const { return messaggio.isEmpty(); }
};

// The checks of one value, first failure only: the bounds (only for a
// numeric exam), then the ages of the explicit range.
EsitoControlloValore ControllaValore(const ValoreRiferimento &v, bool numerico);

// Whether the value at riga may stand with the exam's other values: among
// the values that share a sex with it every class but the explicit range
// occurs once, and "Tutte le età" stands alone. Empty when it may; the
// message otherwise. Explicit ranges are not compared with each other.
QString ControllaFasceEta(const QList<ValoreRiferimento> &valori, int riga);

// Everything checked before the value at riga of valori (the edited value in
// its place, a new one last) is accepted: the value itself, then, when the
// exam has two or more values, its age band against the others.
EsitoControlloValore ControllaValoreNellElenco(const QList<ValoreRiferimento> &valori, int riga, bool numerico);

// The value as stored: the bounds its interval does not use and the ages of
// a class other than the explicit range are dropped, so that no stale
// figure stays in the row.
ValoreRiferimento ValorePulito(const ValoreRiferimento &v, bool numerico);

// A bound or an age as typed ("0,5" or "0.5"): null when empty or not a
// number.
QVariant LeggiNumeroValore(const QString &testo);
QVariant LeggiEta(const QString &testo);
