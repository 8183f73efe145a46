#pragma once
#include "record/esiti/DatiEsiti.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The history of one exam for one patient, as the monitoring window and its
// chart show it: a row per outcome with its values by exam or sub-exam, and
// the numeric values over time.

// The exam being followed, as the outcomes list gives it.
struct EsameMonitorato {
    qint64 IDEsitoGen = 0;  // the outcome selected in the list
    qint64 CodicePrestazione = 0;
    int IDCategoria = 0;
    QString DescrizionePrestazione;
    QString TipoValore;
    QString TipoPrestazione;
    bool Composto() const { return TipoPrestazione == QLatin1String("C"); }
};

// An exam or sub-exam that has numbers, for the chart.
struct TSottoesameMonitorato {
    qint64 CodicePrestazione = 0;
    QString Descrizione;
    QString Unita;
};

struct ColonnaMonitoraggio {
    qint64 CodicePrestazione = 0;
    QString Titolo;          // the description, " " + unit for a number
    bool Numerica = false;
    int LarghezzaMinima = 70;
    int Larghezza = 0;       // 0: as wide as its texts
};

struct CellaMonitoraggio {
    QString Testo;
    bool FuoriNorma = false;
};

struct RigaMonitoraggio {
    qint64 IDEsitoGen = 0;
    QDate DataEsito;
    QString Referto;  // plain text of the report, "Nessun referto" without
    QHash<qint64, CellaMonitoraggio> Valori;  // by exam code
};

class DatiMonitoraggio
{
public:
    // Reads the patient's outcomes of the exam, newest first. Laboratory
    // exams get value columns: the exam itself, or the sub-exams of the
    // selected outcome; every value is read in one query and formatted with
    // its range test. False with the reason on a database error.
    bool Carica(const QSqlDatabase &db, TDataModuleEsiti &dati, const EsameMonitorato &esame, QString *errore);

    QList<ColonnaMonitoraggio> Colonne;
    QList<RigaMonitoraggio> Righe;
    bool HaValoriNumerici = false;
    QList<TSottoesameMonitorato> ElencoSottoesami;
};

// The table of the monitoring window: "Data Esito", the value columns, the
// report. Values out of range are red (Qt::ForegroundRole).
class ModelloMonitoraggio : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ModelloMonitoraggio(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void Imposta(const QList<ColonnaMonitoraggio> &colonne, const QList<RigaMonitoraggio> &righe);
    int ColonnaReferto() const { return int(m_colonne.size()) + 1; }
    qint64 IDEsitoGen(int riga) const;
    // Whether the cell's value lies outside its range.
    bool FuoriNorma(const QModelIndex &indice) const;

    int rowCount(const QModelIndex &genitore = QModelIndex()) const override;
    int columnCount(const QModelIndex &genitore = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo = Qt::DisplayRole) const override;

private:
    const CellaMonitoraggio *cella(const QModelIndex &indice) const;

    QList<ColonnaMonitoraggio> m_colonne;
    QList<RigaMonitoraggio> m_righe;
};

// ---- The chart ----------------------------------------------------------------------

struct PuntoEsito {
    QDate DataEsito;
    double Valore = 0;
};
// The patient's numbers for that exam or sub-exam, oldest first.
bool LeggiValoriEsiti(const QSqlDatabase &db, int idPaziente, qint64 codicePrestazione, QList<PuntoEsito> &punti,
                      QString *errore);

// The value axis of the chart: from 0, or from the smallest value when it
// is not above 0, to the largest value (0 when none is positive) plus 10 %.
struct AsseValoriEsiti {
    double minimo = 0;
    double massimo = 0;
};
AsseValoriEsiti CalcolaAsseValoriEsiti(const QList<PuntoEsito> &punti);

// Outcomes in view at once on the chart.
constexpr int kFinestraEsiti = 16;
