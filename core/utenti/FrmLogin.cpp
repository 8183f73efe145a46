#include "core/utenti/FrmLogin.h"
#include "core/routine/Common.h"
#include "core/configurazione/Config.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/utenti/Password.h"
#include "platform/Messaggi.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLogin::TfrmLogin(TfrmDatiStile &dati, QWidget *parent)
    : QDialog(parent)
    , m_dati(dati)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));

    cbUtenti = new QComboBox(this);
    cbUtenti->setObjectName(QStringLiteral("cbUtenti"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);

    // Accedi is the default button, so Enter in the password editor logs in.
    btAccedi = new QPushButton(QStringLiteral("Accedi"), this);
    btAccedi->setObjectName(QStringLiteral("btAccedi"));
    btAccedi->setDefault(true);
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    connect(btAccedi, &QPushButton::clicked, this, &TfrmLogin::btAccediClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmLogin::btAnnullaClick);

    auto *campi = new QFormLayout;
    campi->addRow(QStringLiteral("Nome Utente"), cbUtenti);
    campi->addRow(QStringLiteral("Password"), edPassword);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btAccedi);
    pulsanti->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addLayout(pulsanti);
    setMinimumWidth(320);
}

void TfrmLogin::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (!m_impostato) {
        m_impostato = true;
        ImpostaControlli();
    }
}

void TfrmLogin::ImpostaControlli()
{
    const QSqlDatabase db = m_dati.cnCartellaClinica();
    QString errore;
    QList<Utente> utenti;
    if (!LeggiUtenti(db, utenti, &errore)
        || (utenti.isEmpty() && !(CreaAmministratorePredefinito(db, &errore) && LeggiUtenti(db, utenti, &errore)))) {
        MessaggioDlg(QStringLiteral("Impossibile leggere gli utenti dall'archivio:\n") + errore, mtError, mbOK, 0);
        return;
    }

    cbUtenti->clear();
    for (const Utente &u : utenti)
        cbUtenti->addItem(u.UserName, u.IDMedico);

    // A new installation still on the default password: nobody has to
    // look it up for the first login.
    if (utenti.size() == 1 && PasswordCorrisponde(kPasswordAmministratorePredefinita, utenti.first().Password))
        edPassword->setText(kPasswordAmministratorePredefinita);

    const int ultimo = gConfig ? gConfig->IDUltimoUtente : 0;
    const int indice = ultimo > 0 ? cbUtenti->findData(ultimo) : -1;
    cbUtenti->setCurrentIndex(indice >= 0 ? indice : 0);
    edPassword->setFocus();
}

void TfrmLogin::btAccediClick()
{
    const QSqlDatabase db = m_dati.cnCartellaClinica();
    const QVariant scelto = cbUtenti->currentData();
    Utente utente;
    QString errore;
    const bool trovato = scelto.isValid() && LeggiUtente(db, scelto.toInt(), utente, &errore);
    if (!trovato && !errore.isEmpty()) {
        MessaggioDlg(QStringLiteral("Impossibile leggere gli utenti dall'archivio:\n") + errore, mtError, mbOK, 0);
        return;
    }
    if (!trovato || !PasswordCorrisponde(edPassword->text(), utente.Password)) {
        MessaggioDlg(QStringLiteral("Impossibile accedere, Nome Utente o Password non validi !"), mtWarning, mbOK, 0);
        edPassword->setFocus();
        return;
    }

    // A password an older archive kept in clear is replaced by its hash at
    // its first use; failing that, the user is still let in. When another
    // workstation changed the row since it was read here, its password
    // stays: nothing the user typed is lost, and a password still in clear
    // is replaced at the next access.
    bool modificataAltrove = false;
    if (PasswordInChiaro(utente.Password)
        && !ImpostaPasswordUtente(db, utente, edPassword->text(), &errore, &modificataAltrove) && !modificataAltrove)
        MessaggioDlg(QStringLiteral("Impossibile cifrare la password memorizzata:\n") + errore, mtError, mbOK, 0);

    IDMedicoCorrente = utente.IDMedico;
    TipoUtenteCorrente = utente.TipoUtente;
    m_dati.SelezionaMedico(IDMedicoCorrente);
    if (gConfig) {
        gConfig->IDUltimoUtente = utente.IDMedico;
        if (!gConfig->Salva(&errore))
            MessaggioDlg(errore, mtError, mbOK, 0);
    }
    accept();
}

void TfrmLogin::btAnnullaClick()
{
    reject();
}

bool EseguiLogin(TfrmDatiStile &dati)
{
    TfrmLogin finestra(dati);
    return finestra.exec() == QDialog::Accepted;
}
