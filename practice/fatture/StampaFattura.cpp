#include "practice/fatture/StampaFattura.h"
#include "core/configurazione/StampantiPerTipo.h"

#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "core/routine/Common.h"
#include "core/stampa/ReportDatiStile.h"
#include "core/stampa/ReportWriter.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/Stampanti.h"

#include <QPainter>
#include <QPrinter>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The layout was drawn with this spelling of the family; the writer takes
// it for Times New Roman.
const QString kTimes = QStringLiteral("Times New Romans");
const QString kCourier = QStringLiteral("Courier New");

constexpr qreal kMargineSinistro = 1.5;
constexpr qreal kMargineDestro = 1.5;
constexpr qreal kMargineAlto = 1.5;
constexpr qreal kMargineBasso = 2.5;
constexpr qreal ML = kMargineSinistro;

// The lines' table: its heading, then rows 0.65 apart whose 0.7 high boxes
// overlap by 0.05.
constexpr qreal kAltoTabella = 10.5;
constexpr qreal kAltezzaIntestazione = 0.9;
constexpr qreal kInizioRighe = kAltoTabella + 0.6 + 0.25;
constexpr qreal kPassoRiga = 0.65;
constexpr qreal kAltezzaRiga = 0.7;
constexpr qreal kColonnaPrestazione = ML + 2;
constexpr qreal kColonnaPrezzo = ML + 12.5;
constexpr qreal kColonnaImporto = ML + 15.5;
constexpr qreal kPuntiMinimiDescrizione = 7;

// The totals: 0.8 under the table, rows 0.9 apart, each box reaching 0.25
// under its text.
constexpr qreal kDistanzaTotali = 0.8;
constexpr qreal kPassoTotali = 0.9;
constexpr qreal kSottoTotale = 0.25;
constexpr int kMassimoRigheTotali = 5;

constexpr qreal altezzaTotali(int righe)
{
    return kDistanzaTotali + (righe - 1) * kPassoTotali + kSottoTotale;
}

// How far down the first page reaches with every line and every total row:
// the pages that carry on the table stop there too.
constexpr qreal kFineModulo = kInizioRighe + kRigheFatturaPrimaPagina * kPassoRiga
                              + altezzaTotali(kMassimoRigheTotali);

// Top of the table's heading on the pages that carry it on, under the line
// that tells which invoice they belong to.
constexpr qreal kAltoTabellaSeguito = kMargineAlto + 0.8;

const QString kEsenzione = QStringLiteral("Esente IVA ai sensi Art. 10 N.18 del D.P.R. 633 e succ. mod.");

QString testoData(const QDate &data)
{
    return data.toString(QStringLiteral("dd/MM/yyyy"));
}

void pennaNera(TReportWriter &w)
{
    w.ImpostaPenna(Qt::black, 10, Qt::SolidLine);
}

void carattere(TReportWriter &w, const QString &nome, qreal punti)
{
    CarattereReport c;
    c.nome = nome;
    c.punti = punti;
    w.ImpostaCarattere(c);
}

// A label at (x, y), the cursor then on the next line.
void etichetta(TReportWriter &w, qreal x, qreal y, const QString &testo)
{
    w.Testo(x, y, testo);
    w.NuovaRiga();
}

bool trovaComune(int idComune, QString *comune, QString *provincia)
{
    if (idComune <= 0 || !frmDatiStile)
        return false;
    QString descrizione, regione, sigla;
    if (!frmDatiStile->InfoComune(idComune, descrizione, regione, sigla))
        return false;
    *comune = descrizione;
    *provincia = sigla;
    return true;
}

void disegnaEmittente(TReportWriter &w, const EmittenteFattura &e, qreal R)
{
    carattere(w, kTimes, 12);
    w.VaiA(w.MargineSinistro(), w.MargineAlto() + w.Ascendente());
    w.ImpostaGrassetto(true);
    w.StampaRiga(e.nome);
    w.ImpostaGrassetto(false);
    w.StampaRiga(e.indirizzo + QStringLiteral(", ") + e.numeroCivico + QStringLiteral(" "));
    w.StampaRiga(e.cap + QStringLiteral(" ") + e.comune + QStringLiteral(" (") + e.provincia + QStringLiteral(")"));
    w.StampaRiga(e.rigaFiscale());
    w.StampaRiga(QStringLiteral("Tel. ") + e.telefono);

    w.SpostaY(-0.3);
    w.ImpostaPenna(QColor(0, 255, 0), 20, Qt::SolidLine);
    w.Linea(w.X(), w.Y(), R, w.Y());
    pennaNera(w);
}

void disegnaNumeroEData(TReportWriter &w, const DatiFattura &f)
{
    carattere(w, kTimes, 12);
    w.Rettangolo(1.5, 4.65, 4.1, 5.45);
    etichetta(w, 1.5, 4.5, QStringLiteral("Fattura N."));
    w.ImpostaGrassetto(true);
    w.ImpostaDimensione(16);
    w.SpostaY(0.25);
    w.StampaCentrato(QString::number(f.numero), 2.8);
    w.ImpostaGrassetto(false);
    w.ImpostaDimensione(12);

    w.Rettangolo(1.5, 6.65, 4.1, 7.45);
    etichetta(w, 1.5, 6.5, QStringLiteral("Data"));
    w.ImpostaGrassetto(true);
    w.SpostaY(0.2);
    w.StampaCentrato(testoData(f.data), 2.8);
    w.ImpostaGrassetto(false);
}

void disegnaDestinatario(TReportWriter &w, const DatiFattura &f, qreal R)
{
    w.Rettangolo(11, 5, R, 8.4);
    carattere(w, kTimes, 10);
    w.ImpostaBordoTesto(11.3);
    w.VaiA(11.3, 5.7);
    w.StampaRiga(QStringLiteral("Spett.le"));
    w.SpostaY(0.2);
    w.StampaRiga(f.ragioneSociale);
    w.StampaRiga(f.indirizzo + QStringLiteral(" ") + f.numeroCivico);
    QString comune, provincia;
    if (trovaComune(f.idComune, &comune, &provincia))
        w.StampaRiga(f.cap + QStringLiteral(" ") + comune + QStringLiteral(" (") + provincia + QStringLiteral(")"));

    // The two code boxes: a label, then a box around the code on the next line.
    etichetta(w, 11, 9, QStringLiteral("Codice Fiscale"));
    w.Rettangolo(11, w.Y() - 0.35, R, w.Y() + 0.45);
    carattere(w, kCourier, 14);
    w.SpostaY(0.2);
    w.ImpostaX(11.3);
    w.Stampa(f.codiceFiscale);

    carattere(w, kTimes, 10);
    etichetta(w, 1.5, 9, QStringLiteral("Partita IVA"));
    w.Rettangolo(1.5, w.Y() - 0.35, 9, w.Y() + 0.45);
    carattere(w, kCourier, 14);
    w.SpostaY(0.2);
    w.ImpostaX(1.8);
    w.Stampa(f.partitaIvaCf);
    w.ImpostaBordoTesto(-1);
}

// The table's heading with its top at alto; the cursor then on the first row.
void intestazioneTabella(TReportWriter &w, qreal alto, qreal R)
{
    carattere(w, kTimes, 10);
    w.Rettangolo(ML, alto, R, alto + kAltezzaIntestazione);
    w.ImpostaY(alto + 0.6);
    w.ImpostaGrassetto(true);
    w.StampaCentrato(QStringLiteral("Quantità"), ML + 1);
    w.ImpostaX(ML + 2.2);
    w.Stampa(QStringLiteral("Prestazione"));
    w.ImpostaX(ML + 12.7);
    w.Stampa(QStringLiteral("Prezzo Euro"));
    w.ImpostaX(ML + 15.6);
    w.Stampa(QStringLiteral("Importo Euro"));
    w.ImpostaGrassetto(false);
    w.SpostaY(0.25);
}

// A catalogue's description can be longer than its column: written
// smaller, down to a size still legible, rather than over the price; past
// that, cut short with an ellipsis.
void stampaDescrizione(TReportWriter &w, const QString &descrizione, qreal larghezza)
{
    const qreal punti = w.carattere().punti;
    QString testo = descrizione;
    for (qreal p = punti; w.LarghezzaTesto(testo) > larghezza && p > kPuntiMinimiDescrizione;) {
        p = std::max(kPuntiMinimiDescrizione, p - 0.5);
        w.ImpostaDimensione(p);
    }
    if (w.LarghezzaTesto(testo) > larghezza) {
        const QString puntini = QStringLiteral("…");
        while (!testo.isEmpty() && w.LarghezzaTesto(testo + puntini) > larghezza)
            testo.chop(1);
        testo = testo.trimmed() + puntini;
    }
    w.Stampa(testo);
    w.ImpostaDimensione(punti);
}

// One row of the table; an empty box without a line.
void rigaTabella(TReportWriter &w, const VoceFattura *voce, qreal R)
{
    const qreal y = w.Y();
    w.Rettangolo(ML, y, R, y + kAltezzaRiga);
    w.SpostaY(0.5);
    if (voce) {
        w.StampaCentrato(QString::number(voce->quantita), ML + 1);
        w.ImpostaX(ML + 2.3);
        stampaDescrizione(w, voce->descrizione, kColonnaPrezzo - 0.1 - (ML + 2.3));
        w.StampaADestra(TestoEuro(voce->prezzo), ML + 15.2);
        w.StampaADestra(TestoEuro(TotaliFattura::ImportoRiga(voce->quantita, voce->prezzo)), R - 0.3);
    }
    w.SpostaY(kPassoRiga - 0.5);
}

void separatoriTabella(TReportWriter &w, qreal alto)
{
    for (const qreal x : {kColonnaPrestazione, kColonnaPrezzo, kColonnaImporto})
        w.Linea(x, alto + 0.05, x, w.Y() - 0.05);
}

struct RigaTotale {
    QString etichetta;
    qint64 importo = 0;
    bool etichettaADestra = false;
};

QList<RigaTotale> righeTotali(const StampaDatiFattura &dati)
{
    const DatiFattura &f = dati.fattura;
    const TotaliFattura &t = dati.totali;
    QList<RigaTotale> righe{{QStringLiteral("Totale"), t.totale()}};
    if (!f.esenteIva) {
        righe.append({QStringLiteral("IVA ") + QString::number(f.iva) + QStringLiteral(" %"), t.iva()});
        righe.append({QStringLiteral("Rit. Acc. ") + QString::number(f.ritenuta) + QStringLiteral(" %"), t.ritenuta()});
    }
    if (f.bolloEsenteIva)
        righe.append({kEsenzione, t.bollo(), true});
    righe.append({QStringLiteral("Da pagare"), t.daPagare()});
    return righe;
}

void disegnaTotali(TReportWriter &w, const QList<RigaTotale> &righe, qreal R)
{
    carattere(w, kTimes, 12);
    w.ImpostaGrassetto(true);
    w.SpostaY(kDistanzaTotali);
    for (int i = 0; i < righe.size(); ++i) {
        const RigaTotale &r = righe.at(i);
        if (r.etichettaADestra) {
            w.StampaADestra(r.etichetta, ML + 15.0);
        } else {
            w.ImpostaX(ML + 12.5);
            w.Stampa(r.etichetta);
        }
        w.Rettangolo(ML + 15.5, w.Y() - 0.55, R, w.Y() + kSottoTotale);
        w.StampaADestra(TestoEuro(r.importo), R - 0.1);
        if (i + 1 < righe.size())
            w.SpostaY(kPassoTotali);
    }
    w.ImpostaGrassetto(false);
}

// How many rows of kPassoRiga fit from inizio down to fine, the last one's
// box included.
int righeCheStanno(qreal inizio, qreal fine)
{
    return int(std::floor((fine - inizio - (kAltezzaRiga - kPassoRiga)) / kPassoRiga + 1e-6));
}

} // namespace

QString EmittenteFattura::rigaFiscale() const
{
    QString riga;
    if (!partitaIva.isEmpty())
        riga = QStringLiteral("P.Iva ") + partitaIva;
    if (!codiceFiscale.isEmpty()) {
        if (!riga.isEmpty())
            riga += QStringLiteral(" - ");
        riga += QStringLiteral("C.F. ") + codiceFiscale;
    }
    return riga;
}

bool LeggiEmittenteFattura(const DatiFattura &fattura, EmittenteFattura *e, QString *errore)
{
    *e = EmittenteFattura();
    int idComune = 0;
    if (gGlobalConfig && gGlobalConfig->FatturazioneCentralizzata) {
        e->nome = gGlobalConfig->RagioneSociale;
        e->indirizzo = gGlobalConfig->Indirizzo;
        e->numeroCivico = gGlobalConfig->NumeroCivico;
        e->cap = gGlobalConfig->Cap;
        e->partitaIva = gGlobalConfig->PIVA;
        e->codiceFiscale = gGlobalConfig->CF;
        e->telefono = gGlobalConfig->Telefono;
        idComune = gGlobalConfig->IDComune;
    } else {
        // Read here rather than through the current physician: the invoice
        // may be another physician's, and whoever is logged in stays so.
        if (!frmDatiStile) {
            if (errore)
                *errore = QStringLiteral("Impossibile leggere i dati del medico della fattura.");
            return false;
        }
        QSqlQuery q(frmDatiStile->cnCartellaClinica());
        q.prepare(QStringLiteral("SELECT Titolo, Cognome, Nome, Indirizzo, Numero, CAP, IDCitta, PartitaIVA,"
                                 " CodiceFiscale, Telefono FROM Medici WHERE IDMedico = :id"));
        q.bindValue(QStringLiteral(":id"), fattura.idMedico);
        if (!q.exec()) {
            if (errore)
                *errore = QStringLiteral("Impossibile leggere i dati del medico della fattura.\n") + q.lastError().text();
            return false;
        }
        if (!q.next()) {
            if (errore)
                *errore = QStringLiteral("Il medico della fattura non è presente in archivio.");
            return false;
        }
        e->nome = q.value(0).toString() + QStringLiteral(" ") + q.value(1).toString() + QStringLiteral(" ")
                  + q.value(2).toString();
        e->indirizzo = q.value(3).toString();
        e->numeroCivico = q.value(4).toString();
        e->cap = q.value(5).toString();
        idComune = q.value(6).toInt();
        e->partitaIva = q.value(7).toString();
        e->codiceFiscale = q.value(8).toString();
        e->telefono = q.value(9).toString();
    }
    trovaComune(idComune, &e->comune, &e->provincia);
    return true;
}

bool DisegnaFattura(TReportWriter &w, const StampaDatiFattura &dati, QString *errore)
{
    EmittenteFattura emittente;
    if (!LeggiEmittenteFattura(dati.fattura, &emittente, errore))
        return false;
    const DatiFattura &f = dati.fattura;

    w.ImpostaTitolo(QStringLiteral("Fattura N. ") + QString::number(f.numero));
    w.ImpostaMargini(kMargineSinistro, kMargineDestro, kMargineAlto, kMargineBasso);
    w.Inizia();
    const qreal R = w.BordoDestro();
    pennaNera(w);

    disegnaEmittente(w, emittente, R);
    disegnaNumeroEData(w, f);
    disegnaDestinatario(w, f, R);

    const QList<RigaTotale> totali = righeTotali(dati);
    const int n = int(dati.voci.size());

    // The first page always shows its full grid; lines past it go on to
    // further pages, each with the table's heading, and the totals come
    // right after the last line.
    intestazioneTabella(w, kAltoTabella, R);
    const int primaPagina = std::min(n, kRigheFatturaPrimaPagina);
    for (int i = 0; i < kRigheFatturaPrimaPagina; ++i)
        rigaTabella(w, i < primaPagina ? &dati.voci.at(i) : nullptr, R);
    separatoriTabella(w, kAltoTabella);

    int fatte = primaPagina;
    while (fatte < n) {
        w.NuovaPagina();
        carattere(w, kTimes, 10);
        w.Testo(ML, kMargineAlto + w.Ascendente(),
                QStringLiteral("Fattura N. ") + QString::number(f.numero) + QStringLiteral(" del ") + testoData(f.data));
        intestazioneTabella(w, kAltoTabellaSeguito, R);
        const qreal inizio = w.Y();
        const int tutte = righeCheStanno(inizio, kFineModulo);
        const int conTotali = righeCheStanno(inizio, kFineModulo - altezzaTotali(int(totali.size())) + kAltezzaRiga
                                                         - kPassoRiga);
        const int restanti = n - fatte;
        // When the totals would not fit under the last line, one line at
        // least goes on with them to the next page.
        const int qui = restanti <= conTotali ? restanti : std::max(1, std::min(restanti - 1, tutte));
        for (int i = 0; i < qui; ++i)
            rigaTabella(w, &dati.voci.at(fatte + i), R);
        separatoriTabella(w, kAltoTabellaSeguito);
        fatte += qui;
    }

    disegnaTotali(w, totali, R);
    w.Termina();
    return true;
}

bool StampaFattura(const StampaDatiFattura &dati, int copie, QString *errore)
{
    ImpostaStampantePer(TipoStampante::Certificati);
    TReportWriter writer;
    if (!DisegnaFattura(writer, dati, errore))
        return false;

    LavoroStampa lavoro;
    lavoro.titolo = writer.titolo();
    lavoro.nomeFile = QStringLiteral("Fattura %1 del %2")
                          .arg(dati.fattura.numero)
                          .arg(dati.fattura.data.toString(QStringLiteral("dd-MM-yyyy")));
    lavoro.foglio = writer.layoutPagina();
    const EsitoStampa esito = StampaDiretta(
        lavoro,
        [&](QPagedPaintDevice &dispositivo) {
            QPainter painter;
            if (!painter.begin(&dispositivo))
                return false;
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                                   | QPainter::SmoothPixmapTransform);
            // The copies in one job, one after the other: nothing of
            // another job can come between them.
            for (int copia = 0; copia < std::max(1, copie); ++copia) {
                if (copia > 0)
                    dispositivo.newPage();
                writer.RiproduciTutto(painter, dispositivo);
            }
            return painter.end();
        },
        errore);
    return esito == EsitoStampa::Stampata || esito == EsitoStampa::SalvataInPdf;
}
