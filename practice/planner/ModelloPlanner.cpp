/*
 * Computes the planner's geometry without drawing anything. The parameters are first turned into
 * slots and columns, and the other instance methods rely on that result, so imposta() must run
 * first and again after a change of size or view. Appointments then become rectangles, split by
 * day and placed side by side where they overlap. In the other direction, pointer positions become
 * cells, and drags become new start or end times snapped to the slot. Times travel as minutes from
 * a day's midnight, which may be negative or exceed 1440.
 */
#include "practice/planner/ModelloPlanner.h"

#include <algorithm>
#include <cmath>

namespace {
const char *const kNomiGiorni[] = {"lunedì", "martedì", "mercoledì", "giovedì", "venerdì", "sabato", "domenica"};
const char *const kMesi[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                             "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};

QDateTime inizioGiorno(const QDate &giorno)
{
    return QDateTime(giorno, QTime(0, 0));
}

// Minutes from the start of the day to a date-time, by calendar rather than
// by elapsed seconds, so that a change of summer time moves nothing.
double minutiDa(const QDate &giorno, const QDateTime &quando)
{
    // 15:30 on the following day gives 1 * 1440 + 930 = 2370; a time on an earlier day gives a
    // negative number.
    return double(giorno.daysTo(quando.date())) * 24 * 60 + quando.time().msecsSinceStartOfDay() / 60000.0;
}

// The inverse of minutiDa() for whole minutes, carrying into neighbouring days.
QDateTime aMinuti(const QDate &giorno, qint64 minuti)
{
    qint64 giorni = minuti / (24 * 60);
    qint64 resto = minuti % (24 * 60);
    // C++ division truncates towards zero: -30 gives 0 days and remainder -30, corrected to the
    // previous day at minute 1410, 23:30.
    if (resto < 0) {
        resto += 24 * 60;
        --giorni;
    }
    return QDateTime(giorno.addDays(giorni), QTime::fromMSecsSinceStartOfDay(int(resto) * 60000));
}

QDateTime fineVisibile(const AppuntamentoPlanner &a)
{
    // A row whose end does not follow its start still shows, one minute long.
    return a.fine > a.inizio ? a.fine : a.inizio.addSecs(60);
}
} // namespace

void ModelloPlanner::imposta(const ParametriPlanner &parametri)
{
    m_par = parametri;
    m_par.numeroGiorni = std::clamp(m_par.numeroGiorni, 1, 7);
    // At least 1, because the slot length is a divisor throughout the class.
    m_par.minutiSlot = std::max(1, m_par.minutiSlot);
    const int unita = m_par.minutiSlot;
    // Rounds down to a whole slot counted from midnight: a start of 09:10 with 30-minute slots is
    // 550 / 30 = 18, so the grid begins at 09:00.
    m_primoSlot = (m_par.inizio.hour() * 60 + m_par.inizio.minute()) / unita;
    const int ultimo = (m_par.fine.hour() * 60 + m_par.fine.minute()) / unita;
    // The slot beginning at the closing time is included: 09:00 to 19:00 at 30 minutes gives slots
    // 18 to 38, 21 in all, and the grid ends at 19:30.
    m_numeroSlot = std::max(1, ultimo - m_primoSlot + 1);

    const double altezzaSlotTotale = m_par.area.height() - kAltezzaIntestazione - (m_par.barraCompletamento ? kAltezzaPiede : 0);
    // Scaled slots share the height left between header and footer, at least 1 each; otherwise the
    // height is fixed and the grid may be taller than the area.
    m_altezzaSlot = m_par.scalaSlot ? std::max(1.0, altezzaSlotTotale / m_numeroSlot) : kAltezzaSlot;

    m_colonne.clear();
    const int risorse = int(m_par.risorse.size());
    auto aggiungi = [&](int giorno, int risorsa) {
        ColonnaPlanner c;
        c.giorno = m_par.primoGiorno.addDays(giorno);
        c.indiceRisorsa = risorsa;
        c.idRisorsa = risorse ? m_par.risorse.at(risorsa).idRisorsa : 0;
        // dayOfWeek() runs from 1 to 7 and the array from 0 to 6, so primoGiorno must be a valid
        // date.
        c.inattiva = m_par.giorniInattivi[c.giorno.dayOfWeek() - 1];
        m_colonne << c;
    };
    // The loop order fixes each column's position, and indiceColonna in disponi() computes the
    // same order by formula: change both together. Without resources there is one column per day,
    // with resource id 0.
    if (risorse == 0)
        for (int g = 0; g < m_par.numeroGiorni; ++g)
            aggiungi(g, 0);
    else if (m_par.raggruppaPerGiorno)
        for (int g = 0; g < m_par.numeroGiorni; ++g)
            for (int r = 0; r < risorse; ++r)
                aggiungi(g, r);
    else
        for (int r = 0; r < risorse; ++r)
            for (int g = 0; g < m_par.numeroGiorni; ++g)
                aggiungi(g, r);

    // The list is not empty here, since there is at least one day. Below a width of 1 the columns
    // stop shrinking and run past the area.
    m_larghezzaColonna = std::max(1.0, (m_par.area.width() - kLarghezzaOre) / m_colonne.size());
    for (int i = 0; i < m_colonne.size(); ++i)
        m_colonne[i].rettangolo = QRectF(kLarghezzaOre + i * m_larghezzaColonna, kAltezzaIntestazione, m_larghezzaColonna,
                                         m_numeroSlot * m_altezzaSlot);
}

bool ModelloPlanner::compatto() const
{
    // Divides the whole width, hours strip included, by the number of columns, which must already
    // have been built.
    return int(m_par.area.width()) / int(m_colonne.size()) < kLarghezzaCompatta;
}

bool ModelloPlanner::intestazioneCorta() const
{
    // Grouped by day, the test uses the width of a whole day, resources together; grouped by
    // resource, that of a single column.
    const int n = m_par.raggruppaPerGiorno ? m_par.numeroGiorni : int(m_colonne.size());
    return int(m_par.area.width()) / n <= kLarghezzaIntestazioneCorta;
}

// "lunedì 3 marzo" in full, "lun 3 mar" when short. The date must be valid, as its weekday and
// month index the name tables.
QString ModelloPlanner::intestazioneGiorno(const QDate &giorno, bool corta)
{
    const QString nomeGiorno = QString::fromUtf8(kNomiGiorni[giorno.dayOfWeek() - 1]);
    const QString nomeMese = QString::fromUtf8(kMesi[giorno.month() - 1]);
    if (corta)
        return QStringLiteral("%1 %2 %3").arg(nomeGiorno.left(3)).arg(giorno.day()).arg(nomeMese.left(3));
    return QStringLiteral("%1 %2 %3").arg(nomeGiorno).arg(giorno.day()).arg(nomeMese);
}

QString ModelloPlanner::intestazione(int colonna) const
{
    const ColonnaPlanner &c = m_colonne.at(colonna);
    const QString giorno = intestazioneGiorno(c.giorno, intestazioneCorta());
    // With a single resource its name would repeat over the columns without telling them apart, so
    // only the day is given.
    if (m_par.risorse.size() < 2)
        return giorno;
    return giorno + QLatin1Char('\n') + m_par.risorse.at(c.indiceRisorsa).nome;
}

QTime ModelloPlanner::oraSlot(int slot) const
{
    // Wraps at midnight because QTime has no 24:00: slot 48 of 30 minutes is 1440, shown as 00:00.
    return QTime::fromMSecsSinceStartOfDay(((m_primoSlot + slot) * m_par.minutiSlot % (24 * 60)) * 60000);
}

QRectF ModelloPlanner::rettangoloCella(int colonna, int slot) const
{
    const QRectF &c = m_colonne.at(colonna).rettangolo;
    return QRectF(c.left(), c.top() + slot * m_altezzaSlot, c.width(), m_altezzaSlot);
}

QDateTime ModelloPlanner::inizioCella(int colonna, int slot) const
{
    return aMinuti(m_colonne.at(colonna).giorno, qint64(m_primoSlot + slot) * m_par.minutiSlot);
}

QDateTime ModelloPlanner::fineCella(int colonna, int slot) const
{
    // The start of the following slot, so adjacent cells leave no gap. A cell ending at minute
    // 1440 ends at 00:00 of the next day, as aMinuti() carries the date.
    return aMinuti(m_colonne.at(colonna).giorno, qint64(m_primoSlot + slot + 1) * m_par.minutiSlot);
}

double ModelloPlanner::yDaMinuti(double minutiDelGiorno) const
{
    // With a grid from 09:00 and 30-minute slots, 10:00 is (600 - 540) / 30 = 2 slot heights under
    // the header. The result is not limited to the grid.
    return kAltezzaIntestazione + (minutiDelGiorno - double(m_primoSlot) * m_par.minutiSlot) / m_par.minutiSlot * m_altezzaSlot;
}

double ModelloPlanner::minutiDaY(double y) const
{
    return double(m_primoSlot) * m_par.minutiSlot + (y - kAltezzaIntestazione) / m_altezzaSlot * m_par.minutiSlot;
}

// Works in two passes: it first cuts each appointment into one piece per visible day with its
// vertical extent, then sorts the pieces and gives them lanes. The result is in column order, not
// input order; indiceAppuntamento leads back to the source.
QList<PezzoPlanner> ModelloPlanner::disponi(const QList<AppuntamentoPlanner> &appuntamenti) const
{
    QList<PezzoPlanner> pezzi;
    if (m_colonne.isEmpty())
        return pezzi;
    const QDate primo = m_par.primoGiorno;
    const QDate ultimo = ultimoGiorno();
    const double cimaMinuti = double(m_primoSlot) * m_par.minutiSlot;
    const double fondoMinuti = double(m_primoSlot + m_numeroSlot) * m_par.minutiSlot;
    const double altezzaMinima = m_altezzaSlot / 3;

    // The columns of each resource by day, so that each piece finds its
    // column at once.
    const int giorni = m_par.numeroGiorni;
    // With 3 days and 2 resources, the second resource on the first day is column 0 * 2 + 1 = 1
    // grouped by day, and 1 * 3 + 0 = 3 grouped by resource.
    auto indiceColonna = [&](int indiceRisorsa, int giorno) {
        if (m_par.risorse.isEmpty())
            return giorno;
        return m_par.raggruppaPerGiorno ? giorno * int(m_par.risorse.size()) + indiceRisorsa
                                        : indiceRisorsa * giorni + giorno;
    };

    for (int i = 0; i < appuntamenti.size(); ++i) {
        const AppuntamentoPlanner &a = appuntamenti.at(i);
        if (!a.inizio.isValid())
            continue;
        int indiceRisorsa = 0;
        if (!m_par.risorse.isEmpty()) {
            indiceRisorsa = -1;
            for (int r = 0; r < m_par.risorse.size(); ++r)
                if (m_par.risorse.at(r).idRisorsa == a.idRisorsa) {
                    indiceRisorsa = r;
                    break;
                }
            // An appointment of a resource that is not among the shown ones has no column and is
            // left out.
            if (indiceRisorsa < 0)
                continue;
        }
        const QDateTime fine = fineVisibile(a);
        QDate giorno = std::max(a.inizio.date(), primo);
        // An end at midnight sharp leaves the next day free.
        QDate ultimoDelPezzo = fine.time() == QTime(0, 0) ? fine.date().addDays(-1) : fine.date();
        // Clipped to the visible period; an appointment wholly outside it ends up with its last
        // day before its first, and the loop does not run.
        ultimoDelPezzo = std::min(ultimoDelPezzo, ultimo);
        for (; giorno <= ultimoDelPezzo; giorno = giorno.addDays(1)) {
            PezzoPlanner p;
            p.indiceAppuntamento = i;
            p.colonna = indiceColonna(indiceRisorsa, int(primo.daysTo(giorno)));
            // Monday 22:00 to Tuesday 02:00 gives a Monday piece from 22:00 to midnight with
            // continuaDopo set, and a Tuesday piece from midnight to 02:00 with continuaPrima set.
            p.continuaPrima = a.inizio.date() < giorno;
            p.continuaDopo = fine > inizioGiorno(giorno.addDays(1));
            p.inizio = p.continuaPrima ? inizioGiorno(giorno) : a.inizio;
            p.fine = p.continuaDopo ? inizioGiorno(giorno.addDays(1)) : fine;
            // Clamping applies to the drawing alone; the piece keeps its real times. Entirely
            // outside the shown hours, both values land on the same edge.
            const double da = std::clamp(minutiDa(giorno, p.inizio), cimaMinuti, fondoMinuti);
            const double a_ = std::clamp(minutiDa(giorno, p.fine), cimaMinuti, fondoMinuti);
            double cima = yDaMinuti(da);
            double fondo = yDaMinuti(a_);
            // Outside the shown hours an item keeps a sliver at the edge, so
            // that it is never lost from sight.
            if (fondo - cima < altezzaMinima) {
                // At the bottom edge the minimum height extends upwards, to stay inside the grid;
                // elsewhere it extends downwards.
                if (da >= fondoMinuti)
                    cima = fondo - altezzaMinima;
                else
                    fondo = cima + altezzaMinima;
            }
            // Left and width stay 0 until chiudiGruppo knows how many lanes share the column.
            p.rettangolo = QRectF(0, cima, 0, fondo - cima);
            pezzi << p;
        }
    }

    // Side by side: each group of pieces that overlap one another (directly
    // or through others) shares its column in lanes.
    std::stable_sort(pezzi.begin(), pezzi.end(), [](const PezzoPlanner &x, const PezzoPlanner &y) {
        // The sweep below needs columns together and tops ascending. With equal tops the taller
        // piece comes first and takes the lane further left; full ties keep the input order.
        if (x.colonna != y.colonna)
            return x.colonna < y.colonna;
        if (x.rettangolo.top() != y.rettangolo.top())
            return x.rettangolo.top() < y.rettangolo.top();
        return x.rettangolo.height() > y.rettangolo.height();
    });
    int inizioGruppo = 0;
    QList<double> fineCorsie;
    double fineGruppo = 0;
    // Ends a group at fineIndice, excluded, and divides the column among its lanes: with 3 lanes
    // in a width of 120, lane 1 starts 40 from the left and is 40 wide.
    auto chiudiGruppo = [&](int fineIndice) {
        const int corsie = std::max<int>(1, int(fineCorsie.size()));
        for (int k = inizioGruppo; k < fineIndice; ++k) {
            PezzoPlanner &p = pezzi[k];
            const QRectF &c = m_colonne.at(p.colonna).rettangolo;
            const double larghezza = c.width() / corsie;
            p.corsie = corsie;
            p.rettangolo = QRectF(c.left() + p.corsia * larghezza, p.rettangolo.top(), larghezza, p.rettangolo.height());
        }
        fineCorsie.clear();
        inizioGruppo = fineIndice;
    };
    for (int k = 0; k < pezzi.size(); ++k) {
        PezzoPlanner &p = pezzi[k];
        // Touching edges do not overlap, so a piece starting exactly at the group's end opens a
        // new one. The comparison uses the drawn rectangles, minimum heights included.
        if (k > inizioGruppo && (p.colonna != pezzi.at(k - 1).colonna || p.rettangolo.top() >= fineGruppo))
            chiudiGruppo(k);
        if (k == inizioGruppo)
            fineGruppo = p.rettangolo.bottom();
        int corsia = 0;
        // Takes the first lane already free at this top. For 9:00-11:00, 9:30-10:00 and
        // 10:00-10:30 the lanes are 0, 1 and 1 again: three pieces in two lanes.
        while (corsia < fineCorsie.size() && fineCorsie.at(corsia) > p.rettangolo.top())
            ++corsia;
        if (corsia == fineCorsie.size())
            fineCorsie << 0;
        fineCorsie[corsia] = p.rettangolo.bottom();
        p.corsia = corsia;
        // The maximum, because a short piece may end before a longer one that keeps the group
        // open.
        fineGruppo = std::max(fineGruppo, p.rettangolo.bottom());
    }
    // The last group has no following piece to close it.
    chiudiGruppo(int(pezzi.size()));
    return pezzi;
}

// Share of the column's shown time that is occupied, from 0 to 1. Overlapping appointments count
// once.
double ModelloPlanner::completamento(int colonna, const QList<AppuntamentoPlanner> &appuntamenti) const
{
    const ColonnaPlanner &c = m_colonne.at(colonna);
    const double cima = double(m_primoSlot) * m_par.minutiSlot;
    const double fondo = double(m_primoSlot + m_numeroSlot) * m_par.minutiSlot;
    QList<std::pair<double, double>> intervalli;
    for (const AppuntamentoPlanner &a : appuntamenti) {
        // Appointments without a positive length occupy no time here, though disponi() still shows
        // them.
        if (!a.inizio.isValid() || a.fine <= a.inizio)
            continue;
        if (!m_par.risorse.isEmpty() && a.idRisorsa != c.idRisorsa)
            continue;
        // Measured from this column's day and cut to the shown hours: other days fall outside and
        // leave an empty interval, while the part of a longer appointment on this day counts.
        const double da = std::max(cima, minutiDa(c.giorno, a.inizio));
        const double a_ = std::min(fondo, minutiDa(c.giorno, a.fine));
        if (a_ > da)
            intervalli.append({da, a_});
    }
    std::sort(intervalli.begin(), intervalli.end());
    double occupati = 0;
    double finora = cima;
    for (const auto &[da, a_] : intervalli) {
        // Counts only what lies beyond the time already covered: 9:00-10:00 and 9:30-11:00 add 60
        // + 60 = 120 minutes. With 630 shown, the result is about 0.19.
        const double inizio = std::max(da, finora);
        if (a_ > inizio) {
            occupati += a_ - inizio;
            finora = a_;
        }
    }
    return fondo > cima ? occupati / (fondo - cima) : 0;
}

QRectF ModelloPlanner::rettangoloPiede(int colonna) const
{
    const QRectF &c = m_colonne.at(colonna).rettangolo;
    return QRectF(c.left(), c.bottom(), c.width(), m_par.barraCompletamento ? kAltezzaPiede : 0);
}

int ModelloPlanner::colonnaIn(double x) const
{
    // The hours strip on the left belongs to no column; -1 is also the answer to the right of the
    // last one.
    if (m_colonne.isEmpty() || x < kLarghezzaOre)
        return -1;
    const int c = int((x - kLarghezzaOre) / m_larghezzaColonna);
    return c < m_colonne.size() ? c : -1;
}

std::optional<CellaPlanner> ModelloPlanner::cellaIn(const QPointF &punto) const
{
    const int colonna = colonnaIn(punto.x());
    if (colonna < 0 || punto.y() < kAltezzaIntestazione)
        return std::nullopt;
    const int slot = int((punto.y() - kAltezzaIntestazione) / m_altezzaSlot);
    if (slot >= m_numeroSlot)
        return std::nullopt;
    return CellaPlanner{colonna, slot};
}

int ModelloPlanner::pezzoIn(const QList<PezzoPlanner> &pezzi, const QPointF &punto)
{
    // Searches from the end, so where rectangles overlap the later piece in the list is the one
    // found.
    for (int k = int(pezzi.size()) - 1; k >= 0; --k)
        if (pezzi.at(k).rettangolo.contains(punto))
            return k;
    return -1;
}

// Moves an appointment by the distance dragged rather than to the pointer, so it does not jump to
// the point where it was grabbed. The length is kept, and the day and resource come from the
// column of arrival.
std::optional<DestinazionePlanner> ModelloPlanner::destinazione(const AppuntamentoPlanner &appuntamento, const QPointF &presa,
                                                                const QPointF &rilascio) const
{
    const int origine = colonnaIn(presa.x());
    if (origine < 0 || m_colonne.isEmpty() || !appuntamento.inizio.isValid())
        return std::nullopt;
    // Beyond the edges the item stays in the first or last column.
    int arrivo = colonnaIn(rilascio.x());
    if (arrivo < 0)
        arrivo = rilascio.x() < kLarghezzaOre ? 0 : int(m_colonne.size()) - 1;
    const double spostamento = (rilascio.y() - presa.y()) / m_altezzaSlot * m_par.minutiSlot;
    // Counted from the day of the grabbed column: an appointment begun Monday at 22:00 and held by
    // its Tuesday piece gives -120. Dropped at the same height on Wednesday, it starts Tuesday at
    // 22:00.
    const double minuti = minutiDa(m_colonne.at(origine).giorno, appuntamento.inizio) + spostamento;
    // Rounds to the nearest slot from midnight: 09:10 dragged down 15 minutes is 565, and 565 / 30
    // rounds to 19, so 09:30.
    const qint64 agganciati = qint64(std::llround(minuti / m_par.minutiSlot)) * m_par.minutiSlot;
    DestinazionePlanner d;
    d.inizio = aMinuti(m_colonne.at(arrivo).giorno, agganciati);
    d.fine = d.inizio.addSecs(appuntamento.inizio.secsTo(appuntamento.fine));
    d.idRisorsa = m_par.risorse.isEmpty() ? appuntamento.idRisorsa : m_colonne.at(arrivo).idRisorsa;
    return d;
}

// Changes the end by the vertical distance alone. The column of release is ignored, and start and
// resource are returned unchanged.
std::optional<DestinazionePlanner> ModelloPlanner::nuovaFine(const AppuntamentoPlanner &appuntamento, const QPointF &presa,
                                                             const QPointF &rilascio) const
{
    const int origine = colonnaIn(presa.x());
    if (origine < 0 || !appuntamento.inizio.isValid() || !appuntamento.fine.isValid())
        return std::nullopt;
    const QDate giorno = m_colonne.at(origine).giorno;
    const double spostamento = (rilascio.y() - presa.y()) / m_altezzaSlot * m_par.minutiSlot;
    const double minuti = minutiDa(giorno, appuntamento.fine) + spostamento;
    qint64 agganciati = qint64(std::llround(minuti / m_par.minutiSlot)) * m_par.minutiSlot;
    // At least one slot must remain after the start: for 09:10 and 30 minutes the earliest end is
    // 550 + 30 = 580, 09:40, even though that is off the slot grid.
    const qint64 minimo = qint64(std::floor(minutiDa(giorno, appuntamento.inizio))) + m_par.minutiSlot;
    agganciati = std::max(agganciati, minimo);
    return DestinazionePlanner{appuntamento.inizio, aMinuti(giorno, agganciati), appuntamento.idRisorsa};
}
