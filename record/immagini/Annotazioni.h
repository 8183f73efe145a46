#pragma once
#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

// The drawings the user lays over an image, kept apart from the pixels in a
// file beside it (same name, extension ".Ann"). Coordinates are image
// pixels, so the annotations stay in place whatever the zoom.

enum class TipoAnnotazione : quint8 {
    ManoLibera = 1,
    Linea = 2,
    Rettangolo = 3,
    RettangoloPieno = 4,
    Evidenziatore = 5,
    Testo = 6,
};

struct CarattereAnnotazione {
    QString nome = QStringLiteral("Times New Roman");
    int altezza = 24;   // pixels of the image
    bool grassetto = false;
    bool corsivo = false;
    bool sottolineato = false;
    bool operator==(const CarattereAnnotazione &) const = default;
};

struct Annotazione {
    TipoAnnotazione tipo = TipoAnnotazione::Linea;
    // Free hand: every point; the others: two corners (or the two ends).
    QList<QPointF> punti;
    QColor penna = Qt::red;
    QColor sfondo = Qt::yellow;
    CarattereAnnotazione carattere;
    QString testo;
    bool operator==(const Annotazione &) const = default;
};

// The file of the annotations of an image file.
QString FileAnnotazioni(const QString &fileImmagine);

// Reads the file. False, with an Italian message in errore, when the file is
// not one of ours or is damaged; annotazioni is then left empty.
bool LeggiAnnotazioni(const QString &file, QList<Annotazione> &annotazioni, QString *errore);
// Writes the file whole or not at all. False, with an Italian message, when
// it cannot be written.
bool ScriviAnnotazioni(const QString &file, const QList<Annotazione> &annotazioni, QString *errore);
