/*
 * Places headings, fields and long texts on the report writer and keeps track of where the next
 * one goes. The vertical position lives in the writer, while the current level, grid and column
 * live here, so both must move together: row steps, page breaks and headings put the column back
 * to 1. A caller prints a heading, sets the grid with ImpostaColonne, prints fields that step
 * through the columns, then calls ChiudiGruppo to finish the last row. List lookups go through one
 * cache that lasts as long as the object.
 */
#include "record/stampacartella/ImpaginazioneCartella.h"
#include "core/archivi/DatiStile.h"
#include "core/routine/Common.h"
#include "core/stampa/ReportWriter.h"
#include "record/esiti/FormattaEsito.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

const QColor kVerde(0, 255, 0);
// The layouts were drawn with this misspelt family; the writer still maps
// it to the serif face.
const QString kCarattere = QStringLiteral("Times New Romans");

} // namespace

TImpaginazioneCartella::TImpaginazioneCartella(TReportWriter &writer)
    : m_w(writer)
{
}

// The 0.8 taken from the page width repeats the right margin given to ImpostaMargini; change both
// together, or fields and green rules will end at a different edge from the column grid.
void TImpaginazioneCartella::Prepara()
{
    m_w.ImpostaNomeCarattere(kCarattere);
    m_w.ImpostaDimensione(10);
    m_w.ImpostaGrassetto(false);
    m_w.ImpostaMargini(0.8, 0.8, 1.0, 2.0);
    m_bordoDestro = m_w.LarghezzaPagina() - 0.8;
    m_centroPagina = m_w.LarghezzaPagina() / 2;
    m_livello = 1;
    m_colonne = 1;
    m_colonna = 1;
}

// Breaks after the position has passed the bottom, not before, so a row starting exactly on
// Fondo() is still drawn on this page.
void TImpaginazioneCartella::verificaFondo()
{
    if (m_w.Y() > m_w.Fondo())
        m_w.NuovaPagina();
}

void TImpaginazioneCartella::IntestazioneSezione(const QString &titolo)
{
    // Asks for 2 cm of room, so that a section title is not left alone at the foot of a page; a
    // group title asks for 1 cm.
    if (m_w.Y() > m_w.Fondo() - 2)
        m_w.NuovaPagina();
    m_w.ImpostaDimensione(12);
    m_w.NuovaRiga();
    m_w.ImpostaGrassetto(true);
    m_w.Testo(m_w.BordoTesto(), m_w.Y(), titolo);
    m_w.NuovaRiga();
    m_w.ImpostaGrassetto(false);
    // Goes back up 0.3 cm so the rule sits close under the title, then 0.5 cm down to clear it for
    // the first field.
    m_w.SpostaY(-0.3);
    m_w.ImpostaPenna(kVerde, 20);
    m_w.Linea(m_w.BordoTesto(), m_w.Y(), m_bordoDestro, m_w.Y());
    m_w.ImpostaPenna(Qt::black, 10);
    m_w.SpostaY(0.5);
    m_w.ImpostaDimensione(10);
    m_colonna = 1;
}

void TImpaginazioneCartella::IntestazioneGruppo(const QString &titolo, int livello)
{
    if (m_w.Y() > m_w.Fondo() - 1)
        m_w.NuovaPagina();
    m_w.ImpostaDimensione(10);
    m_w.NuovaRiga();
    m_w.ImpostaGrassetto(true);
    // The indent comes from the argument and m_livello is left alone, so the caller must pass the
    // same level to ImpostaColonne. With a 0.8 cm margin, level 3 starts at 0.8 + 2 * 0.5 = 1.8
    // cm.
    const qreal x = m_w.MargineSinistro() + (livello - 1) * 0.5;
    m_w.Testo(x, m_w.Y(), titolo);
    m_w.NuovaRiga();
    m_w.ImpostaGrassetto(false);
    m_w.SpostaY(-0.3);
    m_w.ImpostaPenna(kVerde, 10);
    m_w.Linea(x, m_w.Y(), m_bordoDestro, m_w.Y());
    m_w.ImpostaPenna(Qt::black, 10);
    m_w.SpostaY(0.5);
    m_colonna = 1;
}

// Resets the column without moving down, so a half-filled row has to be closed first or the next
// field lands on it. The lower limit of 1 also keeps larghezzaColonna from dividing by zero.
void TImpaginazioneCartella::ImpostaColonne(int livello, int colonne)
{
    m_livello = std::max(livello, 1);
    m_colonne = std::max(colonne, 1);
    m_colonna = 1;
}

void TImpaginazioneCartella::NuovaRiga()
{
    m_w.NuovaRiga();
    m_w.SpostaY(0.1);
    verificaFondo();
    m_colonna = 1;
}

void TImpaginazioneCartella::NuovaRigaSeOltrePrimaColonna()
{
    if (m_colonna > 1)
        NuovaRiga();
}

// In a grid of 3, the field in column 3 takes the counter to 4, which starts a new row at column
// 1.
void TImpaginazioneCartella::ColonnaSuccessiva()
{
    ++m_colonna;
    if (m_colonna > m_colonne)
        NuovaRiga();
}

void TImpaginazioneCartella::ChiudiGruppo(int tipo)
{
    m_w.ACapo();
    NuovaRigaSeOltrePrimaColonna();
    m_w.SpostaY(tipo == 1 ? 0.3 : 0.1);
}

// On a page 21 cm wide, level 2 with 3 columns gives (21 - 0.8 - 0.8 - 0.5) / 3 = 6.3 cm.
qreal TImpaginazioneCartella::larghezzaColonna() const
{
    return (m_w.LarghezzaPagina() - m_w.MargineSinistro() - m_w.MargineDestro() - rientro()) / m_colonne;
}

void TImpaginazioneCartella::StampaCampo(const QString &etichetta, const QString &valore)
{
    if (valore.trimmed().isEmpty())
        return;
    const QString testoEtichetta = etichetta + QStringLiteral(": ");
    m_w.ImpostaDimensione(10);
    const qreal w = larghezzaColonna();
    // A lambda because m_colonna may change below: the start is worked out again after a row or
    // page step.
    const auto inizio = [&] { return m_w.MargineSinistro() + (m_colonna - 1) * w + rientro(); };

    // The label is measured in bold and the value in regular, as they are drawn; the 0.2 cm is the
    // gap before the next field.
    m_w.ImpostaGrassetto(true);
    const qreal larghezzaEtichetta = m_w.LarghezzaTesto(testoEtichetta);
    m_w.ImpostaGrassetto(false);
    const qreal t = larghezzaEtichetta + m_w.LarghezzaTesto(valore) + 0.2;

    // With 6.3 cm columns, a 13 cm field in column 2 would run from 7.6 to 20.6, past the edge at
    // 20.2, so it moves to a new row. Column 1 is exempt, as a new row would give it no more room.
    if (inizio() + t > m_bordoDestro && m_colonna > 1)
        NuovaRiga();
    if (m_w.Y() > m_w.Fondo()) {
        m_colonna = 1;
        m_w.NuovaPagina();
    }
    const qreal x = inizio();
    m_w.ImpostaGrassetto(true);
    m_w.Testo(x, m_w.Y(), testoEtichetta);
    m_w.ImpostaGrassetto(false);
    m_w.Testo(x + larghezzaEtichetta, m_w.Y(), valore);

    // A field wider than its column takes one more: 8 cm in column 1 of 3 sends the next field to
    // column 3.
    if (t > w && m_colonna < m_colonne)
        ++m_colonna;
    ColonnaSuccessiva();
}

void TImpaginazioneCartella::StampaSiNo(const QString &etichetta, const QVariant &valore)
{
    if (valore.isNull() || valore.toString().trimmed().isEmpty())
        return;
    const QString testo = valore.toString().trimmed();
    bool numero = false;
    const double v = testo.toDouble(&numero);
    // "0" and "0.0" count as false by value, "false" by its text in whatever case; -1 and "true"
    // give "Si".
    const bool falso = numero ? v == 0 : testo.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0;
    StampaCampo(etichetta, falso ? QStringLiteral("No") : QStringLiteral("Si"));
}

bool TImpaginazioneCartella::CercaInLista(const QString &tabella, const QSqlDatabase &db, const QString &campoChiave,
                                          const QVariant &valoreChiave, const QString &campoTesto, QString &testo)
{
    testo.clear();
    if (valoreChiave.isNull() || valoreChiave.toString().trimmed().isEmpty())
        return false;
    // The unit separator between the parts keeps two different lookups from joining into the same
    // key.
    const QString chiave = db.connectionName() + QLatin1Char('\x1f') + tabella + QLatin1Char('\x1f') + campoChiave
                           + QLatin1Char('\x1f') + campoTesto + QLatin1Char('\x1f') + valoreChiave.toString();
    auto trovato = m_cache.constFind(chiave);
    if (trovato == m_cache.constEnd()) {
        QString letto;
        // A miss is stored too, as a null QVariant, so an unknown key costs one query per drawing.
        const bool c = CercaValoreTabella(tabella, db, campoChiave, letto, valoreChiave, campoTesto);
        trovato = m_cache.insert(chiave, c ? QVariant(letto) : QVariant());
    }
    if (trovato->isNull())
        return false;
    testo = trovato->toString();
    return true;
}

void TImpaginazioneCartella::StampaCampoLista(const QString &tabella, const QSqlDatabase &db, const QString &campoChiave,
                                              const QString &etichetta, const QVariant &valoreChiave,
                                              const QString &campoTesto)
{
    QString testo;
    if (CercaInLista(tabella, db, campoChiave, valoreChiave, campoTesto, testo))
        StampaCampo(etichetta, testo);
}

void TImpaginazioneCartella::StampaMemo(const QString &etichetta, const QString &testo)
{
    if (testo.trimmed().isEmpty())
        return;
    NuovaRigaSeOltrePrimaColonna();
    m_w.ImpostaDimensione(10);
    const qreal x = m_w.MargineSinistro() + rientro();
    const QString testoEtichetta = etichetta + QStringLiteral(": ");
    m_w.ImpostaGrassetto(true);
    const qreal larghezzaEtichetta = m_w.LarghezzaTesto(testoEtichetta);
    m_w.Testo(x, m_w.Y(), testoEtichetta);
    m_w.ImpostaGrassetto(false);
    // The first line is narrower because it shares its row with the label; the others start at x
    // under it.
    const QStringList righe =
        m_w.SpezzaInRighe(testo, m_bordoDestro - x, m_bordoDestro - x - larghezzaEtichetta);
    for (int i = 0; i < righe.size(); ++i) {
        m_w.Testo(i == 0 ? x + larghezzaEtichetta : x, m_w.Y(), righe.at(i));
        m_w.NuovaRiga();
        verificaFondo();
    }
    m_w.ACapo();
    m_colonna = 1;
}

bool TImpaginazioneCartella::LeggiPatologiaCIM(const QVariant &id, QString &descrizione)
{
    return CercaInLista(QStringLiteral("PatologieCIM"), frmDatiStile->cnStandards(), QStringLiteral("ID"), id,
                        QStringLiteral("Descrizione"), descrizione);
}

void TImpaginazioneCartella::ImpostaColoreTesto(const QColor &colore)
{
    m_w.ImpostaColoreTesto(colore);
}

QString TImpaginazioneCartella::TestoValore(const QVariant &valore)
{
    if (valore.isNull())
        return QString();
    switch (valore.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Sums such as 70.3 - 65.75 keep a tail of binary noise; the record
        // shows what a person would write.
        const double v = QString::number(valore.toDouble(), 'g', 15).toDouble();
        return TestoValoreNumerico(v);
    }
    case QMetaType::QDate:
        return FormattaData(valore.toDate());
    case QMetaType::QDateTime:
        return FormattaData(valore.toDateTime().date());
    default:
        break;
    }
    const QString testo = valore.toString();
    // Anchored at both ends, so a sentence that merely contains a date stays as written.
    // "2024-03-05 10:30" loses its time; "2024-02-30" matches but is no valid date and is returned
    // unchanged.
    static const QRegularExpression data(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}(:\\d{2})?)?$"));
    if (data.match(testo).hasMatch()) {
        const QDate d = QDate::fromString(testo.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            return FormattaData(d);
    }
    return testo;
}
