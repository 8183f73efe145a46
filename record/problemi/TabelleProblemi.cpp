/*
 * Declares the schema step that creates the tables for current problems and remote history, and
 * registers those same tables for the deletion of a patient. The two functions must be kept in
 * step by hand.
 */
#include "record/problemi/TabelleProblemi.h"
#include "core/pazienti/EliminazionePaziente.h"

// The IDStato defaults repeat kStatoAttivo (2) and kStatoRisolto (1). Onset date and ages may be
// NULL, which stands for not known. UNIQUE on AnamnesiRemotaNote allows one note row per patient
// and brings its own index, so none is created for it.
QList<Migrazione> TabelleProblemi()
{
    return {
        // Created in the same step as the clinical diary.
        {5,
         {
             QStringLiteral("CREATE TABLE \"Problemi Correnti\" (IDProblemaCorrente INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDPaziente INTEGER NOT NULL, IDCodiceCIM INTEGER NOT NULL DEFAULT 0, DataInsorgenza TEXT,"
                            " IDStato INTEGER NOT NULL DEFAULT 2, Note TEXT)"),
             QStringLiteral("CREATE INDEX ProblemiCorrentiPaziente ON \"Problemi Correnti\" (IDPaziente)"),
             QStringLiteral("CREATE TABLE AnamnesiRemota (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDPaziente INTEGER NOT NULL,"
                            " Codice_CIM INTEGER NOT NULL DEFAULT 0, Eta_insorgenza_AA INTEGER, Eta_insorgenza_MM INTEGER,"
                            " IDStato INTEGER NOT NULL DEFAULT 1, Flag_Ricovero INTEGER NOT NULL DEFAULT 0,"
                            " Data_ingresso TEXT, Data_dimissioni TEXT, Ospedale TEXT, ID_Comune INTEGER NOT NULL DEFAULT 0,"
                            " ID_Reparto INTEGER NOT NULL DEFAULT 0, Nome_medico_referente TEXT,"
                            " Cognome_medico_referente TEXT, Telefono TEXT, Diagnosi TEXT, Lettera_dimissioni TEXT, Note TEXT)"),
             QStringLiteral("CREATE INDEX AnamnesiRemotaPaziente ON AnamnesiRemota (IDPaziente)"),
             QStringLiteral("CREATE TABLE AnamnesiRemotaNote (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDPaziente INTEGER NOT NULL UNIQUE, Nota TEXT)"),
         },
         {}},
    };
}

// Names go in bare, without the quotes SQL needs for the blank. A patient table added above needs
// a line here too.
void RegistraRighePazienteProblemi()
{
    RegistraTabellaPaziente(QStringLiteral("Problemi Correnti"));
    RegistraTabellaPaziente(QStringLiteral("AnamnesiRemota"));
    RegistraTabellaPaziente(QStringLiteral("AnamnesiRemotaNote"));
}
