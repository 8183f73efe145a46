/*
 * Turns a typed municipality name into an id and, when the tables lack it, lets the user add it
 * through a modal dialog. CheckComune does the look-up, hands the typed text to the dialog in
 * NomeComune and, once Confermato is true, takes back the new id and the stored name. Inside the
 * dialog the region box drives the province box, both filled from the standards database when the
 * dialog is shown. Confirming checks the name, inserts the row and fills the output fields only
 * after the write has succeeded.
 */
#include "core/geografia/FrmNuovoComune.h"
#include "core/routine/Common.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Transazione.h"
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
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // reloading then would wipe what the user has entered.
    if (event->spontaneous())
        return;
    caricaRegioni();
    // "Castro (MI)" typed in an editor: the name, with its province chosen.
    QString nome, sigla;
    // Needs the regions loaded above. With an unknown abbreviation the whole text stays in the
    // name box, so nothing typed is lost.
    if (SeparaSiglaProvincia(NomeComune, nome, sigla) && scegliProvincia(sigla))
        txtNomeComune->setText(nome);
    else
        txtNomeComune->setText(NomeComune);
    CentraFinestra(this);
    txtNomeComune->setFocus();
}

void TfrmNuovoComune::caricaRegioni()
{
    // Filling the box moves its current index, which would run caricaProvince and its query
    // midway. With the signals held back, the method calls it once itself at the end.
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
    // "Altro" is there even when the query failed, so index 0 is valid.
    cmbRegione->setCurrentIndex(0);
    caricaProvince();
}

bool TfrmNuovoComune::scegliProvincia(const QString &sigla)
{
    QSqlQuery q(m_dati.cnStandards());
    q.prepare(QStringLiteral("SELECT IDProvincia, IDRegione FROM Provincie WHERE SiglaProvincia = ? COLLATE NOCASE "
                             "ORDER BY IDProvincia LIMIT 1"));
    q.addBindValue(sigla);
    if (!q.exec() || !q.next())
        return false;
    const int idProvincia = q.value(0).toInt();
    int regione = cmbRegione->findData(q.value(1).toInt());
    if (regione < 0)
        regione = cmbRegione->findData(0);
    // A changed region refills cmbProvincia through the signal before this call returns, so the
    // search below sees the right provinces. If the region was already current no signal comes,
    // and its provinces are loaded already.
    cmbRegione->setCurrentIndex(regione);
    const int provincia = cmbProvincia->findData(idProvincia);
    if (provincia < 0)
        return false;
    cmbProvincia->setCurrentIndex(provincia);
    return true;
}

// False means either a free name or a failed query; only errore tells them apart, so the caller
// must test it before the result. The name is expected trimmed, since only the stored side goes
// through TRIM.
bool TfrmNuovoComune::esiste(const QString &nome, int idProvincia, QString &errore)
{
    // Without a province the name must be new: a second bare "Castro"
    // could never be told from the others. With one, the same name may
    // stand in another province (it then comes as "Castro (XX)").
    QSqlQuery q(m_dati.cnStandards());
    if (idProvincia == 0) {
        q.prepare(QStringLiteral("SELECT 1 FROM Comuni WHERE TRIM(Descrizione) = ? COLLATE ITALIANO LIMIT 1"));
        q.addBindValue(nome);
    } else {
        // Only current, non-foreign municipalities in the same province count here, plus those
        // whose province is not in Provincie. A current "Castro" without a known province
        // therefore blocks a new one in any province, while a suppressed or foreign "Castro"
        // blocks it only when no province is given.
        q.prepare(QStringLiteral("SELECT 1 FROM Comuni WHERE TRIM(Descrizione) = ? COLLATE ITALIANO "
                                 "AND Soppresso = 0 AND Estero = 0 "
                                 "AND (IDProvincia = ? OR IDProvincia NOT IN (SELECT IDProvincia FROM Provincie)) LIMIT 1"));
        q.addBindValue(nome);
        q.addBindValue(idProvincia);
    }
    if (!q.exec()) {
        errore = q.lastError().text();
        return false;
    }
    return q.next();
}

void TfrmNuovoComune::caricaProvince()
{
    cmbProvincia->clear();
    if (cmbRegione->currentIndex() < 0)
        return;
    QSqlQuery q(m_dati.cnStandards());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT IDProvincia, Provincia FROM Provincie WHERE IDRegione = ? ORDER BY Provincia COLLATE ITALIANO, IDProvincia"));
    // "Altro" carries 0, so this same query then lists the provinces with IDRegione 0.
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
    QString nome = txtNomeComune->text().trimmed();
    // "Castro (MI)" typed here too: the province chosen wins, the one typed
    // stands for it when none is chosen.
    QString soloNome, sigla;
    // A chosen province short-circuits the look-up. When none is chosen and the abbreviation is
    // unknown, the text keeps its brackets and goes on as the name.
    if (SeparaSiglaProvincia(nome, soloNome, sigla)
        && (cmbProvincia->currentIndex() >= 0 || scegliProvincia(sigla))) {
        nome = soloNome;
        txtNomeComune->setText(nome);
    }
    const int idProvincia = cmbProvincia->currentIndex() >= 0 ? cmbProvincia->currentData().toInt() : 0;
    QString errore;
    // An empty name skips the search and falls through to its own message below.
    const bool esistente = !nome.isEmpty() && esiste(nome, idProvincia, errore);
    if (!errore.isEmpty()) {
        // Unable to tell whether the name is there: storing it could add it twice.
        MessaggioDlg(QStringLiteral("Impossibile cercare il Comune nell'archivio:\n%1").arg(errore), mtError, mbOK, 0);
        return;
    }
    if (esistente) {
        MostraMessaggio(QStringLiteral("Il Comune esiste già nell'archivio"));
        txtNomeComune->setFocus();
        return;
    }
    if (nome.isEmpty()) {
        MostraMessaggio(QStringLiteral("Inserire il nome del nuovo Comune"));
        txtNomeComune->setFocus();
        return;
    }
    QSqlQuery q(m_dati.cnStandards());
    q.prepare(QStringLiteral("INSERT INTO Comuni (Descrizione, IDProvincia, Soppresso, Estero) VALUES (?, ?, 0, 0)"));
    q.addBindValue(nome);
    q.addBindValue(idProvincia);
    if (!EseguiScrittura(m_dati.cnStandards(), q, &errore)) {
        // Nothing was stored: the user can try again or cancel.
        MessaggioDlg(QStringLiteral("Impossibile inserire il nuovo Comune nell'archivio:\n%1").arg(errore), mtError,
                     mbOK, 0);
        return;
    }
    // Comuni.IDComune is the integer primary key, so the insert's row id is the municipality's id.
    IDComune = q.lastInsertId().toInt();
    Provincia = cmbProvincia->currentIndex() >= 0 ? cmbProvincia->currentText() : QString();
    // Written back without any abbreviation split off above, since CheckComune passes it on to the
    // shared list.
    NomeComune = nome;
    // CheckComune reads this flag, not the result of exec(), so it must be set before the dialog
    // closes.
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

// The tests run in a fixed order: a failed search, then namesakes, then a match, then an empty
// box, and only a non-empty name with no match leads to the offer to add it. idComune is written
// only on the paths that return true.
bool CheckComune(TfrmDatiStile &dati, QLineEdit *edit, QLineEdit *provincia, int &idComune)
{
    if (!edit)
        return false;
    // Shows the municipality as stored (with its province beside the name
    // when the name alone would not tell it), and its province abbreviation.
    const auto mostra = [&](int id, const QString &nomeRiserva) {
        QString descrizione, regione, sigla;
        if (dati.InfoComune(id, descrizione, regione, sigla))
            descrizione = dati.NomeComuneDaMostrare(id);
        else
            descrizione = nomeRiserva;
        descrizione = descrizione.trimmed();
        // setText moves the cursor and clears the undo history even for the same text, so it is
        // skipped when nothing differs.
        if (!descrizione.isEmpty() && edit->text() != descrizione)
            edit->setText(descrizione);
        if (provincia)
            provincia->setText(sigla);
    };

    const QString testo = edit->text();
    QString errore;
    QStringList omonimi;
    const int trovato = dati.IDComuneDaNome(testo, &errore, &omonimi);
    if (!errore.isEmpty()) {
        // A failed look-up is not a missing municipality: offering to add it
        // could store it twice.
        MessaggioDlg(QStringLiteral("Impossibile cercare il Comune nell'archivio:\n%1").arg(errore), mtError, mbOK, 0);
        return false;
    }
    if (!omonimi.isEmpty()) {
        MostraMessaggio(MessaggioComuneOmonimo(testo, omonimi));
        edit->setFocus();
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
    // Must follow the insert, since it rereads the tables. TCaselleComune::Controlla notices the
    // new name by the list's changed size.
    AggiornaElencoComuni(dati, dlg.NomeComune);
    idComune = dlg.IDComune;
    // The dialog's name is the text shown if the new row cannot be read back.
    mostra(dlg.IDComune, dlg.NomeComune);
    return true;
}
