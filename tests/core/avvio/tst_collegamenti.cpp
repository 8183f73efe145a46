// The program as main() wires it: every menu command and every window the
// main window opens has its unit behind it, so no entry answers that the
// function is not available.
#include "core/avvio/CollegamentiAvvio.h"
#include "core/finestre/FrmPrincipale.h"
#include "practice/CollegamentiStudio.h"
#include "record/CollegamentiCartella.h"

#include <QtTest>

class TestCollegamenti : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first row, so both tables query the state left by the three Collega
    // calls. AnnullaRegistrazioni comes before them so that nothing registered earlier can make a
    // check pass.
    void initTestCase()
    {
        AnnullaRegistrazioni();
        CollegaFasiAvvio();
        CollegaCartellaClinica();
        CollegaStudio();
    }
    void cleanupTestCase() { AnnullaRegistrazioni(); }

    void comandi_data()
    {
        QTest::addColumn<QString>("azione");
        // The name serves both as row tag and as value, so a failure in the test log already says
        // which command lacks its unit. The names are plain ASCII, which fromLatin1 converts
        // exactly.
        for (const char *nome : {"acStampaCartellaClinica", "acBackup", "acRipristino", "acAppuntamenti",
                                 "acCertificatieDoc", "acProntuarioFarmaci", "acCompatta", "acAggiornamentoSoftware",
                                 "acDatiMedico", "actPreferenze", "acPersPrestazioni", "acRischiario", "acStampe",
                                 "acPersTabelle", "acAbout"})
            QTest::newRow(nome) << QString::fromLatin1(nome);
    }
    void comandi()
    {
        QFETCH(QString, azione);
        // The name is printed as the failure message. The test triggers no action; it asks about
        // the registration.
        QVERIFY2(ComandoRegistrato(azione), qPrintable(azione));
    }

    void finestre_data()
    {
        QTest::addColumn<QString>("finestra");
        // The keys are the shared kFrm constants, not repeated text, so the test asks for the same
        // strings as other code using them.
        for (const char *nome : {kFrmGestionePazienti, kFrmScadenze, kFrmAziende, kFrmFatture, kFrmVisite,
                                 kFrmRichiesteAccertamenti, kFrmVaccinazioni, kFrmProblemiCorrenti,
                                 kFrmAnamnesiFisiologicaGenerale, kFrmAnamnesiSport, kFrmAnamnesiAbitudinivita,
                                 kFrmAnamnesiOstetricaGinecologica, kFrmAnamnesihandicap, kFrmAnamnesiLavorativa,
                                 kFrmAnamnesiRemota, kFrmAnamnesiFamiliare})
            QTest::newRow(nome) << QString::fromLatin1(nome);
    }
    void finestre()
    {
        QFETCH(QString, finestra);
        QVERIFY2(FinestraRegistrataPresente(finestra), qPrintable(finestra));
    }
};

QTEST_MAIN(TestCollegamenti)
#include "tst_collegamenti.moc"
