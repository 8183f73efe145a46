#pragma once
#include "core/utenti/Utenti.h"
#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;
class QPushButton;
class TfrmDatiStile;

// The login window shown at start-up: who is using the program, and with
// which role. On "Accedi" with the right password it sets the current user
// and role, selects his physician row in the data module, remembers him in
// the settings as the one to offer next time and closes accepted. "Annulla"
// (or closing the window) rejects it: the caller ends the program.
class TfrmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLogin(TfrmDatiStile &dati, QWidget *parent = nullptr);

    QComboBox *cbUtenti = nullptr;      // UserName shown, IDMedico as item data
    QLineEdit *edPassword = nullptr;
    QPushButton *btAccedi = nullptr;
    QPushButton *btAnnulla = nullptr;

public slots:
    void btAccediClick();
    void btAnnullaClick();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void ImpostaControlli();
    TfrmDatiStile &m_dati;
    bool m_impostato = false;
};

// Shows the login window modally; true when a user logged in.
bool EseguiLogin(TfrmDatiStile &dati);
