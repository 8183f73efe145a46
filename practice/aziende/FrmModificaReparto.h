#pragma once
#include "practice/aziende/RepartiMansioni.h"

#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

// One department: its name and its job roles. A new department is stored
// as the window opens; its name is written when the window closes.
class TfrmModificaReparto : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 13;

    TfrmModificaReparto(const QSqlDatabase &db, int idAzienda, bool inModifica, int idReparto, QWidget *parent = nullptr);

    const bool InModifica;
    // The department shown (a new one's id once stored; 0 if it could not be).
    int IDReparto = 0;

    QLineEdit *DBDescrizione = nullptr;
    QTableView *GrigliaMansioni = nullptr;
    QPushButton *SBNew = nullptr;
    QPushButton *SBEdit = nullptr;
    QPushButton *SBDel = nullptr;
    QPushButton *btConferma = nullptr;

    int IDMansioneCorrente() const;
    void SelezionaMansione(int idMansione);
    const QList<VoceReparto> &mansioni() const { return m_mansioni; }
    void Aggiorna(int idMansione);

public slots:
    void SBNewClick();
    void SBEditClick();
    void SBDelClick();
    // Every way of closing writes the name first; a refused write keeps
    // the window open.
    void done(int risultato) override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void apri(bool inModifica);

    QSqlDatabase m_db;
    QStandardItemModel *m_modello = nullptr;
    QList<VoceReparto> m_mansioni;
    RigaLetta m_riga;
    bool m_trovata = false;
};
