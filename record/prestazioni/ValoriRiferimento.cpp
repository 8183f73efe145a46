/*
 * Decides whether a reference value can be accepted and which of its fields are kept.
 * ControllaValoreNellElenco runs ControllaValore on the value alone and, once that passes and the
 * list holds two values or more, lets ControllaFasceEta compare the age classes across the list.
 * ValorePulito applies the same interval and age rules as the editors to blank the fields that do
 * not apply. Nothing is stored between calls: results come back as copies, and an empty message
 * means success.
 */
#include "record/prestazioni/ValoriRiferimento.h"

#include <QtNumeric>

#include <array>

namespace {

bool vuoto(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

EsitoControlloValore fallito(const QString &messaggio, CampoValore campo)
{
    EsitoControlloValore e;
    e.messaggio = messaggio;
    e.campo = campo;
    return e;
}

} // namespace

ValoreRiferimento NuovoValoreRiferimento()
{
    ValoreRiferimento v;
    v.Sesso = QStringLiteral("E");
    v.IDClasseEta = kClasseTutteLeEta;
    v.TipoIntervallo = QStringLiteral("M");
    v.IDValoreEnumerativo = 0;
    return v;
}

bool EtaModificabili(int idClasseEta)
{
    return idClasseEta == kClasseIntervalloEta;
}

EditoriIntervallo EditoriAperti(const QString &tipoIntervallo)
{
    EditoriIntervallo e;
    e.minMaxDa = e.minMaxA = tipoIntervallo == QLatin1String("M");
    e.superiore = tipoIntervallo == QLatin1String("S");
    e.inferiore = tipoIntervallo == QLatin1String("I");
    return e;
}

EsitoControlloValore ControllaValore(const ValoreRiferimento &v, bool numerico)
{
    if (numerico) {
        const bool minMax = v.TipoIntervallo == QLatin1String("M");
        const bool inferiore = v.TipoIntervallo == QLatin1String("I");
        const bool superiore = v.TipoIntervallo == QLatin1String("S");
        // "M" and "I" need the upper bound, "M" and "S" the lower one. With both missing in "M"
        // the maximum is reported, because it is tested first.
        if ((minMax || inferiore) && vuoto(v.ValoreMax))
            return fallito(kMancaValoreMassimo, minMax ? CampoValore::MinMaxA : CampoValore::Inferiore);
        if ((minMax || superiore) && vuoto(v.ValoreMin))
            return fallito(kMancaValoreMinimo, minMax ? CampoValore::MinMaxDa : CampoValore::Superiore);
        // Equal bounds fail too: 5 and 5 are refused, 5 and 5.1 pass.
        if (minMax && !(v.ValoreMax.toDouble() > v.ValoreMin.toDouble()))
            return fallito(kMassimoNonSuperiore, CampoValore::MinMaxA);
    }
    if (v.IDClasseEta == kClasseIntervalloEta) {
        if (vuoto(v.EtaMin))
            return fallito(kMancaEtaMinima, CampoValore::EtaMin);
        if (vuoto(v.EtaMax))
            return fallito(kMancaEtaMassima, CampoValore::EtaMax);
        if (!(v.EtaMin.toLongLong() < v.EtaMax.toLongLong()))
            return fallito(kEtaMassimaNonSuperiore, CampoValore::EtaMax);
    }
    return {};
}

QString ControllaFasceEta(const QList<ValoreRiferimento> &valori, int riga)
{
    if (riga < 0 || riga >= valori.size())
        return QString();
    const QString sesso = valori[riga].Sesso;
    const bool ambedue = sesso == QLatin1String("E");
    // Indexed directly by age class, 1 to 6; slot 0 stays unused.
    std::array<int, kUltimaClasseEta + 1> perClasse{};
    int condivisi = 0;
    for (const ValoreRiferimento &v : valori) {
        if (!(v.Sesso == QLatin1String("E") || v.Sesso == sesso || ambedue))
            continue;
        ++condivisi;
        if (v.IDClasseEta < kClasseTutteLeEta || v.IDClasseEta > kUltimaClasseEta)
            continue;
        if (++perClasse[v.IDClasseEta] > 1 && v.IDClasseEta != kClasseIntervalloEta)
            return kFasciaNonCompatibile;
    }
    // The loop has already refused a second value of class 1, so here any other sharing value
    // breaks the rule. A male value of class 3 beside a both-sexes one of class 1 gives 1 against
    // 2 and is refused.
    if (perClasse[kClasseTutteLeEta] > 0 && perClasse[kClasseTutteLeEta] != condivisi)
        return kTutteLeEtaUnaVolta;
    return QString();
}

EsitoControlloValore ControllaValoreNellElenco(const QList<ValoreRiferimento> &valori, int riga, bool numerico)
{
    if (riga < 0 || riga >= valori.size())
        return {};
    const EsitoControlloValore proprio = ControllaValore(valori[riga], numerico);
    if (!proprio.valido() || valori.size() < 2)
        return proprio;
    // An empty message from ControllaFasceEta makes this a valid result.
    return fallito(ControllaFasceEta(valori, riga), CampoValore::Nessuno);
}

ValoreRiferimento ValorePulito(const ValoreRiferimento &v, bool numerico)
{
    ValoreRiferimento r = v;
    if (numerico) {
        const EditoriIntervallo aperti = EditoriAperti(v.TipoIntervallo);
        // A kind other than "M", "S" or "I" opens no editor, so both bounds are dropped.
        if (!aperti.minMaxDa && !aperti.superiore)
            r.ValoreMin = QVariant();
        if (!aperti.minMaxA && !aperti.inferiore)
            r.ValoreMax = QVariant();
    }
    if (!EtaModificabili(v.IDClasseEta)) {
        r.EtaMin = QVariant();
        r.EtaMax = QVariant();
    }
    return r;
}

QVariant LeggiNumeroValore(const QString &testo)
{
    QString t = testo.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && qIsFinite(d) ? QVariant(d) : QVariant();
}

QVariant LeggiEta(const QString &testo)
{
    bool ok = false;
    const qlonglong n = testo.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}
