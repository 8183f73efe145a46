/*
 * Opens windows of the clinical record over an archive with rows in it and checks that their
 * columns and fields have room for their texts. init() fills the archive and sets the program's
 * global state, and cleanup() takes it down again after each data row, whatever the outcome.
 * colonneAllApertura() picks a window and a font size from its data table, opens the window and
 * gathers what does not fit as lines of text, so that one failure can list several defects.
 * campoCodice() brings a diagnosis code into the problem window in three ways and expects the same
 * texts, each fitting its field.
 */
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/finestre/Apertura.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "record/CollegamentiCartella.h"
#include "record/pazienti/FrmGestionePazienti.h"
#include "record/pazienti/Pazienti.h"
#include "record/problemi/FrmModificaProblemaCorrente.h"
#include "record/problemi/FrmPatologieCIM.h"
#include "record/problemi/FrmProblemiCorrenti.h"
#include "record/problemi/FrmSelezionaProblemi.h"
#include "record/problemi/PatologieCIM.h"
#include "record/esiti/FrmRichiesteAccertamenti.h"
#include "record/esiti/FrmSelezionePrestazioni.h"
#include "record/esiti/SelezionePrestazioni.h"
#include "record/visite/FrmVisite.h"
#include "AmbienteTest.h"
#include "ControlloLarghezze.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QComboBox>
#include <QLayout>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QLabel>
#include <QtTest>

namespace {
// Each value selects a branch of colonneAllApertura(), and a new one needs both a case there and a
// row in its data function.
enum class Finestra { Pazienti, ProblemiCorrenti, SelezionaProblemi, ListaCIM, Visite, Esiti, SelezionePrestazioni };
// How the problem window came to show its code.
enum class Origine { Aperto, Digitato, Selettore };

// The codes of the problems: one of the longest descriptions of the
// classification, one of the shortest, and the code letters.
const char *const kCodici[] = {"070.30", "401.9", "V70.5", "E849.0"};
} // namespace
// Lets the enum travel inside a QVariant, as addColumn() and QFETCH need. The macro has to stand
// outside the unnamed namespace, after the enum is defined.
Q_DECLARE_METATYPE(Finestra)
Q_DECLARE_METATYPE(Origine)

// The lists and the problem window of the clinical record, opened at their
// own size over a real archive with rows in them.
class TestLarghezzeCartella : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void colonneAllApertura_data();
    void colonneAllApertura();
    void campoCodice_data();
    void campoCodice();

private:
    void esegui(const QString &sql);
    static QVariant valore(const QString &sql);
    static int idCodice(const QString &codice);
    // The main window, for the windows that live in it.
    void apriPrincipale();

    std::unique_ptr<AmbienteTest> m_amb;
    // Collects the messages the windows would show; campoCodice() requires that there were none.
    std::unique_ptr<MessaggiScriptati> m_msg;
    // Stays null in the tests that open their window on its own; apriPrincipale() fills it.
    std::unique_ptr<TfrmPrincipale> m_principale;
    // The application font as init() found it: the base for the enlarged font, and what cleanup()
    // puts back.
    QFont m_carattere;
};

void TestLarghezzeCartella::init()
{
    m_carattere = QApplication::font();
    m_amb = std::make_unique<AmbienteTest>(false);
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    // A fixed day keeps whatever depends on today the same in every run. On it, the patients born
    // on 1925-01-31 and 2020-02-29 are 101 and 6 years old.
    ImpostaOrologio(QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
    IDMedicoCorrente = 1;
    // A medium, a very long and a very short name, all three with the doctor made current just
    // above. The patients' list is later expected to hold exactly these three rows.
    esegui("INSERT INTO Anagrafica (Cognome, Nome, data_nascita, ASL_codice_fiscale, IDTipoAssistenza, IDMedico, TDP) VALUES "
           "('Rossi', 'Mario', '1980-05-20', 'RSSMRA80E20H501X', 1, 1, 1),"
           " ('Della Valle Bianchi', 'Maria Antonietta Giuseppina', '1925-01-31', 'DLLMNT25A71H501Q', 1, 1, 1),"
           " ('Wu', 'Li', '2020-02-29', 'WUXLII20B69Z210W', 1, 1, 1)");
    // The patient must be in the archive before he can be made current, and the problems below are
    // his.
    QVERIFY(ImpostaPazienteCorrente(1));
    // Onset dates and states of every width; "Risolto" is never listed.
    const char *const date[] = {"2015-02-03", "NULL", "1999-12-28", "2024-11-30"};
    // One problem for each code. With i = 0 and 2 the state is 2, with i = 1 and 3 it is 3, and i
    // = 1 has a NULL date, which must go into the statement without quotes. The tests count on all
    // four being listed.
    for (int i = 0; i < 4; ++i)
        esegui(QString("INSERT INTO \"Problemi Correnti\" (IDPaziente, IDCodiceCIM, DataInsorgenza, IDStato) "
                       "VALUES (1, %1, %2, %3)")
                   .arg(idCodice(QString::fromLatin1(kCodici[i])))
                   .arg(date[i] == QLatin1String("NULL") ? QString("NULL") : QString("'%1'").arg(QLatin1String(date[i])))
                   .arg(i % 2 ? 3 : 2));
    CollegaCartellaClinica();
    TipoUtenteCorrente = tuMedico;
}

void TestLarghezzeCartella::apriPrincipale()
{
    m_principale = std::make_unique<TfrmPrincipale>();
    // The global pointer only refers to the window; m_principale owns it, and cleanup() resets
    // both.
    frmPrincipale = m_principale.get();
    m_principale->show();
    // Sizes mean little until the window is on screen. A failed wait marks the test as failed but
    // returns only from this helper, not from its caller.
    QVERIFY(QTest::qWaitForWindowExposed(m_principale.get()));
}

void TestLarghezzeCartella::cleanup()
{
    QApplication::setFont(m_carattere);
    // The main window goes first, with the windows inside it, while the archive they were opened
    // on still exists. The global pointer is cleared right after, before anything else can follow
    // it.
    m_principale.reset();
    frmPrincipale = nullptr;
    TipoUtenteCorrente = tuAmministratore;
    AnnullaRegistrazioni();
    // The selector registered by campoCodice() holds references to that function's local
    // variables, which are gone by now, so it must not outlive the test.
    RegistraSelettorePatologiaCIM({});
    RegistraSelettoreProblema({});
    ImpostaPazienteCorrente(0);
    ImpostaOrologio(QDateTime());
    m_msg.reset();
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
    IDMedicoCorrente = 0;
}

void TestLarghezzeCartella::esegui(const QString &sql)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    // QVERIFY2 returns from this helper only: after a failed statement the test is marked as
    // failed, but its caller carries on.
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + " " + sql));
}

// An error and an empty result both give an invalid QVariant, which callers read as 0 or as an
// empty string.
QVariant TestLarghezzeCartella::valore(const QString &sql)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

// Returns the key of the first matching row, or 0 if the code is not found. The code is bound as a
// value, so it needs no quoting, and rows with Liv1 or Liv2 at zero are passed over even when
// their code matches.
int TestLarghezzeCartella::idCodice(const QString &codice)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    q.prepare("SELECT ID FROM PatologieCIM WHERE Cod_CIM = ? AND Liv1 > 0 AND Liv2 > 0");
    q.addBindValue(codice);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

void TestLarghezzeCartella::colonneAllApertura_data()
{
    QTest::addColumn<Finestra>("finestra");
    // The columns that DifettiColonne is told hold long texts. The list is empty where no column
    // is treated so, and the Esiti branch, which measures its tree by itself, does not read it.
    QTest::addColumn<QList<int>>("testiLunghi");
    QTest::addColumn<bool>("caratteriGrandi");

    // Seven windows in two font sizes make fourteen rows. The font goes into the row name, so a
    // failure tells which size it happened with.
    for (const bool grandi : {false, true}) {
        const char *carattere = grandi ? "caratteri grandi" : "caratteri normali";
        QTest::addRow("Gestione Pazienti, %s", carattere)
            << Finestra::Pazienti << QList<int>{ModelloPazienti::colNominativo} << grandi;
        QTest::addRow("problemi del paziente, %s", carattere)
            << Finestra::ProblemiCorrenti << QList<int>{TModelloProblemi::ColProblema} << grandi;
        QTest::addRow("selezione di un problema, %s", carattere)
            << Finestra::SelezionaProblemi << QList<int>{TModelloProblemi::ColProblema} << grandi;
        QTest::addRow("Visite, %s", carattere) << Finestra::Visite << QList<int>{} << grandi;
        QTest::addRow("Esami, %s", carattere) << Finestra::Esiti << QList<int>{} << grandi;
        QTest::addRow("Selezione prestazioni, %s", carattere)
            << Finestra::SelezionePrestazioni << QList<int>{ModelloSelezionabili::ColDescrizione} << grandi;
        QTest::addRow("patologie ICD, pagina Lista, %s", carattere)
            << Finestra::ListaCIM << QList<int>{TModelloListaCIM::ColProblema, TModelloListaCIM::ColNote} << grandi;
    }
}

void TestLarghezzeCartella::colonneAllApertura()
{
    QFETCH(Finestra, finestra);
    QFETCH(QList<int>, testiLunghi);
    QFETCH(bool, caratteriGrandi);
    if (caratteriGrandi) {
        // The user's desktop with a larger font.
        QFont grande = m_carattere;
        // A quarter larger, so 10 points become 12.5. It is set before any window is built,
        // because the widths under test are those a window takes when it opens.
        grande.setPointSizeF(m_carattere.pointSizeF() * 1.25);
        QApplication::setFont(grande);
    }

    switch (finestra) {
    case Finestra::Pazienti: {
        // Through the main window, as the user opens it.
        apriPrincipale();
        m_principale->acGestionePazienti->trigger();
        // The cast gives null both when no such window is open and when it is of another type; the
        // check below catches either before the pointer is used.
        auto *w = qobject_cast<TfrmGestionePazienti *>(m_principale->FinestraAperta(QLatin1String(kFrmGestionePazienti)));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The row count is checked before the widths, since a list without rows would have no
        // texts that could fail to fit.
        QCOMPARE(w->modello()->rowCount(), 3);
        const QStringList difetti = DifettiColonne(w->GridPazienti, testiLunghi);
        QVERIFY2(difetti.isEmpty(), qPrintable(difetti.join('\n')));
        break;
    }
    case Finestra::ProblemiCorrenti: {
        apriPrincipale();
        m_principale->ApriProblemiCorrenti(0);
        auto *w = qobject_cast<TfrmProblemiCorrenti *>(m_principale->FinestraAperta(QLatin1String(kFrmProblemiCorrenti)));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->grProblemi->model()->rowCount(), 4);
        QStringList difetti = DifettiColonne(w->grProblemi, testiLunghi);
        QVERIFY2(difetti.isEmpty(), qPrintable(difetti.join('\n')));
        // Reloaded (a problem deleted, say), the list is measured again.
        esegui("UPDATE \"Problemi Correnti\" SET IDStato = 3");
        // The update went straight to the archive, past the data the window holds, so that data is
        // dropped before the model is reloaded.
        w->Problemi.Scarta();
        w->modello()->Ricarica();
        // Work put off to the event loop, such as a new layout, has to run before the columns are
        // measured a second time.
        QCoreApplication::processEvents();
        difetti = DifettiColonne(w->grProblemi, testiLunghi);
        QVERIFY2(difetti.isEmpty(), qPrintable(difetti.join('\n')));
        break;
    }
    case Finestra::SelezionaProblemi: {
        // This window needs no main window around it: it lives on the stack and is destroyed at
        // the end of the branch.
        TfrmSelezionaProblemi w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.grProblemi->model()->rowCount(), 4);
        const QStringList difetti = DifettiColonne(w.grProblemi, testiLunghi);
        QVERIFY2(difetti.isEmpty(), qPrintable(difetti.join('\n')));
        break;
    }
    case Finestra::Visite: {
        // The longest fitness verdicts, every measure.
        esegui("INSERT INTO Visite (IDPaziente, DataVisita, IDPeriodicitaVisita, IDIdoneita, PressioneArteriosaMin,"
               " PressioneArteriosaMax, FrequenzaCardiaca) VALUES (1, '2009-01-10', 3, 1, 80, 120, 70),"
               " (1, '2010-03-05', 4, 3, 100, 185, 120), (1, '2008-02-20', NULL, 2, 85, 130, 66)");
        apriPrincipale();
        m_principale->acVisite->trigger();
        auto *w = qobject_cast<TfrmVisite *>(m_principale->FinestraAperta(QLatin1String(kFrmVisite)));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->grVisite->rowCount(), 3);
        // The list sits in a frame of the main window's area, and it is the frame's width, not the
        // inner widget's, that the user and the area limit.
        auto *cornice = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        QVERIFY(cornice);
        QStringList difetti = DifettiColonne(w->grVisite, testiLunghi);
        // Columns that do not fit are excused only when the frame already fills the area. The
        // defects are then replaced by those of the milder check, and a scroll bar with some range
        // is required. In a narrower frame they stand, since it could have opened wider.
        if (!difetti.isEmpty() && cornice->width() >= cornice->mdiArea()->viewport()->width()) {
            // As wide as the area can hold: what does not fit scrolls.
            difetti = DifettiPosto(w->grVisite);
            QVERIFY(w->grVisite->horizontalScrollBar()->maximum() > 0);
        }
        QVERIFY2(difetti.isEmpty(), qPrintable(difetti.join('\n')));
        // Narrowed by the user, the list scrolls and stays clear of the buttons.
        cornice->resize(cornice->width() / 2, cornice->height());
        // Delivers the layout requests posted by the resize, so that the list has its new size
        // when it is measured.
        QCoreApplication::sendPostedEvents();
        difetti = DifettiPosto(w->grVisite);
        QVERIFY2(difetti.isEmpty(), qPrintable(difetti.join('\n')));
        // Half the width cannot hold all the columns, so a scroll range of zero would mean that
        // some are out of reach.
        QVERIFY(w->grVisite->horizontalScrollBar()->maximum() > 0);
        break;
    }
    case Finestra::Esiti: {
        // A service with a long description is added first, so that one of the two results below
        // puts a wide text in the tree. The other result has no execution date.
        esegui("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, IDCategoria, TipoValore) VALUES"
               " (9001, 'Visita specialistica otorinolaringoiatrica con esame audiometrico tonale', 2, 'A')");
        esegui("INSERT INTO \"Esiti Generici\" (IDPaziente, CodicePrestazione, IDRichiesta, DataEsito, DataEsecuzione)"
               " VALUES (1, 9001, 0, '2024-11-30', '2024-11-28'), (1, 18, 0, '2024-12-01', NULL)");
        apriPrincipale();
        m_principale->acRichieste->trigger();
        auto *w = qobject_cast<TfrmRichiesteAccertamenti *>(
            m_principale->FinestraAperta(QLatin1String(kFrmRichiesteAccertamenti)));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The general check comes first; the columns of this tree are then measured one by one,
        // and their defects join the same list.
        QStringList difetti = DifettiPosto(w->tvEsiti);
        // Every column as wide as its widest text, all of them in view.
        const QTreeWidget *albero = w->tvEsiti;
        int totale = 0;
        for (int c = 0; c < albero->columnCount(); ++c) {
            if (albero->isColumnHidden(c))
                continue;
            // Hidden columns are skipped before this sum, so only the visible ones count against
            // the width of the list.
            totale += albero->columnWidth(c);
            QList<const QTreeWidgetItem *> voci;
            // Takes the top-level items and their direct children; anything deeper would not be
            // measured.
            for (int g = 0; g < albero->topLevelItemCount(); ++g) {
                voci.append(albero->topLevelItem(g));
                for (int i = 0; i < albero->topLevelItem(g)->childCount(); ++i)
                    voci.append(albero->topLevelItem(g)->child(i));
            }
            for (const QTreeWidgetItem *v : voci) {
                if (v->parent() == nullptr && c > 0)
                    continue;  // a visit's date spans the row
                // The first column also gives up room to the indentation: with a text of 80 pixels
                // and an indentation of 20, it needs 100. The other columns need the width of the
                // text alone.
                const int serve = albero->fontMetrics().horizontalAdvance(v->text(c)) + (c == 0 ? albero->indentation() : 0);
                if (albero->columnWidth(c) < serve)
                    difetti << QString("colonna %1: \"%2\" chiede %3 px, ne ha %4")
                                   .arg(c).arg(v->text(c)).arg(serve).arg(albero->columnWidth(c));
            }
        }
        // Columns exactly as wide as the viewport still pass; one pixel more is a defect.
        if (totale > albero->viewport()->width())
            difetti << QString("le colonne (%1 px) escono dalla lista (%2 px)").arg(totale).arg(albero->viewport()->width());
        QVERIFY2(difetti.isEmpty(), qPrintable(difetti.join('\n')));
        break;
    }
    case Finestra::SelezionePrestazioni: {
        // The shipped catalogue by branch, and a group of its services with
        // a long name.
        esegui("INSERT INTO \"Richieste ed Accertamenti\" (IDPaziente, RichiestaFittizia, InserimentoEsiti) VALUES (1, 1, 1)");
        // The group is given key 1 explicitly, because the association below names it by that
        // number.
        esegui("INSERT INTO \"Gruppi di Prestazioni\" (IDGruppo, Descrizione, IDTipoGruppo) VALUES"
               " (1, 'Sorveglianza dei lavoratori esposti a rumore e vibrazioni', 1)");
        // The five longest descriptions of the catalogue, counted in characters, go into the
        // group, so that its list is tried with the hardest texts.
        esegui("INSERT INTO \"Associazione Gruppi Prestazioni\" (IDGruppo, CodicePrestazione)"
               " SELECT 1, CodicePrestazione FROM Prestazioni ORDER BY LENGTH(Descrizione) DESC LIMIT 5");
        // Opened from a window of the main window's area, as the visit's
        // "Aggiungi altri Esami" opens it.
        apriPrincipale();
        auto *visita = new QWidget;
        // The area's subwindow takes ownership of this widget, so it is freed with the main window
        // in cleanup().
        visita->setLayout(new QVBoxLayout);
        m_principale->areaMdi()->addSubWindow(visita)->show();
        // Works on the request inserted above, found as the greatest key. The window is on the
        // stack and so is destroyed before its parent, which lives until cleanup().
        TfrmSelezionePrestazioni w(frmDatiStile->cnCartellaClinica(),
                                   valore("SELECT MAX(IDRichiesta) FROM \"Richieste ed Accertamenti\"").toInt(), visita);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        const QRect schermo = w.screen()->availableGeometry();
        QStringList difetti, oltre;
        // Sorts the defects of one list in two: columns running past a list with long texts go to
        // oltre, the rest to difetti. Both must end up empty; keeping them apart only gives each
        // its own report.
        const auto controlla = [&](const QTableView *vista, const QList<int> &lunghi) {
            // An empty list counts as a defect, since without rows there would be nothing to
            // measure and the check would pass for no reason.
            if (vista->model()->rowCount() == 0) {
                difetti << vista->objectName() + QStringLiteral(": vuota");
                return;
            }
            // The window's width against the screen is checked once, below,
            // and so are the services' columns on this narrow screen.
            for (const QString &d : DifettiColonne(vista, lunghi)) {
                // The sorting goes by words in the messages of DifettiColonne, so a change to
                // their wording must be carried over to this line and the next test.
                if (d.contains(QStringLiteral("dello schermo")))
                    continue;
                // A list without long columns, like the branches, has no excuse for running past
                // its edge, so there the same message goes straight to difetti.
                if (lunghi.isEmpty() || !d.contains(QStringLiteral("escono dalla lista")))
                    difetti << vista->objectName() + QStringLiteral(": ") + d;
                else
                    oltre << vista->objectName() + QStringLiteral(": ") + d;
            }
        };
        controlla(w.gBranche, {});
        controlla(w.BandedTablePrest, testiLunghi);
        // The groups are on the second page, which gets its final layout only once it is shown;
        // hence the page change and the events before measuring.
        w.pcPagine->setCurrentIndex(1);
        QCoreApplication::processEvents();
        controlla(w.gGruppi, {0});
        controlla(w.cxGridDBBandedTablePrestGruppi, testiLunghi);
        QVERIFY2(difetti.isEmpty(), qPrintable(difetti.join('\n')));
        // On this 800-pixel test screen the branches and the services, side
        // by side and each whole, would not fit: the lists are one above the
        // other, and neither the window nor the services' columns run past
        // their room.
        QVERIFY2(oltre.isEmpty(), qPrintable(oltre.join('\n')));
        // The choice, still empty and narrow beside the lists, says so whole.
        const auto *vuota = w.lbSelezionati->findChild<QLabel *>(QStringLiteral("lblNessunElemento"));
        QVERIFY(vuota && vuota->isVisible());
        // Lays the text out in the label's own rectangle, with the same alignment and wrapping.
        // Text that is too wide or too high gives a rectangle that sticks out, and the check below
        // fails.
        const QRect testo = vuota->fontMetrics().boundingRect(
            vuota->contentsRect(), int(vuota->alignment()) | (vuota->wordWrap() ? Qt::TextWordWrap : 0), vuota->text());
        QVERIFY2(vuota->contentsRect().contains(testo),
                 qPrintable(QString("\"%1\" chiede %2 px, la lista ne ha %3").arg(vuota->text()).arg(testo.width()).arg(vuota->contentsRect().width())));
        // The width includes the window frame and is compared with the available part of the
        // screen, not with the whole of it.
        QVERIFY2(w.frameGeometry().width() <= schermo.width(),
                 qPrintable(QString("la finestra (%1 px) esce dallo schermo (%2 px)").arg(w.frameGeometry().width()).arg(schermo.width())));
        break;
    }
    case Finestra::ListaCIM: {
        // The classification is read through the standards connection, so this branch needs none
        // of the rows that init() inserted.
        TfrmPatologieCIM w(frmDatiStile->cnStandards());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.PageControl->setCurrentWidget(w.tsLista);
        QCoreApplication::processEvents();
        // Makes sure the classification is really loaded; a handful of rows would say little about
        // the widths.
        QVERIFY(w.GridCIM->model()->rowCount() > 2000);
        QStringList difetti = DifettiColonne(w.GridCIM, testiLunghi);
        QVERIFY2(difetti.isEmpty(), qPrintable(difetti.join('\n')));
        // A search shows fewer rows in the same columns.
        QTest::keyClicks(w.txtCerca, "epatite");
        // The search must find something, or the second measurement would have no texts to try.
        QVERIFY(w.GridCIM->model()->rowCount() > 0);
        difetti = DifettiColonne(w.GridCIM, testiLunghi);
        QVERIFY2(difetti.isEmpty(), qPrintable(difetti.join('\n')));
        // A window made wider gives the room to the descriptions, which
        // are cut, and not to the notes, empty on most rows.
        const int problema = w.GridCIM->columnWidth(TModelloListaCIM::ColProblema);
        // Both widths are noted before the resize, as the checks below compare with them.
        const int note = w.GridCIM->columnWidth(TModelloListaCIM::ColNote);
        w.resize(w.width() + 200, w.height());
        QCoreApplication::processEvents();
        QCOMPARE(w.GridCIM->columnWidth(TModelloListaCIM::ColNote), note);
        // Of the 200 pixels added, at least 150 must reach the descriptions: a column of 300 has
        // to grow to 450 or more. The remaining 50 allow for small shifts elsewhere.
        QVERIFY2(w.GridCIM->columnWidth(TModelloListaCIM::ColProblema) >= problema + 150,
                 qPrintable(QString("Problema: %1 px, prima %2").arg(w.GridCIM->columnWidth(TModelloListaCIM::ColProblema)).arg(problema)));
        break;
    }
    }
}

void TestLarghezzeCartella::campoCodice_data()
{
    QTest::addColumn<Origine>("origine");
    QTest::addColumn<QString>("codice");
    // Four codes, each arriving in three ways, make twelve rows.
    for (const char *codice : kCodici) {
        QTest::addRow("%s aperto", codice) << Origine::Aperto << QString::fromLatin1(codice);
        QTest::addRow("%s digitato", codice) << Origine::Digitato << QString::fromLatin1(codice);
        QTest::addRow("%s dal selettore", codice) << Origine::Selettore << QString::fromLatin1(codice);
    }
}

void TestLarghezzeCartella::campoCodice()
{
    QFETCH(Origine, origine);
    QFETCH(QString, codice);
    const int id = idCodice(codice);
    // Zero would mean that the code is not in the classification, and every comparison below would
    // then be against nothing.
    QVERIFY(id > 0);
    // The expected description comes from the archive rather than from a text written here, so it
    // follows the classification in use.
    const QString descrizione = valore(QString("SELECT Descrizione FROM PatologieCIM WHERE ID = %1").arg(id)).toString();

    TfrmModificaProblemaCorrente w(frmDatiStile->cnCartellaClinica());
    // Only a problem opened from the list counts as existing. This and the code's key are set
    // before show(), so that the window finds them when it opens.
    w.ProblemaEsistente = origine == Origine::Aperto;
    w.Problema.IDCodiceCIM = id;
    w.show();
    // Typing and leaving a field depend on keyboard focus, which only an active window has, so the
    // test waits for that before it touches anything.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    switch (origine) {
    case Origine::Aperto:
        break;
    case Origine::Digitato:
        QTest::keyClicks(w.BECodiceCIM, codice);
        // Typing alone must not bring up the description; it is looked up only once the field is
        // left.
        QVERIFY(w.txtDescrizioneCIM->text().isEmpty());
        // Leaving the field looks the code up.
        w.edDataInsorgenza->setFocus(Qt::TabFocusReason);
        break;
    case Origine::Selettore:
        // Stands in for the selection dialog: it fills in the key, code and description at once
        // and returns true, as for a confirmed choice. It refers to local variables, so it is
        // valid only while this function runs.
        RegistraSelettorePatologiaCIM([&](int &scelto, QString &c, QString &d) {
            scelto = id;
            c = codice;
            d = descrizione;
            return true;
        });
        QTest::mouseClick(w.btCodiceCIM, Qt::LeftButton);
        break;
    }
    // Whichever way the code came, the window must end up the same: code, description and key are
    // compared with the archive's.
    QCOMPARE(w.BECodiceCIM->text(), codice);
    QCOMPARE(w.txtDescrizioneCIM->text(), descrizione);
    QCOMPARE(w.Problema.IDCodiceCIM, id);
    // An empty string means no defect. With true the whole text has to be visible, as a code cut
    // short could be taken for another one.
    QCOMPARE(DifettoCampo(w.BECodiceCIM, true), QString());
    // A description of a hundred letters shows its beginning; a short one
    // shows whole.
    QCOMPARE(DifettoCampo(w.txtDescrizioneCIM, false), QString());
    // Below 40 characters the description is held to the stricter check as well; longer ones have
    // only to show their beginning.
    if (descrizione.size() < 40)
        QCOMPARE(DifettoCampo(w.txtDescrizioneCIM, true), QString());
    // None of the three ways may raise a message, which would be recorded here instead of stopping
    // the test.
    QVERIFY(m_msg->testi().isEmpty());
    // The window is left by its cancel handler, as saving the problem is no part of this test.
    w.btAnnullaClick();
}

QTEST_MAIN(TestLarghezzeCartella)
#include "tst_larghezze.moc"
