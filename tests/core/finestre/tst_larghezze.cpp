#include "core/archivi/DatiStile.h"
#include "core/archivi/OsservatoreArchivio.h"
#include "record/pazienti/FrmGestionePazienti.h"
#include "core/avvio/Globali.h"
#include "core/finestre/FrmSelezioneSemplice.h"
#include "core/finestre/Larghezze.h"
#include "core/tabelle/FrmPersTabelle.h"
#include "core/tabelle/PersTabelle.h"
#include "core/utenti/FrmDatiMedico.h"
#include "core/utenti/FrmGestioneUtenti.h"
#include "core/utenti/ModelloUtenti.h"
#include "core/utenti/Password.h"
#include "practice/aziende/Aziende.h"
#include "practice/aziende/FrmAziende.h"
#include "platform/Messaggi.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"
#include "ControlloLarghezze.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlError>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

namespace {
enum class FinestraMisurata { Utenti, PersTabelle, DatiMedico, SelezioneSemplice };
enum class ElencoRiletto { Pazienti, Aziende };

// An entry as long as a user would write one, cut to what the field takes.
const QString kVoceLunga = QStringLiteral("Reazione cutanea ritardata da contatto");
const QString kSpecializzazioneLunga = QStringLiteral("Specializzazione in medicina del lavoro e igiene industriale");
const QString kPrestazioneLunga = QStringLiteral("Visita di idoneità alla mansione specifica con accertamenti");
} // namespace
Q_DECLARE_METATYPE(FinestraMisurata)
Q_DECLARE_METATYPE(ElencoRiletto)

// The lists of the core windows, opened at their own size over a real
// archive with rows in them: every column shows its header and its rows.
class TestLarghezze : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void colonneAllApertura_data();
    void colonneAllApertura();
    void seguonoLeRighe();
    void primeRigheDopoLApertura();
    void righeDaUnAltraPostazione_data();
    void righeDaUnAltraPostazione();
    void spazioAiTestiTagliati();
    void larghezzaCampo_data();
    void larghezzaCampo();

private:
    void esegui(const QSqlDatabase &db, const QString &sql);
    static void mostra(QWidget &finestra);
    // The user's desktop with a larger font, as on a high-resolution screen
    // or for tired eyes; cleanup() restores it.
    void ingrandisciCaratteri();

    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    QFont m_carattere;
};

void TestLarghezze::initTestCase()
{
    // The windows only add rows, so one archive serves every case.
    m_carattere = QApplication::font();
    m_amb = std::make_unique<AmbienteTest>(false);
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    q.prepare("INSERT INTO Medici (IDMedico, UserName, Password, TipoUtente, Nome, Cognome) VALUES (?, ?, ?, ?, 'Anna', 'Verdi')");
    const QList<std::tuple<int, QString, int>> utenti{{1, "Capo Studio", 0}, {2, "Rossi01", 1}, {3, "Bianchi1", 2}};
    for (const auto &[id, nome, tipo] : utenti) {
        q.addBindValue(id);
        q.addBindValue(nome);
        q.addBindValue(HashPassword("password1"));
        q.addBindValue(tipo);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    TipoUtenteCorrente = tuAmministratore;
    IDMedicoCorrente = 2;
}

void TestLarghezze::ingrandisciCaratteri()
{
    QFont grande = m_carattere;
    grande.setPointSizeF(m_carattere.pointSizeF() * 1.25);
    QApplication::setFont(grande);
}

void TestLarghezze::cleanup()
{
    QApplication::setFont(m_carattere);
}

void TestLarghezze::cleanupTestCase()
{
    m_msg.reset();
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
    IDMedicoCorrente = 1;
}

void TestLarghezze::esegui(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + " " + sql));
}

void TestLarghezze::mostra(QWidget &finestra)
{
    finestra.show();
    QVERIFY(QTest::qWaitForWindowExposed(&finestra));
}

void TestLarghezze::colonneAllApertura_data()
{
    QTest::addColumn<FinestraMisurata>("finestra");
    QTest::addColumn<QString>("lista");        // the lookup list, by its caption
    QTest::addColumn<QList<int>>("testiLunghi");
    QTest::addColumn<bool>("caratteriGrandi");

    for (const bool grandi : {false, true}) {
        const char *carattere = grandi ? "caratteri grandi" : "caratteri normali";
        QTest::addRow("Gestione Utenti, %s", carattere) << FinestraMisurata::Utenti << QString() << QList<int>{} << grandi;
        for (const TInfoTabella &t : CreaElencoTabelle(false)) {
            // Texts that may run to hundreds of letters show their start.
            QList<int> lunghi;
            for (int c = 0; c < t.NumeroCampi; ++c)
                if (!t.Campi[c].CheckBox && !t.Campi[c].Importo && t.Campi[c].LunghezzaMassima > 50)
                    lunghi << c;
            QTest::addRow("Personalizzazione Tabelle: %s, %s", qPrintable(t.Descrizione), carattere)
                << FinestraMisurata::PersTabelle << t.Descrizione << lunghi << grandi;
        }
        // The physician's form is wider than the test screen with larger
        // letters, whatever its list.
        if (!grandi)
            QTest::addRow("Dati del Medico: specializzazioni, %s", carattere)
                << FinestraMisurata::DatiMedico << QString() << QList<int>{TfrmDatiMedico::ColonnaDescrizione} << grandi;
        QTest::addRow("Seleziona, con la seconda colonna, %s", carattere)
            << FinestraMisurata::SelezioneSemplice << QString() << QList<int>{TfrmSelezioneSemplice::BandedTableDescrizione}
            << grandi;
    }
}

void TestLarghezze::colonneAllApertura()
{
    QFETCH(FinestraMisurata, finestra);
    QFETCH(QString, lista);
    QFETCH(QList<int>, testiLunghi);
    QFETCH(bool, caratteriGrandi);
    if (caratteriGrandi)
        ingrandisciCaratteri();
    QSqlDatabase archivio = frmDatiStile->cnCartellaClinica();

    switch (finestra) {
    case FinestraMisurata::Utenti: {
        TfrmGestioneUtenti w(*frmDatiStile);
        mostra(w);
        QCOMPARE(w.grUtenti->model()->index(0, 1).data().toString(), QStringLiteral("Amministratore"));
        const QStringList difetti = DifettiColonne(w.grUtenti);
        QVERIFY2(difetti.isEmpty(), qPrintable(difetti.join('\n')));
        break;
    }
    case FinestraMisurata::PersTabelle: {
        // One entry as long as the list takes (within reason) beside the
        // seed rows, written as the window writes it.
        const QList<TInfoTabella> elenco = CreaElencoTabelle(false);
        const auto trovata = std::find_if(elenco.cbegin(), elenco.cend(),
                                          [&](const TInfoTabella &t) { return t.Descrizione == lista; });
        QVERIFY(trovata != elenco.cend());
        QVariantList immessi;
        for (int c = 0; c < trovata->NumeroCampi; ++c) {
            const TInfoCampo &campo = trovata->Campi[c];
            if (campo.CheckBox)
                immessi << true;
            else if (campo.Importo)
                immessi << QStringLiteral("1.234,50");
            else
                immessi << kVoceLunga.left(campo.LunghezzaMassima).trimmed();
        }
        QVariantList valori;
        QVERIFY(ControllaCampi(*trovata, immessi, valori).riuscito());
        TTabValori righe;
        righe.Imposta(*trovata, trovata->Lookups ? frmDatiStile->cnLookups() : archivio);
        QVERIFY(righe.Apri());
        const EsitoTabella esito = righe.Aggiungi(valori);
        QVERIFY2(esito.riuscito(), qPrintable(esito.messaggio));

        TfrmPersTabelle w(*frmDatiStile, false);
        mostra(w);
        w.lbTabelle->setCurrentRow(int(std::distance(elenco.cbegin(), trovata)));
        QCOMPARE(w.TabellaCorrente().Descrizione, lista);
        QVERIFY(w.Griglia->model()->rowCount() >= 1);
        const QStringList difetti = DifettiColonne(w.Griglia, testiLunghi) + DifettiVoci(w.lbTabelle);
        QVERIFY2(difetti.isEmpty(), qPrintable(difetti.join('\n')));
        break;
    }
    case FinestraMisurata::DatiMedico: {
        esegui(archivio, "INSERT INTO MediciSpecializzazione (IDMedico, Data, Descrizione) VALUES "
                         "(2, '2001-03-10', '" + kSpecializzazioneLunga + "'), (2, '2005-11-02', 'Igiene'), "
                         "(2, NULL, 'Tossicologia')");
        TfrmDatiMedico w(*frmDatiStile);
        mostra(w);
        QCOMPARE(w.grdSpecializzazioni->model()->rowCount(), 3);
        const QStringList difetti = DifettiColonne(w.grdSpecializzazioni, testiLunghi);
        QVERIFY2(difetti.isEmpty(), qPrintable(difetti.join('\n')));
        // The date's editor, in its cell, shows a date whole.
        const QModelIndex data = w.grdSpecializzazioni->model()->index(0, TfrmDatiMedico::ColonnaData);
        w.grdSpecializzazioni->setCurrentIndex(data);
        w.grdSpecializzazioni->edit(data);
        auto *editor = w.grdSpecializzazioni->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->text(), QStringLiteral("02/11/2005"));
        QCOMPARE(DifettoCampo(editor, true), QString());
        break;
    }
    case FinestraMisurata::SelezioneSemplice: {
        // A table of its own: the lookup lists' rows stay as their cases
        // left them.
        esegui(archivio, "CREATE TABLE IF NOT EXISTS \"Tariffe Prova\" (ID INTEGER PRIMARY KEY, Descrizione TEXT,"
                         " Tariffa INTEGER)");
        esegui(archivio, "INSERT OR REPLACE INTO \"Tariffe Prova\" VALUES (1, 'Visita', 450000), "
                         "(2, '" + kPrestazioneLunga + "', 12345000000), (3, 'Audiometria', 255000)");
        TfrmSelezioneSemplice w;
        w.Connessione = archivio;
        w.Tabella = QStringLiteral("[Tariffe Prova]");
        w.CampoID = QStringLiteral("ID");
        w.CampoDescrizione = QStringLiteral("Descrizione");
        w.TitoloColonna = QStringLiteral("Prestazione");
        w.CampoAltro = QStringLiteral("Tariffa");
        w.TitoloColonnaAltro = QStringLiteral("Tariffa in euro");
        w.FormatoAltro = [](const QVariant &v) { return TestoImporto(v.toLongLong()); };
        w.ImpostaCaratteristiche();
        mostra(w);
        QCOMPARE(w.righe(), 3);
        const QStringList difetti = DifettiColonne(w.BandedTable, testiLunghi);
        QVERIFY2(difetti.isEmpty(), qPrintable(difetti.join('\n')));
        break;
    }
    }
}

void TestLarghezze::seguonoLeRighe()
{
    // A name wider than any the window opened with, added while it is open.
    TfrmGestioneUtenti w(*frmDatiStile);
    mostra(w);
    Utente nuovo;
    nuovo.UserName = QStringLiteral("Amministrazione Poliambulatorio");
    nuovo.TipoUtente = tuSegretaria;
    w.modello()->Aggiungi(nuovo);
    // The window takes the room the list now asks for.
    QCoreApplication::processEvents();
    const QStringList difetti = DifettiColonne(w.grUtenti);
    QVERIFY2(difetti.isEmpty(), qPrintable(difetti.join('\n')));
}

// The patient list opens on an archive without patients; the first worker
// is registered on another workstation. When he appears, the columns fit
// him: his name and tax code are not cut to the width of their headers.
void TestLarghezze::primeRigheDopoLApertura()
{
    TfrmGestionePazienti f;
    mostra(f);
    QCOMPARE(f.modello()->rowCount(), 0);
    OsservatoreArchivio::istanza().controlla();
    {
        AltraPostazione altra(frmDatiStile->cnCartellaClinica());
        QVERIFY2(altra.esegui("INSERT INTO Anagrafica (Nome, Cognome, ChiaveCognome, Maschio, TDP, IDMedico,"
                              " ASL_codice_fiscale, data_nascita) VALUES ('Marcantonio', 'Verdi Bartolomei',"
                              " 'verdi bartolomei', 1, 1, 2, 'VRDMRC82D12H501X', '1982-04-12')"),
                 qPrintable(altra.errore()));
    }
    OsservatoreArchivio::istanza().controlla();
    QCOMPARE(f.modello()->rowCount(), 1);
    QCoreApplication::processEvents();
    const QStringList difetti = DifettiColonne(f.GridPazienti);
    QVERIFY2(difetti.isEmpty(), qPrintable(difetti.join('\n')));
}

void TestLarghezze::righeDaUnAltraPostazione_data()
{
    QTest::addColumn<ElencoRiletto>("elenco");
    QTest::addColumn<QString>("primaRiga");         // written before the list opens
    QTest::addColumn<QStringList>("altraPostazione");  // written while it is open
    QTest::addColumn<int>("colonna");               // its texts must show whole
    QTest::addColumn<QStringList>("testi");
    // A worker not yet given his tax code; the secretary then gives it
    // and registers another.
    QTest::newRow("pazienti: codici fiscali")
        << ElencoRiletto::Pazienti
        << "INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, ChiaveCognome, ChiaveNome, Maschio, TDP, IDMedico)"
           " VALUES (1, 'Ugo', 'Re', 're', 'ugo', 1, 1, 2)"
        << QStringList{"UPDATE Anagrafica SET ASL_codice_fiscale = 'REXUGO80A01H501W', ChiaveCodiceFiscale ="
                       " 'rexugo80a01h501w' WHERE IDPaziente = 1",
                       "INSERT INTO Anagrafica (Nome, Cognome, ChiaveCognome, ChiaveNome, Maschio, TDP, IDMedico,"
                       " ASL_codice_fiscale, ChiaveCodiceFiscale) VALUES ('Paola', 'Bianchi', 'bianchi', 'paola', 0, 1,"
                       " 2, 'BNCPLA79S41F205W', 'bncpla79s41f205w')"}
        << int(ModelloPazienti::colCodiceFiscale) << QStringList{"REXUGO80A01H501W", "BNCPLA79S41F205W"};
    // A company with a short address; another with a longer one and a long
    // name comes, and the first one's address is completed.
    QTest::newRow("aziende: indirizzi")
        << ElencoRiletto::Aziende
        << "INSERT INTO Aziende (IDAzienda, RagioneSociale, ChiaveRagioneSociale, IndirizzoSede) VALUES (1, 'Edil Po',"
           " 'edil po', 'Via Po')"
        << QStringList{"INSERT INTO Aziende (RagioneSociale, ChiaveRagioneSociale, IndirizzoSede) VALUES ("
                       "'Officine Meccaniche Bergamasche Riunite', 'officine meccaniche bergamasche riunite',"
                       " 'Via del Lavoro, 14')",
                       "UPDATE Aziende SET IndirizzoSede = 'Via della Repubblica, 120' WHERE IDAzienda = 1"}
        << int(ModelloAziende::colIndirizzoSede) << QStringList{"Via del Lavoro, 14", "Via della Repubblica, 120"};
}

// A list open while another workstation fills it: once its rows arrive
// through the archive's observer, its columns fit them, as when it opens on
// them, whatever rows it was sized on before.
void TestLarghezze::righeDaUnAltraPostazione()
{
    QFETCH(ElencoRiletto, elenco);
    QFETCH(QString, primaRiga);
    QFETCH(QStringList, altraPostazione);
    QFETCH(int, colonna);
    QFETCH(QStringList, testi);
    QSqlDatabase archivio = frmDatiStile->cnCartellaClinica();
    // The list holds only the rows of this case.
    esegui(archivio, "DELETE FROM Anagrafica");
    esegui(archivio, "DELETE FROM Aziende");
    esegui(archivio, primaRiga);

    std::unique_ptr<QWidget> finestra;
    QTableView *vista = nullptr;
    if (elenco == ElencoRiletto::Pazienti) {
        auto *f = new TfrmGestionePazienti;
        finestra.reset(f);
        vista = f->GridPazienti;
    } else {
        auto *f = new TfrmAziende;
        finestra.reset(f);
        vista = f->GridAziende;
    }
    mostra(*finestra);
    QCOMPARE(vista->model()->rowCount(), 1);
    const int prima = vista->columnWidth(colonna);
    OsservatoreArchivio::istanza().controlla();
    {
        AltraPostazione altra(archivio);
        for (const QString &sql : altraPostazione)
            QVERIFY2(altra.esegui(sql), qPrintable(altra.errore()));
    }
    OsservatoreArchivio::istanza().controlla();
    QCOMPARE(vista->model()->rowCount(), 2);
    QCoreApplication::processEvents();
    const QFontMetrics metriche = vista->fontMetrics();
    for (const QString &testo : testi) {
        int riga = -1;
        for (int r = 0; r < vista->model()->rowCount(); ++r)
            if (vista->model()->index(r, colonna).data().toString() == testo)
                riga = r;
        QVERIFY2(riga >= 0, qPrintable(testo));
        // The text and the cell's margins.
        QVERIFY(LarghezzaCella(vista, testo) > metriche.horizontalAdvance(testo));
        QVERIFY2(vista->columnWidth(colonna) >= LarghezzaCella(vista, testo),
                 qPrintable(QString("%1: %2 px per %3 px di testo (prima %4 px)")
                                .arg(testo)
                                .arg(vista->columnWidth(colonna))
                                .arg(metriche.horizontalAdvance(testo))
                                .arg(prima)));
    }
    const QStringList difetti = DifettiColonne(vista, {ModelloAziende::colRagioneSociale});
    QVERIFY2(difetti.isEmpty(), qPrintable(difetti.join('\n')));
}

// A company with a short name and a long address: the address shows its
// start in a window of the list's own width. Widened, the window gives its
// room to the address until it is whole, and only then to the name; an
// address the user has sized himself keeps his width.
void TestLarghezze::spazioAiTestiTagliati()
{
    QWidget finestra;
    auto *vista = new QTableView(&finestra);
    auto *layout = new QVBoxLayout(&finestra);
    layout->addWidget(vista);
    QStandardItemModel modello(0, 3);
    modello.setHorizontalHeaderLabels({"Azienda", "Indirizzo", "CAP"});
    const QString indirizzo = QStringLiteral("Via dell'Industria e dell'Artigianato, zona artigianale Est, lotto 14");
    modello.appendRow({new QStandardItem("Edil Po"), new QStandardItem(indirizzo), new QStandardItem("24126")});
    vista->setModel(&modello);
    ColonnaAdattata azienda;
    azienda.colonna = 0;
    azienda.elastica = true;
    azienda.caratteriMassimi = 40;
    ColonnaAdattata via;
    via.colonna = 1;
    via.caratteriMassimi = 30;
    AdattaColonne(vista, {azienda, via});
    mostra(finestra);
    finestra.resize(finestra.minimumSizeHint().width(), 300);
    QCoreApplication::processEvents();

    QHeaderView *intestazione = vista->horizontalHeader();
    const int nome = intestazione->sectionSize(0);
    const int tagliato = intestazione->sectionSize(1);
    const int cap = intestazione->sectionSize(2);
    const int intero = LarghezzaCella(vista, indirizzo);
    QVERIFY2(tagliato < intero - 120, qPrintable(QString("%1 px su %2").arg(tagliato).arg(intero)));

    const auto allarga = [&](int di) {
        finestra.resize(finestra.width() + di, finestra.height());
        QCoreApplication::processEvents();
        QCOMPARE(intestazione->length(), vista->viewport()->width());
        QCOMPARE(intestazione->sectionSize(2), cap);
    };
    allarga(100);
    QCOMPARE(intestazione->sectionSize(1), tagliato + 100);
    QCOMPARE(intestazione->sectionSize(0), nome);
    allarga(intero);
    QCOMPARE(intestazione->sectionSize(1), intero);
    QVERIFY(intestazione->sectionSize(0) > nome);

    intestazione->resizeSection(1, tagliato - 40);
    allarga(50);
    QCOMPARE(intestazione->sectionSize(1), tagliato - 40);
}

void TestLarghezze::larghezzaCampo_data()
{
    QTest::addColumn<QString>("testo");
    QTest::newRow("codice") << QStringLiteral("V70.5");
    QTest::newRow("lettere larghe") << QStringLiteral("WWWWWWWWWW");
    QTest::newRow("frase") << QStringLiteral("Visita medica generale");
}

void TestLarghezze::larghezzaCampo()
{
    QFETCH(QString, testo);
    QWidget finestra;
    auto *campo = new QLineEdit(&finestra);
    campo->setText(testo);
    campo->setFixedWidth(LarghezzaCampo(campo, testo));
    mostra(finestra);
    QCOMPARE(DifettoCampo(campo, true), QString());
    // A little narrower and the text scrolls.
    campo->setFixedWidth(LarghezzaCampo(campo, testo) - 2);
    QVERIFY(!DifettoCampo(campo, true).isEmpty());
}

QTEST_MAIN(TestLarghezze)
#include "tst_larghezze.moc"
