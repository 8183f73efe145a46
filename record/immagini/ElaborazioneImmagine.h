#pragma once
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

// The processing commands of the image editor, as plain functions on images:
// each returns a new image and leaves its argument alone, so that the editor
// can keep the previous one for undo and the adjustment dialog can preview on
// a reduced copy with the very same code.

QImage ScalaDiGrigi(const QImage &img);
QImage Negativo(const QImage &img);
QImage RiflettiOrizzontalmente(const QImage &img);
QImage RiflettiVerticalmente(const QImage &img);
// Spreads the brightness histogram over the whole range; hue is kept.
QImage Equalizzazione(const QImage &img);
// Adds the offsets (-255..255) to each channel.
QImage LivelliRGB(const QImage &img, int rosso, int verde, int blu);
// Hue in degrees (-180..180), the other two in percent (-100..100).
QImage LivelliHSV(const QImage &img, int tinta, int saturazione, int valore);
QImage LivelliHSL(const QImage &img, int tinta, int saturazione, int luminosita);
// Strength 0..100: 0 leaves the image as it is.
QImage Sharpen(const QImage &img, int intensita);
// Degrees clockwise; the canvas grows to hold the whole turned image and the
// corners take the background colour.
QImage Rotazione(const QImage &img, double gradi, const QColor &sfondo = Qt::white);
// Percent (-100..100) around the middle grey.
QImage Contrasto(const QImage &img, int percento);
// Gamma above 1 brightens, below 1 darkens (0.1..5).
QImage CorrezioneGamma(const QImage &img, double gamma);

// The zoom steps in percent; step 0 is never offered, the zoom box lists the others.
const QList<int> &PassiZoom();
// The first step above the rounded zoom (at most the last step).
int ZoomSuccessivo(double zoom);
// The last step below the rounded zoom (at least the first offered one).
int ZoomPrecedente(double zoom);
// The zoom the text of the zoom box asks for: the number without its first
// "%". False for text that is not a positive number.
bool ZoomDaTesto(const QString &testo, double *zoom);
QString TestoZoom(double zoom);

// The processing steps that can be undone, the oldest dropped beyond the depth.
class StoriaImmagine
{
public:
    explicit StoriaImmagine(int profondita = 5) : m_profondita(profondita) {}
    void registra(const QImage &precedente);
    bool puoAnnullare() const { return !m_passi.isEmpty(); }
    // The image before the last step; null when there is nothing to undo.
    QImage annulla();
    void svuota() { m_passi.clear(); }
    int passi() const { return int(m_passi.size()); }

private:
    int m_profondita;
    QList<QImage> m_passi;
};
