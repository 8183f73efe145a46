#include "ProvaComandiPrincipale.h"
#include "BancoPrincipale.h"
#include "EsploratoreComandi.h"
#include "TuttiIComandi.h"
#include "core/finestre/FrmPrincipale.h"
#include "platform/Messaggi.h"
#include "record/certificati/FrmCertificatiVari.h"

#include <QRegularExpression>
#include <QtTest>

namespace {
// What the test never runs, and why.
QHash<QString, QString> comandiLasciati()
{
    return {
        {QStringLiteral("acExit"), QStringLiteral("chiude il programma")},
        {QStringLiteral("Uscita"), QStringLiteral("chiude il programma")},
    };
}
} // namespace

bool ComandoDeiMenuPratica(const QString &descrizione)
{
    static const QRegularExpression menu(QStringLiteral(
        "^principale / (acGestionePazienti|acScadenze|acStampaCartellaClinica|acBackup|acRipristino|acExit"
        "|menuAziende|acGestioneAziende|acWordProcessor|acAppuntamenti|acCertificatieDoc|acFatture"
        "|acProntuarioFarmaci|acCompatta|acAggiornamentoSoftware) "));
    return menu.match(descrizione).hasMatch();
}

bool ComandoDegliAlberi(const QString &descrizione)
{
    return descrizione.startsWith(QLatin1String("principale / nodo "));
}

void ProvaComandiPrincipale::comandi_data()
{
    QTest::addColumn<QString>("comando");
    BancoPrincipale banco(m_occupazionale, m_ruolo);
    QString errore;
    QVERIFY2(banco.prepara(&errore), qPrintable(errore));
    ChiusuraModali modali;
    EsploratoreComandi esploratore(banco.principale(), &modali);
    esploratore.esclusi = comandiLasciati();
    for (const QString &c : esploratore.comandiPrincipali())
        if (m_scelta(c))
            QTest::newRow(qPrintable(c)) << c;
}

void ProvaComandiPrincipale::comandi()
{
    QFETCH(QString, comando);
    BancoPrincipale banco(m_occupazionale, m_ruolo);
    QString errore;
    QVERIFY2(banco.prepara(&errore), qPrintable(errore));
    ChiusuraModali modali;
    EsploratoreComandi esploratore(banco.principale(), &modali);
    esploratore.esclusi = comandiLasciati();
    esploratore.profonditaMassima = 4;
    // The templates window reads its folder in the background: the
    // template is chosen by its path, as the window itself does.
    esploratore.preparaFinestra.insert(QStringLiteral("TfrmCertificatiVari"), [](QWidget *w) {
        if (auto *certificati = qobject_cast<TfrmCertificatiVari *>(w))
            certificati->Seleziona(BancoPrincipale::modelloCertificato());
    });
    esploratore.primaDiOgniPercorso = [&banco] { banco.pazienteCorrente(); };
    esploratore.esploraDa(comando);
    for (const QString &l : std::as_const(esploratore.lasciati))
        qInfo("lasciato: %s", qPrintable(l));
    qInfo("%d comandi eseguiti; finestre: %s", esploratore.eseguiti,
          qPrintable(esploratore.finestreEsplorate.join(QStringLiteral(", "))));
    {
        int perTipo[mtCustom + 1] = {};
        for (const MessaggiScriptati::Mostrato &m : banco.messaggi()->mostrati())
            ++perTipo[qBound(0, int(m.tipo), int(mtCustom))];
        qInfo("%d messaggi: %d avvisi, %d errori, %d informazioni, %d domande, %d altri",
              int(banco.messaggi()->mostrati().size()), perTipo[mtWarning], perTipo[mtError], perTipo[mtInformation],
              perTipo[mtConfirmation], perTipo[mtCustom]);
    }
    if (!modali.forzate.isEmpty())
        qInfo("finestre che Esc non chiude: %s", qPrintable(modali.forzate.join(QStringLiteral(", "))));
    QVERIFY2(esploratore.errori.isEmpty(), qPrintable(esploratore.errori.join(QLatin1Char('\n'))));
}

int EseguiProvaComandiPrincipale(int argc, char **argv, std::function<bool(const QString &)> scelta,
                                 bool occupazionale, int ruolo)
{
    ApplicazioneComandi app(argc, argv);
    ProvaComandiPrincipale prova(std::move(scelta), occupazionale, ruolo);
    return QTest::qExec(&prova, argc, argv);
}
