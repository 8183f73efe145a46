#pragma once
#include <QDialog>
#include <QImage>

class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QTabWidget;

// The adjustment dialog of the image editor: one page per command, each with
// its settings and a live preview on a reduced copy of the image. The page
// showing at "OK" is the one applied.
class TfrmRegolazioneImmagine : public QDialog
{
    Q_OBJECT
public:
    enum Pagina {
        Equalizzazione,
        LivelliRGB,
        LivelliHSV,
        LivelliHSL,
        Sharpen,
        Rotazione,
        Contrasto,
        CorrezioneGamma,
    };

    TfrmRegolazioneImmagine(const QImage &immagine, Pagina pagina, QWidget *genitore = nullptr);

    static QString Titolo(Pagina pagina);
    Pagina PaginaCorrente() const;
    void ImpostaPagina(Pagina pagina);
    // The settings of the current page applied to an image.
    QImage Applica(const QImage &immagine) const;
    // What the preview shows now.
    QImage Anteprima() const { return m_anteprima; }

    // The settings, reachable so that tests can set them as a user would.
    QSpinBox *rosso, *verde, *blu;
    QSpinBox *tintaHSV, *saturazioneHSV, *valoreHSV;
    QSpinBox *tintaHSL, *saturazioneHSL, *luminositaHSL;
    QSpinBox *intensita, *contrasto;
    QDoubleSpinBox *angolo, *gamma;

private:
    void aggiornaAnteprima();

    QImage m_ridotta;
    QImage m_anteprima;
    QTabWidget *m_pagine = nullptr;
    QLabel *m_originale = nullptr;
    QLabel *m_risultato = nullptr;
};
