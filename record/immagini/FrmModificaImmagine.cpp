/*
 * Runs the image editor dialog: it loads a picture, shows it in a graphics scene, lets the user
 * process it and draw over it, then saves picture and drawings. m_immagine holds the full-size
 * picture; processing replaces it and mostraImmagine() copies it to the scene. The annotations
 * live as child items of the pixmap item and are collected from there when saving. The caller sets
 * the public fields first, then calls ImpostaControlli(). Mouse events of the viewport go through
 * eventFilter(), which acts by the current tool. Modificato decides whether reject() asks before
 * closing, and AggiornaDati() saves or discards.
 */
#include "record/immagini/FrmModificaImmagine.h"
#include "record/multimedia/FrmAcquisizioneImmagine.h"
#include "platform/DialogoModifica.h"
#include "platform/Scanner.h"
#include "core/configurazione/Cartelle.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/stampa/ReportDatiStile.h"
#include "platform/Aiuto.h"
#include "platform/DialogoFile.h"
#include "platform/InputBox.h"
#include "platform/Messaggi.h"
#include "platform/Stampanti.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QMap>
#include <utility>
#include <QFontDialog>
#include <QGraphicsItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImageReader>
#include <QImageWriter>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {


// The size is set in pixels, not points, so that the text scales with the picture like the other
// drawings. The lower bound of 1 is there because Qt refuses a pixel size of zero or less.
QFont fontDi(const CarattereAnnotazione &c)
{
    QFont f(c.nome);
    f.setPixelSize(std::max(1, c.altezza));
    f.setBold(c.grassetto);
    f.setItalic(c.corsivo);
    f.setUnderline(c.sottolineato);
    return f;
}

// Every format Qt reads, for the open dialog.
QString filtroLettura()
{
    QStringList estensioni;
    for (const QByteArray &f : QImageReader::supportedImageFormats())
        estensioni << QStringLiteral("*.") + QString::fromLatin1(f);
    // With png and bmp supported this gives "Immagini (*.bmp *.png)", one entry covering them all.
    return QStringLiteral("Immagini (%1)").arg(estensioni.join(QLatin1Char(' ')));
}

} // namespace

// One annotation on the scene. Its points are kept in image pixels as drawn;
// moving it only shifts the item, and Annotazione() folds the shift back in.
class OggettoAnnotazione : public QGraphicsItem
{
public:
    explicit OggettoAnnotazione(const Annotazione &a) : m_a(a)
    {
        setFlags(ItemIsSelectable | ItemIsMovable);
        // All annotations share one Z value, so they stack in the order they were added; oggetti()
        // and mouseDisegno() count on that.
        setZValue(1);
    }

    Annotazione annotazione() const
    {
        // The parent sits at the origin of the scene, so pos() is a shift in image pixels: a point
        // drawn at (10, 20) in an item dragged by (5, -3) comes out as (15, 17). The item itself
        // keeps its own points, or the shift would be counted twice.
        Annotazione a = m_a;
        for (QPointF &p : a.punti)
            p += pos();
        return a;
    }
    // The annotation without the shift of a drag: good for kind and text, while positions to be
    // saved must come from annotazione().
    const Annotazione &locale() const { return m_a; }
    void impostaStile(const QColor &penna, const QColor &sfondo, const CarattereAnnotazione &carattere)
    {
        // The scene keeps the bounding rectangle in its index and must be told before it changes;
        // a new font alters the extent of a text. The other setters below call it first for the
        // same reason.
        prepareGeometryChange();
        m_a.penna = penna;
        m_a.sfondo = sfondo;
        m_a.carattere = carattere;
        update();
    }
    void aggiungiPunto(const QPointF &p)
    {
        prepareGeometryChange();
        m_a.punti.append(p);
    }
    // Drags the second corner while the first stays put, so a shape begun with two points keeps
    // two.
    void spostaUltimo(const QPointF &p)
    {
        prepareGeometryChange();
        if (m_a.punti.isEmpty())
            m_a.punti.append(p);
        else
            m_a.punti.last() = p;
    }
    // Lines are measured in image pixels, so that they keep their weight
    // against the picture on screen at any zoom and on paper alike.
    void impostaSpessore(double spessore)
    {
        prepareGeometryChange();
        m_spessore = spessore;
    }
    void impostaTesto(const QString &t)
    {
        prepareGeometryChange();
        m_a.testo = t;
    }

    // Uses the first and last points, in whatever direction they were dragged: from (50, 40) to
    // (10, 10) gives a 40 by 30 rectangle at (10, 10). A single point gives an empty rectangle at
    // that point.
    QRectF rettangolo() const
    {
        if (m_a.punti.size() < 2)
            return m_a.punti.isEmpty() ? QRectF() : QRectF(m_a.punti.first(), QSizeF(0, 0));
        return QRectF(m_a.punti.first(), m_a.punti.last()).normalized();
    }

    // Must enclose everything paint() draws, or moving the item leaves traces on the view. Any
    // change to the drawing below has to be matched here.
    QRectF boundingRect() const override
    {
        QRectF r;
        if (m_a.tipo == TipoAnnotazione::ManoLibera) {
            QPolygonF poligono(m_a.punti);
            r = poligono.boundingRect();
        } else {
            r = rettangolo();
        }
        if (m_a.tipo == TipoAnnotazione::Testo) {
            // Measured with the same font, wrap width and flags that paint() uses. The height of
            // 1e6 stands for no limit, so a long text may run below the rectangle that was dragged
            // for it.
            const QFontMetricsF fm(fontDi(m_a.carattere));
            r = r.united(QRectF(r.topLeft(), fm.boundingRect(QRectF(r.topLeft(), QSizeF(std::max(r.width(), 1.0), 1e6)),
                                                             Qt::TextWordWrap, m_a.testo).size()));
        }
        // Half the stroke falls outside the outline; the rest leaves room for the selection frame,
        // drawn 2 inside this rectangle. A thickness of 2 gives a margin of 4.
        const double margine = m_spessore / 2 + 3;
        return r.adjusted(-margine, -margine, margine, margine);
    }

    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        // The pen is not cosmetic: its width is in image pixels and grows with the zoom.
        QPen penna(m_a.penna, m_spessore);
        penna.setJoinStyle(Qt::RoundJoin);
        penna.setCapStyle(Qt::RoundCap);
        p->setPen(penna);
        p->setBrush(Qt::NoBrush);
        switch (m_a.tipo) {
        case TipoAnnotazione::ManoLibera:
            p->drawPolyline(QPolygonF(m_a.punti));
            break;
        case TipoAnnotazione::Linea:
            if (m_a.punti.size() >= 2)
                p->drawLine(m_a.punti.first(), m_a.punti.last());
            break;
        case TipoAnnotazione::Rettangolo:
            p->drawRect(rettangolo());
            break;
        case TipoAnnotazione::RettangoloPieno:
            p->setBrush(m_a.sfondo);
            p->drawRect(rettangolo());
            break;
        case TipoAnnotazione::Evidenziatore:
            // Like a marker pen: the picture shows through the colour.
            p->setCompositionMode(QPainter::CompositionMode_Multiply);
            p->setPen(Qt::NoPen);
            p->setBrush(m_a.sfondo);
            p->drawRect(rettangolo());
            break;
        case TipoAnnotazione::Testo:
            p->setFont(fontDi(m_a.carattere));
            // The dragged width decides where lines wrap, with 1 as the least; the dragged height
            // is not used.
            p->drawText(QRectF(rettangolo().topLeft(), QSizeF(std::max(rettangolo().width(), 1.0), 1e6)),
                        Qt::TextWordWrap, m_a.testo);
            break;
        }
        if (isSelected()) {
            QPen tratteggio(Qt::blue, 1, Qt::DashLine);
            // One screen pixel wide at any zoom, unlike the annotation itself. The composition
            // mode is put back because the highlighter leaves Multiply set.
            tratteggio.setCosmetic(true);
            p->setCompositionMode(QPainter::CompositionMode_SourceOver);
            p->setPen(tratteggio);
            p->setBrush(Qt::NoBrush);
            p->drawRect(boundingRect().adjusted(2, 2, -2, -2));
        }
    }

private:
    Annotazione m_a;
    double m_spessore = 2;
};

TfrmModificaImmagine::TfrmModificaImmagine(QWidget *genitore) : QDialog(genitore)
{
    setWindowTitle(QStringLiteral("Editor di Immagini"));
    CollegaAiuto(this, kContestoAiuto);
    m_scena = new QGraphicsScene(this);
    m_vista = new QGraphicsView(m_scena, this);
    m_vista->setBackgroundBrush(Qt::darkGray);
    // A zoom keeps the middle of the view still; ZoomAttorno() then moves the clicked point there.
    m_vista->setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    // A graphics view receives its mouse events through the viewport, so the filter goes there and
    // not on the view.
    m_vista->viewport()->installEventFilter(this);
    // Created empty and kept for the life of the dialog: it is the parent of the annotations, and
    // oggetti() reads its children even before a picture is loaded.
    m_pixmap = m_scena->addPixmap(QPixmap());
    m_pixmap->setZValue(0);
    m_pixmap->setTransformationMode(Qt::SmoothTransformation);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // Has to come before ImpostaStrumento() at the end, which looks its actions up in the group
    // made here.
    creaComandi(l);
    l->addWidget(m_vista, 1);
    auto *stato = new QStatusBar(this);
    // The element's description, in outcome mode only: a photo has none.
    auto *etichetta = new QLabel(QStringLiteral("Descrizione"), stato);
    edDescrizione = new QLineEdit(stato);
    edDescrizione->setObjectName(QStringLiteral("edDescrizione"));
    edDescrizione->setFixedWidth(300);
    stato->addWidget(etichetta);
    stato->addWidget(edDescrizione);
    // textEdited fires for typing but not for setText(), so filling the box in ImpostaControlli()
    // does not count as a change.
    connect(edDescrizione, &QLineEdit::textEdited, this, [this] { Modificato = true; });
    m_etichettaDescrizione = etichetta;
    l->addWidget(stato);

    const QSize schermo = DimensioniSchermo();
    if (schermo.isValid()) {
        // A screen 768 high gives a height of 706; very low screens still get 200.
        resize(schermo.width(), std::max(200, schermo.height() - 62));
        move(0, 27);
    }
    // With a null rectangle the scene follows its items, until mostraImmagine() fixes it to the
    // picture.
    m_scena->setSceneRect(QRectF());
    ImpostaStrumento(Seleziona);
}

TfrmModificaImmagine::~TfrmModificaImmagine() = default;

QAction *TfrmModificaImmagine::azione(const QString &nome) const
{
    // Null for an unknown name, so callers must test it.
    return m_azioni.value(nome);
}

void TfrmModificaImmagine::creaComandi(QVBoxLayout *layout)
{
    auto *menu = new QMenuBar(this);
    // Makes an action and files it under its name in m_azioni. It listens to triggered, which
    // setChecked() does not emit: the code can therefore set the check marks without running the
    // command again.
    auto nuova = [this](const QString &nome, const QString &testo, auto fn) {
        auto *a = new QAction(testo, this);
        a->setObjectName(nome);
        connect(a, &QAction::triggered, this, fn);
        m_azioni.insert(nome, a);
        return a;
    };
    auto *barra = new QToolBar(this);
    m_barraAnnotazioni = new QToolBar(QStringLiteral("Annotazioni"), this);

    QMenu *file = menu->addMenu(QStringLiteral("File"));
    file->addAction(nuova(QStringLiteral("acApri"), QStringLiteral("Apri"), [this] { apriComando(); }));
    file->addAction(nuova(QStringLiteral("acEsporta"), QStringLiteral("Esporta..."), [this] { esportaComando(); }));
    file->addAction(nuova(QStringLiteral("acStampa"), QStringLiteral("Stampa"), [this] { stampaComando(); }));
    file->addAction(nuova(QStringLiteral("acAcquisisci"), QStringLiteral("Acquisisci"), [this] { acquisisciComando(); }));
    // Offered only with a source to scan from. Asked when the menu opens,
    // without waiting: looking the devices up can take seconds, and most
    // sessions never do; the command turns on when they are found.
    connect(file, &QMenu::aboutToShow, this, [this] {
        QAction *acquisisci = m_azioni[QStringLiteral("acAcquisisci")];
        // Off again at each opening, so that an earlier answer does not stand if the sources have
        // gone.
        acquisisci->setEnabled(false);
        ScannerCorrente().cercaSorgenti(acquisisci, [acquisisci](const QStringList &sorgenti) {
            acquisisci->setEnabled(!sorgenti.isEmpty());
        });
    });
    file->addSeparator();
    // Goes through reject(), so that unsaved changes are asked about first.
    file->addAction(nuova(QStringLiteral("acUscita"), QStringLiteral("Uscita"), [this] { reject(); }));
    barra->addActions({m_azioni[QStringLiteral("acApri")], m_azioni[QStringLiteral("acEsporta")],
                       m_azioni[QStringLiteral("acStampa")]});
    barra->addSeparator();

    QMenu *modifica = menu->addMenu(QStringLiteral("Modifica"));
    QAction *annulla = nuova(QStringLiteral("acAnnulla"), QStringLiteral("Annulla"), [this] { Annulla(); });
    annulla->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    modifica->addAction(annulla);
    barra->addAction(annulla);

    QMenu *elabora = menu->addMenu(QStringLiteral("Elaborazione"));
    elabora->addAction(nuova(QStringLiteral("acScalaDiGrigi"), QStringLiteral("Scala di Grigi"), [this] { Elabora(ScalaDiGrigi); }));
    elabora->addAction(nuova(QStringLiteral("acNegativo"), QStringLiteral("Negativo"), [this] { Elabora(Negativo); }));
    elabora->addAction(nuova(QStringLiteral("acRiflettiOrizzontalmente"), QStringLiteral("Rifletti Orizzontalmente"),
                             [this] { Elabora(RiflettiOrizzontalmente); }));
    elabora->addAction(nuova(QStringLiteral("acRiflettiVerticalmente"), QStringLiteral("Rifletti Verticalmente"),
                             [this] { Elabora(RiflettiVerticalmente); }));
    elabora->addSeparator();
    using P = TfrmRegolazioneImmagine;
    // Each entry pairs an action name with a page of the adjustment dialog, which also supplies
    // the menu text.
    const std::pair<const char *, P::Pagina> pagine[] = {
        {"acEqualizzazione", P::Equalizzazione}, {"acLivelliRGB", P::LivelliRGB}, {"acLivelliHSV", P::LivelliHSV},
        {"acLivelliHSL", P::LivelliHSL},         {"acSharpen", P::Sharpen},       {"acRotazione", P::Rotazione},
        {"acContrasto", P::Contrasto},           {"acCorrezioneGamma", P::CorrezioneGamma},
    };
    // The closure takes its own copy of the page, since the loop's binding is gone by the time the
    // command runs.
    for (const auto &[nome, pagina] : pagine)
        elabora->addAction(nuova(QLatin1String(nome), P::Titolo(pagina), [this, p = pagina] { regolazione(p); }));

    QMenu *zoom = menu->addMenu(QStringLiteral("Zoom"));
    zoom->addAction(nuova(QStringLiteral("acZoom100"), QStringLiteral("Zoom 100%"), [this] { ImpostaZoom(100); }));
    zoom->addAction(nuova(QStringLiteral("acZoomAvanti"), QStringLiteral("Zoom Avanti"), [this] { ZoomAvanti(); }));
    zoom->addAction(nuova(QStringLiteral("acZoomIndietro"), QStringLiteral("Zoom Indietro"), [this] { ZoomIndietro(); }));
    zoom->addAction(nuova(QStringLiteral("acZoomSchermoIntero"), QStringLiteral("Zoom a schermo intero"), [this] { ZoomAdatta(); }));
    barra->addActions(zoom->actions());
    m_casellaZoom = new QComboBox(this);
    m_casellaZoom->setEditable(true);
    for (qsizetype i = 1; i < PassiZoom().size(); ++i)
        m_casellaZoom->addItem(QString::number(PassiZoom()[i]) + QLatin1Char('%'));
    // A typed value such as 37% is applied without becoming an entry of the list.
    m_casellaZoom->setInsertPolicy(QComboBox::NoInsert);
    connect(m_casellaZoom, &QComboBox::textActivated, this, [this] { zoomDaCasella(); });
    // A typed zoom that is not in the list is not "activated" by the box.
    connect(m_casellaZoom->lineEdit(), &QLineEdit::returnPressed, this, [this] { zoomDaCasella(); });
    barra->addWidget(m_casellaZoom);

    // The drawing tools and "Zoom +-" are one group: one is always down.
    m_gruppoStrumenti = new QActionGroup(this);
    // The rows must follow the numeric order of Strumento: ImpostaStrumento() uses int(s) as an
    // index into the group's actions, so a row out of place would light the wrong button.
    const std::tuple<const char *, const char *, Strumento> strumenti[] = {
        {"acSeleziona", "Seleziona", Seleziona},
        {"acZoomPiuMeno", "Zoom +-", ZoomPiuMeno},
        {"acManoLibera", "Disegno a mano libera", ManoLibera},
        {"acLinea", "Linea", Linea},
        {"acRettangolo", "Rettangolo", Rettangolo},
        {"acRettangoloPieno", "Rettangolo Pieno", RettangoloPieno},
        {"acEvidenziatore", "Evidenziatore", Evidenziatore},
        {"acTesto", "Testo", Testo},
    };
    m_menuAnnotazioni = menu->addMenu(QStringLiteral("Annotazioni"));
    for (const auto &[nome, testo, s] : strumenti) {
        QAction *a = nuova(QLatin1String(nome), QString::fromUtf8(testo), [this, s = s] { ImpostaStrumento(s); });
        a->setCheckable(true);
        m_gruppoStrumenti->addAction(a);
        // Zoom +- goes on the main bar because it is useful without annotations too, when
        // ImpostaControlli() hides the other bar.
        if (s == ZoomPiuMeno) {
            barra->addAction(a);
        } else {
            m_barraAnnotazioni->addAction(a);
            m_menuAnnotazioni->addAction(a);
        }
    }
    m_menuAnnotazioni->addSeparator();
    m_barraAnnotazioni->addSeparator();
    QAction *elimina = nuova(QStringLiteral("acElimina"), QStringLiteral("Elimina"), [this] { EliminaAnnotazioni(); });
    QAction *nascondi = nuova(QStringLiteral("acNascondi"), QStringLiteral("Nascondi le annotazioni"),
                              [this](bool giu) { NascondiAnnotazioni(giu); });
    nascondi->setCheckable(true);
    QAction *penna = nuova(QStringLiteral("acPenna"), QStringLiteral("Penna"), [this] { scegliColore(true); });
    QAction *sfondo = nuova(QStringLiteral("acSfondo"), QStringLiteral("Sfondo"), [this] { scegliColore(false); });
    QAction *carattere = nuova(QStringLiteral("acCarattere"), QStringLiteral("Carattere..."), [this] { scegliCarattere(); });
    for (QAction *a : {elimina, nascondi, penna, sfondo, carattere}) {
        m_menuAnnotazioni->addAction(a);
        m_barraAnnotazioni->addAction(a);
    }

    layout->setMenuBar(menu);
    layout->addWidget(barra);
    layout->addWidget(m_barraAnnotazioni);
}

// ---- loading and saving ----------------------------------------------------

bool TfrmModificaImmagine::carica(const QString &file)
{
    QImageReader lettore(file);
    // Applies the orientation stored in the file, so the pixels are already upright and the
    // annotation coordinates refer to the picture as it is seen.
    lettore.setAutoTransform(true);
    QImage img = lettore.read();
    // Nothing has been replaced yet: after a failure the previous picture and its annotations are
    // still there.
    if (img.isNull()) {
        MessaggioDlg(QStringLiteral("Impossibile aprire l'immagine.\n%1\n%2")
                         .arg(QDir::toNativeSeparators(file), lettore.errorString()),
                     mtError, mbOK, 0);
        return false;
    }
    // The picture goes in before its annotations: the replacement removes the old ones, and
    // AggiungiAnnotazione() works out the line thickness from the new size.
    sostituisciImmagine(std::move(img));
    if (GestioneAnnotazioni)
        caricaAnnotazioni(file);
    return true;
}

void TfrmModificaImmagine::sostituisciImmagine(QImage immagine)
{
    m_immagine = std::move(immagine);
    // oggetti() returns a list of its own, so deleting the items does not disturb the loop. A
    // deleted item leaves its parent and the scene by itself.
    for (OggettoAnnotazione *o : oggetti())
        delete o;
    mostraImmagine();
}

void TfrmModificaImmagine::ImpostaImmagineNuova(const QImage &immagine, const QString &origine)
{
    // Just kept aside for ImpostaControlli(), which uses it when ImmagineEsistente is false. A
    // non-empty origine names the image file whose annotations come along.
    m_immagineNuova = immagine;
    m_origineNuova = origine;
}

void TfrmModificaImmagine::caricaAnnotazioni(const QString &fileImmagine)
{
    const QString file = FileAnnotazioni(fileImmagine);
    // A picture without a file of annotations is normal and gives no message.
    if (!QFileInfo::exists(file))
        return;
    QList<Annotazione> annotazioni;
    QString errore;
    if (!LeggiAnnotazioni(file, annotazioni, &errore)) {
        // The picture matters more than its drawings: it opens all the same.
        MessaggioDlg(errore, mtWarning, mbOK, 0);
        return;
    }
    for (const Annotazione &a : annotazioni)
        AggiungiAnnotazione(a);
}

void TfrmModificaImmagine::mostraImmagine()
{
    m_pixmap->setPixmap(QPixmap::fromImage(m_immagine));
    // Fixed to the picture, one scene unit per image pixel, so that annotations reaching past the
    // edge do not enlarge the area that scrolls.
    m_scena->setSceneRect(QRectF(m_immagine.rect()));
}

void TfrmModificaImmagine::fileCaricato()
{
    ZoomAdatta();
    // Before the window is shown the fit above used a provisional size; the flag makes showEvent()
    // repeat it.
    m_adattaAlMostrare = !isVisible();
    // The steps recorded so far belong to the picture just replaced.
    m_storia.svuota();
    ImpostaStrumento(Seleziona);
    // Callers for which the loaded picture still counts as unsaved must set this to true after the
    // call, not before.
    Modificato = false;
}

QString TfrmModificaImmagine::scegliImmagine()
{
    RichiestaFile r;
    r.modo = RichiestaFile::Apri;
    r.scopo = ScopoFile::Immagini;
    r.titolo = QStringLiteral("Apri");
    r.filtro = filtroLettura();
    return ScegliFile(r);
}

// The file to open: NomeFile, or the same name in another image format when
// the settings changed after the image was saved.
static QString trovaImmagine(const QString &nomeFile)
{
    if (QFileInfo::exists(nomeFile))
        return nomeFile;
    const QFileInfo info(nomeFile);
    // With "foto.jpg" gone and png among the formats, "foto.png" is found, whatever the case of
    // its letters. If nothing matches, the name asked for is returned, so that the error message
    // of carica() shows it.
    for (const QString &ext : FormatiImmagine()) {
        const QString trovato = TrovaFileIgnorandoMaiuscole(info.path(), info.completeBaseName() + QLatin1Char('.') + ext);
        if (!trovato.isEmpty())
            return trovato;
    }
    return nomeFile;
}

// Takes the picture from the first source that applies: the existing file, the image handed over
// by ImpostaImmagineNuova(), or a file the user picks. False when loading fails or the choice is
// cancelled.
bool TfrmModificaImmagine::ImpostaControlli()
{
    m_barraAnnotazioni->setVisible(GestioneAnnotazioni);
    edDescrizione->setVisible(ModalitaEsito);
    m_etichettaDescrizione->setVisible(ModalitaEsito);
    edDescrizione->setText(Descrizione);
    m_menuAnnotazioni->menuAction()->setVisible(GestioneAnnotazioni);
    // Hiding the menu does not disable its actions, so they are switched off as well.
    for (QAction *a : m_menuAnnotazioni->actions())
        a->setEnabled(GestioneAnnotazioni);
    if (ImmagineEsistente) {
        if (!carica(trovaImmagine(NomeFile)))
            return false;
    } else if (!m_immagineNuova.isNull()) {
        // The exchange empties the member, so the dialog does not hold a second reference to the
        // picture.
        sostituisciImmagine(std::exchange(m_immagineNuova, QImage()));
        if (GestioneAnnotazioni && !m_origineNuova.isEmpty())
            caricaAnnotazioni(m_origineNuova);
    } else {
        const QString scelto = scegliImmagine();
        if (scelto.isEmpty() || !carica(scelto))
            return false;
    }
    // Clears Modificato, so it must stay ahead of the assignment below.
    fileCaricato();
    // A new image has not been saved anywhere yet.
    Modificato = !ImmagineEsistente;
    return true;
}

// Saves the picture, then the annotations, or with salva false discards. A failure at any step
// sets Salvato to false and leaves Modificato as it was, so the user can try again or give up;
// files written meanwhile for a new image stay listed in m_fileNuovi for the discard.
bool TfrmModificaImmagine::AggiornaDati(bool salva)
{
    if (!salva) {
        // A new image leaves nothing behind, not even what a save that
        // failed halfway had written.
        for (const QString &file : std::as_const(m_fileNuovi))
            QFile::remove(file);
        m_fileNuovi.clear();
        Salvato = false;
        Modificato = false;
        return true;
    }
    // The identifier is asked for at the first save, not when the dialog opens. Once NomeFile is
    // filled this is skipped, so a retry after a failed save keeps the same identifier and name.
    if (NomeFile.isEmpty() && ModalitaEsito && !ImmagineEsistente && ProssimoIDEsitoMM) {
        const qint64 id = ProssimoIDEsitoMM();
        if (id <= 0) {
            Salvato = false;
            return false;
        }
        IDEsitoMM = id;
        NomeFile = NomeFileElementoMM(int(id), QStringLiteral("I"));
    }
    QString errore;
    // A new image may be the first of its folder; an existing one whose
    // folder vanished is not written into a folder made up anew.
    if (!ImmagineEsistente)
        QDir().mkpath(QFileInfo(NomeFile).absolutePath());
    // The path returned is the one recorded as written; an empty one means failure.
    const QString scritto = SalvaImmagine(m_immagine, NomeFile, &errore);
    if (scritto.isEmpty()) {
        MessaggioDlg(errore, mtError, mbOK, 0);
        Salvato = false;
        return false;
    }
    if (!ImmagineEsistente && !m_fileNuovi.contains(scritto))
        m_fileNuovi.append(scritto);
    if (GestioneAnnotazioni) {
        const QString annotazioni = FileAnnotazioni(NomeFile);
        // Written even when the list is empty: otherwise an older file would bring deleted
        // annotations back at the next opening.
        if (!ScriviAnnotazioni(annotazioni, Annotazioni(), &errore)) {
            MessaggioDlg(errore, mtError, mbOK, 0);
            Salvato = false;
            return false;
        }
        if (!ImmagineEsistente && !m_fileNuovi.contains(annotazioni))
            m_fileNuovi.append(annotazioni);
    }
    // Both files are complete and now belong to the image: a later discard must not remove them.
    m_fileNuovi.clear();
    FileSalvato = scritto;
    Descrizione = edDescrizione->text();
    // Read before Modificato is cleared on the next line; swapping the two would make Salvato
    // false every time. Saving with no changes also leaves Salvato false.
    Salvato = Modificato;
    Modificato = false;
    return true;
}

// QDialog also comes here for Esc and for the window's close button, so this is the one place that
// asks.
void TfrmModificaImmagine::reject()
{
    if (Modificato) {
        switch (MessaggioDlg(kSalvareModifiche, mtConfirmation, mbYes | mbNo | mbCancel, 0)) {
        case mrYes:
            // A failed save keeps the window open, with the work still in it.
            if (!AggiornaDati(true))
                return;
            break;
        case mrNo:
            // Removes what an earlier failed save of a new image had written.
            AggiornaDati(false);
            break;
        default:
            return;
        }
    }
    QDialog::reject();
}

void TfrmModificaImmagine::acquisisciComando()
{
    QImage acquisita;
    if (!SelezionaSorgenteEAcquisisci(this, acquisita) || acquisita.isNull())
        return;
    // The scanned page takes the place of the picture, as one step the
    // user can undo.
    if (!m_immagine.isNull())
        m_storia.registra(m_immagine);
    m_immagine = std::move(acquisita);
    // Just the pixmap changes: annotations and zoom stay as they are, unlike when a file is
    // opened.
    mostraImmagine();
    Modificato = true;
}

void TfrmModificaImmagine::apriComando()
{
    // Brings the content of another file into this image: NomeFile is left alone, so saving writes
    // the opened picture under the original name.
    const QString scelto = scegliImmagine();
    if (scelto.isEmpty() || !carica(scelto))
        return;
    fileCaricato();
    // Set after fileCaricato(), which clears it.
    Modificato = true;
}

// ---- processing ------------------------------------------------------------

void TfrmModificaImmagine::Elabora(const std::function<QImage(const QImage &)> &fn)
{
    if (m_immagine.isNull())
        return;
    QImage nuova = fn(m_immagine);
    // A null result means the processing failed: nothing is recorded and the picture stays.
    if (nuova.isNull())
        return;
    // Recorded before it is replaced. QImage shares its data, so the history holds a reference and
    // no pixels are copied here.
    m_storia.registra(m_immagine);
    m_immagine = std::move(nuova);
    mostraImmagine();
    Modificato = true;
}

// The history holds pictures alone, so annotations are not affected. Modificato stays true even
// when every step has been undone.
void TfrmModificaImmagine::Annulla()
{
    if (!m_storia.puoAnnullare())
        return;
    m_immagine = m_storia.annulla();
    mostraImmagine();
    Modificato = true;
}

void TfrmModificaImmagine::regolazione(TfrmRegolazioneImmagine::Pagina pagina)
{
    if (m_immagine.isNull())
        return;
    TfrmRegolazioneImmagine dialogo(m_immagine, pagina, this);
    // The dialog only gathers the settings; the full-size picture is processed here through
    // Elabora(), and so counts as a single undo step. Capturing by reference is fine because
    // Elabora() runs the function before returning.
    if (dialogo.exec() == QDialog::Accepted)
        Elabora([&dialogo](const QImage &img) { return dialogo.Applica(img); });
}

// ---- zoom ------------------------------------------------------------------

void TfrmModificaImmagine::ImpostaZoom(double percento)
{
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(percento > 0))
        return;
    m_zoom = percento;
    // Replaces the transform instead of multiplying it, so rounding does not build up: 150 gives a
    // factor of 1.5 whatever the zoom was before.
    m_vista->setTransform(QTransform::fromScale(percento / 100.0, percento / 100.0));
    m_casellaZoom->setEditText(TestoZoom(m_zoom));
}

void TfrmModificaImmagine::ZoomAvanti()
{
    // Steps start from the rounded zoom: after a fit at 33.4% the box shows 33%, the next step is
    // 40 and the previous one 30.
    ImpostaZoom(ZoomSuccessivo(m_zoom));
}

void TfrmModificaImmagine::ZoomIndietro()
{
    ImpostaZoom(ZoomPrecedente(m_zoom));
}

void TfrmModificaImmagine::ZoomAdatta()
{
    if (m_immagine.isNull())
        return;
    const QSize spazio = m_vista->viewport()->size();
    // The tighter side decides: a 4000 by 2000 picture in an 800 by 600 view gives ratios 0.2 and
    // 0.3, hence 20%. Small pictures are enlarged in the same way.
    const double z = std::min(double(spazio.width()) / m_immagine.width(), double(spazio.height()) / m_immagine.height());
    // The lower bound keeps a view without size from producing 0, which ImpostaZoom() would
    // ignore.
    ImpostaZoom(std::max(z * 100.0, 0.01));
}

void TfrmModificaImmagine::ZoomAttorno(const QPoint &puntoVista, bool avanti)
{
    // Must be mapped before the zoom changes, or the same view position would name another point
    // of the picture.
    const QPointF puntoImmagine = m_vista->mapToScene(puntoVista);
    ImpostaZoom(avanti ? ZoomSuccessivo(m_zoom) : ZoomPrecedente(m_zoom));
    m_vista->centerOn(puntoImmagine);
}

void TfrmModificaImmagine::zoomDaCasella()
{
    // Text that is not a positive number changes nothing. Enter on a listed value may arrive
    // through both signals and then sets the same zoom twice.
    double z = 0;
    if (ZoomDaTesto(m_casellaZoom->currentText(), &z))
        ImpostaZoom(z);
}

void TfrmModificaImmagine::showEvent(QShowEvent *evento)
{
    // The flag is used up by the first showing, so hiding the window and showing it again keeps
    // the zoom the user chose.
    QDialog::showEvent(evento);
    // Until the window is shown the view has no real size: the fit of the
    // loading is done again now that it has one.
    if (std::exchange(m_adattaAlMostrare, false))
        ZoomAdatta();
}


// ---- annotations -----------------------------------------------------------

QList<OggettoAnnotazione *> TfrmModificaImmagine::oggetti() const
{
    QList<OggettoAnnotazione *> elenco;
    // Creation order, which is the drawing order too.
    for (QGraphicsItem *i : m_pixmap->childItems())
        if (auto *o = dynamic_cast<OggettoAnnotazione *>(i))
            elenco.append(o);
    return elenco;
}

QList<Annotazione> TfrmModificaImmagine::Annotazioni() const
{
    // Hidden annotations are included, so hiding them before a save does not lose them.
    QList<Annotazione> elenco;
    for (const OggettoAnnotazione *o : oggetti())
        elenco.append(o->annotazione());
    return elenco;
}

void TfrmModificaImmagine::AggiungiAnnotazione(const Annotazione &a)
{
    auto *o = new OggettoAnnotazione(a);
    // A 250th of the shorter side, at least 2: a 4000 by 3000 picture gets 12, a 400 by 300 one
    // gets 2. The value is not stored in the file but worked out again at each loading.
    o->impostaSpessore(std::max(2.0, std::min(m_immagine.width(), m_immagine.height()) / 250.0));
    // The parent brings the item into the scene, which then owns it, and makes its coordinates
    // image pixels.
    o->setParentItem(m_pixmap);
    o->setVisible(!m_nascoste);
    // ImpostaStrumento() sets these flags on the items that exist when the tool changes; one added
    // later has to pick them up here.
    o->setFlag(QGraphicsItem::ItemIsMovable, m_strumento == Seleziona);
    o->setFlag(QGraphicsItem::ItemIsSelectable, m_strumento == Seleziona);
}

// Removes all the annotations, selected or not. They are not part of the undo history.
void TfrmModificaImmagine::EliminaAnnotazioni()
{
    const QList<OggettoAnnotazione *> elenco = oggetti();
    for (qsizetype i = elenco.size() - 1; i >= 0; --i)
        delete elenco[i];
    // The list now holds deleted items: only its length may be looked at.
    if (!elenco.isEmpty())
        Modificato = true;
}

void TfrmModificaImmagine::NascondiAnnotazioni(bool nascoste)
{
    m_nascoste = nascoste;
    // Brings the check mark into line when the call does not come from the menu.
    if (QAction *a = azione(QStringLiteral("acNascondi")); a && a->isChecked() != nascoste)
        a->setChecked(nascoste);
    for (OggettoAnnotazione *o : oggetti())
        o->setVisible(!nascoste);
}

void TfrmModificaImmagine::ImpostaStrumento(Strumento s)
{
    m_strumento = s;
    const QList<QAction *> azioni = m_gruppoStrumenti->actions();
    // Checking one action of the exclusive group releases the other.
    if (int(s) < azioni.size() && !azioni[int(s)]->isChecked())
        azioni[int(s)]->setChecked(true);
    const bool seleziona = s == Seleziona;
    // The rubber band, moving and selecting belong to Seleziona; with the other tools a press must
    // draw or zoom instead.
    m_vista->setDragMode(seleziona ? QGraphicsView::RubberBandDrag : QGraphicsView::NoDrag);
    for (OggettoAnnotazione *o : oggetti()) {
        o->setFlag(QGraphicsItem::ItemIsMovable, seleziona);
        o->setFlag(QGraphicsItem::ItemIsSelectable, seleziona);
    }
    if (!seleziona)
        m_scena->clearSelection();
    m_vista->viewport()->setCursor(seleziona ? Qt::ArrowCursor : Qt::CrossCursor);
}

// Gives pen, fill and font to all the annotations, not just the selected ones, whichever of the
// three has changed.
void TfrmModificaImmagine::restyle()
{
    const QList<OggettoAnnotazione *> elenco = oggetti();
    for (OggettoAnnotazione *o : elenco)
        o->impostaStile(m_penna, m_sfondo, m_carattere);
    if (!elenco.isEmpty())
        Modificato = true;
    // The tool that was down stays down, ready with the new style.
    ImpostaStrumento(m_strumento);
}

void TfrmModificaImmagine::ImpostaPenna(const QColor &c)
{
    // Kept for the annotations still to be drawn, then applied to those already there; the two
    // setters below work alike.
    m_penna = c;
    restyle();
}

void TfrmModificaImmagine::ImpostaSfondo(const QColor &c)
{
    m_sfondo = c;
    restyle();
}

void TfrmModificaImmagine::ImpostaCarattere(const CarattereAnnotazione &c)
{
    m_carattere = c;
    restyle();
}

void TfrmModificaImmagine::scegliColore(bool penna)
{
    const QColor scelto = QColorDialog::getColor(penna ? m_penna : m_sfondo, this,
                                                 penna ? QStringLiteral("Penna") : QStringLiteral("Sfondo"));
    // An invalid colour means the dialog was cancelled.
    if (!scelto.isValid())
        return;
    penna ? ImpostaPenna(scelto) : ImpostaSfondo(scelto);
}

void TfrmModificaImmagine::scegliCarattere()
{
    bool ok = false;
    const QFont scelto = QFontDialog::getFont(&ok, fontDi(m_carattere), this, QStringLiteral("Carattere"));
    if (!ok)
        return;
    CarattereAnnotazione c;
    c.nome = scelto.family();
    // A font sized in points reports a pixel size of -1 and is converted at 96 dots per inch: 12
    // points become 16 pixels.
    c.altezza = scelto.pixelSize() > 0 ? scelto.pixelSize() : qRound(scelto.pointSizeF() * 96.0 / 72.0);
    c.grassetto = scelto.bold();
    c.corsivo = scelto.italic();
    c.sottolineato = scelto.underline();
    ImpostaCarattere(c);
}

// Returning true keeps the event from the view; the rest goes on to it. Without a picture nothing
// is intercepted.
bool TfrmModificaImmagine::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == m_vista->viewport() && !m_immagine.isNull()) {
        if (m_strumento == ZoomPiuMeno && evento->type() == QEvent::MouseButtonPress) {
            auto *m = static_cast<QMouseEvent *>(evento);
            if (m->button() == Qt::LeftButton || m->button() == Qt::RightButton) {
                // The left button zooms in, the right one out.
                ZoomAttorno(m->position().toPoint(), m->button() == Qt::LeftButton);
                return true;
            }
        }
        // The right button also produces a context menu event, swallowed because here that button
        // means zooming out.
        if (m_strumento == ZoomPiuMeno && evento->type() == QEvent::ContextMenu)
            return true;
        if (m_strumento == Seleziona && evento->type() == QEvent::MouseButtonDblClick) {
            auto *m = static_cast<QMouseEvent *>(evento);
            const QPointF punto = m_vista->mapToScene(m->position().toPoint());
            // The items come topmost first, so with overlapping texts the one in front is edited.
            for (QGraphicsItem *i : m_scena->items(punto))
                if (auto *o = dynamic_cast<OggettoAnnotazione *>(i); o && o->locale().tipo == TipoAnnotazione::Testo) {
                    QString testo = o->locale().testo;
                    // Cancelling, blank text or the same text leaves the annotation and Modificato
                    // alone.
                    if (InputQuery(QStringLiteral("Testo"), QStringLiteral("Testo dell'annotazione"), testo)
                        && !testo.trimmed().isEmpty() && testo != o->locale().testo) {
                        o->impostaTesto(testo);
                        Modificato = true;
                    }
                    return true;
                }
        }
        if (m_strumento == Seleziona) {
            // A drag that moved something is a change of the annotations.
            if (evento->type() == QEvent::MouseButtonPress) {
                // The view does the moving itself: the positions at the press are noted and
                // compared at the release. By then the last move has been handled, so pos() is
                // final. The map is emptied afterwards so that it keeps no pointers to items that
                // may be deleted.
                m_posizioni.clear();
                for (OggettoAnnotazione *o : oggetti())
                    m_posizioni.insert(o, o->pos());
            } else if (evento->type() == QEvent::MouseButtonRelease) {
                for (OggettoAnnotazione *o : oggetti())
                    if (m_posizioni.contains(o) && m_posizioni.value(o) != o->pos())
                        Modificato = true;
                m_posizioni.clear();
            }
        } else if (m_strumento != ZoomPiuMeno && mouseDisegno(evento)) {
            return true;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

// Draws one annotation from press to release: the press creates it, moves extend it, the release
// completes it. True means the event was used and the view must not see it.
bool TfrmModificaImmagine::mouseDisegno(QEvent *evento)
{
    const auto tipo = evento->type();
    // Must stay ahead of the cast: just these three types are handled here as mouse events.
    if (tipo != QEvent::MouseButtonPress && tipo != QEvent::MouseMove && tipo != QEvent::MouseButtonRelease)
        return false;
    auto *m = static_cast<QMouseEvent *>(evento);
    const QPointF punto = m_vista->mapToScene(m->position().toPoint());
    if (tipo == QEvent::MouseButtonPress) {
        if (m->button() != Qt::LeftButton)
            return false;
        Annotazione a;
        switch (m_strumento) {
        case ManoLibera: a.tipo = TipoAnnotazione::ManoLibera; break;
        case Linea: a.tipo = TipoAnnotazione::Linea; break;
        case Rettangolo: a.tipo = TipoAnnotazione::Rettangolo; break;
        case RettangoloPieno: a.tipo = TipoAnnotazione::RettangoloPieno; break;
        case Evidenziatore: a.tipo = TipoAnnotazione::Evidenziatore; break;
        case Testo: a.tipo = TipoAnnotazione::Testo; break;
        default: return false;
        }
        a.penna = m_penna;
        a.sfondo = m_sfondo;
        a.carattere = m_carattere;
        // Two equal points make a valid shape of no size from the start, whose last point then
        // follows the mouse; a free-hand line gets further points added instead.
        a.punti = {punto, punto};
        AggiungiAnnotazione(a);
        // The newest item comes last in stacking order, so this is the one just added.
        m_inCorso = oggetti().constLast();
        return true;
    }
    // Moves and releases with no drawing under way go on to the view.
    if (!m_inCorso)
        return false;
    if (m_inCorso->locale().tipo == TipoAnnotazione::ManoLibera)
        m_inCorso->aggiungiPunto(punto);
    else
        m_inCorso->spostaUltimo(punto);
    if (tipo == QEvent::MouseButtonRelease) {
        // Cleared before the text is asked for: the input box runs its own event loop, and mouse
        // events arriving meanwhile must find nothing in progress.
        OggettoAnnotazione *fatto = std::exchange(m_inCorso, nullptr);
        if (fatto->locale().tipo == TipoAnnotazione::Testo) {
            QString testo;
            if (!InputQuery(QStringLiteral("Testo"), QStringLiteral("Testo dell'annotazione"), testo)
                || testo.trimmed().isEmpty()) {
                // A text annotation without text would be invisible, so it is dropped and
                // Modificato is not touched.
                delete fatto;
                return true;
            }
            fatto->impostaTesto(testo);
        }
        Modificato = true;
    }
    return true;
}

// ---- export and print ------------------------------------------------------

QStringList TfrmModificaImmagine::FormatiEsportazione()
{
    QStringList formati;
    for (const QByteArray &f : QImageWriter::supportedImageFormats())
        formati << QString::fromLatin1(f).toLower();
    // Lower-casing can make two names equal, hence the removal of duplicates.
    formati.removeDuplicates();
    return formati;
}

bool TfrmModificaImmagine::Esporta(const QString &file)
{
    // The writer takes the format from the suffix of the file. Only the picture is written,
    // without annotations, and Modificato stays as it was, since an export is not a save.
    QImageWriter scrittore(file);
    if (!scrittore.canWrite() || !scrittore.write(m_immagine)) {
        MessaggioDlg(QStringLiteral("Impossibile esportare l'immagine.\n%1\n%2")
                         .arg(QDir::toNativeSeparators(file), scrittore.errorString()),
                     mtError, mbOK, 0);
        return false;
    }
    return true;
}

void TfrmModificaImmagine::esportaComando()
{
    static const QHash<QString, QString> nomi{
        {QStringLiteral("jpeg"), QStringLiteral("JPEG")}, {QStringLiteral("jpg"), QStringLiteral("JPEG")},
        {QStringLiteral("png"), QStringLiteral("PNG")},   {QStringLiteral("bmp"), QStringLiteral("Bitmap di Windows")},
        {QStringLiteral("tif"), QStringLiteral("TIFF")},  {QStringLiteral("tiff"), QStringLiteral("TIFF")},
    };
    // One entry per writer; extensions that name the same writer go together.
    QMap<QString, QStringList> gruppi;
    for (const QString &f : FormatiEsportazione())
        gruppi[nomi.value(f, f.toUpper())] << QStringLiteral("*.") + f;
    QStringList filtri;
    for (auto it = gruppi.cbegin(); it != gruppi.cend(); ++it)
        filtri << QStringLiteral("%1 (%2)").arg(it.key(), it.value().join(QLatin1Char(' ')));
    RichiestaFile r;
    r.modo = RichiestaFile::Salva;
    r.scopo = ScopoFile::Immagini;
    r.titolo = QStringLiteral("Esporta");
    r.filtro = filtri.join(QStringLiteral(";;"));
    r.suffissoPredefinito = QStringLiteral("jpg");
    r.cartellaDeveEsistere = true;
    const QString scelto = ScegliFile(r);
    if (!scelto.isEmpty())
        Esporta(scelto);
}

std::unique_ptr<QPrinter> TfrmModificaImmagine::PreparaStampante() const
{
    // May be null, which the caller must test; the printer belongs to the caller.
    std::unique_ptr<QPrinter> stampante = CreaStampante(StampanteCorrente());
    if (stampante)
        stampante->setDocName(NomeProdottoStampe());
    return stampante;
}

void TfrmModificaImmagine::DisegnaPagina(QPrinter *stampante) const
{
    if (!stampante || m_immagine.isNull())
        return;
    // The selection frame is for the screen only.
    m_scena->clearSelection();
    QPainter p(stampante);
    // The painter may fail to start on a printer that cannot be opened.
    if (!p.isActive())
        return;
    // The picture as large as the page allows, its drawings on top.
    const QRectF pagina = stampante->pageLayout().paintRectPixels(stampante->resolution());
    // A 4000 by 3000 picture on a 2000 by 3000 page becomes 2000 by 1500, so scala is 0.5.
    QSizeF misura = QSizeF(m_immagine.size()).scaled(pagina.size(), Qt::KeepAspectRatio);
    const double scala = misura.width() / m_immagine.width();
    // Centred across the page and set at its top. It comes before the scaling, so the offset is in
    // page pixels.
    p.translate((pagina.width() - misura.width()) / 2.0, 0);
    p.scale(scala, scala);
    // Source and target are the same rectangle, so the painter's own scale does the sizing. Hidden
    // annotations are not printed.
    m_scena->render(&p, QRectF(m_immagine.rect()), QRectF(m_immagine.rect()));
}

void TfrmModificaImmagine::stampaComando()
{
    std::unique_ptr<QPrinter> stampante = PreparaStampante();
    if (!stampante)
        return;
    // Declared after the printer, so it is destroyed first and does not outlive what it points to.
    // The preview may ask for the page several times, so DisegnaPagina() has to be repeatable.
    QPrintPreviewDialog anteprima(stampante.get(), this);
    connect(&anteprima, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *s) { DisegnaPagina(s); });
    anteprima.exec();
}
