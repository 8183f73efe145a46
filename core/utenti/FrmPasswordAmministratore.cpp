/*
 * Asks twice for a new administrator password and leaves the accepted one in Password; hashing and
 * storing are not done here. The constructor builds the explanation and the two masked fields, and
 * btConfermaClick checks them in order, stopping at the first refusal with the dialog still open.
 * Password is assigned only when all checks have passed, just before the dialog closes accepted,
 * so the caller should read it only after an accepted result.
 */
#include "core/utenti/FrmPasswordAmministratore.h"
#include "core/routine/Common.h"
#include "core/utenti/Password.h"
#include "platform/Messaggi.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// As the new-user dialog asks, and as the Password column of older archives allows.
constexpr int kMinimoPasswordAmministratore = 6;
constexpr int kMassimoPasswordAmministratore = 50;
} // namespace

TfrmPasswordAmministratore::TfrmPasswordAmministratore(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPasswordAmministratore"));
    setWindowTitle(QStringLiteral("Password dell'Amministratore"));

    // Each arg() fills the lowest-numbered marker still left, so the password must come first and
    // the minimum second; swapped, the text would present 6 as the password.
    lbSpiegazione = new QLabel(
        QStringLiteral("L'Amministratore usa ancora la password predefinita \"%1\", che la finestra di accesso "
                       "inserisce da sola solo finché l'Amministratore è l'unico utente.\n"
                       "Con il nuovo utente non sarà più inserita: scegli ora la tua password (almeno %2 caratteri) "
                       "e ricordala, servirà dal prossimo accesso.")
            .arg(kPasswordAmministratorePredefinita)
            .arg(kMinimoPasswordAmministratore),
        this);
    lbSpiegazione->setObjectName(QStringLiteral("lbSpiegazione"));
    lbSpiegazione->setWordWrap(true);
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edRipetiPassword = new QLineEdit(this);
    edRipetiPassword->setObjectName(QStringLiteral("edRipetiPassword"));
    // Both fields need the same limit: a 55-character password pasted into each is cut to 50 in
    // both and still matches, while a limit on one alone would make them differ.
    for (QLineEdit *e : {edPassword, edRipetiPassword}) {
        e->setMaxLength(kMassimoPasswordAmministratore);
        e->setEchoMode(QLineEdit::Password);
    }
    btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    btConferma->setDefault(true);
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    connect(btConferma, &QPushButton::clicked, this, &TfrmPasswordAmministratore::btConfermaClick);
    // Cancelling needs no slot of its own, since reject() leaves Password untouched.
    connect(btAnnulla, &QPushButton::clicked, this, &QDialog::reject);

    auto *campi = new QFormLayout;
    campi->addRow(QStringLiteral("Nuova Password"), edPassword);
    campi->addRow(QStringLiteral("Ripeti Password"), edRipetiPassword);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbSpiegazione);
    layout->addLayout(campi);
    layout->addLayout(pulsanti);
    setMinimumWidth(380);
}

void TfrmPasswordAmministratore::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    CentraFinestra(this);
    edPassword->setFocus();
}

void TfrmPasswordAmministratore::btConfermaClick()
{
    // The lambda returns void, so "return rifiuta(...)" is valid in this void slot and ends it
    // without closing the dialog.
    const auto rifiuta = [](const QString &testo, QLineEdit *campo) {
        MessaggioDlg(testo, mtWarning, mbOK, 0);
        campo->setFocus();
    };
    const QString password = edPassword->text();
    // Past this check both fields hold the same text, so the ones below look at a single value.
    if (password != edRipetiPassword->text())
        return rifiuta(QStringLiteral("Le Password inserite sono diverse!"), edRipetiPassword);
    // Exactly 6 characters are accepted. The message spells the number out, so it changes together
    // with the constant, whereas the explanation label takes it from there.
    if (password.length() < kMinimoPasswordAmministratore)
        return rifiuta(QStringLiteral("La Password deve essere almeno di 6 caratteri!"), edPassword);
    // Accepting the default again would leave the administrator in the very state this dialog is
    // meant to end.
    if (password == kPasswordAmministratorePredefinita)
        return rifiuta(QStringLiteral("Scegliere una password diversa da quella predefinita!"), edPassword);
    Password = password;
    accept();
}
