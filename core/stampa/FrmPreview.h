#pragma once
#include <QDialog>
#include <QImage>

class QComboBox;
class QKeyEvent;
class QLabel;
class QScrollArea;
class QToolButton;
class TReportWriter;
class FoglioAnteprima;

// The print preview: one page of a drawn report at a time, with page
// buttons, a zoom choice and keyboard paging, and the report sent to the
// current printer or saved as a PDF file. The report must outlive the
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
    QToolButton *sbStampa = nullptr;
    QToolButton *sbPdf = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    // In place of the sheet when the report has no pages.
    QLabel *lblNessunaPagina = nullptr;

public slots:
    void sbPrimaClick();
    void sbPrecClick();
    void sbSuccClick();
    void sbUltimaClick();
    void cbZoomChange();
    // The whole report on the current printer; the preview stays open.
    void sbStampaClick();
    // The whole report in a PDF file the user chooses.
    void sbPdfClick();

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    bool tastoPremuto(QKeyEvent *evento);
    void disegnaPagina();

    const TReportWriter &m_report;
    FoglioAnteprima *m_foglio = nullptr;
    QImage m_immagine;
    int m_pagina = 0;
    int m_zoom = 100;
    bool m_mostrata = false;
};
