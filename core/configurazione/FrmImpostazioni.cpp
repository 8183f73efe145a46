#include "core/configurazione/FrmImpostazioni.h"
#include "core/archivi/Archivio.h"
#include "core/configurazione/Cartelle.h"
#include "core/routine/Common.h"
#include "core/configurazione/Config.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/geografia/FrmNuovoComune.h"
#include "platform/Aiuto.h"
#include "platform/CercaCartella.h"
#include "platform/Messaggi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Blanks around a typed folder are never meant, nor is a trailing
// separator: both would make the same folder look like another one.
QString cartellaPulita(const QString &testo)
{
    const QString t = testo.trimmed();
    return t.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(t).absoluteFilePath());
}

// A folder holding only some of the files is not an archive the program
// can open: start-up would fail later with a less helpful message.
bool ArchiviCompleti(const QString &cartella)
{
    for (TipoArchivio t : TipiArchivio())
        if (!QFileInfo(PercorsoArchivio(cartella, t)).isFile())
            return false;
    return true;
}

QLineEdit *nuovoEdit(QWidget *genitore, const char *nome)
{
    auto *e = new QLineEdit(genitore);
    e->setObjectName(QLatin1String(nome));
    return e;
}
} // namespace

TfrmImpostazioni::TfrmImpostazioni(TfrmDatiStile *dati, QWidget *parent)
    : TDialogoModifica(parent)
    , m_dati(dati)
{
    setObjectName(QStringLiteral("frmImpostazioni"));
    setWindowTitle(QStringLiteral("Preferenze"));

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    // ---- Personali
    tsPersonali = new QWidget;
    tsPersonali->setObjectName(QStringLiteral("tsPersonali"));
    lblServer = new QLabel(QStringLiteral("Percorso della cartella \"Archivi %1\"").arg(NomeVariante()), tsPersonali);
    Server = nuovoEdit(tsPersonali, "Server");
    Server->installEventFilter(this);
    lblServer->setBuddy(Server);
    btServer = new QToolButton(tsPersonali);
    btServer->setObjectName(QStringLiteral("btServer"));
    btServer->setText(QStringLiteral("..."));
    btServer->setFocusPolicy(Qt::NoFocus);
    connect(btServer, &QToolButton::clicked, this, &TfrmImpostazioni::SfogliaArchivi);

    lblScadenze = new QLabel(QStringLiteral("Segnala le scadenze con un anticipo di"), tsPersonali);
    spnGiorniScadenze = new QSpinBox(tsPersonali);
    spnGiorniScadenze->setObjectName(QStringLiteral("spnGiorniScadenze"));
    spnGiorniScadenze->setRange(0, 999);
    lblScadenze->setBuddy(spnGiorniScadenze);
    lblGiorni = new QLabel(QStringLiteral("giorni"), tsPersonali);

    lblFormatoImmagini = new QLabel(QStringLiteral("Formato di memorizzazione delle Immagini"), tsPersonali);
    cmbFormatoImmagini = new QComboBox(tsPersonali);
    cmbFormatoImmagini->setObjectName(QStringLiteral("cmbFormatoImmagini"));
    lblFormatoImmagini->setBuddy(cmbFormatoImmagini);

    auto *rigaServer = new QHBoxLayout;
    rigaServer->addWidget(Server, 1);
    rigaServer->addWidget(btServer);
    auto *rigaScadenze = new QHBoxLayout;
    rigaScadenze->addWidget(lblScadenze);
    rigaScadenze->addWidget(spnGiorniScadenze);
    rigaScadenze->addWidget(lblGiorni);
    rigaScadenze->addStretch();
    auto *rigaFormato = new QHBoxLayout;
    rigaFormato->addWidget(lblFormatoImmagini);
    rigaFormato->addWidget(cmbFormatoImmagini);
    rigaFormato->addStretch();
    auto *personali = new QVBoxLayout(tsPersonali);
    personali->addWidget(lblServer);
    personali->addLayout(rigaServer);
    personali->addSpacing(8);
    personali->addLayout(rigaScadenze);
    personali->addLayout(rigaFormato);
    personali->addStretch();

    // ---- Generali
    tsGenerali = new QWidget;
    tsGenerali->setObjectName(QStringLiteral("tsGenerali"));
    chkFatturazioneCentralizzata = new QCheckBox(QStringLiteral(" Fatturazione Centralizzata"), tsGenerali);
    chkFatturazioneCentralizzata->setObjectName(QStringLiteral("chkFatturazioneCentralizzata"));
    grpFatturazione = new QGroupBox(QStringLiteral("Dati per la Fatturazione Centralizzata"), tsGenerali);
    grpFatturazione->setObjectName(QStringLiteral("grpFatturazione"));
    connect(chkFatturazioneCentralizzata, &QCheckBox::toggled, grpFatturazione, &QWidget::setEnabled);

    txtRagioneSociale = nuovoEdit(grpFatturazione, "txtRagioneSociale");
    txtIndirizzo = nuovoEdit(grpFatturazione, "txtIndirizzo");
    txtCivico = nuovoEdit(grpFatturazione, "txtCivico");
    txtCap = nuovoEdit(grpFatturazione, "txtCap");
    txtComune = nuovoEdit(grpFatturazione, "txtComune");
    txtProvincia = nuovoEdit(grpFatturazione, "txtProvincia");
    txtProvincia->setReadOnly(true);
    txtProvincia->setFocusPolicy(Qt::NoFocus);
    txtProvincia->setMaximumWidth(48);
    txtPIVA = nuovoEdit(grpFatturazione, "txtPIVA");
    txtCF = nuovoEdit(grpFatturazione, "txtCF");
    txtTelefono = nuovoEdit(grpFatturazione, "txtTelefono");
    const auto etichetta = [this](const QString &testo, QLineEdit *campo) {
        auto *l = new QLabel(testo, grpFatturazione);
        l->setBuddy(campo);
        return l;
    };
    lblRagioneSociale = etichetta(QStringLiteral("Ragione Sociale"), txtRagioneSociale);
    lblIndirizzo = etichetta(QStringLiteral("Indirizzo"), txtIndirizzo);
    lblCivico = etichetta(QStringLiteral("Civico"), txtCivico);
    lblCap = etichetta(QStringLiteral("CAP"), txtCap);
    lblComune = etichetta(QStringLiteral("Comune"), txtComune);
    lblProv = etichetta(QStringLiteral("Prov"), txtProvincia);
    lblPIVA = etichetta(QStringLiteral("Partita IVA / CF"), txtPIVA);
    lblCF = etichetta(QStringLiteral("Codice Fiscale"), txtCF);
    lblTelefono = etichetta(QStringLiteral("Telefono"), txtTelefono);

    auto *griglia = new QGridLayout(grpFatturazione);
    griglia->addWidget(lblRagioneSociale, 0, 0);
    griglia->addWidget(txtRagioneSociale, 0, 1, 1, 5);
    griglia->addWidget(lblIndirizzo, 1, 0);
    griglia->addWidget(txtIndirizzo, 1, 1, 1, 3);
    griglia->addWidget(lblCivico, 1, 4);
    griglia->addWidget(txtCivico, 1, 5);
    griglia->addWidget(lblCap, 2, 0);
    griglia->addWidget(txtCap, 2, 1);
    griglia->addWidget(lblComune, 2, 2);
    griglia->addWidget(txtComune, 2, 3);
    griglia->addWidget(lblProv, 2, 4);
    griglia->addWidget(txtProvincia, 2, 5);
    griglia->addWidget(lblPIVA, 3, 0);
    griglia->addWidget(txtPIVA, 3, 1, 1, 5);
    griglia->addWidget(lblCF, 4, 0);
    griglia->addWidget(txtCF, 4, 1, 1, 5);
    griglia->addWidget(lblTelefono, 5, 0);
    griglia->addWidget(txtTelefono, 5, 1, 1, 5);
    griglia->setColumnStretch(3, 1);

    auto *generali = new QVBoxLayout(tsGenerali);
    generali->addWidget(chkFatturazioneCentralizzata);
    generali->addWidget(grpFatturazione);
    generali->addStretch();

    PageControl->addTab(tsPersonali, QStringLiteral("Personali"));
    PageControl->addTab(tsGenerali, QStringLiteral("Generali"));

    // ---- Buttons
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    btAnnulla->setAutoDefault(false);
    btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    btConferma->setDefault(true);
    connect(btConferma, &QPushButton::clicked, this, &TfrmImpostazioni::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmImpostazioni::btAnnullaClick);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btAnnulla);
    pulsanti->addWidget(btConferma);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(pulsanti);

    CollegaAiuto(this, ContestoAiuto);

    ImpostaControlli();

    connect(PageControl, &QTabWidget::currentChanged, this, &TfrmImpostazioni::cambioPagina);
    // Any change counts for the closing question, not only the folder's:
    // a changed deadline or image format must not be lost silently either.
    connect(Server, &QLineEdit::textChanged, this, &TfrmImpostazioni::segnaModifica);
    connect(spnGiorniScadenze, &QSpinBox::valueChanged, this, &TfrmImpostazioni::segnaModifica);
    connect(cmbFormatoImmagini, &QComboBox::currentIndexChanged, this, &TfrmImpostazioni::segnaModifica);
    const auto modificaGenerali = [this] {
        Modificato = true;
        m_generaliModificati = true;
    };
    connect(chkFatturazioneCentralizzata, &QCheckBox::toggled, this, modificaGenerali);
    for (QLineEdit *e : {txtRagioneSociale, txtIndirizzo, txtCivico, txtCap, txtComune, txtPIVA, txtCF, txtTelefono})
        connect(e, &QLineEdit::textEdited, this, modificaGenerali);
}

void TfrmImpostazioni::ImpostaControlli()
{
    // While a change of folder waits for the next start, the dialog shows
    // that folder: confirming the dialog again must not undo it. A stored
    // folder that could not be reached at start-up is not offered: this
    // session runs on the default one.
    m_cartellaIniziale = gConfig->ArchiviSostituiti() || gConfig->ArchiviMemorizzati.isEmpty()
        ? gConfig->Archivi
        : gConfig->ArchiviMemorizzati;
    Server->setText(QDir::toNativeSeparators(m_cartellaIniziale));
    spnGiorniScadenze->setValue(gConfig->SegnalaScadenzeGiorniPrima);

    cmbFormatoImmagini->addItems(FormatiImmagine());
    const int formato = cmbFormatoImmagini->findText(gConfig->FormatoImmagini.toLower());
    // An unknown stored format could not save any image: offer the first.
    cmbFormatoImmagini->setCurrentIndex(formato >= 0 ? formato : 0);

    // Before the login the archives are not open, the municipalities not
    // read, and the shared header may belong to another archive folder.
    m_generaliPresenti = ElencoComuniCaricato && m_dati && m_dati->Connesso();
    if (m_generaliPresenti) {
        auto *completamento = new QCompleter(ElencoComuni, txtComune);
        completamento->setCaseSensitivity(Qt::CaseInsensitive);
        txtComune->setCompleter(completamento);
        LasciaPassareIClic(completamento);
        connect(txtComune, &QLineEdit::textEdited, this,
                [this](const QString &testo) { txtProvincia->setText(m_dati->NomeComune2SiglaProvincia(testo)); });
    } else {
        PageControl->removeTab(PageControl->indexOf(tsGenerali));
        tsGenerali->hide();
    }

    chkFatturazioneCentralizzata->setChecked(gGlobalConfig->FatturazioneCentralizzata);
    txtRagioneSociale->setText(gGlobalConfig->RagioneSociale);
    txtIndirizzo->setText(gGlobalConfig->Indirizzo);
    txtCivico->setText(gGlobalConfig->NumeroCivico);
    txtCap->setText(gGlobalConfig->Cap);
    txtPIVA->setText(gGlobalConfig->PIVA);
    txtCF->setText(gGlobalConfig->CF);
    txtTelefono->setText(gGlobalConfig->Telefono);
    QString descrizione, regione, sigla;
    if (m_generaliPresenti && gGlobalConfig->IDComune > 0
        && m_dati->InfoComune(gGlobalConfig->IDComune, descrizione, regione, sigla)) {
        txtComune->setText(m_dati->NomeComuneDaMostrare(gGlobalConfig->IDComune));
        txtProvincia->setText(sigla);
    }
    grpFatturazione->setEnabled(chkFatturazioneCentralizzata->isChecked());

    PageControl->setCurrentIndex(0);
    m_pagina = 0;
}

void TfrmImpostazioni::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    CentraFinestra(this);
}

bool TfrmImpostazioni::eventFilter(QObject *oggetto, QEvent *evento)
{
    // Enter in the folder edit browses, as the ellipsis does; it must not
    // reach the default button and confirm a half-typed folder.
    if (oggetto == Server && evento->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent *>(evento)->key();
        if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter) {
            SfogliaArchivi();
            return true;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

void TfrmImpostazioni::SfogliaArchivi()
{
    const QString digitata = Server->text().trimmed();
    const QString iniziale = digitata.isEmpty() ? gConfig->Archivi : digitata;
    const QString scelta = SfogliaCartella(iniziale, CartellaDocumentiProduttore());
    // The browser gives back the folder it opened on when cancelled, so an
    // unchanged answer leaves what the user typed alone.
    if (digitata.isEmpty() || scelta != iniziale)
        Server->setText(QDir::toNativeSeparators(scelta));
}

void TfrmImpostazioni::cambioPagina(int indice)
{
    if (indice == m_pagina)
        return;
    if (TipoUtenteCorrente != tuAmministratore) {
        // Back first, so the refused page is never on screen behind the message.
        PageControl->setCurrentIndex(m_pagina);
        MostraMessaggio(QStringLiteral("Le impostazioni generali possono essere modificate solo dall'ammiistratore."));
        return;
    }
    m_pagina = indice;
}

bool TfrmImpostazioni::Aggiorna()
{
    const QString cartella = cartellaPulita(Server->text());
    const bool cartellaInvariata = cartella == cartellaPulita(m_cartellaIniziale);
    bool cartellaValida = false;

    if (cartella.isEmpty()) {
        MessaggioDlg(QStringLiteral("Inserire il nome del computer Server contenente gli Archivi!"), mtWarning, mbOK, 0);
        Server->setFocus();
    } else if (!ArchiviCompleti(cartella)) {
        MessaggioDlg(QStringLiteral("Archivi non trovati nel percorso specificato!"), mtWarning, mbOK, 0);
        Server->setFocus();
    } else {
        cartellaValida = true;
    }

    // Both pages are checked before either is written: a refused header
    // must not leave the personal settings half saved behind it.
    const bool generali = scriveGenerali(cartellaInvariata);
    if (generali && !fatturazioneCompleta())
        return false;
    if (!cartellaValida)
        return false;

    // Nothing reaches gConfig unless it is saved: a failed write leaves the
    // settings of this run as they were.
    const TConfig prima = *gConfig;
    gConfig->SegnalaScadenzeGiorniPrima = spnGiorniScadenze->value();
    gConfig->FormatoImmagini = cmbFormatoImmagini->currentText();
    const bool archiviAperti = m_dati && m_dati->Connesso();
    bool alProssimoAvvio = false;
    bool subito = false;
    if (cartella != cartellaPulita(gConfig->Archivi)) {
        // With archives open, switching now would split files and
        // records between two archives.
        if (archiviAperti) {
            gConfig->ImpostaArchiviAlProssimoAvvio(cartella);
            alProssimoAvvio = true;
        } else {
            gConfig->ImpostaArchivi(cartella);
            subito = true;
        }
    } else if (!gConfig->ArchiviSostituiti()) {
        // The folder of this run chosen again: a change waiting for the
        // next start is withdrawn.
        gConfig->ImpostaArchiviAlProssimoAvvio(cartella);
    }
    QString errore;
    if (!gConfig->Salva(&errore)) {
        *gConfig = prima;
        MessaggioDlg(errore, mtError, mbOK, 0);
        return false;
    }
    // Start-up goes on with the chosen archives: their shared header is
    // the one this run must use, not the one of the folder left behind.
    if (subito && gGlobalConfig)
        gGlobalConfig->Carica();
    if (alProssimoAvvio)
        MessaggioDlg(QStringLiteral("Le impostazioni saranno effettive al prossimo avvio del programma"),
                     mtConfirmation, mbOK, 0);
    Confermato = true;

    if (generali)
        return salvaGenerali();
    if (!cartellaInvariata && m_generaliPresenti && m_generaliModificati && TipoUtenteCorrente == tuAmministratore) {
        MessaggioDlg(QStringLiteral("I dati per la Fatturazione Centralizzata non sono stati salvati perché è stata "
                                    "cambiata la cartella degli archivi: potranno essere modificati al prossimo avvio."),
                     mtInformation, mbOK, 0);
        m_generaliModificati = false;
    }
    return true;
}

bool TfrmImpostazioni::scriveGenerali(bool cartellaInvariata) const
{
    // The shared header lives beside the archives of this run. Written
    // without the page (start-up before login) it would overwrite a real
    // header with whatever was read from a folder without archives; written
    // after a change of folder it would carry this archive's header to the
    // other one. Only the administrator can edit it at all, so nobody else
    // is stopped by an incomplete header he cannot mend.
    return m_generaliPresenti && cartellaInvariata && TipoUtenteCorrente == tuAmministratore;
}

bool TfrmImpostazioni::fatturazioneCompleta()
{
    if (!chkFatturazioneCentralizzata->isChecked())
        return true;
    for (QLineEdit *e : {txtRagioneSociale, txtIndirizzo, txtPIVA}) {
        if (e->text().trimmed().isEmpty()) {
            MostraMessaggio(QStringLiteral("I dati di fatturazione non sono completi."));
            PageControl->setCurrentWidget(tsGenerali);
            e->setFocus();
            return false;
        }
    }
    return true;
}

bool TfrmImpostazioni::salvaGenerali()
{
    const TGlobalConfig prima = *gGlobalConfig;
    gGlobalConfig->FatturazioneCentralizzata = chkFatturazioneCentralizzata->isChecked();
    gGlobalConfig->RagioneSociale = txtRagioneSociale->text();
    gGlobalConfig->Indirizzo = txtIndirizzo->text();
    gGlobalConfig->NumeroCivico = txtCivico->text();
    gGlobalConfig->Cap = txtCap->text();
    gGlobalConfig->PIVA = txtPIVA->text();
    gGlobalConfig->CF = txtCF->text();
    gGlobalConfig->Telefono = txtTelefono->text();
    // A new municipality the user declines to add keeps the stored one.
    int idComune = gGlobalConfig->IDComune;
    if (CheckComune(*m_dati, txtComune, txtProvincia, idComune))
        gGlobalConfig->IDComune = idComune;
    QString errore;
    if (!gGlobalConfig->Salva(&errore)) {
        *gGlobalConfig = prima;
        MessaggioDlg(errore, mtError, mbOK, 0);
        return false;
    }
    m_generaliModificati = false;
    return true;
}

bool TfrmImpostazioni::Salva()
{
    return Aggiorna();
}

void TfrmImpostazioni::Scarta()
{
    Server->setText(QDir::toNativeSeparators(m_cartellaIniziale));
}

void TfrmImpostazioni::RispostaNo()
{
    // Unlike "Annulla", what an earlier save already stored still counts.
    Scarta();
    Modificato = false;
    Chiudi(Rejected);
}

void TfrmImpostazioni::ChiudiSenzaDomanda()
{
    Chiudi(Rejected);
}
