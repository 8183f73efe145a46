/*
 * Prints the planner by giving a ModelloPlanner a copy of the parameters whose area is the page
 * between the margins, then painting the rectangles it returns. Lengths go from centimetres to
 * layout points for the model and come back through one conversion. Painting order matters: column
 * backgrounds, grid lines, headers and bars come first and the filled items last, so that the
 * items cover the lines beneath them. The font is set before any header is fitted, because the
 * fitting measures with the writer's current font.
 */
#include "practice/planner/StampaPlanner.h"
#include "core/stampa/ReportWriter.h"

namespace {
// The layout is computed in points of 1/40 cm, then drawn in centimetres.
constexpr qreal kPuntiPerCm = 40;
// Room kept free between the headers of neighbouring columns.
constexpr qreal kAriaIntestazioneCm = 0.1;

// The text cut to the width with an ellipsis, in the writer's current font.
QString TestoTroncatoPlanner(const TReportWriter &w, const QString &testo, qreal larghezza)
{
    if (w.LarghezzaTesto(testo) <= larghezza)
        return testo;
    QString corto = testo;
    // The ellipsis is measured along with the text, so the result still fits once it is added.
    // When not even one character fits beside it, the text ends up empty and no lone ellipsis is
    // printed.
    while (!corto.isEmpty() && w.LarghezzaTesto(corto + QChar(0x2026)) > larghezza)
        corto.chop(1);
    return corto.isEmpty() ? QString() : corto.trimmed() + QChar(0x2026);
}

// A day's header as wide as the printed column allows: the long form when
// it fits, then "mer 16 dic", then "16/12". The paper's font, not the
// screen's pixels, decides, since the printed text is never wrapped.
QString GiornoStampaPlanner(const TReportWriter &w, const QDate &giorno, qreal larghezza)
{
    const QString forme[] = {ModelloPlanner::intestazioneGiorno(giorno, false),
                             ModelloPlanner::intestazioneGiorno(giorno, true),
                             giorno.toString(QStringLiteral("dd/MM"))};
    // The forms run from longest to shortest, so the first that fits says the most.
    for (const QString &forma : forme)
        if (w.LarghezzaTesto(forma) <= larghezza)
            return forma;
    return TestoTroncatoPlanner(w, forme[2], larghezza);
}
} // namespace

void DisegnaStampaPlanner(TReportWriter &w, const ParametriPlanner &parametri, const QList<AppuntamentoPlanner> &appuntamenti)
{
    w.ImpostaOrientamento(QPageLayout::Landscape);
    w.ImpostaMargini(1, 1, 1.5, 1);
    w.ImpostaTitolo(QStringLiteral("Gestione Appuntamenti"));
    w.Inizia();

    const qreal x0 = w.MargineSinistro();
    const qreal y0 = w.MargineAlto();
    ParametriPlanner p = parametri;
    // A printable width of 25 cm becomes 1000 points. The model's pixel limits then apply to
    // paper: its 140 for compact items means columns narrower than 3.5 cm.
    p.area = QSizeF((w.BordoDestro() - x0) * kPuntiPerCm, (w.Fondo() - y0) * kPuntiPerCm);
    // Whatever the caller chose, the slots share the page height; at a fixed 22 points (0.55 cm)
    // each, a long day could run past the bottom.
    p.scalaSlot = true;
    ModelloPlanner m;
    m.imposta(p);
    auto cm = [&](const QRectF &r) {
        return QRectF(x0 + r.left() / kPuntiPerCm, y0 + r.top() / kPuntiPerCm, r.width() / kPuntiPerCm, r.height() / kPuntiPerCm);
    };

    CarattereReport carattere;
    carattere.nome = QStringLiteral("Arial");
    carattere.punti = 8;
    w.ImpostaCarattere(carattere);
    w.ImpostaColoreTesto(Qt::black);

    const QList<ColonnaPlanner> &colonne = m.colonne();
    // Hours in white, every line in black.
    w.ImpostaPenna(Qt::black, 0);
    w.ImpostaRiempimento(Qt::white);
    for (const ColonnaPlanner &c : colonne) {
        const QRectF r = cm(c.rettangolo);
        w.Rettangolo(r.left(), r.top(), r.right(), r.bottom());
    }
    // Runs from the first column's top left to the last one's bottom right, so there must be at
    // least one column.
    const QRectF griglia = cm(QRectF(colonne.first().rettangolo.topLeft(), colonne.last().rettangolo.bottomRight()));
    for (int s = 0; s < m.numeroSlot(); ++s) {
        const QRectF cella = cm(m.rettangoloCella(0, s));
        // Starts at the margin, left of the columns, so that the line also separates the hour
        // labels.
        w.Linea(x0, cella.top(), griglia.right(), cella.top());
        w.Testo(cella.left() - 0.1, cella.top() + 0.3, m.oraSlot(s).toString(QStringLiteral("HH:mm")), AllineamentoTesto::Destra);
    }
    w.Linea(x0, griglia.bottom(), griglia.right(), griglia.bottom());
    for (int i = 0; i < colonne.size(); ++i) {
        const QRectF r = cm(colonne.at(i).rettangolo);
        const qreal spazio = r.width() - kAriaIntestazioneCm;
        QStringList righe{GiornoStampaPlanner(w, colonne.at(i).giorno, spazio)};
        if (p.risorse.size() >= 2)
            righe << TestoTroncatoPlanner(w, p.risorse.at(colonne.at(i).indiceRisorsa).nome, spazio);
        for (int k = 0; k < righe.size(); ++k)
            w.Testo(r.center().x(), y0 + 0.4 + k * 0.35, righe.at(k), AllineamentoTesto::Centro);
        if (p.barraCompletamento) {
            const QRectF piede = cm(m.rettangoloPiede(i)).adjusted(0.05, 0.08, -0.05, -0.08);
            w.ImpostaRiempimento(Qt::white);
            w.Rettangolo(piede.left(), piede.top(), piede.right(), piede.bottom());
            const qreal quota = m.completamento(i, appuntamenti);
            // At zero the grey box is skipped, since its outline would still leave a stroke; a
            // quarter taken fills 1 cm of a 4 cm bar.
            if (quota > 0) {
                w.ImpostaRiempimento(Qt::gray);
                w.Rettangolo(piede.left(), piede.top(), piede.left() + piede.width() * quota, piede.bottom());
            }
        }
    }

    for (const PezzoPlanner &pezzo : m.disponi(appuntamenti)) {
        const AppuntamentoPlanner &a = appuntamenti.at(pezzo.indiceAppuntamento);
        const QRectF r = cm(pezzo.rettangolo).adjusted(0.03, 0, -0.03, 0);
        w.ImpostaRiempimento(QColor(0xFF, 0xFF, 0x00));
        w.Rettangolo(r.left(), r.top(), r.right(), r.bottom());
        // The times are the whole appointment's, not the piece's: one from 22:00 to 02:00 shows
        // both on each day.
        QString testo = m.compatto() ? a.titolo
                                     : QStringLiteral("%1-%2 %3").arg(a.inizio.time().toString(QStringLiteral("HH:mm")),
                                                                      a.fine.time().toString(QStringLiteral("HH:mm")), a.titolo);
        // The text sits 0.3 cm below the top, so a lower box stays blank.
        if (r.height() >= 0.3)
            w.Testo(r.left() + 0.08, r.top() + 0.3, testo);
    }
    w.Termina();
}
