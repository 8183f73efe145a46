/*
 * Decides, from the values passed in and without touching database or widgets, how an onset age
 * reads, which months are stored, which rows a state filter lets through and when an entry counts
 * as a hospital stay.
 */
#include "record/anamnesi/AnamnesiRemota.h"

QString Etainsorgenza(const QVariant &anni, const QVariant &mesi)
{
    const int aa = anni.isNull() ? 0 : anni.toInt();
    const int mm = mesi.isNull() ? 0 : mesi.toInt();
    QString testo;
    if (aa > 0)
        testo = QString::number(aa) + QStringLiteral(" Anni");
    if (aa > 0 && mm > 0)
        testo += QStringLiteral(" e ");
    if (mm > 0)
        testo += QString::number(mm) + QStringLiteral(" Mesi");
    return testo;
}

int MesiInsorgenza(int mesi)
{
    // 13 becomes 12; 12 and anything lower, negatives included, pass unchanged.
    return mesi > kMassimoMesiInsorgenza ? kMassimoMesiInsorgenza : mesi;
}

bool FiltroStatoRemota::Mostra(int idStato) const
{
    if (!perStato)
        return true;
    switch (idStato) {
    case kStatoRemotaRisolto:
        return risolto;
    case kStatoRemotaAttivo:
        return attivo;
    case kStatoRemotaCronico:
        return cronico;
    default:
        // With perStato on, a state outside the three is hidden even when all three boxes are
        // ticked.
        return false;
    }
}

bool FlagRicovero(const DatiRicovero &dati)
{
    auto pieno = [](const QString &testo) { return !testo.trimmed().isEmpty(); };
    return !dati.dataIngresso.isNull() || !dati.dataDimissioni.isNull() || pieno(dati.citta) || pieno(dati.diagnosi)
        || pieno(dati.nomeMedico) || pieno(dati.cognomeMedico) || pieno(dati.telefono) || dati.idReparto > 0
        || pieno(dati.letteraDimissioni);
}
