#pragma once
#include <QDialog>
#include <QImage>

class QComboBox;
class QKeyEvent;
class QLabel;
class QScrollArea;
class QStatusBar;
class QToolButton;
class TReportWriter;
class FoglioAnteprima;

// The print preview: one page of a drawn report at a time, with page
// buttons, a zoom choice (a factor, the whole page or the page's width) and
// keyboard paging, and the report sent to the current printer or saved as a
// PDF file. A status bar says what the window is doing ("Pronto", the pages
// printed so far), the zoom and the paper. The report must outlive the
// window.
class TfrmPreview : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPreview(const TReportWriter &report, QWidget *parent = nullptr);
    ~TfrmPreview() override;

    // Page shown, from 1; 0 for a report without pages.
    int pagina() const { return m_pagina; }
    int numeroPagine() const;
    // Zoom factor in percent.
    int zoom() const { return m_zoom; }
    // The page as drawn on screen at the current zoom.
    const QImage &immaginePagina() const { return m_immagine; }
    // Shows the page (clamped to the report), from its top.
    void VaiAPagina(int pagina);

    QWidget *pnlComandi = nullptr;
    QToolButton *sbPrima = nullptr;
    QToolButton *sbPrec = nullptr;
    QToolButton *sbSucc = nullptr;
    QToolButton *sbUltima = nullptr;
    QLabel *lblPagina = nullptr;
    QLabel *lblPageNo = nullptr;
    QLabel *lbTotPag = nullptr;
    QLabel *lblZoom = nullptr;
    QComboBox *cbZoom = nullptr;
    QToolButton *sbPaginaIntera = nullptr;
    QToolButton *sbLarghezzaPagina = nullptr;
    QToolButton *sbStampa = nullptr;
    QToolButton *sbPdf = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    // In place of the sheet when the report has no pages.
    QLabel *lblNessunaPagina = nullptr;
    // The state ("Pronto") is the bar's own text; while the pages go to the
    // printer the bar shows their progress over it, as a message.
    QStatusBar *StatusBar = nullptr;
    QLabel *lblStato = nullptr;
    QLabel *lblZoomStato = nullptr;
    QLabel *lblGrandezzaPagina = nullptr;

public slots:
    void sbPrimaClick();
    void sbPrecClick();
    void sbSuccClick();
    void sbUltimaClick();
    void cbZoomChange();
    // The zoom that shows the whole page, or the page's width, in the window
    // (and keeps doing so when the window is resized).
    void sbPaginaInteraClick();
    void sbLarghezzaPaginaClick();
    // The whole report on the current printer; the preview stays open.
    void sbStampaClick();
    // The whole report in a PDF file the user chooses.
    void sbPdfClick();

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;

private:
    enum class Adattamento { Nessuno, PaginaIntera, Larghezza };

    bool tastoPremuto(QKeyEvent *evento);
    void disegnaPagina();
    void adatta(Adattamento adattamento);
    void aggiornaStato();

    const TReportWriter &m_report;
    FoglioAnteprima *m_foglio = nullptr;
    QImage m_immagine;
    int m_pagina = 0;
    int m_zoom = 100;
    Adattamento m_adattamento = Adattamento::Nessuno;
    bool m_mostrata = false;
};
