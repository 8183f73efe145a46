#include "core/esiti/FuoriNorma.h"

#include <QLocale>
#include <QVarLengthArray>
#include <optional>

namespace {

// Age classes of the reference values (ListaClassiDiEtaValoriNormali).
constexpr int kTutteLeEta = 1;
constexpr int kMenoDi2Anni = 2;
constexpr int kMenoDi18Anni = 3;
constexpr int kDa18a64Anni = 4;
constexpr int kOltre64Anni = 5;
constexpr int kIntervalloEsplicito = 6;

struct Riferimento {
    int classeEta = 0;
    QVariant etaMin;
    QVariant etaMax;
    QString tipoIntervallo;
    QVariant valoreMin;
    QVariant valoreMax;
    QVariant valoreEnumerativo;
};

std::optional<double> numero(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    double d = 0;
    if (v.typeId() == QMetaType::QString) {
        const QString testo = v.toString().trimmed();
        d = QLocale::c().toDouble(testo, &ok);
        if (!ok) {
            // Typed as the user writes it: "5,5".
            QLocale italiano(QLocale::Italian, QLocale::Italy);
            d = italiano.toDouble(testo, &ok);
        }
    } else {
        d = v.toDouble(&ok);
    }
    if (!ok)
        return std::nullopt;
    return d;
}

bool classeDellEta(int classe, int eta)
{
    // An outcome without a date has no age: it belongs to no age band.
    if (eta < 0)
        return false;
    switch (classe) {
    case kMenoDi2Anni:
        return eta < 2;
    case kMenoDi18Anni:
        return eta < 18;
    case kDa18a64Anni:
        return eta >= 18 && eta <= 64;
    case kOltre64Anni:
        return eta > 64;
    default:
        return false;
    }
}

// The row that applies: a first row for every age, else the first explicit
// range holding the age, else the first band holding it.
const Riferimento *rigaScelta(const QVarLengthArray<Riferimento, 8> &righe, int eta)
{
    if (righe.isEmpty())
        return nullptr;
    if (righe.front().classeEta == kTutteLeEta)
        return &righe.front();
    if (eta >= 0) {
        for (const Riferimento &r : righe) {
            if (r.classeEta != kIntervalloEsplicito || r.etaMin.isNull() || r.etaMax.isNull())
                continue;
            if (r.etaMin.toInt() <= eta && eta <= r.etaMax.toInt())
                return &r;
        }
    }
    for (const Riferimento &r : righe)
        if (classeDellEta(r.classeEta, eta))
            return &r;
    return nullptr;
}

bool fuori(const Riferimento &r, const QString &tipoValore, double valore)
{
    if (tipoValore == QLatin1String("E")) {
        const std::optional<double> normale = numero(r.valoreEnumerativo);
        return normale && valore != *normale;
    }
    // The bounds themselves are in range; a bound left empty limits nothing.
    const std::optional<double> minimo = numero(r.valoreMin);
    const std::optional<double> massimo = numero(r.valoreMax);
    const bool sotto = minimo && valore < *minimo;
    const bool sopra = massimo && valore > *massimo;
    if (r.tipoIntervallo == QLatin1String("M"))
        return sotto || sopra;
    if (r.tipoIntervallo == QLatin1String("S"))  // "Superiore a"
        return sotto;
    return sopra;                                 // "Inferiore a"
}

} // namespace

ControlloFuoriNorma::ControlloFuoriNorma(const QSqlDatabase &db) : m_query(db)
{
    // The ranges of one exam, in the order they were entered (IDValore is
    // the row id, which the exam's index already holds in that order).
    m_query.setForwardOnly(true);
    m_preparata = m_query.prepare(
        QStringLiteral("SELECT IDClasseEta, EtaMin, EtaMax, TipoIntervallo, ValoreMin, ValoreMax, IDValoreEnumerativo"
                       " FROM \"Valori di Riferimento\" WHERE CodicePrestazione = ? AND (Sesso = ? OR Sesso = 'E')"
                       " ORDER BY IDValore"));
}

bool ControlloFuoriNorma::ValoreFuoriNorma(const QVariant &valore, const QString &tipoValore, bool maschio,
                                           qint64 codicePrestazione, int eta)
{
    if (valore.isNull() || valore.toString().trimmed().isEmpty())
        return false;
    if (tipoValore != QLatin1String("N") && tipoValore != QLatin1String("E"))
        return false;
    const std::optional<double> v = numero(valore);
    if (!v || !m_preparata)
        return false;

    m_query.bindValue(0, codicePrestazione);
    m_query.bindValue(1, maschio ? QStringLiteral("M") : QStringLiteral("F"));
    if (!m_query.exec())
        return false;
    QVarLengthArray<Riferimento, 8> righe;
    while (m_query.next())
        righe.append({m_query.value(0).toInt(), m_query.value(1), m_query.value(2), m_query.value(3).toString(),
                      m_query.value(4), m_query.value(5), m_query.value(6)});
    // Ends the statement: a reader left open would hold the archive's lock.
    m_query.finish();

    const Riferimento *r = rigaScelta(righe, eta);
    return r && fuori(*r, tipoValore, *v);
}

bool ValoreFuoriNorma(const QSqlDatabase &db, const QVariant &valore, const QString &tipoValore, bool maschio,
                      qint64 codicePrestazione, int eta)
{
    ControlloFuoriNorma controllo(db);
    return controllo.ValoreFuoriNorma(valore, tipoValore, maschio, codicePrestazione, eta);
}
