/*
 * Loads the habits row of a patient and the narcotics hanging off it, and says which columns of
 * the two tables are edited. The constructor sets up both row holders with their tables, columns
 * and wording; Apri then fills them in a fixed order, because the narcotics are found by the ID of
 * the habits row and not by the patient.
 */
#include "record/anamnesi/AbitudiniDiVita.h"
#include "core/routine/Common.h"
#include "record/anamnesi/FinestraAnamnesi.h"

TAbitudiniDiVita::TAbitudiniDiVita()
    : Riga(QStringLiteral("AnamnesiAbitudiniDiVita"), Colonne())
    , Stupefacenti(QStringLiteral("AnamnesiAbitudinidiVitaStupefacenti"), ColonneStupefacente(), QStringLiteral("ID"),
                   QStringLiteral("IDAnamnesi"))
{
    Riga.ImpostaDescrizione([](const ValoriRiga &) { return QStringLiteral("le abitudini di vita del paziente"); });
    // Names the narcotic by looking up its IDStupefacente in the lookup tables. When no name is
    // found the text falls back on the row's own ID, not on IDStupefacente; a row without an ID
    // reads as number 0.
    Stupefacenti.ImpostaDescrizione([](const ValoriRiga &riga) {
        QString nome;
        if (CercaValoreTabella(QStringLiteral("ListaStupefacenti"), LookupsAnamnesi(), QStringLiteral("ID"), nome,
                               riga.value(QStringLiteral("IDStupefacente")), QStringLiteral("Descrizione")))
            return QStringLiteral("lo stupefacente «%1»").arg(nome);
        return QStringLiteral("lo stupefacente n. %1").arg(riga.value(QStringLiteral("ID")).toLongLong());
    });
}

const QStringList &TAbitudiniDiVita::Colonne()
{
    static const QStringList colonne{
        QStringLiteral("IDTipoConsumoTabacco"), QStringLiteral("SigaretteGG"), QStringLiteral("SigariGG"),
        QStringLiteral("PipaGG"), QStringLiteral("DataInizioConsumoTabacco"), QStringLiteral("DataFineConsumoTabacco"),
        QStringLiteral("TabaccoTentatividismettere"), QStringLiteral("IDTipoConsumoCaffe"), QStringLiteral("CaffeGG"),
        QStringLiteral("DataInizioConsumoCaffe"), QStringLiteral("DataFineConsumoCaffe"),
        QStringLiteral("IDTipoConsumoVino"), QStringLiteral("BicchieriVinoGG"), QStringLiteral("DataInizioConsumoVino"),
        QStringLiteral("DataFineConsumoVino"), QStringLiteral("IDTipoConsumoBirra"), QStringLiteral("BicchieriBirraGG"),
        QStringLiteral("DataInizioConsumoBirra"), QStringLiteral("DataFineConsumoBirra"),
        QStringLiteral("IDTipoConsumoSuperalcolici"), QStringLiteral("BicchieriSuperalcoliciGG"),
        QStringLiteral("DataInizioConsumoSuperalcolici"), QStringLiteral("DataFineConsumoSuperalcolici"),
        QStringLiteral("FlagEtilismo"), QStringLiteral("EtilismoTentativiDiSmettere"),
        QStringLiteral("IDTipoAlimentazione"), QStringLiteral("IDQuantitativoPasto"), QStringLiteral("pastiGG"),
        QStringLiteral("IDTipoPasto")};
    return colonne;
}

const QStringList &TAbitudiniDiVita::ColonneStupefacente()
{
    // The key ID and the link IDAnamnesi are left out: the constructor passes them separately.
    static const QStringList colonne{QStringLiteral("IDStupefacente"), QStringLiteral("DataInizio"),
                                     QStringLiteral("DataFine"), QStringLiteral("NumeroTentatividiSmettere")};
    return colonne;
}

bool TAbitudiniDiVita::Apri(const QSqlDatabase &db, int idPaziente, QString *errore)
{
    // FlagEtilismo is the starting value for a row that has to be created.
    if (!Riga.ApriCreando(db, idPaziente, {{QStringLiteral("FlagEtilismo"), false}}, errore))
        return false;
    // Without an ID the narcotics would have no parent to be read by, so opening stops here with
    // its own message; errore may be null.
    if (Riga.ID().isNull()) {
        if (errore)
            *errore = QStringLiteral("Riga delle abitudini di vita non trovata.");
        return false;
    }
    // If patient 12 has the habits row with ID 5, this reads the narcotics whose IDAnamnesi is 5.
    // A failure here returns false with Riga already loaded.
    return Stupefacenti.Apri(db, Riga.ID(), errore);
}
