/*
 * Swaps the archive files under an open connection, triggers a write, then checks that it is
 * refused, that the text is the expected Italian one and that the files keep their bytes. init()
 * builds an archive with the rows the writes point to; finestre() goes through real windows,
 * routine() calls the functions directly. Both end in verificaArchiviIntatti(), which relies on
 * the digests stored by sostituisciArchivi(). Seeding must come before the swap, since a later
 * write would change a file whose digest is already taken.
 */
#include "core/archivi/Archivio.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Transazione.h"
#include "core/configurazione/Cartelle.h"
#include "core/diario/DiarioClinico.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/geografia/FrmNuovoComune.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/tabelle/FrmModificaPersTabelle.h"
#include "core/tabelle/FrmPersTabelle.h"
#include "core/utenti/Utenti.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "platform/SqliteItaliano.h"
#include "practice/aziende/Aziende.h"
#include "practice/aziende/RepartiMansioni.h"
#include "practice/fatture/ElencoFatture.h"
#include "practice/fatture/FrmModificaVoceFattura.h"
#include "record/CollegamentiCartella.h"
#include "record/anamnesi/AbitudiniDiVita.h"
#include "record/esiti/Esiti.h"
#include "record/esiti/MultimediaEsito.h"
#include "record/pazienti/Anagrafica.h"
#include "record/prestazioni/CatalogoPrestazioni.h"
#include "record/visite/FrmVisite.h"
#include "record/visite/Visite.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {
// Each of these yields two files after the swap, the one renamed aside and the copy in its place,
// so m_impronte ends up with six entries.
const TipoArchivio kArchiviSostituiti[] = {TipoArchivio::CartellaClinica, TipoArchivio::Lookups,
                                           TipoArchivio::Standards};

// A file that cannot be opened gives an empty array, which never equals a 32-byte SHA-256 digest,
// so a file that vanishes after the swap fails the comparison.
QByteArray impronta(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}
} // namespace

// Another program (a restore, a compaction) replaced the archives while this
// one had them open: every write of this program, whichever way it reaches
// the archive, is refused before it writes, and the user reads why in
// Italian, not the driver's words alone. Neither the files renamed aside
// nor those now in place take anything.
class TestArchiviSostituiti : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void finestre_data();
    void finestre();
    void routine_data();
    void routine();

private:
    // Goes through the global frmDatiStile at each call, so it is valid only between init() and
    // cleanup(). The returned QSqlDatabase is a handle on the same connection, not a second one.
    QSqlDatabase cartella() const { return frmDatiStile->cnCartellaClinica(); }
    void esegui(const QString &sql);
    // Renames each archive aside and puts a copy in its place, as a restore
    // does; remembers what both files hold.
    void sostituisciArchivi();
    // Neither the archives renamed aside nor their copies changed.
    void verificaArchiviIntatti();

    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    // Digest by file path, filled by sostituisciArchivi(). The test object is shared by all the
    // data rows, so cleanup() has to empty it.
    QHash<QString, QByteArray> m_impronte;
};

void TestArchiviSostituiti::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    ImpostaOrologio(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    CollegaCartellaClinica();
    // Patient 1, company 1, group 1 and service 90001 are the ids routine() passes later. They
    // must exist, so that a routine fails because of the swap and not for want of the row it
    // refers to.
    esegui("INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, Maschio, TDP) VALUES (1, 'Mario', 'Rossi', 1, 1)");
    esegui("INSERT INTO Visite (IDPaziente, DataVisita) VALUES (1, '2024-03-01')");
    esegui("INSERT INTO Aziende (IDAzienda, RagioneSociale) VALUES (1, 'Officine Rossi')");
    esegui("INSERT INTO Reparti (IDReparto, IDAzienda, Descrizione) VALUES (1, 1, 'Produzione')");
    esegui("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, TipoPrestazione) VALUES (90001, 'Spirometria', 'S')");
    esegui("INSERT INTO \"Gruppi di Prestazioni\" (IDGruppo, Descrizione, IDTipoGruppo) VALUES (1, 'Ingresso', 1)");
    esegui("INSERT INTO \"Diario Clinico\" (IDPaziente, Data, Descrizione, CodiceEvento, IDRecordEvento)"
           " VALUES (1, '2024-03-01', 'Visita', 1, 1)");
    // Comes after the inserts because patient 1 has to be in the archive before it can become the
    // current one.
    QVERIFY(ImpostaPazienteCorrente(1));
    // Drops whatever the preparation may have shown: finestre() expects exactly one message and
    // routine() examines every text recorded.
    m_msg->svuota();
}

void TestArchiviSostituiti::cleanup()
{
    AnnullaRegistrazioni();
    ImpostaOrologio(QDateTime());
    m_msg.reset();
    // The connections' owner goes while the environment holding its files still stands; m_amb is
    // released last. The global is then nulled so that nothing reaches the deleted object between
    // two rows.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_impronte.clear();
    m_amb.reset();
}

void TestArchiviSostituiti::esegui(const QString &sql)
{
    QSqlQuery q(cartella());
    // qFatal ends the whole program. A QVERIFY would only leave this helper, and the test would go
    // on without the row it counts on.
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

void TestArchiviSostituiti::sostituisciArchivi()
{
    for (TipoArchivio tipo : kArchiviSostituiti) {
        const QString percorso = PercorsoArchivio(CartellaArchivi(), tipo);
        const QString vecchio = percorso + QStringLiteral(".vecchio");
        // The three steps depend on their order. QFile::rename does not overwrite, so the original
        // has to leave its path before the copy can take it, and the copy must be made while the
        // original is still there. The copy has the same bytes, so the swap cannot be noticed from
        // the content alone.
        QVERIFY(QFile::copy(percorso, percorso + QStringLiteral(".copia")));
        QVERIFY(QFile::rename(percorso, vecchio));
        QVERIFY(QFile::rename(percorso + QStringLiteral(".copia"), percorso));
        for (const QString &f : {percorso, vecchio})
            m_impronte.insert(f, impronta(f));
    }
    // Makes sure the program has noticed the swap before any write is tried; otherwise a later
    // refusal could have another cause.
    QVERIFY(frmDatiStile->ArchiviSostituiti());
}

void TestArchiviSostituiti::verificaArchiviIntatti()
{
    for (auto i = m_impronte.cbegin(); i != m_impronte.cend(); ++i)
        QVERIFY2(impronta(i.key()) == i.value(), qPrintable(i.key()));
}

// What the user does in the windows the trial found answering in English.
void TestArchiviSostituiti::finestre_data()
{
    // Selects the branch in finestre(). The values without a branch of their own, "Sport" and
    // "Voci personali in fattura", are also the exact text of the entry looked up in lbTabelle.
    QTest::addColumn<QString>("finestra");
    QTest::addColumn<QString>("frase");  // the Italian sentence the message opens with
    QTest::newRow("chiusura dell'elenco visite") << "visite" << "Impossibile aggiornare il diario clinico.";
    QTest::newRow("voce personale in fattura") << "fattura" << "Impossibile inserire la voce nelle Voci personali:";
    QTest::newRow("nuovo comune") << "comune" << "Impossibile inserire il nuovo Comune nell'archivio:";
    QTest::newRow("voce di una lista, tabelle di supporto") << "Sport" << "Impossibile salvare la voce:";
    QTest::newRow("voce di una lista, archivio dei pazienti") << "Voci personali in fattura"
                                                             << "Impossibile salvare la voce:";
}

// Each branch opens its window on the good archives, swaps them, and only then acts as the user
// would. The checks on the message and on the files are common to all branches and follow the
// chain.
void TestArchiviSostituiti::finestre()
{
    QFETCH(QString, finestra);
    QFETCH(QString, frase);
    QMdiArea mdi;
    mdi.resize(900, 600);
    mdi.show();
    if (finestra == QLatin1String("visite")) {
        auto *lista = new TfrmVisite;
        QMdiSubWindow *sub = mdi.addSubWindow(lista);
        // With this attribute the close deletes the subwindow together with the list inside it, so
        // lista must not be used after the click on btConferma.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        sostituisciArchivi();
        lista->btConferma->click();
        // The list closes although the diary could not be updated: the refusal is reported but
        // does not keep the user in the window.
        QCOMPARE(mdi.subWindowList().size(), 0);
    } else if (finestra == QLatin1String("fattura")) {
        TfrmModificaVoceFattura f;
        f.show();
        sostituisciArchivi();
        f.rbVoceLibera->click();
        QTest::keyClicks(f.beDescrizione, QStringLiteral("Corso di formazione"));
        QTest::keyClicks(f.ceImporto, QStringLiteral("40"));
        // This tick is what makes the confirmation write to the Voci personali as well, the write
        // whose refusal is expected here.
        f.cbInserisciInPersonali->setChecked(true);
        QTest::mouseClick(f.btConferma, Qt::LeftButton);
    } else if (finestra == QLatin1String("comune")) {
        TfrmNuovoComune f(*frmDatiStile);
        f.show();
        sostituisciArchivi();
        QTest::keyClicks(f.txtNomeComune, QStringLiteral("Borgo Fantasma"));
        QTest::mouseClick(f.btConferma, Qt::LeftButton);
        // The flag has to stay false, or the caller would take the Comune as added.
        QVERIFY(!f.Confermato);
    } else {
        TfrmPersTabelle f(*frmDatiStile, true);
        f.show();
        const auto voci = f.lbTabelle->findItems(finestra, Qt::MatchExactly);
        QCOMPARE(voci.size(), 1);
        f.lbTabelle->setCurrentItem(voci.first());
        const int righe = f.TabValori.righe();
        sostituisciArchivi();
        bool apertoDopo = false;
        // Registered before the click on btNuovo because that click opens a modal dialog and
        // returns only once it is closed; the steps inside run while it is open.
        QuandoModale([&](QWidget *w) {
            auto *dlg = qobject_cast<TfrmModificaPersTabelle *>(w);
            QVERIFY(dlg);
            QTest::keyClicks(dlg->txtCampo[0], QStringLiteral("Canottaggio"));
            // The second field depends on the list chosen: its pointer may be null or the field
            // hidden, and it is filled only when it is there to be used.
            if (dlg->txtCampo[1] && dlg->txtCampo[1]->isVisible())
                QTest::keyClicks(dlg->txtCampo[1], QStringLiteral("35"));
            QTest::mouseClick(dlg->btConferma, Qt::LeftButton);
            // Read before cancelling, since afterwards the dialog is closed in either case. The
            // cancel itself is needed to end the modal loop when the refusal has left the dialog
            // open.
            apertoDopo = dlg->isVisible();
            if (apertoDopo)
                QTest::mouseClick(dlg->btAnnulla, Qt::LeftButton);
        });
        QTest::mouseClick(f.btNuovo, Qt::LeftButton);
        // What was typed stays in the dialog until the user gives it up.
        QVERIFY(apertoDopo);
        QCOMPARE(f.TabValori.righe(), righe);
    }
    QCOMPARE(m_msg->mostrati().size(), 1);
    const QString testo = m_msg->mostrati().first().testo;
    // For example "Impossibile salvare la voce:", a line break, then the common text about
    // replaced archives. Only the start is compared, so the driver's words may follow below.
    QVERIFY2(testo.startsWith(frase + QLatin1Char('\n') + TestoArchiviSostituiti()), qPrintable(testo));
    QCOMPARE(m_msg->mostrati().first().tipo, mtError);
    verificaArchiviIntatti();
}

// The routines every other window writes through, each on its own.
void TestArchiviSostituiti::routine_data()
{
    // The row's name doubles as its value, and routine() compares it literally: a name added here
    // needs a branch there, or the test ends in QFAIL.
    QTest::addColumn<QString>("routine");
    for (const char *r : {"nuova visita", "data dell'ultima visita", "nuovo paziente", "nuovo stato di nascita",
                          "nuova azienda", "nuovo reparto", "nuova mansione", "numero di un elemento multimediale",
                          "richiesta di esami", "nuovo gruppo di prestazioni", "prestazione aggiunta a un gruppo",
                          "voce personale in fattura", "appuntamenti del paziente", "amministratore predefinito",
                          "riga delle abitudini di vita", "evento del diario"})
        QTest::newRow(r) << QString::fromUtf8(r);
}

void TestArchiviSostituiti::routine()
{
    QFETCH(QString, routine);
    // With the table empty, opening the life habits of patient 1 has to create the row, and that
    // is the write to be refused.
    esegui("DELETE FROM AnamnesiAbitudiniDiVita");
    sostituisciArchivi();
    const QSqlDatabase db = cartella();
    QString errore;
    // Starts as true so that a branch which failed to store its result would be caught by the
    // check after the chain.
    bool scritto = true;
    int id = 0;
    qint64 id64 = 0;
    // Adapts the catalogue functions, which return an EsitoCatalogo, to the errore and bool pair
    // used by the other branches.
    const auto catalogo = [&](const EsitoCatalogo &e) {
        errore = e.messaggio;
        return e.riuscito();
    };
    // Functions that return a number instead of a bool count as having written when it is greater
    // than zero.
    if (routine == QLatin1String("nuova visita"))
        scritto = NuovaVisita(db, 1, Oggi(), &id64, &errore);
    else if (routine == QLatin1String("data dell'ultima visita"))
        scritto = AggiornaDatiVisite(db, 1, &errore);
    else if (routine == QLatin1String("nuovo paziente"))
        scritto = CreaPaziente(db, 1, Oggi(), &id, &errore);
    else if (routine == QLatin1String("nuovo stato di nascita"))
        scritto = AggiungiStato(frmDatiStile->cnStandards(), QStringLiteral("Atlantide"), &id, &errore);
    else if (routine == QLatin1String("nuova azienda"))
        scritto = CreaAzienda(db, &id, &errore);
    else if (routine == QLatin1String("nuovo reparto"))
        scritto = NuovoReparto(db, 1, &id, &errore);
    else if (routine == QLatin1String("nuova mansione"))
        scritto = NuovaMansione(db, 1, &id, &errore);
    else if (routine == QLatin1String("numero di un elemento multimediale"))
        scritto = RiservaIDEsitoMM(db, &errore) > 0;
    else if (routine == QLatin1String("richiesta di esami"))
        scritto = CreaRichiestaFittizia(db, 1, &id64, &errore);
    else if (routine == QLatin1String("nuovo gruppo di prestazioni"))
        scritto = catalogo(NuovoGruppo(db));
    else if (routine == QLatin1String("prestazione aggiunta a un gruppo"))
        scritto = catalogo(AggiungiMembro(db, 1, 90001));
    else if (routine == QLatin1String("voce personale in fattura"))
        scritto = AggiungiVocePersonale(db, QStringLiteral("Relazione"), 1200000, &errore) > 0;
    else if (routine == QLatin1String("appuntamenti del paziente"))
        scritto = CancellaAppuntamentiPaziente(1, &errore);
    else if (routine == QLatin1String("amministratore predefinito"))
        scritto = CreaAmministratorePredefinito(db, &errore);
    else if (routine == QLatin1String("riga delle abitudini di vita")) {
        TAbitudiniDiVita abitudini;
        scritto = abitudini.Apri(db, 1, &errore);
    } else if (routine == QLatin1String("evento del diario")) {
        // Takes no connection and reports through a struct; its message box is collected from
        // m_msg further down.
        const EsitoDiario e = CancellaEventoDiario(1, 1, ceVisita);
        scritto = e.riuscito;
        errore = e.errore;
    } else {
        QFAIL(qPrintable(routine));
    }
    QVERIFY(!scritto);
    // The diary's own box has told the user already; the routines return
    // the text their window shows.
    QStringList testi = m_msg->testi();
    if (!errore.isEmpty())
        testi << errore;
    // A refusal that neither shows nor returns a text is a failure too.
    QVERIFY(!testi.isEmpty());
    // Only the first line must be free of the driver's words: "attempt to write a readonly
    // database" is accepted below the Italian text but not in its place.
    for (const QString &t : std::as_const(testi))
        QVERIFY2(t.contains(TestoArchiviSostituiti()) && !t.section(QLatin1Char('\n'), 0, 0).contains(QLatin1String("database")),
                 qPrintable(t));
    verificaArchiviIntatti();
}

// The windows need a full QApplication, which this macro creates.
QTEST_MAIN(TestArchiviSostituiti)
#include "tst_archivisostituiti.moc"
