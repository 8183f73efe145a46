#pragma once
#include "practice/rischi/Rischi.h"

#include <QDialog>
#include <QSqlDatabase>

class QPushButton;
class QStandardItemModel;
class QTableView;
class TReportWriter;

// The register as a list to read and print: each risk's exams with their
// periodicities, the risk's description on its first row only.
class TfrmReportRischiario : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 48;
    enum Colonna { colRischio = 0, colDescrizioneRischio, colProposta, colPeriodicita };

    explicit TfrmReportRischiario(const QSqlDatabase &db, QWidget *parent = nullptr);

    QTableView *Griglia = nullptr;
    QPushButton *sbStampa = nullptr;
    QPushButton *sbAnteprima = nullptr;
    QPushButton *sbPdf = nullptr;
    QPushButton *btChiudi = nullptr;

    const QList<RigaReportRischi> &righe() const { return m_righe; }
    // The printout of the rows shown.
    void Disegna(TReportWriter &writer) const;

public slots:
    void sbStampaClick();
    void sbAnteprimaClick();
    void sbPdfClick();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    QSqlDatabase m_db;
    QStandardItemModel *m_modello = nullptr;
    QList<RigaReportRischi> m_righe;
};
