#include "ProvaComandiPrincipale.h"
#include "BancoPrincipale.h"
#include "EsploratoreComandi.h"
#include "TuttiIComandi.h"
#include "core/finestre/FrmPrincipale.h"
#include "documento/Documento.h"
#include "platform/Messaggi.h"
#include "platform/Processi.h"
#include "record/certificati/FrmCertificatiVari.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocument>
#include <algorithm>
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

// The error boxes a row may show, by the start of their text, each one an
// error its commands rightly give on this fixture (say, a device this
// machine lacks), with the reason beside it. None does today.
struct ErroreAtteso {
    QRegularExpression riga;  // the rows, by description
    QString testo;
};
const QList<ErroreAtteso> &ErroriAttesi()
{
    static const QList<ErroreAtteso> elenco;
    return elenco;
}

bool ErroreAttesoIn(const QString &riga, const QString &testo)
{
    return std::any_of(ErroriAttesi().begin(), ErroriAttesi().end(), [&](const ErroreAtteso &a) {
        return a.riga.match(riga).hasMatch() && testo.startsWith(a.testo);
    });
}

// The fewest commands a row runs, as recorded in comandi_minimi.txt under
// this program's name; -1 when none is recorded.
int MinimoComandi(const QString &riga)
{
    static const QHash<QString, int> minimi = [] {
        QHash<QString, int> letti;
        QFile file(QStringLiteral(MINIMI_COMANDI));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return letti;
        const QString programma = QCoreApplication::applicationName();
        QString sezione;
        while (!file.atEnd()) {
            const QString linea = QString::fromUtf8(file.readLine()).trimmed();
            if (linea.isEmpty() || linea.startsWith(QLatin1Char('#')))
                continue;
            if (linea.startsWith(QLatin1Char('[')) && linea.endsWith(QLatin1Char(']'))) {
                sezione = linea.mid(1, linea.size() - 2);
                continue;
            }
            const qsizetype tab = linea.lastIndexOf(QLatin1Char('\t'));
            if (sezione == programma && tab > 0)
                letti.insert(linea.left(tab).trimmed(), linea.mid(tab + 1).trimmed().toInt());
        }
        return letti;
    }();
    return minimi.value(riga, -1);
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
    QStringList erroriInattesi;
    {
        int perTipo[mtCustom + 1] = {};
        for (const MessaggiScriptati::Mostrato &m : banco.messaggi()->mostrati()) {
            ++perTipo[qBound(0, int(m.tipo), int(mtCustom))];
            if (m.tipo != mtError && m.tipo != mtWarning)
                continue;
            qInfo("%s: %s", m.tipo == mtError ? "errore" : "avviso", qPrintable(m.testo));
            if (m.tipo == mtError && !ErroreAttesoIn(comando, m.testo))
                erroriInattesi << m.testo;
        }
        qInfo("%d messaggi: %d avvisi, %d errori, %d informazioni, %d domande, %d altri",
              int(banco.messaggi()->mostrati().size()), perTipo[mtWarning], perTipo[mtError], perTipo[mtInformation],
              perTipo[mtConfirmation], perTipo[mtCustom]);
    }
    if (!modali.forzate.isEmpty())
        qInfo("finestre che Esc non chiude: %s", qPrintable(modali.forzate.join(QStringLiteral(", "))));
    QVERIFY2(esploratore.errori.isEmpty(), qPrintable(esploratore.errori.join(QLatin1Char('\n'))));
    QVERIFY2(erroriInattesi.isEmpty(),
             qPrintable(QStringLiteral("messaggi di errore: ") + erroriInattesi.join(QStringLiteral("\n"))));
    // What the word processor was handed, it can open; a document still to
    // be written (it starts as a new one under that name) in a folder it
    // can be saved to.
    for (const ProcessiRegistrati::Avvio &avvio : std::as_const(banco.processi()->avvii)) {
        if (avvio.programma != QStringLiteral(SCRIVELA_PROGRAMMA) || avvio.argomenti.isEmpty())
            continue;
        const QFileInfo percorso(avvio.argomenti.first());
        if (!percorso.exists()) {
            QVERIFY2(percorso.absoluteDir().exists(),
                     qPrintable(QStringLiteral("il word processor non potrà salvare %1").arg(percorso.filePath())));
            continue;
        }
        QTextDocument documento;
        QString perche;
        QVERIFY2(ApriDocumento(&documento, percorso.filePath(), &perche),
                 qPrintable(QStringLiteral("il word processor non apre %1: %2").arg(percorso.filePath(), perche)));
    }
    qInfo("%d avvii del word processor", int(std::count_if(banco.processi()->avvii.begin(), banco.processi()->avvii.end(),
          [](const ProcessiRegistrati::Avvio &a) { return a.programma == QStringLiteral(SCRIVELA_PROGRAMMA); })));
    // A fixture or a window that stops reaching its commands empties the
    // row without failing anything else.
    const int minimo = MinimoComandi(comando);
    QVERIFY2(minimo >= 0, qPrintable(QStringLiteral("nessun minimo registrato in comandi_minimi.txt per [%1]: %2\t%3")
                                         .arg(QCoreApplication::applicationName(), comando)
                                         .arg(esploratore.eseguiti)));
    QVERIFY2(esploratore.eseguiti >= minimo,
             qPrintable(QStringLiteral("%1 comandi eseguiti, meno dei %2 registrati").arg(esploratore.eseguiti).arg(minimo)));
}

int EseguiProvaComandiPrincipale(int argc, char **argv, std::function<bool(const QString &)> scelta,
                                 bool occupazionale, int ruolo)
{
    ApplicazioneComandi app(argc, argv);
    ProvaComandiPrincipale prova(std::move(scelta), occupazionale, ruolo);
    return QTest::qExec(&prova, argc, argv);
}
