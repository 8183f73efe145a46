#include "core/geografia/FrmNuovoComune.h"
#include "core/routine/Common.h"
#include "core/archivi/DatiStile.h"
#include "core/geografia/Comuni.h"
#include "platform/Messaggi.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmNuovoComune::TfrmNuovoComune(TfrmDatiStile &dati, QWidget *parent)
    // No title-bar buttons: the dialog ends through Conferma or Annulla.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_dati(dati)
{
    setObjectName(QStringLiteral("frmNuovoComune"));
    setWindowTitle(QStringLiteral("Nuovo Comune"));

    txtNomeComune = new QLineEdit(this);
    txtNomeComune->setObjectName(QStringLiteral("txtNomeComune"));
    cmbProvincia = new QComboBox(this);
    cmbProvincia->setObjectName(QStringLiteral("cmbProvincia"));
    cmbRegione = new QComboBox(this);
    cmbRegione->setObjectName(QStringLiteral("cmbRegione"));
    connect(cmbRegione, &QComboBox::currentIndexChanged, this, &TfrmNuovoComune::caricaProvince);

    lblNomeComune = new QLabel(QStringLiteral("Nome del comune"), this);
    lblProvincia = new QLabel(QStringLiteral("Provincia"), this);
    lblRegione = new QLabel(QStringLiteral("Regione"), this);
    lblNomeComune->setBuddy(txtNomeComune);
    lblProvincia->setBuddy(cmbProvincia);
    lblRegione->setBuddy(cmbRegione);

    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    btAnnulla->setAutoDefault(false);
    btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    btConferma->setDefault(true);
    connect(btConferma, &QPushButton::clicked, this, &TfrmNuovoComune::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmNuovoComune::btAnnullaClick);

    auto *campi = new QFormLayout;
    campi->addRow(lblNomeComune, txtNomeComune);
    campi->addRow(lblRegione, cmbRegione);
    campi->addRow(lblProvincia, cmbProvincia);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btAnnulla);
    pulsanti->addWidget(btConferma);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addLayout(pulsanti);

    setTabOrder(txtNomeComune, cmbRegione);
    setTabOrder(cmbRegione, cmbProvincia);
    setTabOrder(cmbProvincia, btAnnulla);
    setTabOrder(btAnnulla, btConferma);
    resize(360, sizeHint().height());
}

void TfrmNuovoComune::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    txtNomeComune->setText(NomeComune);
    caricaRegioni();
    CentraFinestra(this);
    txtNomeComune->setFocus();
}

void TfrmNuovoComune::caricaRegioni()
{
    const QSignalBlocker blocco(cmbRegione);
    cmbRegione->clear();
    QSqlQuery q(m_dati.cnStandards());
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("SELECT IDRegione, Regione FROM Regioni ORDER BY Regione COLLATE ITALIANO, IDRegione"))) {
        while (q.next())
            cmbRegione->addItem(q.value(1).toString(), q.value(0).toInt());
    } else {
        MessaggioDlg(QStringLiteral("Impossibile leggere le regioni:\n%1").arg(q.lastError().text()), mtError, mbOK, 0);
    }
    // The provinces that belong to no region.
    cmbRegione->addItem(QStringLiteral("Altro"), 0);
    cmbRegione->setCurrentIndex(0);
    caricaProvince();
}

void TfrmNuovoComune::caricaProvince()
{
    cmbProvincia->clear();
    if (cmbRegione->currentIndex() < 0)
        return;
    QSqlQuery q(m_dati.cnStandards());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT IDProvincia, Provincia FROM Provincie WHERE IDRegione = ? ORDER BY Provincia COLLATE ITALIANO, IDProvincia"));
    q.addBindValue(cmbRegione->currentData().toInt());
    if (q.exec()) {
        while (q.next())
            cmbProvincia->addItem(q.value(1).toString(), q.value(0).toInt());
    } else {
        MessaggioDlg(QStringLiteral("Impossibile leggere le province:\n%1").arg(q.lastError().text()), mtError, mbOK, 0);
    }
    // The user picks the province; none is assumed.
    cmbProvincia->setCurrentIndex(-1);
}

void TfrmNuovoComune::btConfermaClick()
{
    const QString nome = txtNomeComune->text().trimmed();
    QString errore;
    const int esistente = nome.isEmpty() ? 0 : m_dati.IDComuneDaNome(nome, &errore);
    if (!errore.isEmpty()) {
        // Unable to tell whether the name is there: storing it could add it twice.
        MessaggioDlg(QStringLiteral("Impossibile cercare il Comune nell'archivio:\n%1").arg(errore), mtError, mbOK, 0);
        return;
    }
    if (esistente > 0) {
        MostraMessaggio(QStringLiteral("Il Comune esiste già nell'archivio"));
        txtNomeComune->setFocus();
        return;
    }
    if (nome.isEmpty()) {
        MostraMessaggio(QStringLiteral("Inserire il nome del nuovo Comune"));
        txtNomeComune->setFocus();
        return;
    }
    const int idProvincia = cmbProvincia->currentIndex() >= 0 ? cmbProvincia->currentData().toInt() : 0;
    QSqlQuery q(m_dati.cnStandards());
    q.prepare(QStringLiteral("INSERT INTO Comuni (Descrizione, IDProvincia, Soppresso, Estero) VALUES (?, ?, 0, 0)"));
    q.addBindValue(nome);
    q.addBindValue(idProvincia);
    if (!q.exec()) {
        // Nothing was stored: the user can try again or cancel.
        MessaggioDlg(QStringLiteral("Impossibile inserire il nuovo Comune nell'archivio:\n%1").arg(q.lastError().text()),
                     mtError, mbOK, 0);
        return;
    }
    IDComune = q.lastInsertId().toInt();
    Provincia = cmbProvincia->currentIndex() >= 0 ? cmbProvincia->currentText() : QString();
    NomeComune = nome;
    Confermato = true;
    accept();
}

void TfrmNuovoComune::btAnnullaClick()
{
    reject();
}

void TfrmNuovoComune::reject()
{
    // Esc ends the dialog as Annulla does.
    Confermato = false;
    QDialog::reject();
}

bool CheckComune(TfrmDatiStile &dati, QLineEdit *edit, QLineEdit *provincia, int &idComune)
{
    if (!edit)
        return false;
    // Shows the municipality as stored, with its province abbreviation.
    const auto mostra = [&](int id, const QString &nomeRiserva) {
        QString descrizione, regione, sigla;
        if (!dati.InfoComune(id, descrizione, regione, sigla))
            descrizione = nomeRiserva;
        descrizione = descrizione.trimmed();
        if (!descrizione.isEmpty() && edit->text() != descrizione)
            edit->setText(descrizione);
        if (provincia)
            provincia->setText(sigla);
    };

    const QString testo = edit->text();
    QString errore;
    const int trovato = dati.IDComuneDaNome(testo, &errore);
    if (!errore.isEmpty()) {
        // A failed look-up is not a missing municipality: offering to add it
        // could store it twice.
        MessaggioDlg(QStringLiteral("Impossibile cercare il Comune nell'archivio:\n%1").arg(errore), mtError, mbOK, 0);
        return false;
    }
    if (const int id = trovato; id > 0) {
        idComune = id;
        mostra(id, testo);
        return true;
    }
    if (testo.trimmed().isEmpty()) {
        idComune = 0;
        if (provincia)
            provincia->clear();
        return true;
    }
    if (MessaggioDlg(QStringLiteral("Il Comune inserito non è presente nell'archivio si vuole procedere con l'inserimento ?"),
                     mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return false;

    TfrmNuovoComune dlg(dati, edit->window());
    dlg.NomeComune = testo;
    dlg.exec();
    if (!dlg.Confermato)
        return false;
    AggiungiAElencoComuni(dlg.NomeComune);
    idComune = dlg.IDComune;
    mostra(dlg.IDComune, dlg.NomeComune);
    return true;
}
