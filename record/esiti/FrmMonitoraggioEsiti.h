#pragma once
#include "record/esiti/MonitoraggioEsiti.h"

#include <QDialog>
#include <QPointer>

class QPushButton;
class QTableView;
class TfrmRichiesteAccertamenti;

// "Monitoraggio": the current patient's outcomes of one exam, a row each,
// with the values of the exam or of its sub-exams and the report's text.
// Modal; the caller fills the public fields before showing it.
class TfrmMonitoraggioEsiti : public QDialog
{
    Q_OBJECT
public:
    // elenco: the outcomes window a double click opens the outcome through
    // (none: a double click does nothing).
    explicit TfrmMonitoraggioEsiti(TfrmRichiesteAccertamenti *elenco = nullptr, QWidget *parent = nullptr);

    qint64 IDEsitoGen = 0;
    qint64 CodicePrestazione = 0;
    int IDCategoria = 0;
    QString DescrizionePrestazione;
    QString TipoValore;
    QString TipoPrestazione;

    bool HaValoriNumerici() const { return m_dati.HaValoriNumerici; }
    const QList<TSottoesameMonitorato> &ElencoSottoesami() const { return m_dati.ElencoSottoesami; }
    EsameMonitorato Esame() const;

    QTableView *tvMonEsiti = nullptr;
    // "Data Esito" held at the left while the values scroll sideways: a
    // second view of the same rows laid over the table's first column.
    QTableView *tvDataEsito = nullptr;
    QPushButton *btGrafico = nullptr;
    ModelloMonitoraggio *modello() const { return m_modello; }

    // Reads the outcomes and builds the columns (done when shown).
    void ImpostaMonitoraggio();

public slots:
    void btGraficoClick();
    void tvMonEsitiDblClick(const QModelIndex &indice);

protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    void creaColonnaFissa();
    void allineaColonnaFissa();

    QPointer<TfrmRichiesteAccertamenti> m_elenco;
    TDataModuleEsiti m_datiEsiti;
    DatiMonitoraggio m_dati;
    ModelloMonitoraggio *m_modello = nullptr;
    bool m_impostato = false;
};
