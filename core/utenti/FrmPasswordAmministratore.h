#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// Asked when the administrator, still on the default password, adds a
// user: the login fills that password in only while he is the only user,
// so from the next start he would have to know it. He chooses his own here,
// before the new user is saved; on "Conferma" with a valid password
// Password holds it (in clear, for the caller to hash and store).
class TfrmPasswordAmministratore : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPasswordAmministratore(QWidget *parent = nullptr);

    QString Password;

    QLabel *lbSpiegazione = nullptr;
    QLineEdit *edPassword = nullptr;
    QLineEdit *edRipetiPassword = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

public slots:
    void btConfermaClick();

protected:
    void showEvent(QShowEvent *evento) override;
};
