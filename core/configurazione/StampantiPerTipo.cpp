/*
 * Links each kind of printout to its printer setting, and lets the user choose that printer and
 * have it stored at once. One table gives the configuration field, ini key and wording for each
 * kind, and every function here goes through its lookup.
 */
#include "core/configurazione/StampantiPerTipo.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "platform/IniFile.h"
#include "platform/Messaggi.h"
#include "platform/Stampanti.h"

namespace {

struct VoceTipoStampante {
    TipoStampante tipo;
    // Pointer to member: it names the field, and the object is supplied at use, as in
    // (*gConfig).*campo.
    QString TConfig::*campo;
    const char *chiave;
    const char *descrizione;
};

// For RicettarioINPS, for instance, the choice goes to the field and key StampanteRicettarioINPS.
const VoceTipoStampante kTipiStampante[] = {
    {TipoStampante::Certificati, &TConfig::StampanteCertificati, "StampanteCertificati",
     "dei certificati e dei documenti"},
    {TipoStampante::RicettarioPersonale, &TConfig::StampanteRicettarioPersonale, "StampanteRicettarioPersonale",
     "del ricettario personale"},
    {TipoStampante::RicettarioSSN, &TConfig::StampanteRicettarioSSN, "StampanteRicettarioSSN", "del ricettario SSN"},
    {TipoStampante::RicettarioINPS, &TConfig::StampanteRicettarioINPS, "StampanteRicettarioINPS",
     "dei moduli INPS"},
    {TipoStampante::RicettarioINAIL, &TConfig::StampanteRicettarioINAIL, "StampanteRicettarioINAIL",
     "dei moduli INAIL"},
};

const VoceTipoStampante &voceTipoStampante(TipoStampante tipo)
{
    for (const VoceTipoStampante &v : kTipiStampante)
        if (v.tipo == tipo)
            return v;
    // A kind without a row falls back to the first one, the certificates, so the reference
    // returned is always valid.
    return kTipiStampante[0];
}

} // namespace

QString DescrizioneTipoStampante(TipoStampante tipo)
{
    return QString::fromUtf8(voceTipoStampante(tipo).descrizione);
}

QString ChiaveTipoStampante(TipoStampante tipo)
{
    return QString::fromUtf8(voceTipoStampante(tipo).chiave);
}

void ImpostaStampantePer(TipoStampante tipo)
{
    if (!gConfig)
        return;
    const VoceTipoStampante &voce = voceTipoStampante(tipo);
    // voce can be captured by reference because it refers to the static table, not to a local
    // copy.
    RichiediStampante((*gConfig).*voce.campo, DescrizioneTipoStampante(tipo), [&voce](const QString &scelta) {
        if (!gConfig)
            return;
        (*gConfig).*voce.campo = scelta;
        // That key alone: the other settings stay as they are on disk.
        IniFile ini(TConfig::NomeFileIni());
        ini.scriviStringa(QStringLiteral("Impostazioni"), QString::fromUtf8(voce.chiave), scelta);
        QString errore;
        // A failed write is only reported: the choice stays in gConfig for this run.
        if (!ini.salva(&errore))
            MessaggioDlg(QStringLiteral("Impossibile memorizzare la stampante scelta:\n%1").arg(errore), mtError, mbOK, 0);
    });
}
