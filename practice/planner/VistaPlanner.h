#pragma once
#include "practice/planner/ModelloPlanner.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

class QPainter;

// The day planner itself: paints what ModelloPlanner lays out, selects,
// drags and double-clicks. It holds no data of its own beyond the
// appointments it was given; the window reads and writes them.
class VistaPlanner : public QWidget
{
    Q_OBJECT
public:
    explicit VistaPlanner(QWidget *parent = nullptr);

    // The settings and the shown range; the size comes from the widget.
    void impostaParametri(const ParametriPlanner &parametri);
    const ParametriPlanner &parametri() const { return m_parametri; }
    void impostaAppuntamenti(const QList<AppuntamentoPlanner> &appuntamenti);
    const QList<AppuntamentoPlanner> &appuntamenti() const { return m_appuntamenti; }
    const ModelloPlanner &modello() const { return m_modello; }
    const QList<PezzoPlanner> &pezzi() const { return m_pezzi; }

    qint64 selezionato() const { return m_selezionato; }
    // An item is held with the mouse, being moved or stretched.
    bool inTrascinamento() const { return m_pezzoPreso >= 0; }
    void selezionaAppuntamento(qint64 idAppuntamento);
    // The free cells chosen with the mouse: column and first and last slot.
    std::optional<std::pair<CellaPlanner, int>> selezioneCelle() const;

    // The 500 ms blink: every Flash item toggles and only those repaint.
    // The window's timer calls it; tests and the benchmark call it directly.
    void lampeggia();
    bool accesoLampeggio() const { return m_acceso; }
    // The area the last blink asked to repaint.
    QRegion areaLampeggio() const { return m_areaLampeggio; }

    // Paints the whole planner on any device; for print the hours are white
    // and the lines black.
    void disegna(QPainter &p, bool stampa) const;

    static const QColor &coloreOreAttive();     // $BDF7FF
    static const QColor &coloreInattivo();      // silver
    static const QColor &coloreElemento();      // yellow
    static const QColor &coloreSelezionato();   // green
    // The pictures of the appointment kinds, by IDTipoAppuntamento (1 to 7);
    // a null pixmap for any other.
    static QPixmap immagineTipo(int idTipo);

    static QString testoElemento(const AppuntamentoPlanner &a, const PezzoPlanner &p, bool compatto);

signals:
    void selezioneCambiata();
    void nuovoAppuntamento(const QDateTime &inizio, const QDateTime &fine, int idRisorsa);
    void apriAppuntamento(qint64 idAppuntamento);
    void spostaAppuntamento(const AppuntamentoPlanner &appuntamento, const DestinazionePlanner &dove);

protected:
    void paintEvent(QPaintEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;
    void mousePressEvent(QMouseEvent *evento) override;
    void mouseMoveEvent(QMouseEvent *evento) override;
    void mouseReleaseEvent(QMouseEvent *evento) override;
    void mouseDoubleClickEvent(QMouseEvent *evento) override;

public:
    // Height of the band at an item's lower edge that stretches it.
    static constexpr double kBandaRidimensiona = 4;
    static bool suBordoInferiore(const PezzoPlanner &pezzo, const QPointF &punto);

private:
    // The vertical arrows over a stretchable edge (and while stretching),
    // the usual pointer elsewhere.
    void aggiornaCursore(const QPointF &punto);

private:
    void ricalcola();
    void disegnaPezzo(QPainter &p, const PezzoPlanner &pezzo, bool stampa) const;

    ParametriPlanner m_parametri;
    ModelloPlanner m_modello;
    QList<AppuntamentoPlanner> m_appuntamenti;
    QList<PezzoPlanner> m_pezzi;
    qint64 m_selezionato = 0;
    bool m_acceso = true;
    QRegion m_areaLampeggio;

    // Mouse: a grabbed item, or a range of free cells being chosen.
    int m_pezzoPreso = -1;
    QPointF m_presa;
    QPointF m_trascina;
    bool m_trascinato = false;
    bool m_ridimensiona = false;          // the lower edge was grabbed
    std::optional<CellaPlanner> m_cellaDa;
    int m_slotA = -1;
};
