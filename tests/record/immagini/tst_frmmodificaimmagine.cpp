/*
 * Drives the image editor window against real files and checks pixels, drawings, messages and
 * results. A typical test writes a small picture into m_dir, opens the editor on it directly or
 * through a modal entry point, triggers its actions by name and then reads the files back. Answers
 * to questions, file dialogs and text prompts are queued beforehand, and a handler for a modal
 * window is installed before the call that opens it, because that call returns only once the
 * window is closed. When the editor is built directly, its properties are set first and
 * ImpostaControlli() then loads the picture.
 */
#include "record/immagini/FrmModificaImmagine.h"
#include "record/immagini/ModificaImmagine.h"
#include "record/CollegamentiCartella.h"
#include "record/esiti/AperturaMultimedia.h"
#include "record/pazienti/AperturaFoto.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Cartelle.h"
#include "core/configurazione/Config.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/stampa/ReportDatiStile.h"
#include "platform/DialogoFile.h"
#include "platform/InputBox.h"
#include "platform/Messaggi.h"
#include "platform/Scanner.h"
#include "record/multimedia/FrmAcquisizioneImmagine.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QImageWriter>
#include <QSpinBox>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QPrinter>
#include <QToolBar>
#include <QtTest>

namespace {
// Red grows with x and green with y while blue stays at 90, so a flip, a crop or a colour change
// shows in the pixels. At the default size the largest values are 39 * 6 = 234 and 29 * 8 = 232;
// on larger pictures qRgb keeps the low 8 bits and the pattern repeats.
QImage colorata(int w = 40, int h = 30)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 6, y * 8, 90));
    return img;
}

// QImage's == also compares the pixel format, so the picture is brought to the format of
// colorata() before any comparison. A file that can't be read gives a null image.
QImage leggi(const QString &file)
{
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// Grey means equal red, green and blue in every pixel. The picture from colorata() already fails
// at (0, 0), which is (0, 0, 90); an image without pixels counts as grey.
bool grigia(const QImage &img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))
                return false;
        }
    return true;
}

// Two opposite corners in image pixels. The other fields keep their defaults, so a drawing read
// back from a file can be compared as a whole with a fresh one built from the same corners.
Annotazione rettangolo(double x1, double y1, double x2, double y2)
{
    Annotazione a;
    a.tipo = TipoAnnotazione::Rettangolo;
    a.punti = {{x1, y1}, {x2, y2}};
    return a;
}
} // namespace

// Qt Test runs the private slots in turn: a slot ending in _data supplies the rows for the test of
// the same name, and init() and cleanup() run around each row, so no row sees the files or queued
// answers of another.
class TestFrmModificaImmagine : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void salvaOScarta_data();
    void salvaOScarta();
    void senzaModificheNonChiedeNulla();
    void annullaTieneLaFinestraAperta();
    void salvataggioFallitoNonContaComeSalvato_data();
    void salvataggioFallitoNonContaComeSalvato();
    void bmpSalvatoNelFormatoConfigurato();
    void annotazioniEstraneeSaltate();
    void senzaGestioneAnnotazioni();
    void nuovaImmagine_data();
    void nuovaImmagine();
    void nuovaImmagineScartataDopoUnSalvataggioFallito();
    void comandiDiZoom();
    void casellaEClicDiZoom();
    void annullaFinoACinquePassi();
    void comandiImmediati();
    void regolazioneConAnteprima();
    void disegnoEStileDegliOggetti();
    void esportaSoloFormatiScrivibili();
    void stampaSullaStampanteDelProgramma();
    void apriSostituisceLImmagine();
    void registratoPerEsitiEFoto();
    void acquisisciDaScanner();
    void descrizioneSoloPerGliEsiti();

private:
    // Returns the full path, or an empty string when the picture could not be written.
    QString scriviImmagine(const QString &nome, const QImage &img = colorata());
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    std::unique_ptr<FileDialogScriptati> m_file;
    // The folder for the test pictures, below the root of m_amb and set anew by init().
    QString m_dir;
};

// The environment comes first because the configuration and the folder are set up on top of it.
// The image format is put back to png here, so a test that switches to gif or Jpg does not affect
// the next one.
void TestFrmModificaImmagine::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QVERIFY(m_amb->avvia());
    ImpostaSchermoSimulato(QSize(1024, 768));
    gConfig->FormatoImmagini = QStringLiteral("png");
    m_msg = std::make_unique<MessaggiScriptati>();
    m_file = std::make_unique<FileDialogScriptati>();
    m_dir = m_amb->radice() + QStringLiteral("/Immagini");
    QVERIFY(QDir().mkpath(m_dir));
}

// Takes things down in the reverse order of init(), so the scripted dialogs are gone before the
// environment they were created in.
void TestFrmModificaImmagine::cleanup()
{
    m_file.reset();
    m_msg.reset();
    ImpostaSchermoSimulato(QSize());
    m_amb.reset();
}

// QImage::save() picks the file format from the suffix of the name, so "12_9.bmp" really is
// written as a bitmap.
QString TestFrmModificaImmagine::scriviImmagine(const QString &nome, const QImage &img)
{
    const QString file = m_dir + QLatin1Char('/') + nome;
    if (!img.save(file))
        return QString();
    return file;
}

// Both entry points, outcome and photo, crossed with both answers that let the window close. The
// third answer, Cancel, leaves it open and has its own test.
void TestFrmModificaImmagine::salvaOScarta_data()
{
    QTest::addColumn<bool>("esito");
    QTest::addColumn<int>("risposta");
    QTest::newRow("esito, Sì") << true << int(mrYes);
    QTest::newRow("esito, No") << true << int(mrNo);
    QTest::newRow("foto, Sì") << false << int(mrYes);
    QTest::newRow("foto, No") << false << int(mrNo);
}

void TestFrmModificaImmagine::salvaOScarta()
{
    QFETCH(bool, esito);
    QFETCH(int, risposta);
    const QString file = scriviImmagine(QStringLiteral("12_5.png"));
    m_msg->accoda(risposta);
    // Installed before the entry point is called: the whole editing session runs inside that call,
    // and its result is known only after this handler has closed the window.
    QuandoModale([](QWidget *w) {
        auto *f = qobject_cast<TfrmModificaImmagine *>(w);
        QVERIFY(f);
        QVERIFY(!f->Modificato);
        // A change to the pixels and a drawing are made together, to see below that one answer
        // decides the fate of both.
        f->azione(QStringLiteral("acScalaDiGrigi"))->trigger();
        f->AggiungiAnnotazione(rettangolo(2, 3, 20, 25));
        QVERIFY(f->Modificato);
        // Leaving with changes asks the question, and the answer queued above is consumed here.
        // Either answer has to close the window.
        f->azione(QStringLiteral("acUscita"))->trigger();
        QVERIFY(!f->isVisible());
    });
    const bool salvato = esito ? ModificaImmagineEsito(nullptr, file) : ModificaFotoPaziente(file, nullptr);
    QCOMPARE(m_msg->testi(), QStringList{QStringLiteral("Voui Salvare le modifiche ?")});
    QCOMPARE(m_msg->mostrati().constFirst().tipo, mtConfirmation);
    QCOMPARE(m_msg->mostrati().constFirst().pulsanti, Pulsanti(mbYes | mbNo | mbCancel));
    // The entry point reports whether something was saved, not whether the window was closed: it
    // returns false after No.
    QCOMPARE(salvato, risposta == mrYes);
    // The conversion to grey reaches the disk only after Yes. After No the file still has its
    // colours, and grigia() stops at the first pixel.
    QCOMPARE(grigia(leggi(file)), risposta == mrYes);
    // Only the outcome image carries annotations; the photo never has a file of them.
    const QString ann = m_dir + QStringLiteral("/12_5.Ann");
    QCOMPARE(QFileInfo::exists(ann), esito && risposta == mrYes);
    if (QFileInfo::exists(ann)) {
        QList<Annotazione> lette;
        QVERIFY(LeggiAnnotazioni(ann, lette, nullptr));
        QCOMPARE(lette, QList<Annotazione>{rettangolo(2, 3, 20, 25)});
    }
}

// An untouched picture closes without a question, without rewriting the file and without creating
// an annotation file beside it. No answer is queued, and the list of messages has to stay empty.
void TestFrmModificaImmagine::senzaModificheNonChiedeNulla()
{
    const QString file = scriviImmagine(QStringLiteral("12_6.png"));
    const QDateTime prima = QFileInfo(file).lastModified();
    QuandoModale([](QWidget *w) { qobject_cast<TfrmModificaImmagine *>(w)->reject(); });
    QVERIFY(!ModificaImmagineEsito(nullptr, file));
    QVERIFY(m_msg->testi().isEmpty());
    QCOMPARE(QFileInfo(file).lastModified(), prima);
    QVERIFY(!QFileInfo::exists(m_dir + QStringLiteral("/12_6.Ann")));
}

// Cancel makes close() return false: the window stays, the change is still pending and the file is
// as it was, because Elabora() works on the picture in memory only.
void TestFrmModificaImmagine::annullaTieneLaFinestraAperta()
{
    const QString file = scriviImmagine(QStringLiteral("12_7.png"));
    TfrmModificaImmagine f;
    f.ModalitaEsito = true;
    f.NomeFile = file;
    QVERIFY(f.ImpostaControlli());
    f.show();
    f.Elabora(Negativo);
    m_msg->accoda(mrCancel);
    QVERIFY(!f.close());
    QVERIFY(f.isVisible());
    QVERIFY(f.Modificato);
    QCOMPARE(leggi(file), colorata());
}

// Each row names a way to make the save fail and the start of the error that must follow. The
// first two stop at the picture, the third only at its drawings.
void TestFrmModificaImmagine::salvataggioFallitoNonContaComeSalvato_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("gif") << "gif" << "Impossibile salvare l'immagine";
    QTest::newRow("cartella sparita") << "cartella" << "Impossibile salvare l'immagine";
    QTest::newRow("annotazioni non scrivibili") << "ann" << "Impossibile salvare le annotazioni dell'immagine.";
}

// The picture is loaded and changed while everything is in order; the obstacle is put in place
// only afterwards, so that the failure falls in the save and not in the loading.
void TestFrmModificaImmagine::salvataggioFallitoNonContaComeSalvato()
{
    QFETCH(QString, caso);
    QFETCH(QString, messaggio);
    const QString cartella = m_dir + QStringLiteral("/Esiti");
    QVERIFY(QDir().mkpath(cartella));
    const QString file = cartella + QStringLiteral("/12_8.png");
    QVERIFY(colorata().save(file));
    TfrmModificaImmagine f;
    f.ModalitaEsito = true;
    f.NomeFile = file;
    QVERIFY(f.ImpostaControlli());
    f.show();
    f.Elabora(Negativo);
    // A picture already there under the name the save aims at must survive it.
    const QString gif = cartella + QStringLiteral("/12_8.gif");
    // These bytes need not be a valid picture. They only have to be recognisable, so that a save
    // that truncates or replaces the file before failing is noticed.
    const QByteArray precedente("GIF89a una immagine di prima");
    // Qt reads gif but can't write it, so that format makes the save fail. In the last case a
    // folder takes the name of the annotation file, which then can't be opened for writing
    // although the picture can.
    if (caso == QLatin1String("gif")) {
        gConfig->FormatoImmagini = QStringLiteral("gif");
        QVERIFY(ScriviFile(gif, precedente));
    }
    else if (caso == QLatin1String("cartella"))
        QVERIFY(QDir(cartella).removeRecursively());
    else
        QVERIFY(QDir().mkpath(cartella + QStringLiteral("/12_8.Ann")));
    // Two answers for one close(): Yes to the question, then OK to the error that the failed save
    // shows.
    m_msg->accoda({mrYes, mrOk});
    QVERIFY(!f.close());
    QVERIFY(f.isVisible());
    QCOMPARE(m_msg->testi().size(), 2);
    // Only the beginning is compared, so the message is free to go on with details of the failure.
    QVERIFY2(m_msg->testi()[1].startsWith(messaggio), qPrintable(m_msg->testi()[1]));
    QCOMPARE(m_msg->mostrati()[1].tipo, mtError);
    // A failed save must leave the window as before: not counted as saved and still modified, so
    // the next attempt to close asks again.
    QVERIFY(!f.Salvato);
    QVERIFY(f.Modificato);
    if (caso == QLatin1String("gif"))
        QCOMPARE(LeggiFile(gif), precedente);
    else
        QVERIFY(!QFileInfo::exists(gif));
    // What may be left in the folder. With gif, the old gif and the original png; with the folder
    // removed, nothing, since listing a missing folder gives an empty list; with the drawings
    // blocked, only the png, because QDir::Files leaves out the folder named 12_8.Ann.
    QStringList attesi;
    if (caso == QLatin1String("gif"))
        attesi = QStringList{QStringLiteral("12_8.gif"), QStringLiteral("12_8.png")};
    else if (caso == QLatin1String("ann"))
        attesi = QStringList{QStringLiteral("12_8.png")};
    QCOMPARE(QDir(cartella).entryList(QDir::Files), attesi);
    // Leaving without saving is still possible.
    m_msg->accoda(mrNo);
    // With No the window closes in spite of the obstacle still being there, and the earlier failed
    // attempt does not turn into a save.
    QVERIFY(f.close());
    QVERIFY(!f.Salvato);
}

// An existing bitmap is opened through a name with another suffix. Saving writes a new file under
// the requested name and leaves the bitmap alone.
void TestFrmModificaImmagine::bmpSalvatoNelFormatoConfigurato()
{
    gConfig->FormatoImmagini = QStringLiteral("Jpg");
    const QString bmp = scriviImmagine(QStringLiteral("12_9.bmp"));
    TfrmModificaImmagine f;
    f.ModalitaEsito = true;
    // The outcome names the file in the configured format; the editor finds the bmp.
    f.NomeFile = m_dir + QStringLiteral("/12_9.Jpg");
    QVERIFY(f.ImpostaControlli());
    QCOMPARE(f.Immagine().size(), QSize(40, 30));
    f.Elabora(RiflettiVerticalmente);
    // Called directly, without closing the window, so no question is involved and no answer is
    // queued.
    QVERIFY(f.AggiornaDati(true));
    QVERIFY(f.Salvato);
    QVERIFY(QFileInfo::exists(m_dir + QStringLiteral("/12_9.Jpg")));
    // The annotation file is written even though nothing was drawn.
    QVERIFY(QFileInfo::exists(m_dir + QStringLiteral("/12_9.Ann")));
    // The flipped picture went to the Jpg; the bitmap still holds the original pixels.
    QCOMPARE(leggi(bmp), colorata());
}

// A file with the right name but foreign content must not block the picture: it loads without
// drawings, with a single warning and not an error, and the window does not count as modified.
void TestFrmModificaImmagine::annotazioniEstraneeSaltate()
{
    const QString file = scriviImmagine(QStringLiteral("12_10.png"));
    QVERIFY(ScriviFile(m_dir + QStringLiteral("/12_10.Ann"), QByteArray("IEVECT vector layer of another program")));
    TfrmModificaImmagine f;
    f.ModalitaEsito = true;
    f.NomeFile = file;
    QVERIFY(f.ImpostaControlli());
    QCOMPARE(f.Immagine().size(), QSize(40, 30));
    QVERIFY(f.Annotazioni().isEmpty());
    QCOMPARE(m_msg->testi().size(), 1);
    QVERIFY(m_msg->testi()[0].startsWith(QStringLiteral("Le annotazioni dell'immagine non sono leggibili")));
    QCOMPARE(m_msg->mostrati()[0].tipo, mtWarning);
    QVERIFY(!f.Modificato);
}

// With GestioneAnnotazioni off, an existing annotation file is neither shown nor rewritten, even
// when the picture itself is saved. The second window, on the same file, shows that the drawings
// are still there.
void TestFrmModificaImmagine::senzaGestioneAnnotazioni()
{
    const QString file = scriviImmagine(QStringLiteral("foto.png"));
    const QString ann = m_dir + QStringLiteral("/foto.Ann");
    QVERIFY(ScriviAnnotazioni(ann, {rettangolo(1, 1, 5, 5)}, nullptr));
    // Kept as raw bytes, because a rewrite with equal drawings would also count as touching the
    // file.
    const QByteArray contenuto = LeggiFile(ann);
    TfrmModificaImmagine f;
    f.GestioneAnnotazioni = false;
    f.NomeFile = file;
    QVERIFY(f.ImpostaControlli());
    // A child widget is never visible before its window is, so without show() the check on the
    // toolbar would pass for the wrong reason.
    f.show();
    QVERIFY(f.Annotazioni().isEmpty());
    QVERIFY(!f.BarraAnnotazioni()->isVisible());
    QVERIFY(!f.MenuAnnotazioni()->menuAction()->isVisible());
    f.Elabora(Negativo);
    QVERIFY(f.AggiornaDati(true));
    QCOMPARE(LeggiFile(ann), contenuto);

    // Same file with the property left alone: handling drawings is the default, and it does not
    // depend on ModalitaEsito, which is not set here either.
    TfrmModificaImmagine g;
    g.NomeFile = file;
    QVERIFY(g.ImpostaControlli());
    g.show();
    QCOMPARE(g.Annotazioni(), QList<Annotazione>{rettangolo(1, 1, 5, 5)});
    QVERIFY(g.BarraAnnotazioni()->isVisible());
    QVERIFY(g.MenuAnnotazioni()->menuAction()->isVisible());
}

void TestFrmModificaImmagine::nuovaImmagine_data()
{
    QTest::addColumn<bool>("scelta");
    QTest::newRow("annullata") << false;
    QTest::newRow("scelta") << true;
}

// With ImmagineEsistente false there is no picture to load under NomeFile, so ImpostaControlli()
// asks for one. It returns false when the choice is cancelled, and the window is then not to be
// shown.
void TestFrmModificaImmagine::nuovaImmagine()
{
    QFETCH(bool, scelta);
    const QString origine = scriviImmagine(QStringLiteral("scansione.png"));
    QVERIFY(ScriviAnnotazioni(m_dir + QStringLiteral("/scansione.Ann"), {rettangolo(0, 0, 9, 9)}, nullptr));
    // An empty name stands for a cancelled file dialog.
    m_file->accoda(scelta ? origine : QString());
    TfrmModificaImmagine f;
    f.ModalitaEsito = true;
    f.ImmagineEsistente = false;
    f.NomeFile = m_dir + QStringLiteral("/12_11.png");
    QCOMPARE(f.ImpostaControlli(), scelta);
    QCOMPARE(m_file->richieste().size(), 1);
    QVERIFY(m_file->richieste()[0].filtro.contains(QStringLiteral("*.png")));
    if (!scelta)
        return;
    // A new image is a change until it is saved; it brings its annotations.
    QVERIFY(f.Modificato);
    QCOMPARE(f.Annotazioni().size(), 1);
    f.show();
    m_msg->accoda(mrYes);
    // Nothing was edited, yet closing asks, because the chosen picture exists only in the window
    // until it is saved. Picture and drawings end up under NomeFile, 12_11, and not under the name
    // they were read from.
    QVERIFY(f.close());
    QCOMPARE(m_msg->testi(), QStringList{QStringLiteral("Voui Salvare le modifiche ?")});
    QVERIFY(f.Salvato);
    QCOMPARE(leggi(m_dir + QStringLiteral("/12_11.png")), colorata());
    QVERIFY(QFileInfo::exists(m_dir + QStringLiteral("/12_11.Ann")));
}

// A new outcome image has no file name yet: it gets one from a number asked for at saving. The
// test makes the save fail twice and then discards, to check that a single number is used and that
// no file stays behind.
void TestFrmModificaImmagine::nuovaImmagineScartataDopoUnSalvataggioFallito()
{
    int numeri = 0;
    TfrmModificaImmagine f;
    f.ModalitaEsito = true;
    f.ImmagineEsistente = false;
    // Counts how often a number is asked for, so that a second request shows up in the checks
    // below.
    f.ProssimoIDEsitoMM = [&numeri] {
        ++numeri;
        return qint64(77);
    };
    // Hands the picture over in memory before ImpostaControlli(), in place of the choice from a
    // file.
    f.ImpostaImmagineNuova(colorata());
    QVERIFY(f.ImpostaControlli());
    QVERIFY(f.Modificato);
    // Opening the window costs no number; a picture discarded at once would otherwise leave a gap.
    QCOMPARE(numeri, 0);
    const QString immagine = NomeFileElementoMM(77, QStringLiteral("I"));
    const QString cartella = QFileInfo(immagine).path();
    // A folder where the drawings should go: the save fails halfway.
    QVERIFY(QDir().mkpath(FileAnnotazioni(immagine)));
    f.show();
    // Two rounds, because the second one starts from what the first left behind: the number
    // already assigned and the png already written.
    for (int prova = 0; prova < 2; ++prova) {
        m_msg->accoda({mrYes, mrOk});
        QVERIFY(!f.close());
        QVERIFY(!f.Salvato);
        // Drawn once, and kept for the next try.
        QCOMPARE(numeri, 1);
        QCOMPARE(QDir(cartella).entryList(QDir::Files), QStringList{QFileInfo(immagine).completeBaseName() + ".png"});
    }
    m_msg->accoda(mrNo);
    QVERIFY(f.close());
    QVERIFY(!f.Salvato);
    // The png written by the failed attempts is removed when the user gives up, since no saved
    // outcome refers to it.
    QCOMPARE(QDir(cartella).entryList(QDir::Files), QStringList());
}

// Steps through the zoom levels with the commands and checks that the combo box, the zoom value
// and the view's transform agree. The picture is 400 by 300 so that the fitted zoom is easy to
// compute.
void TestFrmModificaImmagine::comandiDiZoom()
{
    TfrmModificaImmagine f;
    f.NomeFile = scriviImmagine(QStringLiteral("z.png"), colorata(400, 300));
    QVERIFY(f.ImpostaControlli());
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QComboBox *casella = f.CasellaZoom();
    QCOMPARE(casella->count(), 18);
    QCOMPARE(casella->itemText(0), QStringLiteral("5%"));
    QCOMPARE(casella->itemText(17), QStringLiteral("5000%"));
    // Fitted at loading: the whole picture in view.
    const QSize vista = f.Vista()->viewport()->size();
    // The fitted zoom is the smaller of the two ratios, as a percentage. A viewport of 800 by 450
    // would give min(2, 1.5), so 150%. The tolerance covers rounding in floating point.
    QVERIFY(qAbs(f.Zoom() / 100.0 - std::min(vista.width() / 400.0, vista.height() / 300.0)) < 1e-6);
    // 120 is not one of the listed levels. Stepping out goes to the nearest one below, 100, and
    // stepping in from there to the next one, 150.
    f.ImpostaZoom(120);
    f.azione(QStringLiteral("acZoomIndietro"))->trigger();
    QCOMPARE(f.Zoom(), 100.0);
    QCOMPARE(casella->currentText(), QStringLiteral("100%"));
    f.azione(QStringLiteral("acZoomAvanti"))->trigger();
    QCOMPARE(f.Zoom(), 150.0);
    // At either end of the list the step has no effect: 5000 stays 5000 and, below, 5 stays 5.
    f.ImpostaZoom(5000);
    f.azione(QStringLiteral("acZoomAvanti"))->trigger();
    QCOMPARE(f.Zoom(), 5000.0);
    f.ImpostaZoom(5);
    f.azione(QStringLiteral("acZoomIndietro"))->trigger();
    QCOMPARE(f.Zoom(), 5.0);
    f.azione(QStringLiteral("acZoom100"))->trigger();
    QCOMPARE(f.Zoom(), 100.0);
    // A scale of 1 means that one image pixel takes one pixel of the view. The mouse tests rely on
    // this.
    QCOMPARE(f.Vista()->transform().m11(), 1.0);
    f.azione(QStringLiteral("acZoomSchermoIntero"))->trigger();
    QCOMPARE(casella->currentText(), TestoZoom(f.Zoom()));
    // Fitting can reach 100% only if the viewport is at least 400 wide; a width of 300, for
    // instance, allows at most 75%.
    QVERIFY(f.Zoom() < 100.0 || vista.width() >= 400);
}

// The same zoom set by typing, by choosing from the list and by clicking on the picture.
void TestFrmModificaImmagine::casellaEClicDiZoom()
{
    TfrmModificaImmagine f;
    f.NomeFile = scriviImmagine(QStringLiteral("z.png"), colorata(400, 300));
    QVERIFY(f.ImpostaControlli());
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QComboBox *casella = f.CasellaZoom();
    casella->setFocus();
    casella->lineEdit()->selectAll();
    QTest::keyClicks(casella->lineEdit(), QStringLiteral("250%"));
    QTest::keyClick(casella->lineEdit(), Qt::Key_Return);
    QCOMPARE(f.Zoom(), 250.0);
    // Text that is not a number is ignored and the zoom stays at 250.
    casella->lineEdit()->selectAll();
    QTest::keyClicks(casella->lineEdit(), QStringLiteral("molto"));
    QTest::keyClick(casella->lineEdit(), Qt::Key_Return);
    QCOMPARE(f.Zoom(), 250.0);
    casella->setCurrentIndex(casella->findText(QStringLiteral("40%")));
    // QComboBox sends textActivated only for a choice made by the user, not for setCurrentIndex(),
    // so the test sends it itself.
    emit casella->textActivated(casella->currentText());
    QCOMPARE(f.Zoom(), 40.0);

    // "Zoom +-": left click one step in around the point, right click one step out.
    f.azione(QStringLiteral("acZoomPiuMeno"))->trigger();
    QCOMPARE(f.StrumentoCorrente(), TfrmModificaImmagine::ZoomPiuMeno);
    QWidget *vp = f.Vista()->viewport();
    // Starting from 40, two left clicks go to 50 and 75, and the right click returns to 50.
    QTest::mouseClick(vp, Qt::LeftButton, {}, vp->rect().center());
    QCOMPARE(f.Zoom(), 50.0);
    QTest::mouseClick(vp, Qt::LeftButton, {}, vp->rect().center());
    QCOMPARE(f.Zoom(), 75.0);
    QTest::mouseClick(vp, Qt::RightButton, {}, vp->rect().center());
    QCOMPARE(f.Zoom(), 50.0);
    // With this tool a click must not start a drawing, and changing the zoom does not count as a
    // change to the picture.
    QVERIFY(f.Annotazioni().isEmpty());
    QVERIFY(!f.Modificato);
}

// Undo keeps the last five pictures and drops the oldest beyond that.
void TestFrmModificaImmagine::annullaFinoACinquePassi()
{
    TfrmModificaImmagine f;
    f.NomeFile = scriviImmagine(QStringLiteral("u.png"));
    QVERIFY(f.ImpostaControlli());
    QCOMPARE(f.PassiAnnullabili(), 0);
    // Seven steps, each leaving a picture of a different width.
    QList<QSize> misure{f.Immagine().size()};
    for (int i = 1; i <= 7; ++i) {
        f.Elabora([i](const QImage &img) { return img.copy(0, 0, 40 - i, 30); });
        misure << f.Immagine().size();
    }
    QCOMPARE(f.PassiAnnullabili(), 5);
    // The five kept pictures are those after steps 6 down to 2, with widths 34 to 38. The states
    // with widths 40 and 39 have been dropped.
    for (int i = 6; i >= 2; --i) {
        f.azione(QStringLiteral("acAnnulla"))->trigger();
        QCOMPARE(f.Immagine().size(), misure[i]);
    }
    // With nothing left to undo the command does nothing, and the width stays at 38.
    f.azione(QStringLiteral("acAnnulla"))->trigger();
    QCOMPARE(f.Immagine().size(), misure[2]);
    QCOMPARE(f.azione(QStringLiteral("acAnnulla"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
}

// The commands that act without a dialog must give the same result as the plain function applied
// to the loaded picture.
void TestFrmModificaImmagine::comandiImmediati()
{
    TfrmModificaImmagine f;
    f.NomeFile = scriviImmagine(QStringLiteral("c.png"));
    QVERIFY(f.ImpostaControlli());
    const QImage originale = f.Immagine();
    const std::pair<const char *, QImage> casi[] = {
        {"acScalaDiGrigi", ScalaDiGrigi(originale)},
        {"acNegativo", Negativo(originale)},
        {"acRiflettiOrizzontalmente", RiflettiOrizzontalmente(originale)},
        {"acRiflettiVerticalmente", RiflettiVerticalmente(originale)},
    };
    for (const auto &[nome, atteso] : casi) {
        // Cleared in each round, so that the flag seen below comes from this command and not from
        // the one before.
        f.Modificato = false;
        f.azione(QLatin1String(nome))->trigger();
        QVERIFY2(f.Modificato, nome);
        QVERIFY2(f.Immagine().convertToFormat(QImage::Format_RGB32) == atteso.convertToFormat(QImage::Format_RGB32), nome);
        // Back to the loaded picture: the expected results were all computed from it, and without
        // the undo the commands would pile up.
        f.Annulla();
    }
}

// The adjustment window opens on the page of the command that called it. Accepting applies the
// setting to the picture, cancelling leaves it alone.
void TestFrmModificaImmagine::regolazioneConAnteprima()
{
    TfrmModificaImmagine f;
    f.NomeFile = scriviImmagine(QStringLiteral("r.png"));
    QVERIFY(f.ImpostaControlli());
    const QImage originale = f.Immagine();
    QuandoModale([](QWidget *w) {
        auto *d = qobject_cast<TfrmRegolazioneImmagine *>(w);
        QVERIFY(d);
        QCOMPARE(d->PaginaCorrente(), TfrmRegolazioneImmagine::Contrasto);
        // The lowest contrast flattens every colour to the middle grey, so the expected value is
        // the same at any pixel: (5, 5) starts as (30, 40, 90) and also ends at 128. The alpha
        // byte is forced to opaque because only the colour matters.
        d->contrasto->setValue(-100);
        // The preview follows the setting at once.
        QCOMPARE(d->Anteprima().pixel(0, 0) | 0xff000000u, qRgb(128, 128, 128));
        d->accept();
    });
    f.azione(QStringLiteral("acContrasto"))->trigger();
    QVERIFY(f.Modificato);
    QCOMPARE(f.Immagine().pixel(5, 5) | 0xff000000u, qRgb(128, 128, 128));
    // Cancelled: the image stays as it is.
    QuandoModale([](QWidget *w) {
        auto *d = qobject_cast<TfrmRegolazioneImmagine *>(w);
        QCOMPARE(d->PaginaCorrente(), TfrmRegolazioneImmagine::CorrezioneGamma);
        // A gamma of 3 would visibly shift a grey of 128, so an adjustment applied in spite of the
        // cancel would be noticed below.
        d->gamma->setValue(3);
        d->reject();
    });
    f.azione(QStringLiteral("acCorrezioneGamma"))->trigger();
    QCOMPARE(f.Immagine().pixel(5, 5) | 0xff000000u, qRgb(128, 128, 128));
    // A single undo leads back to the loaded picture, which also shows that the cancelled window
    // added no step of its own.
    f.Annulla();
    QCOMPARE(f.Immagine().convertToFormat(QImage::Format_RGB32), originale.convertToFormat(QImage::Format_RGB32));
}

// Works with real mouse events on the viewport: drawing with a tool, editing a text, restyling,
// hiding and deleting the drawings.
void TestFrmModificaImmagine::disegnoEStileDegliOggetti()
{
    TfrmModificaImmagine f;
    f.ModalitaEsito = true;
    f.NomeFile = scriviImmagine(QStringLiteral("d.png"), colorata(400, 300));
    QVERIFY(f.ImpostaControlli());
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // At 100% a scene point with whole coordinates maps to a whole screen pixel and back, so the
    // corners can be compared exactly.
    f.ImpostaZoom(100);
    QGraphicsView *v = f.Vista();
    QWidget *vp = v->viewport();
    QCOMPARE(f.StrumentoCorrente(), TfrmModificaImmagine::Seleziona);

    // A rectangle dragged on screen lands in image pixels.
    f.azione(QStringLiteral("acRettangolo"))->trigger();
    // The scene uses image pixels as its coordinates; mapFromScene() gives the place to click
    // whatever the scroll position.
    const QPoint da = v->mapFromScene(QPointF(10, 20)), a = v->mapFromScene(QPointF(60, 80));
    QTest::mousePress(vp, Qt::LeftButton, {}, da);
    QTest::mouseMove(vp, a);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, a);
    QCOMPARE(f.Annotazioni().size(), 1);
    QCOMPARE(f.Annotazioni()[0].tipo, TipoAnnotazione::Rettangolo);
    QCOMPARE(f.Annotazioni()[0].punti, (QList<QPointF>{QPointF(10, 20), QPointF(60, 80)}));
    QVERIFY(f.Modificato);

    // A text box asks for its text; cancelled, it leaves nothing.
    InputScriptati input;
    // Only one text is queued. The second box drawn below finds the queue empty, which counts as a
    // cancelled prompt.
    input.accoda(QStringLiteral("Lesione"));
    f.azione(QStringLiteral("acTesto"))->trigger();
    QTest::mousePress(vp, Qt::LeftButton, {}, da);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, a);
    QCOMPARE(f.Annotazioni().size(), 2);
    QCOMPARE(f.Annotazioni()[1].testo, QStringLiteral("Lesione"));
    QCOMPARE(f.Annotazioni()[1].carattere.nome, QStringLiteral("Times New Roman"));
    QTest::mousePress(vp, Qt::LeftButton, {}, da);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, a);
    QCOMPARE(f.Annotazioni().size(), 2);

    // Its text is changed by a double click with "Seleziona".
    f.azione(QStringLiteral("acSeleziona"))->trigger();
    f.Modificato = false;
    input.accoda(QStringLiteral("Lesione ridotta"));
    // The point (20, 30) lies inside the text box, which spans (10, 20) to (60, 80).
    QTest::mouseDClick(vp, Qt::LeftButton, {}, v->mapFromScene(QPointF(20, 30)));
    QCOMPARE(f.Annotazioni()[1].testo, QStringLiteral("Lesione ridotta"));
    QVERIFY(f.Modificato);
    // Back to a tool other than "Seleziona", so that the check on the current tool after the
    // restyling can tell whether it was kept.
    f.azione(QStringLiteral("acTesto"))->trigger();

    // "Penna", "Sfondo" and the font restyle every object; the tool stays down.
    QuandoModale([](QWidget *w) {
        auto *d = qobject_cast<QColorDialog *>(w);
        QVERIFY(d);
        d->setCurrentColor(Qt::magenta);
        d->accept();
    });
    f.azione(QStringLiteral("acPenna"))->trigger();
    for (const Annotazione &x : f.Annotazioni())
        QCOMPARE(x.penna, QColor(Qt::magenta));
    QCOMPARE(f.Penna(), QColor(Qt::magenta));
    // The setters behave like the commands but without a dialog. They reach the rectangle and the
    // text alike, including properties that one of them may not display.
    f.ImpostaPenna(Qt::green);
    f.ImpostaSfondo(Qt::blue);
    CarattereAnnotazione c{QStringLiteral("Liberation Sans"), 30, true, false, false};
    f.ImpostaCarattere(c);
    for (const Annotazione &x : f.Annotazioni()) {
        QCOMPARE(x.penna, QColor(Qt::green));
        QCOMPARE(x.sfondo, QColor(Qt::blue));
        QCOMPARE(x.carattere, c);
    }
    QCOMPARE(f.StrumentoCorrente(), TfrmModificaImmagine::Testo);

    f.azione(QStringLiteral("acNascondi"))->trigger();
    QVERIFY(f.AnnotazioniNascoste());
    // Looks only at what lies above level 0 in the scene; the picture underneath is not expected
    // to disappear.
    for (QGraphicsItem *i : v->scene()->items())
        if (i->zValue() > 0)
            QVERIFY(!i->isVisible());
    f.azione(QStringLiteral("acNascondi"))->trigger();
    QVERIFY(!f.AnnotazioniNascoste());

    // Cleared first, so that the flag shows that deleting counts as a change. One trigger removes
    // both objects.
    f.Modificato = false;
    f.azione(QStringLiteral("acElimina"))->trigger();
    QVERIFY(f.Annotazioni().isEmpty());
    QVERIFY(f.Modificato);
}

// The formats offered for export must be ones that this Qt installation can write. An export
// produces a copy and is not a save.
void TestFrmModificaImmagine::esportaSoloFormatiScrivibili()
{
    const QStringList formati = TfrmModificaImmagine::FormatiEsportazione();
    for (const char *f : {"jpeg", "jpg", "png", "bmp", "tiff"})
        QVERIFY2(formati.contains(QLatin1String(f)), f);
    for (const QString &f : formati)
        QVERIFY2(QImageWriter::supportedImageFormats().contains(f.toLatin1()), qPrintable(f));
    QVERIFY(!formati.contains(QStringLiteral("gif")));

    TfrmModificaImmagine f;
    f.NomeFile = scriviImmagine(QStringLiteral("e.png"));
    QVERIFY(f.ImpostaControlli());
    const QString uscita = m_dir + QStringLiteral("/esportata.tiff");
    m_file->accoda(uscita);
    f.azione(QStringLiteral("acEsporta"))->trigger();
    QCOMPARE(m_file->richieste().size(), 1);
    QCOMPARE(m_file->richieste()[0].modo, RichiestaFile::Salva);
    QVERIFY(m_file->richieste()[0].filtro.contains(QStringLiteral("*.tiff")));
    QVERIFY(!m_file->richieste()[0].filtro.contains(QStringLiteral("*.gif")));
    // The reader names a format only if its handler accepts the content, so a different format
    // behind the .tiff suffix would not pass.
    QCOMPARE(QImageReader(uscita).format(), QByteArray("tiff"));
    QCOMPARE(leggi(uscita), colorata());
    // Exporting leaves the flag alone: the picture was not modified before and is not afterwards.
    QVERIFY(!f.Modificato);
}

void TestFrmModificaImmagine::stampaSullaStampanteDelProgramma()
{
    const QString pdf = m_amb->radice() + QStringLiteral("/stampa.pdf");
    QString chiesta;
    // Replaces the creation of printers with one that writes a PDF and notes which printer was
    // asked for.
    ImpostaFabbricaStampante([&](const QString &nome) {
        chiesta = nome;
        auto s = std::make_unique<QPrinter>(QPrinter::HighResolution);
        s->setOutputFormat(QPrinter::PdfFormat);
        s->setOutputFileName(pdf);
        return s;
    });
    TfrmModificaImmagine f;
    f.NomeFile = scriviImmagine(QStringLiteral("s.png"));
    QVERIFY(f.ImpostaControlli());
    f.AggiungiAnnotazione(rettangolo(1, 1, 10, 10));
    std::unique_ptr<QPrinter> stampante = f.PreparaStampante();
    // The factory refers to local variables of this test, so it is removed as soon as the printer
    // exists; the printer itself does not need it any more.
    ImpostaFabbricaStampante({});
    QVERIFY(stampante);
    QCOMPARE(chiesta, QStringLiteral("Stampante Ufficio"));
    // The job is named after the edition (the test runs the occupational one).
    QCOMPARE(stampante->docName(), NomeVariante());
    QCOMPARE(NomeVariante(), QStringLiteral("Ocupra"));
    f.DisegnaPagina(stampante.get());
    // The printer is destroyed before its file is read, so that nothing remains to be written.
    stampante.reset();
    const QByteArray contenuto = LeggiFile(pdf);
    QVERIFY(contenuto.startsWith("%PDF"));
    // A bitmap inside a PDF is declared as /Image in its object dictionary, which can be searched
    // as plain bytes.
    QVERIFY(contenuto.contains("/Image"));
}

// Opening another picture replaces everything: pixels, drawings and undo steps. Only the name to
// save under stays.
void TestFrmModificaImmagine::apriSostituisceLImmagine()
{
    const QString altra = scriviImmagine(QStringLiteral("altra.png"), colorata(20, 10));
    QVERIFY(ScriviAnnotazioni(m_dir + QStringLiteral("/altra.Ann"), {rettangolo(1, 2, 3, 4)}, nullptr));
    TfrmModificaImmagine f;
    f.ModalitaEsito = true;
    f.NomeFile = scriviImmagine(QStringLiteral("12_12.png"));
    QVERIFY(f.ImpostaControlli());
    // A drawing and an undo step that must both be gone after the other picture is opened.
    f.AggiungiAnnotazione(rettangolo(5, 5, 9, 9));
    f.Elabora(Negativo);
    m_file->accoda(altra);
    f.azione(QStringLiteral("acApri"))->trigger();
    QCOMPARE(f.Immagine().size(), QSize(20, 10));
    QCOMPARE(f.Annotazioni(), QList<Annotazione>{rettangolo(1, 2, 3, 4)});
    QCOMPARE(f.PassiAnnullabili(), 0);
    QVERIFY(f.Modificato);
    // Saved under the outcome's own name, not over the file it came from.
    QVERIFY(f.AggiornaDati(true));
    QCOMPARE(leggi(m_dir + QStringLiteral("/12_12.png")), colorata(20, 10));
    // A cancelled dialog changes nothing.
    f.Modificato = false;
    // Nothing is queued for this second request, so the dialog counts as cancelled.
    f.azione(QStringLiteral("acApri"))->trigger();
    QVERIFY(!f.Modificato);
}

// Once CollegaCartellaClinica() has run, the general calls for outcome images and for photos both
// open this editor, the first with drawings and the second without.
void TestFrmModificaImmagine::registratoPerEsitiEFoto()
{
    CollegaCartellaClinica();
    const QString file = scriviImmagine(QStringLiteral("12_13.png"));
    bool annotazioni = false;
    // Shared by both calls. It notes whether drawings are handled, so the two can be told apart
    // afterwards, and leaves through reject(), which asks the same question as the exit command.
    auto chiudiSalvando = [&annotazioni](QWidget *w) {
        auto *f = qobject_cast<TfrmModificaImmagine *>(w);
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("Editor di Immagini"));
        annotazioni = f->GestioneAnnotazioni;
        f->Elabora(ScalaDiGrigi);
        f->reject();
    };
    m_msg->accoda(mrYes);
    QuandoModale(chiudiSalvando);
    QVERIFY(ModificaImmagineMM(nullptr, file));
    QVERIFY(annotazioni);
    QVERIFY(grigia(leggi(file)));

    const QString foto = scriviImmagine(QStringLiteral("foto_12.png"));
    m_msg->accoda(mrYes);
    QuandoModale(chiudiSalvando);
    QVERIFY(ModificaFotoEsistente(foto, nullptr));
    QVERIFY(!annotazioni);
    QVERIFY(grigia(leggi(foto)));
    QVERIFY(!QFileInfo::exists(m_dir + QStringLiteral("/foto_12.Ann")));
    QCOMPARE(m_msg->testi(), QStringList(2, QStringLiteral("Voui Salvare le modifiche ?")));
    // The registrations outlive the test object's environment, so they are withdrawn for the tests
    // that follow.
    RegistraEditorImmagineMM(nullptr);
    RegistraModificaFoto(nullptr);
}

// The scan command is enabled only while there is a source, and the scanned page replaces the
// picture as a single step that can be undone.
void TestFrmModificaImmagine::acquisisciDaScanner()
{
    ScannerScriptato scanner;
    const QString file = scriviImmagine(QStringLiteral("12_20.png"));
    TfrmModificaImmagine f;
    f.ModalitaEsito = true;
    f.NomeFile = file;
    QVERIFY(f.ImpostaControlli());
    f.show();
    auto *acquisisci = f.findChild<QAction *>(QStringLiteral("acAcquisisci"));
    QVERIFY(acquisisci);
    auto *menu = qobject_cast<QMenu *>(acquisisci->associatedObjects().value(0));
    QVERIFY(menu);
    // No source: not offered.
    emit menu->aboutToShow();
    QVERIFY(!acquisisci->isEnabled());
    scanner.elenco = QStringList{QStringLiteral("Scanner piano")};
    // A size unlike the 40 by 30 of the loaded picture, so that the replacement and its undo can
    // be told by size alone.
    QImage pagina(7, 9, QImage::Format_RGB32);
    pagina.fill(Qt::white);
    scanner.immagine = pagina;
    emit menu->aboutToShow();
    QVERIFY(acquisisci->isEnabled());
    QuandoModale([](QWidget *w) {
        auto *s = qobject_cast<TfrmSelezionaTWAIN *>(w);
        QVERIFY(s);
        s->btnAcquisisci->click();
    });
    acquisisci->trigger();
    QCOMPARE(scanner.acquisizioni, 1);
    QCOMPARE(f.Immagine().size(), QSize(7, 9));
    QVERIFY(f.Modificato);
    // One step back gives the picture that was there.
    f.Annulla();
    QCOMPARE(f.Immagine().size(), colorata().size());
    m_msg->accoda(mrNo);
    f.close();
}

// The description can be edited only for an outcome. Typing in it counts as a change like any edit
// to the picture.
void TestFrmModificaImmagine::descrizioneSoloPerGliEsiti()
{
    const QString file = scriviImmagine(QStringLiteral("12_21.png"));
    {
        TfrmModificaImmagine f;
        f.ModalitaEsito = true;
        f.NomeFile = file;
        f.Descrizione = QStringLiteral("Mano");
        QVERIFY(f.ImpostaControlli());
        f.show();
        QVERIFY(f.edDescrizione->isVisible());
        QCOMPARE(f.edDescrizione->text(), QStringLiteral("Mano"));
        // Filling the field with the existing text must not count as a change, or every opening
        // would end with a question.
        QVERIFY(!f.Modificato);
        // After the text is set the cursor stands at its end, so the typed word is appended to
        // "Mano".
        QTest::keyClicks(f.edDescrizione, QStringLiteral(" destra"));
        QVERIFY(f.Modificato);
        QVERIFY(f.AggiornaDati(true));
        // The property takes the typed text when the data are saved; the caller reads it from
        // there.
        QCOMPARE(f.Descrizione, QStringLiteral("Mano destra"));
        QVERIFY(f.Salvato);
    }
    TfrmModificaImmagine foto;
    foto.NomeFile = file;
    QVERIFY(foto.ImpostaControlli());
    foto.show();
    QVERIFY(!foto.edDescrizione->isVisible());
}

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in this source and not in a header.
QTEST_MAIN(TestFrmModificaImmagine)
#include "tst_frmmodificaimmagine.moc"
