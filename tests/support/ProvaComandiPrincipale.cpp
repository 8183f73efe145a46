#include "ProvaComandiPrincipale.h"
#include "BancoPrincipale.h"
#include "EsploratoreComandi.h"
#include "TuttiIComandi.h"
#include "core/finestre/FrmPrincipale.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "practice/planner/FrmPlanner.h"
#include "practice/planner/VistaPlanner.h"
#include "record/certificati/FrmCertificatiVari.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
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

#include <memory>
#include <optional>

namespace {
// What the test never runs, and why.
QHash<QString, QString> comandiLasciati()
{
    return {
        {QStringLiteral("acExit"), QStringLiteral("chiude il programma")},
        {QStringLiteral("Uscita"), QStringLiteral("chiude il programma")},
    };
}

// Answers one question as a user who means to go on would; that box, like
// every other, still goes through the fixture's script and is recorded there.
class RispostaADomanda : public FornitoreMessaggi
{
public:
    RispostaADomanda(MessaggiScriptati *script, QString domanda, int risposta)
        : m_script(script), m_domanda(std::move(domanda)), m_risposta(risposta)
    {
        ImpostaFornitoreMessaggi(this);
    }
    ~RispostaADomanda() override { ImpostaFornitoreMessaggi(m_script); }
    int mostra(const QString &testo, TipoDialogo tipo, Pulsanti pulsanti, int contestoAiuto, int x, int y,
               const QString &fileAiuto) override
    {
        if (testo == m_domanda && m_script->rimaste() == 0)
            m_script->accoda(m_risposta);
        return m_script->mostra(testo, tipo, pulsanti, contestoAiuto, x, y, fileAiuto);
    }

private:
    MessaggiScriptati *m_script;
    QString m_domanda;
    int m_risposta;
};

// The centre of the fixture's first appointment with the worker in the
// planner (its editor writes the title anew: it is told by its id).
std::optional<QPoint> puntoAppuntamento(const VistaPlanner *vista)
{
    for (const PezzoPlanner &pezzo : vista->pezzi())
        if (vista->appuntamenti().at(pezzo.indiceAppuntamento).idAppuntamento == 1)
            return pezzo.rettangolo.center().toPoint();
    return std::nullopt;
}

// The centre of the first free cell from now on, on a working day: a new
// appointment saved there moves the next one further on.
std::optional<QPoint> puntoCellaLibera(const VistaPlanner *vista)
{
    const ModelloPlanner &modello = vista->modello();
    for (int c = 0; c < modello.colonne().size(); ++c) {
        if (modello.colonne().at(c).inattiva)
            continue;
        for (int slot = 0; slot < modello.numeroSlot(); ++slot) {
            if (modello.inizioCella(c, slot) < Adesso())
                continue;
            const QRectF cella = modello.rettangoloCella(c, slot);
            const bool occupata = std::any_of(vista->pezzi().cbegin(), vista->pezzi().cend(),
                                              [&](const PezzoPlanner &p) { return p.rettangolo.intersects(cella); });
            if (!occupata)
                return cella.center().toPoint();
        }
    }
    return std::nullopt;
}

VistaPlanner *vistaPlanner(QWidget *finestra)
{
    auto *planner = qobject_cast<TfrmPlanner *>(finestra);
    return planner ? planner->vista() : nullptr;
}

// What the windows offer besides their actions and buttons: what the main
// window's reminder timer calls, the planner's double clicks, a municipality
// the archive does not know typed in the registry.
QHash<QString, QList<EsploratoreComandi::ComandoAggiunto>> comandiAggiunti(BancoPrincipale &banco)
{
    QHash<QString, QList<EsploratoreComandi::ComandoAggiunto>> aggiunti;
    aggiunti[QStringLiteral("TfrmPrincipale")] << EsploratoreComandi::ComandoAggiunto{
        QStringLiteral("timer «TimerAppuntamenti»"), [](QWidget *w) {
            auto *principale = static_cast<TfrmPrincipale *>(w);
            principale->TimerAppuntamentiTimer();
            // The check starts its timer again: the next one is the test's to call.
            principale->TimerAppuntamenti->stop();
        }, {}};
    aggiunti[QStringLiteral("TfrmPlanner")]
        << EsploratoreComandi::ComandoAggiunto{
               QStringLiteral("doppio clic «appuntamento»"),
               [](QWidget *w) {
                   if (VistaPlanner *vista = vistaPlanner(w))
                       if (const auto punto = puntoAppuntamento(vista))
                           QTest::mouseDClick(vista, Qt::LeftButton, {}, *punto);
               },
               [](QWidget *w) { return vistaPlanner(w) && puntoAppuntamento(vistaPlanner(w)).has_value(); }}
        << EsploratoreComandi::ComandoAggiunto{
               QStringLiteral("doppio clic «cella libera»"),
               [](QWidget *w) {
                   if (VistaPlanner *vista = vistaPlanner(w))
                       if (const auto punto = puntoCellaLibera(vista))
                           QTest::mouseDClick(vista, Qt::LeftButton, {}, *punto);
               },
               [](QWidget *w) { return vistaPlanner(w) && puntoCellaLibera(vistaPlanner(w)).has_value(); }};
    // A new name each time: one the new-municipality dialog has stored is
    // known the next time.
    auto nuovi = std::make_shared<int>(0);
    aggiunti[QStringLiteral("TfrmAnagrafica")] << EsploratoreComandi::ComandoAggiunto{
        QStringLiteral("comune nuovo «Conferma»"), [&banco, nuovi](QWidget *w) {
            auto *comune = w->findChild<QLineEdit *>(QStringLiteral("BEComuneResidenza"));
            auto *conferma = w->findChild<QPushButton *>(QStringLiteral("btConferma"));
            if (!comune || !conferma)
                return;
            PortaInVista(comune);
            comune->setFocus();
            comune->selectAll();
            QTest::keyClicks(comune, QStringLiteral("Qualunquopoli %1").arg(QChar(u'A' + (*nuovi)++ % 26)));
            RispostaADomanda si(banco.messaggi(),
                                QStringLiteral("Il Comune inserito non è presente nell'archivio si vuole procedere con "
                                               "l'inserimento ?"),
                                mrYes);
            conferma->click();
        }, {}};
    return aggiunti;
}

// The windows a row must have reached, in every edition and role that has
// the row: by class, or by class and title; a fixture (or a program) that
// stops leading there fails the row.
QStringList finestreAttese(const QString &comando)
{
    static const QList<std::pair<QRegularExpression, QStringList>> attese = {
        {QRegularExpression(QStringLiteral("^principale / nodo diario «Esito»$")),
         {QStringLiteral("TfrmInserimentoEsiti"), QStringLiteral("TfrmModificaImmagine"),
          QStringLiteral("TfrmRegolazioneImmagine"), QStringLiteral("TfrmMonitoraggioEsiti"),
          QStringLiteral("TfrmGraficoMonitoraggioEsiti")}},
        {QRegularExpression(QStringLiteral("^principale / acProntuarioFarmaci ")), {QStringLiteral("TfrmDettaglioFarmaco")}},
        {QRegularExpression(QStringLiteral("^principale / acAppuntamenti ")),
         {QStringLiteral("TfrmModificaAppuntamento «Modifica Appuntamento»"),
          QStringLiteral("TfrmModificaAppuntamento «Nuovo Appuntamento»"), QStringLiteral("TfrmSelezionePaziente")}},
        {QRegularExpression(QStringLiteral("^principale / timer «TimerAppuntamenti»$")),
         {QStringLiteral("TfrmAvvisaAppuntamenti")}},
        {QRegularExpression(QStringLiteral("^principale / (acAnagrafe «»|nodo «Dati Anagrafici e Lav\\. \\(Ctrl\\+A\\)»)$")),
         {QStringLiteral("TfrmCodiceFiscale"), QStringLiteral("TfrmNuovoComune")}},
        {QRegularExpression(QStringLiteral("^principale / acGestionePazienti ")), {QStringLiteral("TfrmNuovoComune")}},
        {QRegularExpression(QStringLiteral("^principale / (menuAziende|acGestioneAziende) ")),
         {QStringLiteral("TfrmModificaMansione")}},
    };
    QStringList elenco;
    for (const auto &[riga, finestre] : attese)
        if (riga.match(comando).hasMatch())
            elenco << finestre;
    return elenco;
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

// The test's name as CTest knows it: the area's program and the unit it runs.
QString NomeDellaProva()
{
    const QString unita = qEnvironmentVariable("OCUPRA_UNITA_PROVA");
    return unita.isEmpty() ? QCoreApplication::applicationName()
                           : QCoreApplication::applicationName() + QLatin1Char('_') + unita;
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
        const QString programma = NomeDellaProva();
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
        "|acProntuarioFarmaci|acCompatta|acAggiornamentoSoftware|timer) "));
    return menu.match(descrizione).hasMatch();
}

bool ComandoDegliAlberi(const QString &descrizione)
{
    return descrizione.startsWith(QLatin1String("principale / nodo "));
}

bool ComandoDelDiario(const QString &descrizione)
{
    return descrizione.startsWith(QLatin1String("principale / nodo diario "));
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
    esploratore.comandiAggiunti = comandiAggiunti(banco);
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
    esploratore.primaDiOgniPercorso = [&banco] {
        banco.pazienteCorrente();
        banco.promemoriaDovuto();
    };
    esploratore.comandiAggiunti = comandiAggiunti(banco);
    // The job role lies one step past the limit: main window, companies,
    // departments, department, job role.
    esploratore.oltreIlLimite.insert(QStringLiteral("TfrmModificaReparto"));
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
    for (const QString &attesa : finestreAttese(comando)) {
        const bool raggiunta = std::any_of(esploratore.finestreEsplorate.cbegin(), esploratore.finestreEsplorate.cend(),
                                           [&](const QString &f) {
                                               return f == attesa || f.section(QLatin1Char(' '), 0, 0) == attesa;
                                           });
        QVERIFY2(raggiunta, qPrintable(QStringLiteral("finestra non raggiunta: ") + attesa));
    }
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
                                         .arg(NomeDellaProva(), comando)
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

