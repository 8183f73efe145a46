#pragma once
#include <QList>
#include <QSize>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <optional>

// What the weight, pressure and heart-rate charts of the visits show,
// computed from the visits as the list read them.

// Lorentz ideal weight for a height in cm.
double PesoIdealeLorentz(bool maschio, int altezza);
// Body-mass index of a weight in kg and a height in cm.
double IndiceMassaCorporea(double peso, int altezza);

// A mark's number: Italian digit grouping, at most two decimals ("22,86",
// "1.234,5", "70").
QString TestoMarcaNumero(double valore);
// A pressure bar's mark: "80 - 120".
QString TestoMarcaPressione(int minima, int massima);

// The visits by date, oldest first; the list given stays as it is.
QList<QSqlRecord> VisiteInOrdineDiData(const QList<QSqlRecord> &visite);

// Weight chart: only the visits with both weight and height (read as whole
// numbers, above 0).
struct DatiGraficoPeso {
    QStringList etichette;  // "dd/mm/yy"
    QList<double> peso;
    QList<double> pesoIdeale;
    QList<double> bmi;
};
DatiGraficoPeso CalcolaGraficoPeso(const QList<QSqlRecord> &visiteInOrdine, bool maschio);

// Heart-rate chart: every visit keeps its slot; one without a rate has no
// bar.
struct DatiGraficoFrequenza {
    QStringList etichette;  // "dd/mm/yy"
    QList<std::optional<int>> battiti;
};
DatiGraficoFrequenza CalcolaGraficoFrequenza(const QList<QSqlRecord> &visiteInOrdine);

// Pressure filter: by the index of the "Posizione" selector ("Tutte",
// "Seduta", "Supina", "In piedi") and of the "Braccio" one ("Entrambi",
// "Destro", "Sinistro"); index 0 lets every visit through.
struct FiltroPressione {
    int indicePosizione = 0;
    int indiceBraccio = 0;
    bool Accetta(const QSqlRecord &visita) const;
    // The condition as text: "IDPosizionePressione=1 AND IDBraccio=1", ''
    // for no filter.
    QString Testo() const;
};
QStringList VociPosizionePressione();
QStringList VociBraccio();
// " Posizione: Seduta   Braccio: Entrambi"
QString SottotitoloPressione(const QString &posizione, const QString &braccio);

// Pressure chart: the filtered visits, each a slot; one without both
// pressures has no bar.
struct BarraPressione {
    int minima = 0;
    int massima = 0;
};
struct DatiGraficoPressione {
    QStringList etichette;  // "dd/mm/yyyy"
    QList<std::optional<BarraPressione>> barre;
};
DatiGraficoPressione CalcolaGraficoPressione(const QList<QSqlRecord> &visiteInOrdine, const FiltroPressione &filtro);

// The charts' size: smaller on a screen exactly 800 pixels wide.
QSize DimensioneGraficoVisite(const QSize &schermo);

// The heart-rate bars are 20 pixels wide whatever the window's size: their
// width as a share of one slot, for a plot area that wide showing that many
// slots (half a slot while the chart has no area yet).
constexpr double kBarraFrequenzaPixel = 20;
double QuotaLarghezzaBarra(double pixel, double larghezzaArea, int slot);

// Categories in view at once.
constexpr int kFinestraPeso = 8;
constexpr int kFinestraFrequenza = 8;
constexpr int kFinestraPressione = 11;
