/*
 * Collects name, password and role for one new user and hands them to the shared TModelloUtenti as
 * a pending row, without touching the database. The constructor builds the fields and wires the
 * buttons; btConfermaClick goes on to build the Utente only when ValidazioneGenerale returns true.
 * A refusal leaves the dialog open with the text as typed, so it can be corrected and confirmed
 * again. The model is held by reference and must outlive the dialog.
 */
#include "core/utenti/FrmNuovoUtente.h"
#include "core/routine/Common.h"
#include "core/utenti/ModelloUtenti.h"
#include "core/utenti/Password.h"
#include "platform/Messaggi.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The two minimum-length messages in ValidazioneGenerale spell out 6, so they have to change
// together with this constant.
constexpr int kLunghezzaMinima = 6;
constexpr int kLunghezzaMassima = 50;   // UserName and Password columns as older archives define them
}

TfrmNuovoUtente::TfrmNuovoUtente(TModelloUtenti &utenti, QWidget *parent)
    : QDialog(parent)
    , m_utenti(utenti)
{
    setObjectName(QStringLiteral("frmNuovoUtente"));
    setWindowTitle(QStringLiteral("Nuovo Utente"));

    edNomeUtente = new QLineEdit(this);
    edNomeUtente->setObjectName(QStringLiteral("edNomeUtente"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edRipetiPassword = new QLineEdit(this);
    edRipetiPassword->setObjectName(QStringLiteral("edRipetiPassword"));
    // The maximum is enforced while typing or pasting, which is why ValidazioneGenerale tests only
    // the minimum.
    for (QLineEdit *e : {edNomeUtente, edPassword, edRipetiPassword})
        e->setMaxLength(kLunghezzaMassima);
    edPassword->setEchoMode(QLineEdit::Password);
    edRipetiPassword->setEchoMode(QLineEdit::Password);
    cbTipoUtente = new QComboBox(this);
    cbTipoUtente->setObjectName(QStringLiteral("cbTipoUtente"));
    // btConfermaClick reads only the position in this list, so inserting, sorting or reordering
    // entries would change the role that gets stored.
    cbTipoUtente->addItems({DescrizioneTipoUtente(tuMedico), DescrizioneTipoUtente(tuSegretaria)});

    btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    btConferma->setDefault(true);
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    connect(btConferma, &QPushButton::clicked, this, &TfrmNuovoUtente::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmNuovoUtente::btAnnullaClick);

    auto *campi = new QFormLayout;
    campi->addRow(QStringLiteral("Nome Utente"), edNomeUtente);
    campi->addRow(QStringLiteral("Password"), edPassword);
    campi->addRow(QStringLiteral("Ripeti Password"), edRipetiPassword);
    campi->addRow(QStringLiteral("Tipo Utente"), cbTipoUtente);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addLayout(pulsanti);
    setMinimumWidth(320);
    edNomeUtente->setFocus();
}

void TfrmNuovoUtente::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // The role goes back to the first entry at each show; the text fields are left as they are.
    cbTipoUtente->setCurrentIndex(0);
    CentraFinestra(this);
}

bool TfrmNuovoUtente::ValidazioneGenerale()
{
    // Returning false from here lets each check warn, move the focus and refuse in a single return
    // statement.
    auto rifiuta = [](const QString &testo, QWidget *campo) {
        MessaggioDlg(testo, mtWarning, mbOK, 0);
        campo->setFocus();
        return false;
    };
    const QString nome = edNomeUtente->text();
    // Trimming serves this test alone: a name of six blanks would pass the length check below, but
    // is stopped here.
    if (nome.trimmed().isEmpty())
        return rifiuta(QStringLiteral("Inserire il Nome Utente!"), edNomeUtente);
    if (edPassword->text() != edRipetiPassword->text())
        return rifiuta(QStringLiteral("Le Password inserite sono diverse!"), edRipetiPassword);
    if (nome.length() < kLunghezzaMinima)
        return rifiuta(QStringLiteral("Il Nome Utente deve essere almeno di 6 caratteri!"), edNomeUtente);
    if (edPassword->text().length() < kLunghezzaMinima)
        return rifiuta(QStringLiteral("La Password deve essere almeno di 6 caratteri!"), edPassword);
    // Searches the model's rows rather than the archive, so two users added in the same session
    // cannot share a name either.
    if (m_utenti.EsisteNome(nome))
        return rifiuta(QStringLiteral("Il Nome Utente inserito esiste già nell'archivio!"), edNomeUtente);
    return true;
}

void TfrmNuovoUtente::btConfermaClick()
{
    if (!ValidazioneGenerale())
        return;
    Utente nuovo;
    nuovo.UserName = edNomeUtente->text();
    // Only the hash goes into the model; the clear text stays in the editor.
    nuovo.Password = HashPassword(edPassword->text());
    // Position 0 (Medico) gives role 1, position 1 (Segretaria) gives role 2.
    nuovo.TipoUtente = cbTipoUtente->currentIndex() + 1;
    m_utenti.Aggiungi(nuovo);
    // Set before accept(), so code reacting to the dialog's closing already finds the final value.
    Confermato = true;
    accept();
}

void TfrmNuovoUtente::btAnnullaClick()
{
    Confermato = false;
    reject();
}
