/*
 * Works out which part of an axis a chart shows, labels the categories in view, and keeps text
 * marks beside points. The window functions give ranges that end half a category past the outer
 * ones, and ImpostaEtichetteCategorie turns such a range into labels at whole positions.
 * MarcheGrafico repositions its texts when the plot area or an attached value axis changes; it
 * uses the series without checking them, so Svuota has to run before a marked series is destroyed.
 */
#include "core/grafici/Grafici.h"

#include <QAbstractSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QFont>
#include <QGraphicsSimpleTextItem>
#include <QPen>
#include <QValueAxis>
#include <QSet>
#include <algorithm>
#include <cmath>

// With the bar showing, 20 categories and a width of 10, position 0 gives -0.5 to 9.5 and position
// 100 gives 9.5 to 19.5.
FinestraAsse FinestraOrizzontale(int categorie, int larghezza, int posizione)
{
    if (!BarraScorrimentoVisibile(categorie, larghezza))
        return {-0.5, larghezza - 0.5};
    const double massimo = categorie - (categorie - larghezza) * (100.0 - posizione) / 100.0 - 0.5;
    return {massimo - larghezza, massimo};
}

// Runs the other way from FinestraOrizzontale: with the same 20 and 10, position 0 gives 9.5 to
// 19.5 and position 100 gives -0.5 to 9.5.
FinestraAsse FinestraVerticale(int categorie, int larghezza, int posizione)
{
    if (!BarraScorrimentoVisibile(categorie, larghezza))
        return {-0.5, larghezza - 0.5};
    const double massimo = categorie - (categorie - larghezza) * posizione / 100.0 - 0.5;
    return {massimo - larghezza, massimo};
}

double MassimoAsseValori(double usuale, double massimoValori)
{
    if (!(massimoValori > usuale))
        return usuale;
    // Rounds up past the value, so it never touches the top: 127 gives 130, and 130 gives 140.
    return (std::floor(massimoValori / 10.0) + 1) * 10.0;
}

namespace {
const QChar kInvisibile(0x200B);
}

void ImpostaEtichetteCategorie(QCategoryAxis *asse, const QStringList &etichette, const FinestraAsse &finestra)
{
    const int primo = std::max(0, int(std::ceil(finestra.minimo)));
    const int ultimo = std::min(int(etichette.size()) - 1, int(std::floor(finestra.massimo)));
    QStringList volute;
    QSet<QString> usate;
    for (int i = primo; i <= ultimo; ++i) {
        QString testo = etichette.at(i);
        // The axis refuses a label it already holds, so a repeated name gets invisible characters
        // until it is unique; EtichetteCategorie strips them again.
        while (usate.contains(testo))
            testo += kInvisibile;
        usate.insert(testo);
        volute << testo;
    }
    if (asse->categoriesLabels() == volute && asse->startValue() == primo - 1)
        return;
    for (const QString &e : asse->categoriesLabels())
        asse->remove(e);
    asse->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Each category must end above the previous one, so the first, ending at primo, starts one
    // below it.
    asse->setStartValue(primo - 1);
    for (int i = 0; i < volute.size(); ++i)
        asse->append(volute.at(i), primo + i);
}

QStringList EtichetteCategorie(QCategoryAxis *asse)
{
    QStringList etichette = asse->categoriesLabels();
    for (QString &e : etichette)
        e.remove(kInvisibile);
    return etichette;
}

MarcheGrafico::MarcheGrafico(QChart *grafico) : QObject(grafico), m_grafico(grafico)
{
    connect(grafico, &QChart::plotAreaChanged, this, &MarcheGrafico::Aggiorna);
}

void MarcheGrafico::Aggiungi(QAbstractSeries *serie, const QPointF &valore, const QString &testo, Posizione posizione)
{
    Marca m;
    m.serie = serie;
    m.valore = valore;
    m.posizione = posizione;
    m.testo = new QGraphicsSimpleTextItem(testo, m_grafico);
    QFont font = m_grafico->font();
    font.setPointSizeF(7.5);
    m.testo->setFont(font);
    m.testo->setZValue(20);
    m_marche.append(m);
    // The series must have its axes attached by now, or later range changes will not move the
    // mark. Many marks on one axis still give one connection.
    for (QAbstractAxis *asse : serie->attachedAxes())
        if (auto *valori = qobject_cast<QValueAxis *>(asse))
            connect(valori, &QValueAxis::rangeChanged, this, &MarcheGrafico::Aggiorna, Qt::UniqueConnection);
}

void MarcheGrafico::Svuota()
{
    for (const Marca &m : std::as_const(m_marche))
        delete m.testo;
    m_marche.clear();
}

void MarcheGrafico::Aggiorna()
{
    const QRectF area = m_grafico->plotArea();
    for (const Marca &m : std::as_const(m_marche)) {
        const QPointF punto = m_grafico->mapToPosition(m.valore, m.serie);
        const QRectF r = m.testo->boundingRect();
        QPointF angolo;
        // For a text 20 by 10 at point (100, 50), Sopra puts the corner at (90, 37) and the other
        // placement at (103, 45).
        if (m.posizione == Sopra)
            angolo = QPointF(punto.x() - r.width() / 2, punto.y() - r.height() - 3);
        else
            angolo = QPointF(punto.x() + 3, punto.y() - r.height() / 2);
        m.testo->setPos(angolo);
        // A mark is shown while its point is in view; its text may pass
        // the edge a little, as a label does.
        const bool dentro = punto.x() >= area.left() - 0.5 && punto.x() <= area.right() + 0.5
            && punto.y() >= area.top() - 0.5 && punto.y() <= area.bottom() + 0.5;
        m.testo->setVisible(dentro && m.serie->isVisible());
    }
}

QStringList MarcheGrafico::Testi() const
{
    QStringList t;
    for (const Marca &m : m_marche)
        t << m.testo->text();
    return t;
}

QStringList MarcheGrafico::TestiVisibili() const
{
    QStringList t;
    for (const Marca &m : m_marche)
        if (m.testo->isVisible())
            t << m.testo->text();
    return t;
}
