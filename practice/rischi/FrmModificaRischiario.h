#pragma once
#include "platform/DialogoModifica.h"
#include "practice/rischi/Rischi.h"

#include <QSqlDatabase>

class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

// Edits one risk of the register, or a new one: its code, its description
// and its exams with their periodicities. Nothing reaches the archive
// before "Conferma" (or a Yes to the closing question), and then everything
// at once.
class TfrmModificaRischiario : public TDialogoModifica
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 48;
    enum Colonna { colEsame = 0, colPeriodicita = 1 };
    // Roles of the exam grid's cells.
    enum Ruolo { RuoloCodicePrestazione = Qt::UserRole + 1, RuoloIDEsameRischio, RuoloIDPeriodicita };

    // inModifica false: a new risk, stored only when saved.
    TfrmModificaRischiario(const QSqlDatabase &db, bool inModifica, int idRischio, QWidget *parent = nullptr);

    bool InModifica = false;
    // In: the risk edited. Out: the risk saved (a new one gets its id).
    int IDRischio = 0;
    // A save was refused because another workstation changed the risk.
    bool ModificataAltrove = false;

    QLineEdit *DBCodice = nullptr;
    QLineEdit *DBDescrizione = nullptr;
    QTableView *GrigliaEsami = nullptr;
    QPushButton *SBNew = nullptr;
    QPushButton *SBDel = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

    QStandardItemModel *modelloEsami() const { return m_esami; }
    const QList<QPair<int, QString>> &periodicita() const { return m_periodicita; }
    // The exams as the grid holds them.
    QList<EsameRischio> EsamiInGriglia() const;

public slots:
    void SBNewClick();
    void SBDelClick();
    // The exam picker on a row of the grid.
    void ScegliEsame(int riga);

protected:
    // Writes everything; false (the message shown) when nothing was written.
    bool Salva() override;
    void showEvent(QShowEvent *evento) override;

private:
    void ImpostaControlli();
    void aggiungiRiga(const EsameRischio &esame);
    void adattaColonne();

    QSqlDatabase m_db;
    QStandardItemModel *m_esami = nullptr;
    QList<QPair<int, QString>> m_periodicita;
    ModificaRischio m_modifica;
    bool m_caricamento = false;
};

// The description shown for a periodicity code (empty for none).
QString DescrizionePeriodicita(const QList<QPair<int, QString>> &periodicita, const QVariant &id);
