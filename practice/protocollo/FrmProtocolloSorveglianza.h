#pragma once
#include "practice/protocollo/Protocollo.h"

#include <QDialog>
#include <QSqlDatabase>

class QPushButton;
class QStandardItemModel;
class QTreeView;
class TReportWriter;

// The health-surveillance protocol of the company current in the companies
// list, grouped by department and job role, to read and print.
class TfrmProtocolloSorveglianza : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 13;
    enum Colonna { colRischio = 0, colEsame, colPeriodicita };

    TfrmProtocolloSorveglianza(const QSqlDatabase &db, int idAzienda, QWidget *parent = nullptr);

    const int IDAzienda;
    QTreeView *ViewProtocollo = nullptr;
    QPushButton *sbStampa = nullptr;
    QPushButton *btChiudi = nullptr;

    QStandardItemModel *modello() const { return m_modello; }
    const QList<RigaProtocollo> &righe() const { return m_righe; }
    // The printout's block under the header: the company and its address.
    QString titoloReport() const { return m_titoloReport; }
    // The printout of the protocol shown.
    void Disegna(TReportWriter &writer) const;
    // Reads the protocol again and fills the grid.
    void ImpostaControlli();

public slots:
    void sbStampaClick();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void impostaTitoli();

    QSqlDatabase m_db;
    QStandardItemModel *m_modello = nullptr;
    QList<RigaProtocollo> m_righe;
    QString m_titoloReport;
    bool m_mostrata = false;
};

// The companies list's "Prot. Sorveglianza": the window over the patient
// archive, modally.
void ApriProtocolloSorveglianza(int idAzienda, QWidget *genitore);
