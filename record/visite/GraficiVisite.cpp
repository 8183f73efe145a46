/*
 * Turns visit records into the labels and values that the three charts draw, and holds the
 * formulas and texts their marks use. The Calcola functions walk the list in the order they
 * receive it, so a list read newest first has to pass through VisiteInOrdineDiData before time can
 * run left to right. Within one result the lists are parallel: the same index is the same visit in
 * each. The weight chart drops incomplete visits, while the other two keep an empty slot for them.
 */
#include "record/visite/GraficiVisite.h"
#include "core/archivi/DatiStile.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <cmath>

double PesoIdealeLorentz(bool maschio, int altezza)
{
    const double h = altezza;
    // At 175 cm a man gets 75 - 6.25 = 68.75 kg and a woman 75 - 12.5 = 62.5 kg.
    return maschio ? (h - 100) - (h - 150) / 4.0 : (h - 100) - (h - 150) / 2.0;
}

double IndiceMassaCorporea(double peso, int altezza)
{
    const double h = altezza;
    // Square centimetres over 10000 are square metres: 70 kg at 175 cm is 70 / 3.0625, about
    // 22.86. The height must not be 0; CalcolaGraficoPeso drops such visits beforehand.
    return peso / (h * h / 10000.0);
}

QString TestoMarcaNumero(double valore)
{
    const double arrotondato = std::round(valore * 100.0) / 100.0;
    QLocale italiano(QLocale::Italian, QLocale::Italy);
    // Exactly two decimals are written, so the two chops below can only reach decimal zeros: 100
    // goes from "100,00" to "100," and then loses the comma, keeping its own zeros.
    QString testo = italiano.toString(arrotondato, 'f', 2);
    // "#,##0.##": the decimals only as far as they are not zero.
    if (testo.endsWith(QLatin1Char('0')))
        testo.chop(1);
    if (testo.endsWith(QLatin1Char('0')))
        testo.chop(1);
    if (testo.endsWith(italiano.decimalPoint()))
        testo.chop(italiano.decimalPoint().size());
    return testo;
}

QString TestoMarcaPressione(int minima, int massima)
{
    return QString::number(minima) + QStringLiteral(" - ") + QString::number(massima);
}

namespace {

// A whole number read from the column; empty, zero, negative or not a
// number gives nothing.
std::optional<int> interoPositivo(const QVariant &v)
{
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // Rounding comes before the sign test, so 0.4 becomes 0 and gives nothing, while 0.5 becomes 1
    // and counts.
    const int n = int(std::lround(d));
    if (n <= 0)
        return std::nullopt;
    return n;
}

QDate dataVisita(const QSqlRecord &r)
{
    return LeggiDataSql(r.value(QStringLiteral("DataVisita")));
}

} // namespace

QList<QSqlRecord> VisiteInOrdineDiData(const QList<QSqlRecord> &visite)
{
    QList<QSqlRecord> ordinate = visite;
    // An invalid date compares below a valid one, so visits without a date come first. Visits of
    // the same day follow their IDVisita, which keeps the order the same from one run to the next.
    std::stable_sort(ordinate.begin(), ordinate.end(), [](const QSqlRecord &a, const QSqlRecord &b) {
        const QDate da = dataVisita(a);
        const QDate db = dataVisita(b);
        if (da != db)
            return da < db;
        return a.value(QStringLiteral("IDVisita")).toLongLong() < b.value(QStringLiteral("IDVisita")).toLongLong();
    });
    return ordinate;
}

DatiGraficoPeso CalcolaGraficoPeso(const QList<QSqlRecord> &visite, bool maschio)
{
    DatiGraficoPeso d;
    for (const QSqlRecord &r : visite) {
        const std::optional<int> peso = interoPositivo(r.value(QStringLiteral("Peso")));
        const std::optional<int> altezza = interoPositivo(r.value(QStringLiteral("Altezza")));
        if (!peso || !altezza)
            continue;
        // The rounded weight only decides whether the visit counts; the chart and the index use
        // the decimals, so 70.4 kg stays 70.4. The height is used as the rounded whole number.
        const double kg = r.value(QStringLiteral("Peso")).toDouble();
        d.etichette << dataVisita(r).toString(QStringLiteral("dd/MM/yy"));
        d.peso << kg;
        d.pesoIdeale << PesoIdealeLorentz(maschio, *altezza);
        d.bmi << IndiceMassaCorporea(kg, *altezza);
    }
    return d;
}

DatiGraficoFrequenza CalcolaGraficoFrequenza(const QList<QSqlRecord> &visite)
{
    DatiGraficoFrequenza d;
    for (const QSqlRecord &r : visite) {
        d.etichette << dataVisita(r).toString(QStringLiteral("dd/MM/yy"));
        d.battiti << interoPositivo(r.value(QStringLiteral("FrequenzaCardiaca")));
    }
    return d;
}

bool FiltroPressione::Accetta(const QSqlRecord &visita) const
{
    // The selector's index is one more than the stored code, because index 0 is "Tutte": index 1,
    // "Seduta", matches code 0. A negative index sets no condition either.
    if (indicePosizione >= 1 && visita.value(QStringLiteral("IDPosizionePressione")).toInt() != indicePosizione - 1)
        return false;
    if (indiceBraccio > 0 && visita.value(QStringLiteral("IDBraccio")).toInt() != indiceBraccio - 1)
        return false;
    return true;
}

QString FiltroPressione::Testo() const
{
    // The conditions have to stay the same as in Accetta, or the text would describe another
    // selection. Indexes 2 and 1 give "IDPosizionePressione=1 AND IDBraccio=0".
    QStringList parti;
    if (indicePosizione >= 1)
        parti << QStringLiteral("IDPosizionePressione=%1").arg(indicePosizione - 1);
    if (indiceBraccio > 0)
        parti << QStringLiteral("IDBraccio=%1").arg(indiceBraccio - 1);
    return parti.join(QStringLiteral(" AND "));
}

QStringList VociPosizionePressione()
{
    // The order is binding: FiltroPressione takes an entry's position less one as the stored code.
    return {QStringLiteral("Tutte"), QStringLiteral("Seduta"), QStringLiteral("Supina"), QStringLiteral("In piedi")};
}

QStringList VociBraccio()
{
    return {QStringLiteral("Entrambi"), QStringLiteral("Destro"), QStringLiteral("Sinistro")};
}

QString SottotitoloPressione(const QString &posizione, const QString &braccio)
{
    return QStringLiteral(" Posizione: ") + posizione + QStringLiteral("   Braccio: ") + braccio;
}

DatiGraficoPressione CalcolaGraficoPressione(const QList<QSqlRecord> &visite, const FiltroPressione &filtro)
{
    DatiGraficoPressione d;
    for (const QSqlRecord &r : visite) {
        // A visit the filter refuses gets no slot at all; one that passes without both pressures
        // still adds a label and an empty bar, so the two lists keep equal length.
        if (!filtro.Accetta(r))
            continue;
        d.etichette << dataVisita(r).toString(QStringLiteral("dd/MM/yyyy"));
        const std::optional<int> minima = interoPositivo(r.value(QStringLiteral("PressioneArteriosaMin")));
        const std::optional<int> massima = interoPositivo(r.value(QStringLiteral("PressioneArteriosaMax")));
        if (minima && massima)
            d.barre << BarraPressione{*minima, *massima};
        else
            d.barre << std::nullopt;
    }
    return d;
}

QSize DimensioneGraficoVisite(const QSize &schermo)
{
    return schermo.width() == 800 ? QSize(590, 420) : QSize(700, 500);
}

double QuotaLarghezzaBarra(double pixel, double larghezzaArea, int slot)
{
    if (larghezzaArea <= 0 || slot <= 0)
        return 0.5;
    // One slot is larghezzaArea / slot pixels wide. For 20 pixels, 8 slots and an area of 640, the
    // share is 20 * 8 / 640 = 0.25; at 160 pixels or less the bar fills its slot.
    return std::clamp(pixel * slot / larghezzaArea, 0.05, 1.0);
}
