/*
 * Lets the user fill in one row of the table that the list window has open, either an existing row
 * or a new one. The constructor builds three identical field blocks, then ImpostaControlli fits
 * them to the table's description and fills them. Salva runs the entries through ControllaCampi
 * and hands the result to the list's own TabValori, so the list window must outlive the dialog.
 * The outcome is left in Chiave and ModificataAltrove, which the list reads once the dialog has
 * closed.
 */
#include "core/tabelle/FrmModificaPersTabelle.h"
#include "core/routine/Common.h"
#include "core/tabelle/FrmPersTabelle.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmModificaPersTabelle::TfrmModificaPersTabelle(TfrmPersTabelle &lista, bool modalitaModifica, QWidget *parent)
    : TDialogoModifica(parent)
    , ModalitaModifica(modalitaModifica)
    , m_lista(lista)
{
    setObjectName(QStringLiteral("frmModificaPersTabelle"));
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < 3; ++i) {
        // Label, editor and check box share one fixed-height block, so a field can later be hidden
        // as a whole and every row has the same height whichever editor it shows.
        auto *blocco = new QWidget(this);
        blocco->setObjectName(QStringLiteral("bloccoCampo%1").arg(i + 1));
        blocco->setFixedHeight(kAltezzaCampo);
        auto *colonna = new QVBoxLayout(blocco);
        colonna->setContentsMargins(0, 0, 0, 0);
        colonna->setSpacing(2);
        lblCampo[i] = new QLabel(blocco);
        txtCampo[i] = new QLineEdit(blocco);
        txtCampo[i]->setObjectName(QStringLiteral("txtCampo%1").arg(i + 1));
        chkCampo[i] = new QCheckBox(blocco);
        chkCampo[i]->setObjectName(QStringLiteral("chkCampo%1").arg(i + 1));
        lblCampo[i]->setBuddy(txtCampo[i]);
        colonna->addWidget(lblCampo[i]);
        colonna->addWidget(txtCampo[i], 0, Qt::AlignLeft);
        colonna->addWidget(chkCampo[i], 0, Qt::AlignLeft);
        colonna->addStretch();
        layout->addWidget(blocco);
        // textEdited and clicked come from the user's actions alone; setText and setChecked in
        // ImpostaControlli do not emit them, so filling the fields does not count as a change.
        connect(txtCampo[i], &QLineEdit::textEdited, this, [this] { Modificato = true; });
        connect(chkCampo[i], &QCheckBox::clicked, this, [this] { Modificato = true; });
    }
    btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    btConferma->setDefault(true);
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    // Keeps the focused Annulla from taking over the default role, so Enter stays with Conferma.
    btAnnulla->setAutoDefault(false);
    connect(btConferma, &QPushButton::clicked, this, &TfrmModificaPersTabelle::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmModificaPersTabelle::btAnnullaClick);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);
    layout->addLayout(pulsanti);

    CollegaAiuto(this, TfrmPersTabelle::kContestoAiuto);
    ImpostaControlli();
}

void TfrmModificaPersTabelle::ImpostaControlli()
{
    const TTabValori &tab = m_lista.TabValori;
    const TInfoTabella &info = tab.info();
    setWindowTitle(info.Descrizione);
    const int riga = ModalitaModifica ? tab.rigaDiChiave(m_lista.ChiaveCorrente()) : -1;
    // The key is fixed when the window opens, and Salva writes to that row without consulting the
    // grid's selection again.
    m_chiaveModificata = ModalitaModifica ? tab.chiave(riga) : QVariant();
    for (int i = 0; i < 3; ++i) {
        QWidget *blocco = lblCampo[i]->parentWidget();
        if (i >= info.NumeroCampi) {
            blocco->hide();
            continue;
        }
        // From here on the field is in use: both editors exist in its block, and CheckBox decides
        // which one is seen.
        const TInfoCampo &campo = info.Campi[i];
        lblCampo[i]->setText(campo.Titolo);
        chkCampo[i]->setVisible(campo.CheckBox);
        txtCampo[i]->setVisible(!campo.CheckBox);
        const QVariant valore = tab.valore(riga, i);
        if (campo.CheckBox) {
            lblCampo[i]->setBuddy(chkCampo[i]);
            chkCampo[i]->setChecked(valore.toBool());
            continue;
        }
        // A limit of 10 letters still gets the 80 pixel editor, 11 gets the 383 pixel one.
        txtCampo[i]->setFixedWidth(campo.LunghezzaMassima > 10 ? kLarghezzaLunga : kLarghezzaCorta);
        const QString testo = campo.Importo ? (riga >= 0 ? TestoImporto(valore.toLongLong()) : QString()) : valore.toString();
        // An entry already longer than the limit is shown whole rather than
        // cut by the editor: saving it as it stands is refused with the
        // length message instead of shortening it silently.
        if (campo.Controlla)
            txtCampo[i]->setMaxLength(qMax(campo.LunghezzaMassima, int(testo.size())));
        // With a limit of 30 and a stored text of 42 letters the editor accepts 42, so nothing is
        // cut here.
        txtCampo[i]->setText(testo);
    }
    // A new row counts as modified from the start, an existing one only after the user touches a
    // field.
    Modificato = !ModalitaModifica;
    adjustSize();
}

void TfrmModificaPersTabelle::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored;
    // those must not move the window or the focus.
    if (event->spontaneous())
        return;
    CentraFinestra(this);
    const TInfoTabella &info = m_lista.TabValori.info();
    // The loop ends on its first pass: field 0 gets the focus, and a table without fields is
    // passed over.
    for (int i = 0; i < info.NumeroCampi; ++i) {
        QWidget *editor = info.Campi[i].CheckBox ? static_cast<QWidget *>(chkCampo[i]) : txtCampo[i];
        editor->setFocus();
        break;
    }
}

bool TfrmModificaPersTabelle::Salva()
{
    TTabValori &tab = m_lista.TabValori;
    const TInfoTabella &info = tab.info();
    QVariantList immessi;
    // Entries are gathered in field order, amounts still as typed text; ControllaCampi turns them
    // into the values to write.
    for (int i = 0; i < info.NumeroCampi; ++i)
        immessi << (info.Campi[i].CheckBox ? QVariant(chkCampo[i]->isChecked()) : QVariant(txtCampo[i]->text()));
    QVariantList valori;
    const EsitoTabella controllo = ControllaCampi(info, immessi, valori);
    if (!controllo.riuscito()) {
        MostraMessaggio(controllo.messaggio);
        return false;
    }
    const EsitoTabella esito = ModalitaModifica ? tab.Modifica(m_chiaveModificata, valori) : tab.Aggiungi(valori);
    if (!esito.riuscito()) {
        // What was typed stays in the window, unsaved.
        if (esito.tipo == EsitoTabella::ModificataAltrove)
            ModificataAltrove = true;
        mostraEsito(esito);
        return false;
    }
    // Set only after a successful write, since a valid key tells the list to read its rows again
    // and select this one.
    Chiave = esito.chiave;
    Modificato = false;
    return true;
}
