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

// Which command showed each box the fixture's script records, for the
// row's report and for the boxes a command is expected to show.
class ComandiDeiMessaggi : public FornitoreMessaggi
{
public:
    explicit ComandiDeiMessaggi(MessaggiScriptati *script) : m_script(script) { ImpostaFornitoreMessaggi(this); }
    ~ComandiDeiMessaggi() override { ImpostaFornitoreMessaggi(m_script); }
    int mostra(const QString &testo, TipoDialogo tipo, Pulsanti pulsanti, int contestoAiuto, int x, int y,
               const QString &fileAiuto) override
    {
        const QString comando = ComandoCorrente();
        const int risposta = m_script->mostra(testo, tipo, pulsanti, contestoAiuto, x, y, fileAiuto);
        while (m_comandi.size() < m_script->mostrati().size())
            m_comandi << comando;
        return risposta;
    }
    QString comandoDi(qsizetype indice) const { return m_comandi.value(indice); }

private:
    MessaggiScriptati *m_script;
    QStringList m_comandi;
};

// Answers one question as a user who means to go on would; that box, like
// every other, still goes through the fixture's script and is recorded there.
class RispostaADomanda : public FornitoreMessaggi
{
public:
    // fornitore: where the boxes go (the script, or what records them
    // before it), and what is put back afterwards.
    RispostaADomanda(MessaggiScriptati *script, FornitoreMessaggi *fornitore, QString domanda, int risposta)
        : m_script(script), m_fornitore(fornitore), m_domanda(std::move(domanda)), m_risposta(risposta)
    {
        ImpostaFornitoreMessaggi(this);
    }
    ~RispostaADomanda() override { ImpostaFornitoreMessaggi(m_fornitore); }
    int mostra(const QString &testo, TipoDialogo tipo, Pulsanti pulsanti, int contestoAiuto, int x, int y,
               const QString &fileAiuto) override
    {
        if (testo == m_domanda && m_script->rimaste() == 0)
            m_script->accoda(m_risposta);
        return m_fornitore->mostra(testo, tipo, pulsanti, contestoAiuto, x, y, fileAiuto);
    }

private:
    MessaggiScriptati *m_script;
    FornitoreMessaggi *m_fornitore;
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
// fornitore: where the boxes go while a command answers a question itself.
QHash<QString, QList<EsploratoreComandi::ComandoAggiunto>> comandiAggiunti(BancoPrincipale &banco,
                                                                          FornitoreMessaggi *fornitore)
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
        QStringLiteral("comune nuovo «Conferma»"), [&banco, fornitore, nuovi](QWidget *w) {
            auto *comune = w->findChild<QLineEdit *>(QStringLiteral("BEComuneResidenza"));
            auto *conferma = w->findChild<QPushButton *>(QStringLiteral("btConferma"));
            if (!comune || !conferma)
                return;
            PortaInVista(comune);
            comune->setFocus();
            comune->selectAll();
            QTest::keyClicks(comune, QStringLiteral("Qualunquopoli %1").arg(QChar(u'A' + (*nuovi)++ % 26)));
            RispostaADomanda si(banco.messaggi(), fornitore,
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

// The error and warning boxes a row may show: each one shown by a command
// that rightly gives it on this fixture (a confirmation of a blank new
// record, say), by the rows, the command (descriptions) and the start of
// its text, with the reason. Any other fails the row.
struct MessaggioAtteso {
    QRegularExpression riga;
    QRegularExpression comando;
    QString testo;
    QString motivo;
};
const QList<MessaggioAtteso> &MessaggiAttesi()
{
    const auto attesi = [](const char *riga, const char *comando, const char *testo, const char *motivo) {
        return MessaggioAtteso{QRegularExpression(QString::fromUtf8(riga)), QRegularExpression(QString::fromUtf8(comando)),
                               QString::fromUtf8(testo), QString::fromUtf8(motivo)};
    };
    static const QList<MessaggioAtteso> elenco = {
        attesi("^principale / acGestionePazienti ", "^TfrmAnagrafica «[^»]*» / (btConferma|comune nuovo) ",
               "Il Codice Fiscale deve contenere 16 caratteri",
               "«Nuovo» nella lista dei pazienti apre un'anagrafica vuota: confermata così, non ha codice fiscale"),
        attesi("^principale / (acAnagrafe «»|nodo «Dati Anagrafici e Lav\\. \\(Ctrl\\+A\\)»)$",
               "^TfrmAnagrafica «[^»]*» / (btConferma|comune nuovo) ", "E' necessario inserire il reparto paziente !",
               "il lavoratore del banco ha un'azienda ma non un reparto: la sua anagrafica non si salva così com'è"),
        attesi("^principale / acAppuntamenti ", "^TfrmModificaAppuntamento «Nuovo Appuntamento» / btConferma ",
               "E' necessario inserire il nome del paziente !",
               "un appuntamento nuovo in una cella libera, confermato senza paziente"),
        attesi("^principale / (menuAziende|acGestioneAziende) ", "^TfrmModificaAzienda «[^»]*» / btConferma ",
               "La partita IVA non è valida", "un'azienda nuova, confermata senza partita IVA"),
        attesi("^principale / acScadenze ", "^TfrmModificaScadenza «[^»]*» / btConferma ",
               "Inserire la data della scadenza!", "una scadenza nuova, confermata senza data"),
        attesi("^principale / acGestioneUtenti ", "^TfrmNuovoUtente «[^»]*» / btConferma ", "Inserire il Nome Utente!",
               "un utente nuovo, confermato senza nome"),
        attesi("^principale / nodo «Sportiva»$", "^TfrmModificaAnamnesiSport «[^»]*» / btConferma ",
               "Selezionare uno sport dalla lista!", "una voce nuova dell'anamnesi sportiva, confermata senza sport"),
        attesi("^principale / nodo «Abitudini»$", "^TfrmModificaAnamnesiAbitudiniDiVita «[^»]*» / btConferma ",
               "Selezionare uno stupefacente!", "uno stupefacente nuovo, confermato senza sceglierlo"),
        attesi("^principale / nodo «Handicap»$", "^TfrmModificaAnamnesiHandicap «[^»]*» / btConferma ",
               "Inserire il nome dell'handicap !", "un handicap nuovo, confermato senza nome"),
        attesi("^principale / nodo «Lavorativa»$", "^TfrmModificaAnamnesiLavorativa «[^»]*» / btConferma ",
               "Specificare la professione!", "una professione nuova, confermata senza nome"),
        attesi("^principale / nodo «Patologica Remota»$", "^TfrmModificaAnamnesiRemota «[^»]*» / btConferma ",
               "Il codice CIM inserito non è valido!", "un problema remoto nuovo, confermato senza codice"),
        attesi("^principale / (nodo «Problemi»|nodo diario «Visita : Peso, Alt, Press, f\\.c\\.»)$",
               "^TfrmModificaProblemaCorrente «[^»]*» / btConferma ", "Il codice CIM inserito non è valido!",
               "un problema nuovo, confermato senza codice"),
    };
    return elenco;
}

// The declaration a box shown by that command in that row answers to, if any.
const MessaggioAtteso *MessaggioAttesoDa(const QString &riga, const QString &comando, const QString &testo)
{
    const auto trovato = std::find_if(MessaggiAttesi().begin(), MessaggiAttesi().end(), [&](const MessaggioAtteso &a) {
        return a.riga.match(riga).hasMatch() && a.comando.match(comando).hasMatch() && testo.startsWith(a.testo);
    });
    return trovato == MessaggiAttesi().end() ? nullptr : &*trovato;
}

// The test's name as CTest knows it: the area's program and the unit it runs.
QString NomeDellaProva()
{
    const QString unita = qEnvironmentVariable("OCUPRA_UNITA_PROVA");
    return unita.isEmpty() ? QCoreApplication::applicationName()
                           : QCoreApplication::applicationName() + QLatin1Char('_') + unita;
}

// The floors of a row, as recorded in comandi_minimi.txt under a test's
// name: the fewest commands it runs and the fewest times it starts the
// word processor; -1 where none is recorded.
struct MinimiRiga {
    int comandi = -1;
    int avviiWordProcessor = -1;
};
MinimiRiga MinimiComandi(const QString &sezione, const QString &riga)
{
    static const QHash<QString, QHash<QString, MinimiRiga>> minimi = [] {
        QHash<QString, QHash<QString, MinimiRiga>> letti;
        QFile file(QStringLiteral(MINIMI_COMANDI));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return letti;
        QString sezioneLetta;
        while (!file.atEnd()) {
            const QString linea = QString::fromUtf8(file.readLine()).trimmed();
            if (linea.isEmpty() || linea.startsWith(QLatin1Char('#')))
                continue;
            if (linea.startsWith(QLatin1Char('[')) && linea.endsWith(QLatin1Char(']'))) {
                sezioneLetta = linea.mid(1, linea.size() - 2);
                continue;
            }
            const QStringList campi = linea.split(QLatin1Char('\t'));
            if (campi.size() < 2)
                continue;
            MinimiRiga m;
            m.comandi = campi.at(1).trimmed().toInt();
            if (campi.size() > 2)
                m.avviiWordProcessor = campi.at(2).trimmed().toInt();
            letti[sezioneLetta].insert(campi.at(0).trimmed(), m);
        }
        return letti;
    }();
    return minimi.value(sezione).value(riga);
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
    esploratore.comandiAggiunti = comandiAggiunti(banco, banco.messaggi());
    for (const QString &c : esploratore.comandiPrincipali())
        if (m_scelta(c))
            QTest::newRow(qPrintable(c)) << c;
}

QStringList EseguiRigaComandi(const RigaComandi &riga)
{
    QStringList guasti;
    BancoPrincipale banco(riga.occupazionale, riga.ruolo);
    QString errore;
    if (!banco.prepara(&errore))
        return {QStringLiteral("il banco di prova non si prepara: ") + errore};
    ComandiDeiMessaggi registro(banco.messaggi());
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
    esploratore.comandiAggiunti = comandiAggiunti(banco, &registro);
    // The job role lies one step past the limit: main window, companies,
    // departments, department, job role.
    esploratore.oltreIlLimite.insert(QStringLiteral("TfrmModificaReparto"));
    if (riga.prepara)
        riga.prepara(banco, esploratore);
    const QString &comando = riga.comando;
    esploratore.esploraDa(comando);
    for (const QString &l : std::as_const(esploratore.lasciati))
        qInfo("lasciato: %s", qPrintable(l));
    qInfo("%d comandi eseguiti; finestre: %s", esploratore.eseguiti,
          qPrintable(esploratore.finestreEsplorate.join(QStringLiteral(", "))));
    guasti << esploratore.errori;

    // An error or a warning the row does not expect is a fault of the
    // program (or of the fixture): a warning the user could only click
    // away, as a missing word processor's, hides what the row did not do.
    QStringList inattesi;
    {
        int perTipo[mtCustom + 1] = {};
        const QList<MessaggiScriptati::Mostrato> &mostrati = banco.messaggi()->mostrati();
        for (qsizetype k = 0; k < mostrati.size(); ++k) {
            const MessaggiScriptati::Mostrato &m = mostrati.at(k);
            ++perTipo[qBound(0, int(m.tipo), int(mtCustom))];
            if (m.tipo != mtError && m.tipo != mtWarning)
                continue;
            const QString da = registro.comandoDi(k);
            const MessaggioAtteso *atteso = riga.messaggiDichiarati ? MessaggioAttesoDa(comando, da, m.testo) : nullptr;
            const QString descritto = QStringLiteral("%1 (%2): %3")
                                          .arg(m.tipo == mtError ? QStringLiteral("errore") : QStringLiteral("avviso"),
                                               da, m.testo);
            if (atteso) {
                qInfo("%s\natteso: %s", qPrintable(descritto), qPrintable(atteso->motivo));
            } else {
                qInfo("%s", qPrintable(descritto));
                inattesi << descritto;
            }
        }
        qInfo("%d messaggi: %d avvisi, %d errori, %d informazioni, %d domande, %d altri",
              int(banco.messaggi()->mostrati().size()), perTipo[mtWarning], perTipo[mtError], perTipo[mtInformation],
              perTipo[mtConfirmation], perTipo[mtCustom]);
    }
    if (!modali.forzate.isEmpty())
        qInfo("finestre che Esc non chiude: %s", qPrintable(modali.forzate.join(QStringLiteral(", "))));
    for (const QString &attesa : finestreAttese(comando)) {
        const bool raggiunta = std::any_of(esploratore.finestreEsplorate.cbegin(), esploratore.finestreEsplorate.cend(),
                                           [&](const QString &f) {
                                               return f == attesa || f.section(QLatin1Char(' '), 0, 0) == attesa;
                                           });
        if (!raggiunta)
            guasti << QStringLiteral("finestra non raggiunta: ") + attesa;
    }
    if (!inattesi.isEmpty())
        guasti << QStringLiteral("messaggi inattesi:\n") + inattesi.join(QLatin1Char('\n'));

    // What the word processor was handed, it can open; a document still to
    // be written (it starts as a new one under that name) in a folder it
    // can be saved to.
    int avvii = 0;
    for (const ProcessiRegistrati::Avvio &avvio : std::as_const(banco.processi()->avvii)) {
        if (avvio.programma != QStringLiteral(SCRIVELA_PROGRAMMA))
            continue;
        ++avvii;
        if (avvio.argomenti.isEmpty())
            continue;
        const QFileInfo percorso(avvio.argomenti.first());
        if (!percorso.exists()) {
            if (!percorso.absoluteDir().exists())
                guasti << QStringLiteral("il word processor non potrà salvare %1").arg(percorso.filePath());
            continue;
        }
        QTextDocument documento;
        QString perche;
        if (!ApriDocumento(&documento, percorso.filePath(), &perche))
            guasti << QStringLiteral("il word processor non apre %1: %2").arg(percorso.filePath(), perche);
    }
    qInfo("%d avvii del word processor", avvii);

    // A fixture or a window that stops reaching its commands empties the
    // row without failing anything else; a word processor that is not
    // started leaves the documents of the row unchecked.
    const QString sezione = riga.sezione.isEmpty() ? NomeDellaProva() : riga.sezione;
    const MinimiRiga minimi = MinimiComandi(sezione, comando);
    // A row that starts the word processor records how often, so that one
    // that stops starting it fails.
    if (minimi.comandi < 0 || (minimi.avviiWordProcessor < 0 && avvii > 0))
        guasti << QStringLiteral("nessun minimo registrato in comandi_minimi.txt per [%1]: %2\t%3%4")
                      .arg(sezione, comando)
                      .arg(esploratore.eseguiti)
                      .arg(avvii > 0 ? QStringLiteral("\t%1").arg(avvii) : QString());
    if (esploratore.eseguiti < minimi.comandi)
        guasti << QStringLiteral("%1 comandi eseguiti, meno dei %2 registrati").arg(esploratore.eseguiti).arg(minimi.comandi);
    if (avvii < minimi.avviiWordProcessor)
        guasti << QStringLiteral("%1 avvii del word processor, meno dei %2 registrati")
                      .arg(avvii)
                      .arg(minimi.avviiWordProcessor);
    return guasti;
}

void ProvaComandiPrincipale::comandi()
{
    QFETCH(QString, comando);
    RigaComandi riga;
    riga.comando = comando;
    riga.occupazionale = m_occupazionale;
    riga.ruolo = m_ruolo;
    const QStringList guasti = EseguiRigaComandi(riga);
    QVERIFY2(guasti.isEmpty(), qPrintable(guasti.join(QLatin1Char('\n'))));
}

int EseguiProvaComandiPrincipale(int argc, char **argv, std::function<bool(const QString &)> scelta,
                                 bool occupazionale, int ruolo)
{
    ApplicazioneComandi app(argc, argv);
    ProvaComandiPrincipale prova(std::move(scelta), occupazionale, ruolo);
    return QTest::qExec(&prova, argc, argv);
}

