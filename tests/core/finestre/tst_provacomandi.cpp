// The all-commands tests' own checks, each shown to fail a row that should
// fail: a word processor the program cannot find, a warning the row does not
// expect, a window its path no longer opens. One or two cheap rows each, on
// the floors the all-commands tests record for them.
#include "BancoPrincipale.h"
#include "EsploratoreComandi.h"
#include "ProvaComandiPrincipale.h"
#include "TuttiIComandi.h"
#include "core/avvio/Globali.h"
#include "core/finestre/FrmPrincipale.h"
#include "platform/CartelleSpeciali.h"

#include <QMdiSubWindow>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {
bool unoIniziaCon(const QStringList &guasti, const QString &inizio, const QString &parte = QString())
{
    return std::any_of(guasti.cbegin(), guasti.cend(),
                       [&](const QString &g) { return g.startsWith(inizio) && g.contains(parte); });
}

QString elencoGuasti(const QStringList &guasti)
{
    return guasti.isEmpty() ? QStringLiteral("(nessuno)") : guasti.join(QLatin1Char('\n'));
}
} // namespace

class TestProvaComandi : public QObject
{
    Q_OBJECT

private slots:
    void wordProcessorMancante_data();
    void wordProcessorMancante();
    void avvisoInatteso();
    void finestraNonRiaperta();
};

void TestProvaComandi::wordProcessorMancante_data()
{
    QTest::addColumn<QString>("comando");
    QTest::addColumn<QString>("sezione");
    // The main window's own command, and a settings window that hands its
    // header document to the word processor.
    QTest::newRow("Word Proc.") << QStringLiteral("principale / acWordProcessor «Word Proc.»")
                                << QStringLiteral("core_finestre_comandiprincipale");
    QTest::newRow("Stampe") << QStringLiteral("principale / acStampe «Stampe»")
                            << QStringLiteral("core_finestre_comandiimpostazioni");
}

// Installed without its word processor: the row hands it no document and
// shows the warning such an installation gives; each fails the row.
void TestProvaComandi::wordProcessorMancante()
{
    QFETCH(QString, comando);
    QFETCH(QString, sezione);
    RigaComandi riga;
    riga.comando = comando;
    riga.sezione = sezione;
    riga.prepara = [](BancoPrincipale &, EsploratoreComandi &) {
        // Where the program looks for it when installed, left empty.
        CartellaWordProcessor = CartellaProgramma() + QStringLiteral("/Word Processor");
        QVERIFY(!QFileInfo::exists(CartellaWordProcessor));
    };
    const QStringList guasti = EseguiRigaComandi(riga);
    QVERIFY2(unoIniziaCon(guasti, QStringLiteral("0 avvii del word processor, meno dei ")),
             qPrintable(elencoGuasti(guasti)));
    QVERIFY2(unoIniziaCon(guasti, QStringLiteral("messaggi inattesi:\navviso ("),
                          QStringLiteral("): Il word processor non è installato:")),
             qPrintable(elencoGuasti(guasti)));
}

// The deadline editor's Conferma, pressed on a new empty deadline, warns
// that its date is missing: declared for the rows that reach it, and the
// row's one fault when nothing is declared.
void TestProvaComandi::avvisoInatteso()
{
    RigaComandi riga;
    riga.comando = QStringLiteral("principale / acScadenze «Scadenze»");
    riga.sezione = QStringLiteral("core_finestre_comandiprincipale");
    riga.messaggiDichiarati = false;
    const QStringList guasti = EseguiRigaComandi(riga);
    QVERIFY2(guasti.size() == 1
                 && unoIniziaCon(guasti, QStringLiteral("messaggi inattesi:\navviso ("),
                                 QStringLiteral("): Inserire la data della scadenza!")),
             qPrintable(elencoGuasti(guasti)));
}

// The deadlines window opens once and then no more: the row fails on it,
// rather than exploring it as a window without commands.
void TestProvaComandi::finestraNonRiaperta()
{
    RigaComandi riga;
    riga.comando = QStringLiteral("principale / acScadenze «Scadenze»");
    riga.sezione = QStringLiteral("core_finestre_comandiprincipale");
    riga.prepara = [](BancoPrincipale &banco, EsploratoreComandi &esploratore) {
        auto percorsi = std::make_shared<int>(0);
        const auto prima = esploratore.primaDiOgniPercorso;
        TfrmPrincipale *principale = banco.principale();
        esploratore.primaDiOgniPercorso = [prima, percorsi, principale] {
            if (prima)
                prima();
            if (++*percorsi != 2)
                return;
            // Before the path that reopens it to explore it: closed, and
            // its opener builds nothing any more.
            if (QWidget *aperta = principale->FinestraAperta(QLatin1String(kFrmScadenze)))
                if (auto *sotto = qobject_cast<QMdiSubWindow *>(aperta->parentWidget()))
                    sotto->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            RegistraFinestra(QLatin1String(kFrmScadenze), FinestraRegistrata{[]() -> QWidget * { return nullptr; }, {}});
        };
    };
    const QStringList guasti = EseguiRigaComandi(riga);
    QVERIFY2(guasti.contains(QStringLiteral("finestra non riaperta (%1): principale / acScadenze «Scadenze»")
                                 .arg(QLatin1String(kFrmScadenze))),
             qPrintable(elencoGuasti(guasti)));
}

PRINCIPALE_DI_PROVA(argc, argv)
{
    ApplicazioneComandi app(argc, argv);
    TestProvaComandi prova;
    return QTest::qExec(&prova, argc, argv);
}

#include "tst_provacomandi.moc"
