#include "editor/FormEditorPrincipale.h"
#include "editor/FormChildEditor.h"
#include "editor/Comandi.h"
#include "editor/Domande.h"
#include "editor/Dialoghi.h"
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"
#include "platform/DialogoFile.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "platform/Processi.h"
#include "AmbienteTest.h"
#include "TuttiIComandi.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTextFrame>
#include <QTextList>
#include <QAction>
#include <QMdiArea>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

// Every command of the editor, one after the other, on a document with
// text, a table and a field (a certificate as "Compila" leaves one): none may end the program or let an exception
// escape, nor show an error box. Dialogs they open are closed with Esc, or
// the editor's own dialogs confirmed with OK; questions are answered as Esc
// would, file dialogs are cancelled.
class TestTuttiIComandiScrivela : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tuttiIComandi_data();
    void tuttiIComandi();
    void okNeiDialoghi_data();
    void okNeiDialoghi();

private:
    void preparaCursore(int posizione);
    void assicuraDocumento();

    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_messaggi;
    std::unique_ptr<FileDialogScriptati> m_file;
    std::unique_ptr<DomandeScriptate> m_domande;
    std::unique_ptr<ProcessiRegistrati> m_processi;
    std::unique_ptr<TFormEditorPrincipale> m_finestra;
    QString m_documento;
};

namespace {
enum PosizioneCursore { SelezioneNelTesto, CursoreInTabella, SelezioneInTabella, CursorePrimaDelCampo };

// The editor's own dialogs, which OK confirms (find and replace is no
// question: it stays open beside the text).
const QStringList kDialoghiEditor = {
    QStringLiteral("DialogoParagrafo"),       QStringLiteral("DialogoCarattere"),
    QStringLiteral("DialogoInserisciTabella"), QStringLiteral("DialogoImpostaPagina"),
    QStringLiteral("DialogoElenchi"),          QStringLiteral("DialogoSimbolo"),
    QStringLiteral("DialogoProprietaTabella"),
};

// Presses the dialog's OK as the user does, with the mouse.
void PremiOk(QWidget *dialogo)
{
    const auto scatole = dialogo->findChildren<QDialogButtonBox *>();
    QVERIFY(!scatole.isEmpty());
    QPushButton *ok = scatole.first()->button(QDialogButtonBox::Ok);
    QVERIFY(ok && ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
}
}

void TestTuttiIComandiScrivela::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    m_messaggi = std::make_unique<MessaggiScriptati>();
    m_file = std::make_unique<FileDialogScriptati>();
    m_domande = std::make_unique<DomandeScriptate>();
    m_processi = std::make_unique<ProcessiRegistrati>();
    ImpostaOrologio(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    ScriviFile(m_amb->cartellaProgramma() + QStringLiteral("/Campi.txt"),
               LeggiFile(QStringLiteral(SORGENTE_EDITOR "/Campi.txt")));

    // A certificate as "Compila" leaves it: text, a table, a field.
    m_documento = m_amb->home() + QStringLiteral("/Certificato.rvf");
    QTextDocument doc;
    PreparaDocumento(&doc);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Ciao mondo "));
    InserisciCampo(c, QStringLiteral("cognome paziente"));
    c.insertText(QStringLiteral("\nSi certifica che il lavoratore è idoneo.\n"));
    InserisciTabella(c, 2, 2, 1);
    c.insertText(QStringLiteral("cella"));
    QString errore;
    QVERIFY2(SalvaDocumento(&doc, m_documento, &errore), qPrintable(errore));

    m_finestra = std::make_unique<TFormEditorPrincipale>(m_amb->cartellaProgramma());
    m_finestra->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_finestra.get()));
    m_finestra->FormShow({m_documento});
    QCOMPARE(m_finestra->finestre().size(), 1);
    QVERIFY(m_finestra->ActiveEditor()->textCursor().document()->toPlainText().contains(QLatin1String("Ciao mondo")));
}

void TestTuttiIComandiScrivela::cleanup()
{
    m_finestra.reset();
    m_processi.reset();
    m_domande.reset();
    m_file.reset();
    m_messaggi.reset();
    ImpostaOrologio(QDateTime());
    m_amb.reset();
}

void TestTuttiIComandiScrivela::assicuraDocumento()
{
    if (m_finestra->finestre().isEmpty())
        m_finestra->FormShow({m_documento});
    if (!m_finestra->finestraAttiva() && !m_finestra->finestre().isEmpty())
        m_finestra->area()->setActiveSubWindow(m_finestra->finestre().constFirst());
}

void TestTuttiIComandiScrivela::preparaCursore(int posizione)
{
    QTextEdit *e = m_finestra->ActiveEditor();
    if (!e)
        return;
    QTextCursor c(e->document());
    if (posizione != SelezioneNelTesto) {
        QTextTable *tabella = nullptr;
        for (QTextCursor t(e->document()); !t.atEnd(); t.movePosition(QTextCursor::NextCharacter))
            if ((tabella = t.currentTable()))
                break;
        if (tabella) {
            c = tabella->cellAt(0, 0).firstCursorPosition();
            if (posizione == SelezioneInTabella)
                c.setPosition(tabella->cellAt(1, 1).lastCursorPosition().position(), QTextCursor::KeepAnchor);
            e->setTextCursor(c);
            return;
        }
    }
    c.movePosition(QTextCursor::Start);
    if (e->document()->isEmpty())
        c.insertText(QStringLiteral("Ciao mondo"));
    c.movePosition(QTextCursor::Start);
    if (posizione == CursorePrimaDelCampo) {
        // Right before the placeholder, as a click there leaves it.
        const QList<CampoTrovato> campi = TrovaCampi(e->document());
        if (!campi.isEmpty())
            c.setPosition(campi.first().posizione);
        e->setTextCursor(c);
        return;
    }
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    e->setTextCursor(c);
}

void TestTuttiIComandiScrivela::tuttiIComandi_data()
{
    QTest::addColumn<int>("posizione");
    QTest::addColumn<bool>("conferma");
    for (const bool conferma : {false, true}) {
        const char *come = conferma ? ", OK" : ", Esc";
        QTest::addRow("selezione nel testo%s", come) << int(SelezioneNelTesto) << conferma;
        QTest::addRow("cursore in tabella%s", come) << int(CursoreInTabella) << conferma;
        QTest::addRow("celle selezionate%s", come) << int(SelezioneInTabella) << conferma;
        QTest::addRow("cursore prima del campo%s", come) << int(CursorePrimaDelCampo) << conferma;
    }
}

void TestTuttiIComandiScrivela::tuttiIComandi()
{
    QFETCH(int, posizione);
    QFETCH(bool, conferma);
    ChiusuraModali modali;
    QStringList errori;
    int eseguiti = 0;
    QSet<QString> confermati;
    if (conferma)
        modali.primaDiChiudere = [&confermati](QWidget *w) {
            const QString classe = QString::fromLatin1(w->metaObject()->className());
            if (!kDialoghiEditor.contains(classe))
                return;
            confermati.insert(classe);
            PremiOk(w);
        };

    QList<QPointer<QAction>> azioni;
    for (QAction *a : AzioniDi(m_finestra.get()))
        azioni << a;
    QVERIFY(azioni.size() > 60);
    for (const QPointer<QAction> &a : std::as_const(azioni)) {
        assicuraDocumento();
        preparaCursore(posizione);
        if (!a || !a->isEnabled())
            continue;
        QString errore;
        ++eseguiti;
        if (!EseguiComando(DescriviAzione(QStringLiteral("Scrivela"), a), [a] { if (a) a->trigger(); }, &errore))
            errori << errore;
    }

    // The document window's own controls (the ruler's, the window's).
    assicuraDocumento();
    if (TFormChildEditor *documento = m_finestra->finestraAttiva()) {
        QPointer<TFormChildEditor> finestra = documento;
        for (QAction *a : AzioniDi(documento)) {
            QPointer<QAction> azione = a;
            if (!finestra || !azione || !azione->isEnabled())
                continue;
            preparaCursore(posizione);
            QString errore;
            ++eseguiti;
            if (!EseguiComando(DescriviAzione(QStringLiteral("documento"), azione), [azione] { if (azione) azione->trigger(); },
                               &errore))
                errori << errore;
        }
        if (finestra)
            for (QAbstractButton *b : PulsantiDi(finestra)) {
                QPointer<QAbstractButton> pulsante = b;
                if (!pulsante || !pulsante->isEnabled())
                    continue;
                QString errore;
                ++eseguiti;
                if (!EseguiComando(DescriviPulsante(QStringLiteral("documento"), pulsante),
                                   [pulsante] { if (pulsante) pulsante->click(); }, &errore))
                    errori << errore;
            }
    }

    qInfo("%d comandi eseguiti; %d messaggi", eseguiti, int(m_messaggi->mostrati().size()));
    QVERIFY2(errori.isEmpty(), qPrintable(errori.join(QLatin1Char('\n'))));
    QVERIFY(eseguiti > 60);
    for (const MessaggiScriptati::Mostrato &m : m_messaggi->mostrati())
        QVERIFY2(m.tipo != mtError, qPrintable(QStringLiteral("messaggio di errore: ") + m.testo));
    if (conferma) {
        // Each of them was reached and confirmed (the table's properties
        // not always: the commands before may have deleted the table).
        QStringList attesi = kDialoghiEditor;
        attesi.removeAll(QStringLiteral("DialogoProprietaTabella"));
        for (const QString &d : std::as_const(attesi))
            QVERIFY2(confermati.contains(d), qPrintable(d + QStringLiteral(" non confermato")));
    }
    if (!modali.forzate.isEmpty())
        qWarning("Finestre che Esc non chiude: %s", qPrintable(modali.forzate.join(QStringLiteral(", "))));
}

namespace {
enum CasoOk { OkTabella, OkParagrafo, OkCarattere, OkPagina, OkElenchi, OkSimbolo, OkProprietaTabella };

int contaTabelle(const QTextFrame *cornice)
{
    int n = 0;
    for (const QTextFrame *figlia : cornice->childFrames())
        n += (qobject_cast<const QTextTable *>(figlia) ? 1 : 0) + contaTabelle(figlia);
    return n;
}

int contaTabelle(QTextDocument *doc) { return contaTabelle(doc->rootFrame()); }

// Selects all of a spin box's text and types the value.
void scriviNelCampo(QAbstractSpinBox *campo, const QString &valore)
{
    QVERIFY(campo);
    campo->setFocus();
    QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(campo, valore);
}

// Picks the entry of a combo box that reads testo, by keys.
void scegliNellElenco(QComboBox *elenco, const QString &testo)
{
    QVERIFY(elenco);
    elenco->setFocus();
    const int cercata = elenco->findText(testo);
    QVERIFY2(cercata >= 0, qPrintable(testo));
    QTest::keyClick(elenco, Qt::Key_Home);
    for (int i = 0; i < cercata; ++i)
        QTest::keyClick(elenco, Qt::Key_Down);
    QCOMPARE(elenco->currentText(), testo);
}

QComboBox *elencoDopo(QWidget *dialogo, const QString &etichetta)
{
    for (QLabel *l : dialogo->findChildren<QLabel *>())
        if (l->text() == etichetta)
            return qobject_cast<QComboBox *>(l->buddy());
    return nullptr;
}

QAbstractSpinBox *campoDopo(QWidget *dialogo, const QString &etichetta)
{
    for (QLabel *l : dialogo->findChildren<QLabel *>())
        if (l->text() == etichetta)
            return qobject_cast<QAbstractSpinBox *>(l->buddy());
    return nullptr;
}
} // namespace

void TestTuttiIComandiScrivela::okNeiDialoghi_data()
{
    QTest::addColumn<QString>("azione");
    QTest::addColumn<QString>("dialogo");
    QTest::addColumn<int>("posizione");
    QTest::addColumn<int>("caso");
    QTest::newRow("tabella") << "ActionInserisciTabella" << "DialogoInserisciTabella «Inserisci Tabella»"
                             << int(CursorePrimaDelCampo) << int(OkTabella);
    QTest::newRow("paragrafo") << "ActionParagrafo" << "DialogoParagrafo «Paragrafo»" << int(SelezioneNelTesto)
                               << int(OkParagrafo);
    QTest::newRow("carattere") << "ActionCarattere" << "DialogoCarattere «Carattere»" << int(SelezioneNelTesto)
                               << int(OkCarattere);
    QTest::newRow("imposta pagina") << "ActionImpostaPagina" << "DialogoImpostaPagina «Imposta Pagina»"
                                    << int(SelezioneNelTesto) << int(OkPagina);
    QTest::newRow("elenchi") << "ActionElenchi" << "DialogoElenchi «Elenchi Puntati e Numerati»"
                             << int(SelezioneNelTesto) << int(OkElenchi);
    QTest::newRow("simbolo") << "ActionSimbolo" << "DialogoSimbolo «Simbolo»" << int(CursorePrimaDelCampo)
                             << int(OkSimbolo);
    QTest::newRow("proprietà tabella") << "ActionProprietaTabella" << "DialogoProprietaTabella «Proprietà della Tabella»"
                                       << int(CursoreInTabella) << int(OkProprietaTabella);
}

// The editor's dialogs change the document when confirmed: a field set in
// the dialog is what the text then has.
void TestTuttiIComandiScrivela::okNeiDialoghi()
{
    QFETCH(QString, azione);
    QFETCH(QString, dialogo);
    QFETCH(int, posizione);
    QFETCH(int, caso);
    QTextEdit *editor = m_finestra->ActiveEditor();
    QVERIFY(editor);
    QTextDocument *doc = editor->document();
    preparaCursore(posizione);
    const int tabellePrima = contaTabelle(doc);
    const QString testoPrima = doc->toPlainText();
    const int inizio = editor->textCursor().selectionStart();

    ChiusuraModali modali;
    bool confermato = false;
    modali.azioni.append({dialogo, [&](QWidget *w) {
        switch (caso) {
        case OkTabella:
            scriviNelCampo(campoDopo(w, QStringLiteral("Numero di &righe:")), QStringLiteral("3"));
            scriviNelCampo(campoDopo(w, QStringLiteral("Numero di &colonne:")), QStringLiteral("4"));
            break;
        case OkParagrafo:
            scegliNellElenco(elencoDopo(w, QStringLiteral("&Allineamento:")), QStringLiteral("Centrato"));
            break;
        case OkCarattere:
            scegliNellElenco(elencoDopo(w, QStringLiteral("S&tile:")), QStringLiteral("Grassetto"));
            break;
        case OkPagina:
            scegliNellElenco(elencoDopo(w, QStringLiteral("&Orientamento:")), QStringLiteral("Orizzontale"));
            break;
        case OkElenchi:
            scegliNellElenco(elencoDopo(w, QStringLiteral("&Tipo di elenco:")), QStringLiteral("Numeri 1. 2. 3."));
            break;
        case OkSimbolo: {
            // The euro sign, picked in the grid.
            auto *griglia = w->findChildren<QTableWidget *>().value(0);
            QVERIFY(griglia);
            const auto trovati = griglia->findItems(QStringLiteral("\u20AC"), Qt::MatchExactly);
            QCOMPARE(trovati.size(), 1);
            griglia->scrollToItem(trovati.first());
            QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {},
                              griglia->visualItemRect(trovati.first()).center());
            break;
        }
        case OkProprietaTabella:
            scriviNelCampo(campoDopo(w, QStringLiteral("Spessore del &bordo:")), QStringLiteral("3"));
            break;
        }
        confermato = true;
        PremiOk(w);
    }});
    QAction *a = m_finestra->azione(azione);
    QVERIFY(a && a->isEnabled());
    QString errore;
    QVERIFY2(EseguiComando(DescriviAzione(QStringLiteral("Scrivela"), a), [a] { a->trigger(); }, &errore),
             qPrintable(errore));
    QVERIFY2(confermato, qPrintable(dialogo + QStringLiteral(" non si è aperto")));
    QVERIFY2(modali.chiuse.isEmpty(), qPrintable(modali.chiuse.join(QStringLiteral(", "))));
    QVERIFY(m_messaggi->mostrati().isEmpty());

    QTextCursor c(doc);
    c.setPosition(inizio);
    switch (caso) {
    case OkTabella: {
        QCOMPARE(contaTabelle(doc), tabellePrima + 1);
        QTextTable *nuova = editor->textCursor().currentTable();
        QVERIFY(nuova);
        QCOMPARE(nuova->rows(), 3);
        QCOMPARE(nuova->columns(), 4);
        break;
    }
    case OkParagrafo:
        QCOMPARE(c.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        break;
    case OkCarattere:
        c.movePosition(QTextCursor::NextCharacter);
        QVERIFY(c.charFormat().fontWeight() >= QFont::Bold);
        break;
    case OkPagina:
        QCOMPARE(LeggiImpostazionePagina(doc).orientamento, QPageLayout::Landscape);
        break;
    case OkElenchi:
        QVERIFY(c.currentList());
        QCOMPARE(c.currentList()->format().style(), QTextListFormat::ListDecimal);
        break;
    case OkSimbolo:
        QCOMPARE(doc->toPlainText().count(QChar(0x20AC)), testoPrima.count(QChar(0x20AC)) + 1);
        QCOMPARE(doc->characterAt(inizio), QChar(0x20AC));
        break;
    case OkProprietaTabella:
        QVERIFY(c.currentTable() || editor->textCursor().currentTable());
        QCOMPARE(editor->textCursor().currentTable()->format().border(), 3.0);
        break;
    }
    QVERIFY(doc->isModified());
}

PRINCIPALE_DI_PROVA(argc, argv)
{
    ApplicazioneComandi app(argc, argv);
    TestTuttiIComandiScrivela prova;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&prova, argc, argv);
}

#include "tst_tutticomandi.moc"
