/*
 * Turns one stored outcome value into the text to show and, given a range checker, into an
 * out-of-range flag. The value's type and whether its own field is filled choose the branch:
 * numbers get their digits from TestoValoreNumerico, enumerated values their description from the
 * lists the caller passes in.
 */
#include "record/esiti/FormattaEsito.h"
#include "core/esiti/FuoriNorma.h"
#include "core/routine/Common.h"

#include <QLocale>
#include <cmath>

QString TestoValoreNumerico(double valore)
{
    // Built at the first call and kept. Without OmitGroupSeparator 1234.5 would come out as
    // "1.234,5".
    static const QLocale italiano = [] {
        QLocale l(QLocale::Italian, QLocale::Italy);
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    // Plain digits over the range any measurement takes; the exponent form
    // only beyond it, where plain digits would run to dozens.
    const double assoluto = std::fabs(valore);
    // Zero is tested apart because it lies below 1e-5 and would otherwise take the exponent form.
    // So 0, 0.0001 and 1234.5 use 'f', while 0.000001 and 1e15 use 'g'.
    const char formato = assoluto == 0 || (assoluto >= 1e-5 && assoluto < 1e15) ? 'f' : 'g';
    return italiano.toString(valore, formato, QLocale::FloatingPointShortest);
}

TestoEsito FormattaValoreEsito(const ValoreEsito &valore, const ListeValori &liste, bool aggiungiUnita,
                               ControlloFuoriNorma *controlloRange, const PazienteEsito &paziente,
                               const QDate &dataEsito)
{
    TestoEsito esito;
    // -1 means no age; it stays so when either date is missing, and the checker receives it as it
    // is.
    int eta = -1;
    if (controlloRange && dataEsito.isValid() && paziente.DataNascita.isValid()) {
        eta = DifferenzaAnniCompiuti(paziente.DataNascita, dataEsito);
        if (eta < 0)  // born after the outcome: a date typed wrong, no age
            eta = -1;
    }

    if (valore.TipoValore == QLatin1String("N") && !valore.ValoreNumerico.isNull()) {
        esito.Testo = TestoValoreNumerico(valore.ValoreNumerico.toDouble());
        if (aggiungiUnita && !valore.IDUDM.isNull()) {
            const auto unita = liste.unita.constFind(valore.IDUDM.toInt());
            if (unita != liste.unita.cend())
                esito.Testo += QLatin1Char(' ') + *unita;
        }
        if (controlloRange)
            esito.FuoriNorma = controlloRange->ValoreFuoriNorma(valore.ValoreNumerico, QStringLiteral("N"),
                                                                paziente.Maschio, valore.CodicePrestazione, eta);
        return esito;
    }
    if (valore.TipoValore == QLatin1String("E") && !valore.IDValoreEnumerativo.isNull()) {
        // An enumerated value that is filled but cannot be resolved returns here, empty and
        // unflagged; it does not fall through to ValoreAltro.
        if (valore.IDGruppoEnumerativo.isNull())
            return esito;
        const auto voce =
            liste.enumerativi.constFind({valore.IDGruppoEnumerativo.toInt(), valore.IDValoreEnumerativo.toInt()});
        if (voce == liste.enumerativi.cend())
            return esito;
        esito.Testo = *voce;
        if (controlloRange)
            esito.FuoriNorma = controlloRange->ValoreFuoriNorma(valore.IDValoreEnumerativo, QStringLiteral("E"),
                                                                paziente.Maschio, valore.CodicePrestazione, eta);
        return esito;
    }
    if (!valore.ValoreAltro.isNull())
        esito.Testo = valore.ValoreAltro.toString();
    return esito;
}
