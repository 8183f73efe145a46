#pragma once
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>

class QAbstractSeries;
class QCategoryAxis;
class QChart;
class QGraphicsSimpleTextItem;

// What the program's charts share: the window of categories a scroll bar
// moves over, the date labels of a category axis and the marks written
// beside the points and bars.

// ---- Scrolling over the categories --------------------------------------------

// The visible stretch of a category axis, in the axis' units (category i
// sits on i).
struct FinestraAsse {
    double minimo = 0;
    double massimo = 0;
    bool operator==(const FinestraAsse &) const = default;
};

// The scroll bar is needed only when there are more categories than fit.
inline bool BarraScorrimentoVisibile(int categorie, int larghezza)
{
    return categorie - larghezza > 0;
}

// A horizontal axis at scroll position 0..100: at 100 the newest (rightmost)
// `larghezza` categories, at 0 the oldest. Without a scroll bar the axis
// shows `larghezza` slots from the first category on.
FinestraAsse FinestraOrizzontale(int categorie, int larghezza, int posizione);
// A vertical axis, newest at the top: at 0 the newest categories, at 100 the
// oldest.
FinestraAsse FinestraVerticale(int categorie, int larghezza, int posizione);

// The top of a value axis that starts at `minimo` fixed: at least the usual
// one, raised in steps of 10 above the highest value so that no point and no
// mark falls off the chart.
double MassimoAsseValori(double usuale, double massimoValori);

// ---- Category labels ----------------------------------------------------------------

// Makes the axis show the labels of the categories inside the window, the
// i-th at position i. Only those in view are handed to the axis: an axis
// lays out every label it holds at each change, and a list of hundreds of
// visits would make every scroll step slow. Two categories may show the
// same text (two visits on one day); the axis needs distinct labels, so
// later repeats get invisible characters appended.
void ImpostaEtichetteCategorie(QCategoryAxis *asse, const QStringList &etichette, const FinestraAsse &finestra);
// The labels the axis holds, without those characters.
QStringList EtichetteCategorie(QCategoryAxis *asse);

// ---- Marks ------------------------------------------------------------------------------

// The texts written beside the points and bars of a chart, kept in place
// when the plot area or the axes change. Marks outside the plot area are
// hidden. They are items of the chart's scene, so a printout of the scene
// has them.
class MarcheGrafico : public QObject
{
    Q_OBJECT
public:
    enum Posizione { Sopra, ADestra };

    explicit MarcheGrafico(QChart *grafico);

    void Aggiungi(QAbstractSeries *serie, const QPointF &valore, const QString &testo, Posizione posizione = Sopra);
    void Svuota();
    // Lays the marks out again (after an axis changed).
    void Aggiorna();

    // The texts of all marks, and of those in view, in the order added.
    QStringList Testi() const;
    QStringList TestiVisibili() const;

private:
    struct Marca {
        QAbstractSeries *serie = nullptr;
        QPointF valore;
        Posizione posizione = Sopra;
        QGraphicsSimpleTextItem *testo = nullptr;
    };
    QChart *m_grafico;
    QList<Marca> m_marche;
};
