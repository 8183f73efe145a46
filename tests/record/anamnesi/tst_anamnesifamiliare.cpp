/*
 * Drives the family history window: a grid of diseases by relatives and a page for the two
 * parents. Opening it writes the patient's rows, so a test's starting point in the archive is
 * "-|11" and not emptiness. Tests open the window with apri(), tick relatives with spunta() and
 * compare archivio() before and after a save, a refusal or a closing. Others look at the size, the
 * vertical captions and the refreshing of lists. Questions get their answers from m_msg, queued
 * before the action that asks.
 */
#include "core/archivi/DatiStile.h"
#include "core/finestre/Apertura.h"
#include "core/avvio/Globali.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/Messaggi.h"
#include "record/CollegamentiCartella.h"
#include "record/anamnesi/FrmAnamnesiFamiliare.h"
#include "record/anamnesi/IntestazioneVerticale.h"
#include "AltraPostazione.h"
#include "AmbienteAnamnesi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QGroupBox>
#include <QLabel>
#include <QtTest>

namespace {

// The list as the window of the lists edits it (the education levels are
// offered in the other edition only, but both have them).
TInfoTabella lista(const QString &nome)
{
    // Tries the occupational edition first and then the other; the first list with that name is
    // returned, or an empty description if neither has it.
    for (bool occupazionale : {true, false})
        for (const TInfoTabella &info : CreaElencoTabelle(occupazionale))
            if (info.NomeTabella() == nome)
                return info;
    return TInfoTabella();
}
} // namespace

class TestAnamnesiFamiliare : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void creazioneAllApertura();
    void patologiaAggiuntaDopo();
    void confermaInUnaTransazione();
    void confermaRifiutataSenzaScrivere();
    void modificataAltrove();
    void annullaONoNonScrivono_data();
    void annullaONoNonScrivono();
    void cancelMantieneRigheESelezione();
    void cambioPaziente();
    void altezza_data();
    void altezza();
    void intestazioniVerticali();
    void nonniDistinti();
    void didascalieGenitori();
    void tendineAggiornate();

private:
    QVariant valore(const QString &sql) { return m_arch.valoreSeEsiste(sql); }
    void esegui(const QString &sql) { m_arch.esegui(sql); }
    TfrmAnamnesiFamiliare *apri();
    // Clicks the tick of a relative (position in Parenti()) in a grid row.
    void spunta(TfrmAnamnesiFamiliare *finestra, int riga, int parente);
    // Patient 1's rows: the parents' weight and living flags, then the
    // diseases with the relatives ticked ("1:Madre+Figli").
    QString archivio();

    AmbienteAnamnesi m_arch;
    // Borrowed from m_arch, so it is fetched after the archive is opened and dropped before it is
    // closed.
    MessaggiScriptati *m_msg = nullptr;
};

void TestAnamnesiFamiliare::init()
{
    QString errore;
    QVERIFY2(m_arch.apri(&errore), qPrintable(errore));
    m_msg = m_arch.messaggi();
    esegui("INSERT INTO Anagrafica (Nome, Cognome, Maschio, data_nascita, TDP) VALUES "
           "('Mario', 'Rossi', 1, '1980-05-20', 1), ('Anna', 'Bianchi', 0, '1990-01-01', 1)");
    QVERIFY(ImpostaPazienteCorrente(1));
    m_arch.mdi(1000, 700);
}

void TestAnamnesiFamiliare::cleanup()
{
    m_msg = nullptr;
    m_arch.chiudi();
    // Removes the screen size set by altezza(). It is done here because cleanup() runs even when a
    // check has ended the test early.
    ImpostaSchermoSimulato(QSize());
}

TfrmAnamnesiFamiliare *TestAnamnesiFamiliare::apri()
{
    auto *finestra = new TfrmAnamnesiFamiliare;
    // The closed window is destroyed later, from the event loop, so tests wait for its subwindow
    // to vanish.
    finestra->setAttribute(Qt::WA_DeleteOnClose);
    return m_arch.ospita(finestra);
}

void TestAnamnesiFamiliare::spunta(TfrmAnamnesiFamiliare *finestra, int riga, int parente)
{
    QTableView *griglia = finestra->grPatologie;
    // Column 0 holds the disease's name, so relative n is in column n + 1: relative 0, Madre, is
    // in column 1 and relative 14, Figlie, in column 15.
    const QRect cella = griglia->visualRect(finestra->modello()->index(riga, parente + 1));
    // A cell scrolled out of view cannot be clicked, so a row or column beyond the visible part is
    // reported here and not as a missing tick later.
    QVERIFY(griglia->viewport()->rect().contains(cella.center()));
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // table around it.
    QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {}, cella.center());
}

QString TestAnamnesiFamiliare::archivio()
{
    QStringList righe;
    // The first part is the father's weight, then one digit each for father and mother living.
    // "82|10;2:Madre+Figlie" means 82 kg, father living, mother not, and disease 2 ticked for
    // mother and daughters.
    righe << valore("SELECT COALESCE(PesoP, '-') || '|' || ViventeP || ViventeM FROM AnamnesiFamiliare"
                    " WHERE IDPaziente = 1").toString();
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    QStringList colonne;
    // Names and order of the columns come from Parenti(), the same order that spunta() counts in.
    for (const Parente &p : Parenti())
        colonne << QLatin1String(p.colonna);
    if (q.exec("SELECT IDPatologia, " + colonne.join(", ") + " FROM AnamnesiFamiliarePatologie WHERE IDPaziente = 1"
               " ORDER BY IDPatologia"))
        while (q.next()) {
            // Diseases without a tick are left out; otherwise the text would list every disease,
            // as each has a row from the first opening.
            QStringList spuntati;
            for (int i = 0; i < colonne.size(); ++i)
                if (q.value(i + 1).toInt())
                    spuntati << colonne[i];
            if (!spuntati.isEmpty())
                righe << q.value(0).toString() + ':' + spuntati.join('+');
        }
    return righe.join(';');
}

// The first opening writes the parents (both living) and one row per
// listed disease, and they stay even when the window is cancelled.
void TestAnamnesiFamiliare::creazioneAllApertura()
{
    // Counted from the list and not written as a number, so the test holds when the list supplied
    // with the archive grows.
    const int malattie = valore("SELECT COUNT(*) FROM ListaPatologieAnamnesiFamiliare").toInt();
    QVERIFY(malattie > 0);
    TfrmAnamnesiFamiliare *finestra = apri();
    QCOMPARE(finestra->windowTitle(), QStringLiteral("Anamnesi Familiare"));
    QCOMPARE(finestra->pcPagine->currentWidget(), finestra->tsPatologie);
    QCOMPARE(archivio(), QStringLiteral("-|11"));
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiFamiliarePatologie WHERE IDPaziente = 1").toInt(), malattie);
    QCOMPARE(finestra->modello()->rowCount(), malattie);
    // The rows follow the ID of the diseases, so the first one is the one with the lowest ID.
    QCOMPARE(finestra->modello()->index(0, 0).data().toString(),
             valore("SELECT Descrizione FROM ListaPatologieAnamnesiFamiliare ORDER BY ID").toString());
    QVERIFY(finestra->chkViventeP->isChecked());
    QVERIFY(finestra->chkViventeM->isChecked());
    QVERIFY(!finestra->Modificato());
    QTest::mouseClick(finestra->btAnnulla, Qt::LeftButton);
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiFamiliare").toInt(), 1);
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiFamiliarePatologie").toInt(), malattie);
}

// A disease added to the list later shows up at the next opening, with no
// relative ticked; the others are neither doubled nor touched.
void TestAnamnesiFamiliare::patologiaAggiuntaDopo()
{
    TfrmAnamnesiFamiliare *finestra = apri();
    // Gives one existing row a tick, so that the later opening has something it could wrongly
    // reset.
    spunta(finestra, 0, 0);
    QTest::mouseClick(finestra->btConferma, Qt::LeftButton);
    QCOMPARE(archivio(), QStringLiteral("-|11;1:Madre"));
    const int malattie = valore("SELECT COUNT(*) FROM ListaPatologieAnamnesiFamiliare").toInt();

    TTabValori patologie;
    patologie.Imposta(lista("ListaPatologieAnamnesiFamiliare"), frmDatiStile->cnLookups());
    QVERIFY(patologie.Apri());
    QVariantList valori;
    QVERIFY(ControllaCampi(patologie.info(), {QStringLiteral("Glaucoma")}, valori).riuscito());
    // Its "chiave" is the ID given to the new disease, used below to recognise the row.
    const EsitoTabella aggiunta = patologie.Aggiungi(valori);
    QVERIFY(aggiunta.riuscito());

    finestra = apri();
    QCOMPARE(finestra->modello()->rowCount(), malattie + 1);
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiFamiliarePatologie WHERE IDPaziente = 1").toInt(), malattie + 1);
    // The old diseases take rows 0 to malattie - 1, so the added one, with the highest ID, is at
    // row malattie.
    const int ultima = malattie;
    QCOMPARE(finestra->Dati.idPatologia(ultima), aggiunta.chiave.toInt());
    QCOMPARE(finestra->modello()->index(ultima, 0).data().toString(), QStringLiteral("Glaucoma"));
    // Starts at 1 because column 0 is the name and not a tick.
    for (int c = 1; c < finestra->modello()->columnCount(); ++c)
        QCOMPARE(finestra->modello()->index(ultima, c).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(archivio(), QStringLiteral("-|11;1:Madre"));
    QTest::mouseClick(finestra->btAnnulla, Qt::LeftButton);
    // Another patient gets his own rows.
    QVERIFY(ImpostaPazienteCorrente(2));
    finestra = apri();
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiFamiliarePatologie WHERE IDPaziente = 2").toInt(), malattie + 1);
    // Twice the full list: patient 2 has received a complete set and patient 1's has not grown.
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiFamiliarePatologie").toInt(), 2 * (malattie + 1));
}

void TestAnamnesiFamiliare::confermaInUnaTransazione()
{
    TfrmAnamnesiFamiliare *finestra = apri();
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(finestra->parentWidget());
    // Row r shows disease r + 1 here. The clicks are Madre and Figlie for disease 2 and
    // Nonno_paterno for disease 4; the space bar, on column 12, ticks relative 11, Sorelle, for
    // disease 6.
    spunta(finestra, 1, 0);
    spunta(finestra, 1, 14);
    spunta(finestra, 3, 2);
    // The space bar ticks as a click does.
    finestra->grPatologie->setCurrentIndex(finestra->modello()->index(5, 12));
    QTest::keyClick(finestra->grPatologie, Qt::Key_Space);
    finestra->pcPagine->setCurrentWidget(finestra->tsGenitori);
    QTest::keyClicks(finestra->edPesoP, "82");
    // Clears the mother's living flag, which turns "11" into "10" in the saved text.
    finestra->chkViventeM->click();
    QVERIFY(finestra->Modificato());
    // Ticks and fields alike stay in memory until "Conferma".
    QCOMPARE(archivio(), QStringLiteral("-|11"));
    QTest::mouseClick(finestra->btConferma, Qt::LeftButton);
    QVERIFY(m_msg->testi().isEmpty());
    QCOMPARE(archivio(), QStringLiteral("82|10;2:Madre+Figlie;4:Nonno_paterno;6:Sorelle"));
    QTRY_VERIFY(!sub);
}

// A disease row the archive refuses keeps the parents' edits out of it too.
void TestAnamnesiFamiliare::confermaRifiutataSenzaScrivere()
{
    TfrmAnamnesiFamiliare *finestra = apri();
    // Set on UPDATE because the disease rows already exist from the opening, and a save changes
    // them and adds none.
    esegui("CREATE TRIGGER rifiuta BEFORE UPDATE ON AnamnesiFamiliarePatologie"
           " BEGIN SELECT RAISE(ABORT, 'patologia rifiutata'); END");
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(finestra->parentWidget());
    QTest::keyClicks(finestra->edPesoP, "70");
    // Relative 1 is Padre, in column 2, the cell checked after the refusal.
    spunta(finestra, 0, 1);
    QTest::mouseClick(finestra->btConferma, Qt::LeftButton);
    QCOMPARE(m_msg->testi().size(), 1);
    QVERIFY(m_msg->testi().first().startsWith("Impossibile salvare le modifiche:\n"));
    QVERIFY(m_msg->testi().first().contains("patologia rifiutata"));
    QCOMPARE(archivio(), QStringLiteral("-|11"));
    QVERIFY(sub && sub->isVisible());
    QVERIFY(finestra->Modificato());
    // The tick stays on screen although the archive has turned it down.
    QCOMPARE(finestra->modello()->index(0, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(finestra->edPesoP->text(), QStringLiteral("70"));
}

// Another workstation ticked a relative of a disease after this window read
// it: the save writes nothing, names the disease and keeps the edits.
void TestAnamnesiFamiliare::modificataAltrove()
{
    TfrmAnamnesiFamiliare *finestra = apri();
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(finestra->parentWidget());
    AltraPostazione altra(frmDatiStile->cnCartellaClinica());
    // Written after the window has read its rows, so its copy of disease 1 is out of date.
    QVERIFY2(altra.esegui("UPDATE AnamnesiFamiliarePatologie SET Padre = 1 WHERE IDPaziente = 1 AND IDPatologia = 1"),
             qPrintable(altra.errore()));
    // Ticks Madre while the other workstation ticked Padre. The conflict is on the row of the
    // disease, so touching different relatives does not avoid it.
    spunta(finestra, 0, 0);
    QTest::keyClicks(finestra->edPesoM, "60");
    QTest::mouseClick(finestra->btConferma, Qt::LeftButton);
    QCOMPARE(m_msg->testi().size(), 1);
    QVERIFY2(m_msg->testi().first().contains("«Ipertensione arteriosa»"), qPrintable(m_msg->testi().first()));
    QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
    QCOMPARE(archivio(), QStringLiteral("-|11;1:Padre"));
    // The mother's weight met no conflict of its own but is held back with the refused tick.
    QVERIFY(valore("SELECT PesoM FROM AnamnesiFamiliare").isNull());
    QVERIFY(sub && sub->isVisible());
    QVERIFY(finestra->Modificato());
    QCOMPARE(finestra->modello()->index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

void TestAnamnesiFamiliare::annullaONoNonScrivono_data()
{
    QTest::addColumn<bool>("pulsante");
    QTest::newRow("Annulla") << true;
    QTest::newRow("No") << false;
}

void TestAnamnesiFamiliare::annullaONoNonScrivono()
{
    QFETCH(bool, pulsante);
    TfrmAnamnesiFamiliare *finestra = apri();
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(finestra->parentWidget());
    // One edit on each side, a tick in the grid and a note, so that both kinds are seen to be
    // dropped.
    spunta(finestra, 2, 5);
    finestra->mmNote->setPlainText("nonna diabetica");
    if (pulsante) {
        QTest::mouseClick(finestra->btAnnulla, Qt::LeftButton);
        QVERIFY(m_msg->testi().isEmpty());
    } else {
        // The answer must be waiting before close(), which asks and returns in one go.
        m_msg->accoda(mrNo);
        QVERIFY(sub->close());
        QCOMPARE(m_msg->testi(), QStringList{kSalvare});
    }
    QTRY_VERIFY(!sub);
    QCOMPARE(archivio(), QStringLiteral("-|11"));
    QVERIFY(valore("SELECT Note FROM AnamnesiFamiliare").isNull());
}

void TestAnamnesiFamiliare::cancelMantieneRigheESelezione()
{
    TfrmAnamnesiFamiliare *finestra = apri();
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(finestra->parentWidget());
    // The click also makes the cell current, which gives the selected row that must outlive the
    // refused closing.
    spunta(finestra, 4, 10);
    QCOMPARE(finestra->grPatologie->currentIndex().row(), 4);
    const int righe = finestra->modello()->rowCount();
    m_msg->accoda(mrCancel);
    QVERIFY(!sub->close());
    QCOMPARE(m_msg->testi(), QStringList{kSalvare});
    QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo | mbCancel));
    QVERIFY(sub->isVisible());
    QCOMPARE(finestra->modello()->rowCount(), righe);
    QCOMPARE(finestra->grPatologie->currentIndex().row(), 4);
    // Relative 10, Fratelli, is in column 11.
    QCOMPARE(finestra->modello()->index(4, 11).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(archivio(), QStringLiteral("-|11"));

    // Saved at last with Yes.
    m_msg->svuota();
    m_msg->accoda(mrYes);
    QVERIFY(sub->close());
    QCOMPARE(archivio(), QStringLiteral("-|11;5:Fratelli"));
}

void TestAnamnesiFamiliare::cambioPaziente()
{
    TfrmAnamnesiFamiliare *finestra = apri();
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(finestra->parentWidget());
    spunta(finestra, 0, 12);
    // Closing for a change of patient saves without a question: no answer is queued, yet the tick
    // for Coniuge is stored.
    QVERIFY(ChiudiFinestreSecondarie({m_arch.mdi()}));
    QVERIFY(m_msg->testi().isEmpty());
    QCOMPARE(archivio(), QStringLiteral("-|11;1:Coniuge"));
    QTRY_VERIFY(!sub);
}

void TestAnamnesiFamiliare::altezza_data()
{
    QTest::addColumn<QSize>("schermo");
    QTest::addColumn<int>("altezza");
    // A screen 600 pixels high gets the lower window; at 601 the full height of 459 is already
    // used.
    QTest::newRow("800x600") << QSize(800, 600) << 432;
    QTest::newRow("1024x768") << QSize(1024, 768) << 459;
    QTest::newRow("1280x601") << QSize(1280, 601) << 459;
}

void TestAnamnesiFamiliare::altezza()
{
    QFETCH(QSize, schermo);
    QFETCH(int, altezza);
    // Set before the window is built, because the height is read straight after the constructor,
    // without showing the window or placing it in the MDI area.
    ImpostaSchermoSimulato(schermo);
    TfrmAnamnesiFamiliare finestra;
    QCOMPARE(finestra.height(), altezza);
}

// The relatives' captions read upward from the bottom of a 56-pixel header,
// in columns 20 pixels wide that the user cannot resize.
void TestAnamnesiFamiliare::intestazioniVerticali()
{
    TfrmAnamnesiFamiliare *finestra = apri();
    auto *intestazione = qobject_cast<TIntestazioneVerticale *>(finestra->grPatologie->horizontalHeader());
    QVERIFY(intestazione);
    QCOMPARE(intestazione->height(), 56);
    QStringList titoli;
    // Starts after the disease column, which stretches to take the width left by the fixed ones.
    for (int c = 1; c < finestra->modello()->columnCount(); ++c) {
        titoli << finestra->modello()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(intestazione->sectionSize(c), 20);
        QCOMPARE(intestazione->sectionResizeMode(c), QHeaderView::Fixed);
    }
    QCOMPARE(titoli, (QStringList{"Madre", "Padre", "Nonno p.", "Nonna p.", "Nonno m.", "Nonna m.", "Zii p.", "Zie p.",
                                  "Zii m.", "Zie m.", "Fratelli", "Sorelle", "Coniuge", "Figli", "Figlie"}));
    QCOMPARE(intestazione->sectionResizeMode(0), QHeaderView::Stretch);
    QCOMPARE(finestra->grPatologie->rowHeight(0), 19);

    // The ink of a relative's caption is taller than wide and reaches down
    // to the bottom of the header.
    QImage immagine(intestazione->size(), QImage::Format_RGB32);
    immagine.fill(Qt::white);
    intestazione->render(&immagine);
    // The header is drawn into an image and the caption is found by its dark pixels. Column 11 is
    // examined from 2 to 17 pixels in, which leaves out the lines between the columns.
    const int sinistra = intestazione->sectionViewportPosition(11);  // "Fratelli"
    // Starts empty and grows with each dark pixel, ending as the smallest rectangle around the
    // caption.
    QRect inchiostro;
    for (int y = 0; y < immagine.height(); ++y)
        for (int x = sinistra + 2; x < sinistra + 18; ++x)
            if (qGray(immagine.pixel(x, y)) < 100)
                inchiostro |= QRect(x, y, 1, 1);
    QVERIFY(!inchiostro.isEmpty());
    // Eight letters written across would give a wide, low rectangle; more than twice as high as
    // wide means that they run vertically.
    QVERIFY2(inchiostro.height() > 2 * inchiostro.width(),
             qPrintable(QStringLiteral("%1x%2").arg(inchiostro.width()).arg(inchiostro.height())));
    // Captions start from the bottom: in an image 56 pixels high the lowest ink must be at row 47
    // or below.
    QVERIFY(inchiostro.bottom() > immagine.height() - 10);
}

// The four grandparents' captions are longer than the header is high in
// larger fonts: each must still be told from the others, not cut to the
// same "Nonn...".
void TestAnamnesiFamiliare::nonniDistinti()
{
    TfrmAnamnesiFamiliare *finestra = apri();
    auto *intestazione = finestra->grPatologie->horizontalHeader();
    QFont grande = intestazione->font();
    // Large enough for the captions to outgrow the header, which keeps its height.
    grande.setPointSizeF(12);
    intestazione->setFont(grande);
    QImage immagine(intestazione->size(), QImage::Format_RGB32);
    immagine.fill(Qt::white);
    intestazione->render(&immagine);
    // Takes the inner 18 of each column's 20 pixels over the full height, so that the edges of the
    // columns play no part in the comparison.
    QList<QImage> nonni;
    for (int c = 3; c <= 6; ++c)  // "Nonno p.", "Nonna p.", "Nonno m.", "Nonna m."
        nonni << immagine.copy(intestazione->sectionViewportPosition(c) + 1, 0, 18, immagine.height());
    // Compares the six pairs among the four captions. Captions cut to the same letters would be
    // drawn alike and give equal images.
    for (int i = 0; i < nonni.size(); ++i)
        for (int j = i + 1; j < nonni.size(); ++j)
            QVERIFY2(nonni[i] != nonni[j], qPrintable(QStringLiteral("%1 = %2").arg(i).arg(j)));
}

void TestAnamnesiFamiliare::didascalieGenitori()
{
    TfrmAnamnesiFamiliare *finestra = apri();
    for (const char *genitore : {"Padre", "Madre"}) {
        // The group box is reached through the living flag it contains, which also proves that
        // each flag sits in the box with the right title.
        auto *gruppo = qobject_cast<QGroupBox *>(finestra->chkViventeP->parentWidget());
        if (QLatin1String(genitore) == QLatin1String("Madre"))
            gruppo = qobject_cast<QGroupBox *>(finestra->chkViventeM->parentWidget());
        QVERIFY(gruppo);
        QCOMPARE(gruppo->title(), QLatin1String(genitore));
        QStringList didascalie;
        for (const QLabel *l : gruppo->findChildren<QLabel *>())
            didascalie << l->text();
        // Sorted because the order of the child widgets is not under test. Capitals sort before
        // small letters, which puts "cm" and "kg" last.
        didascalie.sort();
        // The units stand beside the figures, not in the captions.
        QCOMPARE(didascalie, (QStringList{"Altezza", "Fattore RH", "Grado di studio", "Gruppo sanguigno", "Peso",
                                          "Professione", "cm", "kg"}));
    }
}

void TestAnamnesiFamiliare::tendineAggiornate()
{
    TfrmAnamnesiFamiliare *finestra = apri();
    finestra->grPatologie->selectRow(2);
    // Taken before the addition: the new level must end up at this position in the drop-downs of
    // both parents.
    const int voci = finestra->cbGradoIstruzioneP->count();
    TTabValori grado;
    // The list is edited outside the window, which must pick up the change while open.
    grado.Imposta(lista("ListaGradoIstruzione"), frmDatiStile->cnLookups());
    QVERIFY(grado.Apri());
    QVariantList valori;
    QVERIFY(ControllaCampi(grado.info(), {QStringLiteral("Dottorato")}, valori).riuscito());
    QVERIFY(grado.Aggiungi(valori).riuscito());
    QCOMPARE(finestra->cbGradoIstruzioneP->count(), voci + 1);
    QCOMPARE(finestra->cbGradoIstruzioneM->itemText(voci), QStringLiteral("Dottorato"));

    TTabValori patologie;
    patologie.Imposta(lista("ListaPatologieAnamnesiFamiliare"), frmDatiStile->cnLookups());
    QVERIFY(patologie.Apri());
    QVERIFY(ControllaCampi(patologie.info(), {QStringLiteral("Emicrania")}, valori).riuscito());
    // Renames the disease shown in the selected row. The grid goes by ID and not by name, so
    // "Emicrania" stays in row 2 and so does the selection.
    QVERIFY(patologie.Modifica(finestra->Dati.idPatologia(2), valori).riuscito());
    QCOMPARE(finestra->modello()->index(2, 0).data().toString(), QStringLiteral("Emicrania"));
    QCOMPARE(finestra->grPatologie->currentIndex().row(), 2);
    // A refreshed list is not an edit of the patient's data, so there must be nothing to save.
    QVERIFY(!finestra->Modificato());
}

// Supplies main(); the moc output follows because the class is declared in this .cpp file.
QTEST_MAIN(TestAnamnesiFamiliare)
#include "tst_anamnesifamiliare.moc"
