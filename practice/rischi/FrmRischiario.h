#pragma once
#include "practice/rischi/Rischi.h"

#include <QDialog>
#include <QSqlDatabase>

class QPushButton;
class QStandardItemModel;
class QTableView;

// The register of the practice's occupational risks: opens the risk editor,
// deletes a risk and shows the printable list.
class TfrmRischiario : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 48;
    enum Colonna { colCodice = 0, colDescrizione = 1 };

    explicit TfrmRischiario(const QSqlDatabase &db, QWidget *parent = nullptr);

    QTableView *Griglia = nullptr;
    QPushButton *SBNew = nullptr;
    QPushButton *SBEdit = nullptr;
    QPushButton *SBDel = nullptr;
    QPushButton *sbStampa = nullptr;
    QPushButton *btConferma = nullptr;

    // The risk of the current row (0 when the list is empty).
    int IDRischioCorrente() const;
    void SelezionaRischio(int idRischio);
    const QList<VoceRischio> &rischi() const { return m_rischi; }
    // Reads the risks again, keeping idRischio current when it is still there.
    void Aggiorna(int idRischio);

public slots:
    void SBNewClick();
    void SBEditClick();
    void SBDelClick();
    void sbStampaClick();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void apriEditor(bool inModifica);

    QSqlDatabase m_db;
    QStandardItemModel *m_modello = nullptr;
    QList<VoceRischio> m_rischi;
};

// The main window's command: the register over the patient archive, modally.
void ApriRischiario();
