/*
 * Lets the user choose the printer for certificates, edit their header and print it as a test. The
 * combo writes each choice straight into the shared gConfig, which the test print reads, so
 * gConfig runs ahead of the ini file while the dialog is open. Confirming or closing the window
 * saves it; cancelling or Esc puts back the printer remembered at construction. The combo is
 * filled when the dialog is shown, with its change handler held off meanwhile.
 */
#include "core/configurazione/FrmConfigStampe.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "core/documenti/StampaTesti.h"
#include "core/editor/Editor.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"
#include "platform/CartelleSpeciali.h"
#include "platform/Messaggi.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

// gConfig must already exist: the initialiser reads it to remember the printer before the combo
// can change it.
TfrmConfigStampe::TfrmConfigStampe(QWidget *parent)
    : QDialog(parent)
    , m_stampanteIniziale(gConfig->StampanteCertificati)
{
    setObjectName(QStringLiteral("frmConfigStampe"));
    setWindowTitle(QStringLiteral("Configurazione Stampe"));
    CollegaAiuto(this, ContestoAiuto);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Created without a parent; addTab() below hands the page to the tab widget, which then owns
    // it.
    tsRicettarioCertificati = new QWidget;
    tsRicettarioCertificati->setObjectName(QStringLiteral("tsRicettarioCertificati"));

    grpCertificati = new QGroupBox(QStringLiteral("Certificati"), tsRicettarioCertificati);
    grpCertificati->setObjectName(QStringLiteral("grpCertificati"));
    lblStampanteCertificati = new QLabel(QStringLiteral("Stampante predefinita"), grpCertificati);
    cmbStampanteCertificati = new QComboBox(grpCertificati);
    cmbStampanteCertificati->setObjectName(QStringLiteral("cmbStampanteCertificati"));
    cmbStampanteCertificati->setMinimumWidth(260);
    lblStampanteCertificati->setBuddy(cmbStampanteCertificati);
    btModificaIntestazione = new QPushButton(QStringLiteral("Modifica Intestazione..."), grpCertificati);
    btModificaIntestazione->setObjectName(QStringLiteral("btModificaIntestazione"));
    // Buttons in a dialog are auto-default unless told otherwise, and a focused one would take
    // Enter away from "Conferma".
    btModificaIntestazione->setAutoDefault(false);
    btTest = new QPushButton(QStringLiteral("Test"), grpCertificati);
    btTest->setObjectName(QStringLiteral("btTest"));
    btTest->setAutoDefault(false);

    auto *certificati = new QGridLayout(grpCertificati);
    certificati->addWidget(lblStampanteCertificati, 0, 0);
    certificati->addWidget(cmbStampanteCertificati, 0, 1, 1, 2);
    auto *intestazione = new QHBoxLayout;
    intestazione->addStretch();
    intestazione->addWidget(btModificaIntestazione);
    intestazione->addWidget(btTest);
    certificati->addLayout(intestazione, 1, 0, 1, 3);

    auto *pagina = new QVBoxLayout(tsRicettarioCertificati);
    pagina->addWidget(grpCertificati);
    pagina->addStretch();
    PageControl->addTab(tsRicettarioCertificati, QStringLiteral("Ricettario Personale e Certificati"));
    PageControl->setCurrentIndex(0);

    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    btAnnulla->setAutoDefault(false);
    btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    btConferma->setDefault(true);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btAnnulla);
    pulsanti->addWidget(btConferma);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(pulsanti);

    // Filling the combo also emits this signal; without the m_pronto check the first item added
    // would overwrite the stored printer.
    connect(cmbStampanteCertificati, &QComboBox::currentIndexChanged, this, [this] {
        if (m_pronto)
            AcquisisceTutto();
    });
    connect(btModificaIntestazione, &QPushButton::clicked, this, &TfrmConfigStampe::btModificaIntestazioneClick);
    connect(btTest, &QPushButton::clicked, this, &TfrmConfigStampe::btTestClick);
    connect(btConferma, &QPushButton::clicked, this, &TfrmConfigStampe::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmConfigStampe::btAnnullaClick);
}

QString TfrmConfigStampe::PercorsoIntestazione()
{
    return CartellaMieiDocumenti() + QStringLiteral("/IntestazioneCertificati.rvf");
}

void TfrmConfigStampe::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimised window;
    // they must not refill the combo or move the window.
    if (event->spontaneous())
        return;
    // A stored printer that is no longer installed shows the first one
    // without taking it over: the setting keeps its text until the dialog
    // is confirmed.
    m_pronto = false;
    CaricaStampanti(cmbStampanteCertificati, gConfig->StampanteCertificati);
    m_pronto = true;
    CentraFinestra(this);
}

void TfrmConfigStampe::AcquisisceTutto()
{
    gConfig->StampanteCertificati = cmbStampanteCertificati->currentText();
}

void TfrmConfigStampe::btModificaIntestazioneClick()
{
    // The editor creates the file when it does not exist yet.
    ApriNellEditor(PercorsoIntestazione());
}

void TfrmConfigStampe::btTestClick()
{
    ImpostaStampante(gConfig->StampanteCertificati);
    StampaTesto(PercorsoIntestazione());
}

bool TfrmConfigStampe::conferma()
{
    // Needed even though the combo's handler does the same: a printer merely shown, never picked,
    // is taken over only here. If saving then fails, gConfig keeps the new name until "Annulla"
    // restores the old one.
    AcquisisceTutto();
    QString errore;
    if (!gConfig->Salva(&errore)) {
        MessaggioDlg(errore, mtError, mbOK, 0);
        return false;
    }
    return true;
}

void TfrmConfigStampe::btConfermaClick()
{
    if (conferma())
        accept();
}

// Restores the setting before the dialog ends. The base reject() is named explicitly because this
// class's own override calls back here and would recurse without end.
void TfrmConfigStampe::btAnnullaClick()
{
    gConfig->StampanteCertificati = m_stampanteIniziale;
    QDialog::reject();
}

void TfrmConfigStampe::reject()
{
    btAnnullaClick();
}

void TfrmConfigStampe::closeEvent(QCloseEvent *event)
{
    // A dialog already hidden has had its answer. Confirming again here after "Annulla" would take
    // the combo over once more and save the printer just discarded.
    if (!isVisible()) {
        event->accept();
        return;
    }
    // A settings file that cannot be written keeps the dialog open, as
    // "Conferma" does: the user may still cancel.
    if (!conferma()) {
        event->ignore();
        return;
    }
    event->accept();
    // QDialog::closeEvent() is not called: on a visible dialog it goes through reject(), which
    // here would undo the choice just saved. done() ends exec() with Accepted instead.
    QDialog::done(QDialog::Accepted);
}

void ApriConfigStampe(QWidget *genitore)
{
    TfrmConfigStampe dialogo(genitore);
    // The result is not needed, since the dialog saves or restores the setting itself.
    dialogo.exec();
}
