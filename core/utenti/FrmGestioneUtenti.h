#pragma once
#include "platform/DialogoModifica.h"

class QPushButton;
class QTableView;
class TModelloUtenti;
class TfrmDatiStile;

// The administrator's list of the users: new ones are added through
// TfrmNuovoUtente, non-administrators deleted; nothing reaches the archive
// before "Conferma" (or a Yes to the closing question).
class TfrmGestioneUtenti : public TDialogoModifica
{
    Q_OBJECT
public:
    explicit TfrmGestioneUtenti(TfrmDatiStile &dati, QWidget *parent = nullptr);

    TModelloUtenti *modello() const { return m_modello; }

    int contestoAiuto = 29;

    QTableView *grUtenti = nullptr;
    QPushButton *btNuovo = nullptr;
    QPushButton *btElimina = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

public slots:
    void btNuovoClick();
    void btEliminaClick();

protected:
    bool Salva() override;
    void Scarta() override;
    void ChiudiSenzaDomanda() override;
    void showEvent(QShowEvent *evento) override;

private:
    // Applies (true) or discards (false) the pending changes; false when
    // applying failed, after telling the user why.
    bool AggiornaDati(bool applica);
    // An administrator still on the default password who adds a user
    // chooses his own before anything is saved; false when he did not, or
    // when it could not be stored (the user told why).
    bool passwordAmministratoreScelta();
    TfrmDatiStile &m_dati;
    TModelloUtenti *m_modello = nullptr;
    bool m_passwordAmministratoreScelta = false;
};

// The main window's "Gestione Utenti": the users window for the
// administrator, a message for anyone else.
void ApriGestioneUtenti(TfrmDatiStile &dati, QWidget *parent = nullptr);
