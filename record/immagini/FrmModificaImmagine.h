#pragma once
#include "record/immagini/Annotazioni.h"
#include "record/immagini/ElaborazioneImmagine.h"
#include "record/immagini/FrmRegolazioneImmagine.h"

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;
class QMenu;
class QPrinter;
class QToolBar;
class QVBoxLayout;
class OggettoAnnotazione;

// "Editor di Immagini": one image, its processing, the annotations drawn over
// it, export and print. The caller sets the fields, calls ImpostaControlli,
// shows the window modally only when it returns true, then reads Salvato.
// The image is saved under NomeFile in the configured image format and its
// annotations beside it (".Ann"); in outcome mode NomeFile is the media file
// of the outcome element, in file mode any file (the registry's photo).
class TfrmModificaImmagine : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 23;

    enum Strumento {
        Seleziona,
        ZoomPiuMeno,
        ManoLibera,
        Linea,
        Rettangolo,
        RettangoloPieno,
        Evidenziatore,
        Testo,
    };

    explicit TfrmModificaImmagine(QWidget *genitore = nullptr);
    ~TfrmModificaImmagine() override;

    bool Salvato = false;
    bool Modificato = false;
    bool ModalitaEsito = false;
    bool GestioneAnnotazioni = true;
    bool ImmagineEsistente = true;
    QString NomeFile;

    // A new image (ImmagineEsistente false) the caller has already acquired,
    // a scanned page or a file read from disk, shown instead of asking for a
    // file. origine: the file it was read from, whose annotations come along.
    void ImpostaImmagineNuova(const QImage &immagine, const QString &origine = QString());
    // Outcome mode, new image without NomeFile: the element's number is drawn
    // from here when the image is first saved, so that an image the user
    // discards uses none. 0 or less: not drawn (the drawer said why).
    std::function<qint64()> ProssimoIDEsitoMM;
    // The number drawn, and the image file the last save wrote.
    qint64 IDEsitoMM = 0;
    QString FileSalvato;

    // True when an image is ready; false when the window has nothing to show
    // (dialog cancelled, file unreadable).
    bool ImpostaControlli();
    // Saves (true) or discards (false). A save that wrote nothing is
    // reported, leaves Salvato false and returns false.
    bool AggiornaDati(bool salva);

    const QImage &Immagine() const { return m_immagine; }
    // Outcome mode: the element's description, shown in the status bar and
    // taken from it when the image is saved.
    QString Descrizione;
    QLineEdit *edDescrizione = nullptr;
    // The processing commands; each can be undone.
    void Elabora(const std::function<QImage(const QImage &)> &fn);
    void Annulla();
    int PassiAnnullabili() const { return m_storia.passi(); }

    double Zoom() const { return m_zoom; }
    void ImpostaZoom(double percento);
    void ZoomAvanti();
    void ZoomIndietro();
    void ZoomAdatta();
    // Zooms by one step keeping the image point under the view point.
    void ZoomAttorno(const QPoint &puntoVista, bool avanti);
    QComboBox *CasellaZoom() const { return m_casellaZoom; }

    Strumento StrumentoCorrente() const { return m_strumento; }
    void ImpostaStrumento(Strumento s);
    QList<Annotazione> Annotazioni() const;
    void AggiungiAnnotazione(const Annotazione &a);
    void EliminaAnnotazioni();
    void NascondiAnnotazioni(bool nascoste);
    bool AnnotazioniNascoste() const { return m_nascoste; }
    QColor Penna() const { return m_penna; }
    QColor Sfondo() const { return m_sfondo; }
    CarattereAnnotazione Carattere() const { return m_carattere; }
    // Every object takes the pen, fill and font current after the change.
    void ImpostaPenna(const QColor &c);
    void ImpostaSfondo(const QColor &c);
    void ImpostaCarattere(const CarattereAnnotazione &c);

    // The formats "Esporta..." offers: those this system can write.
    static QStringList FormatiEsportazione();
    bool Esporta(const QString &file);
    // The printer "Stampa" uses (through the program's printer factory),
    // with the job named as the practice expects; and what goes on it.
    std::unique_ptr<QPrinter> PreparaStampante() const;
    void DisegnaPagina(QPrinter *stampante) const;

    QGraphicsView *Vista() const { return m_vista; }
    QToolBar *BarraAnnotazioni() const { return m_barraAnnotazioni; }
    QMenu *MenuAnnotazioni() const { return m_menuAnnotazioni; }
    QAction *azione(const QString &nome) const;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    void creaComandi(QVBoxLayout *layout);
    bool carica(const QString &file);
    void sostituisciImmagine(QImage immagine);
    void caricaAnnotazioni(const QString &fileImmagine);
    void fileCaricato();
    QString scegliImmagine();
    void mostraImmagine();
    void zoomDaCasella();
    void regolazione(TfrmRegolazioneImmagine::Pagina pagina);
    void esportaComando();
    void stampaComando();
    void apriComando();
    // A page from a scanner in place of the picture.
    void acquisisciComando();
    void scegliColore(bool penna);
    void scegliCarattere();
    void restyle();
    QList<OggettoAnnotazione *> oggetti() const;
    bool mouseDisegno(QEvent *evento);

    QImage m_immagine;
    QImage m_immagineNuova;
    QString m_origineNuova;
    // What the saves of a new image wrote: a discard takes it away again.
    QStringList m_fileNuovi;
    QLabel *m_etichettaDescrizione = nullptr;
    StoriaImmagine m_storia{5};
    QGraphicsScene *m_scena = nullptr;
    QGraphicsView *m_vista = nullptr;
    QGraphicsPixmapItem *m_pixmap = nullptr;
    QComboBox *m_casellaZoom = nullptr;
    QToolBar *m_barraAnnotazioni = nullptr;
    QMenu *m_menuAnnotazioni = nullptr;
    QActionGroup *m_gruppoStrumenti = nullptr;
    QHash<QString, QAction *> m_azioni;
    double m_zoom = 100;
    bool m_adattaAlMostrare = false;
    Strumento m_strumento = Seleziona;
    bool m_nascoste = false;
    QColor m_penna = Qt::red;
    QColor m_sfondo = Qt::yellow;
    CarattereAnnotazione m_carattere;
    OggettoAnnotazione *m_inCorso = nullptr;
    QHash<OggettoAnnotazione *, QPointF> m_posizioni;
};
