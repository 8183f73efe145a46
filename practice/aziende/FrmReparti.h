#pragma once
#include "practice/aziende/RepartiMansioni.h"

#include <QDialog>
#include <QSqlDatabase>

class QPushButton;
class QStandardItemModel;
class QTableView;

// The departments of the company current in the companies list.
class TfrmReparti : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 13;

    TfrmReparti(const QSqlDatabase &db, int idAzienda, QWidget *parent = nullptr);

    const int IDAzienda;
    QTableView *Griglia = nullptr;
    QPushButton *SBNew = nullptr;
    QPushButton *SBEdit = nullptr;
    QPushButton *SBDel = nullptr;
    QPushButton *btConferma = nullptr;

    int IDRepartoCorrente() const;
    void SelezionaReparto(int idReparto);
    const QList<VoceReparto> &reparti() const { return m_reparti; }
    void Aggiorna(int idReparto);

public slots:
    void SBNewClick();
    void SBEditClick();
    void SBDelClick();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void apri(bool inModifica);

    QSqlDatabase m_db;
    QStandardItemModel *m_modello = nullptr;
    QList<VoceReparto> m_reparti;
};

// The companies list's "Reparti": the window over the patient archive, modally.
void ApriReparti(int idAzienda, QWidget *genitore);

// Shared by the list windows of this area: a one-column list of names.
QTableView *CreaElencoNomi(QWidget *genitore, const QString &titolo, QStandardItemModel **modello);
void RiempiElencoNomi(QTableView *vista, QStandardItemModel *modello, const QList<VoceReparto> &voci, int idCorrente);
int IDCorrenteElenco(const QTableView *vista);
