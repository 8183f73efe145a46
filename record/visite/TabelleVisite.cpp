#include "record/visite/TabelleVisite.h"
#include "core/pazienti/EliminazionePaziente.h"

QList<Migrazione> TabelleVisite()
{
    return {
        {14,
         {
             // One row per visit. IDVisita is also the key of the visit's
             // diary row and the IDVisita of the exams prescribed at it.
             // IDBraccio 0 right, 1 left; IDPosizionePressione 0 sitting,
             // 1 lying, 2 standing; IDTipoVIsita 0 at the surgery, anything
             // else at home.
             QStringLiteral("CREATE TABLE Visite (IDVisita INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDPaziente INTEGER NOT NULL, DataVisita TEXT, IDPeriodicitaVisita INTEGER,"
                            " Sintomi TEXT, Conclusioni TEXT, IDCodiceCIM INTEGER, Peso REAL, Altezza INTEGER,"
                            " PressioneArteriosaMax INTEGER, PressioneArteriosaMin INTEGER,"
                            " IDBraccio INTEGER NOT NULL DEFAULT 0, IDPosizionePressione INTEGER NOT NULL DEFAULT 0,"
                            " FrequenzaCardiaca INTEGER, IDRitmoCardiaco INTEGER, EsameObiettivo TEXT,"
                            " IDIdoneita INTEGER, IdoneitaPrescrizioni TEXT, IDTipoVIsita INTEGER NOT NULL DEFAULT 0)"),
             QStringLiteral("CREATE INDEX VisitePazienteData ON Visite (IDPaziente, DataVisita)"),
         },
         {}},
    };
}

void RegistraRighePazienteVisite()
{
    RegistraTabellaPaziente(QStringLiteral("Visite"));
}
