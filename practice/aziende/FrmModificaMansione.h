#pragma once
#include "practice/aziende/RepartiMansioni.h"

#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTableView;

// One job role: its name, its risks and which of their exams it is
// surveyed with. A new job role is stored as the window opens; risks and
// the enabled exams are written as they are changed, the name when the
// window closes.
class TfrmModificaMansione : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 39;
    enum ColonnaEsame { colAbilitato = 0, colEsame = 1, colPeriodicita = 2 };

    TfrmModificaMansione(const QSqlDatabase &db, int idReparto, bool inModifica, int idMansione, QWidget *parent = nullptr);

    const bool InModifica;
    int IDMansione = 0;

    QLineEdit *DBDescrizione = nullptr;
    QTableView *GrigliaRischi = nullptr;
    QTableView *GrigliaEsami = nullptr;
    QPushButton *sbNuovoRischio = nullptr;
    QPushButton *sbEliminaRischio = nullptr;
    QPushButton *btChiudi = nullptr;

    const QList<RischioDellaMansione> &rischi() const { return m_rischi; }
    const QList<EsameDellaMansione> &esami() const { return m_esami; }
    QStandardItemModel *modelloEsami() const { return m_modelloEsami; }
    // Reads the risks and the exams again.
    void Aggiorna(int idRischioMansione);

public slots:
    void sbNuovoRischioClick();
    void sbEliminaRischioClick();
    // Refuses a job role without risks; the close box does not.
    void btChiudiClick();
    void done(int risultato) override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void abilitazioneCambiata(QStandardItem *cella);
    int IDCorrenteRischio() const;

    QSqlDatabase m_db;
    QStandardItemModel *m_modelloRischi = nullptr;
    QStandardItemModel *m_modelloEsami = nullptr;
    QList<RischioDellaMansione> m_rischi;
    QList<EsameDellaMansione> m_esami;
    RigaLetta m_riga;
    bool m_trovata = false;
    bool m_caricamento = false;
};
