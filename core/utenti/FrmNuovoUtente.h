#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TModelloUtenti;

// The new-user dialog. On "Conferma" with valid data it appends the user,
// password hashed, to the pending rows of the users window and sets
// Confermato.
class TfrmNuovoUtente : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNuovoUtente(TModelloUtenti &utenti, QWidget *parent = nullptr);

    bool Confermato = false;

    QLineEdit *edNomeUtente = nullptr;
    QLineEdit *edPassword = nullptr;
    QLineEdit *edRipetiPassword = nullptr;
    QComboBox *cbTipoUtente = nullptr;   // "Medico", "Segretaria": role = position + 1
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

public slots:
    void btConfermaClick();
    void btAnnullaClick();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    bool ValidazioneGenerale();
    TModelloUtenti &m_utenti;
};
