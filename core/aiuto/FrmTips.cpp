/*
 * Shows one HTML tip at a time and lets the user step through the others. The window holds only
 * widgets: the current number, the count and the ini values live in m_stato, which StartTip
 * creates and the buttons move. Each successful move is followed by mostraTip, which loads the
 * file of the new number. Saving is left to the destructor, so it happens however the dialog was
 * closed.
 */
#include "core/aiuto/FrmTips.h"
#include "core/avvio/Globali.h"
#include "core/aiuto/Suggerimenti.h"
#include "core/configurazione/Cartelle.h"
#include "platform/CartelleSpeciali.h"
#include "platform/Messaggi.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

TfrmTips::TfrmTips(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTips"));
    wbTip = new QTextBrowser(this);
    wbTip->setObjectName(QStringLiteral("wbTip"));
    wbTip->setOpenExternalLinks(true);
    cbVisualizza = new QCheckBox(QStringLiteral("Visualizza al prossimo avvio del programma"), this);
    cbVisualizza->setObjectName(QStringLiteral("cbVisualizza"));
    // The destructor saves this state even if the window never appeared, as with an empty tips
    // folder, so the box starts ticked to keep tips switched on.
    cbVisualizza->setChecked(true);
    btnPrecedente = new QPushButton(QStringLiteral("Precedente"), this);
    btnPrecedente->setObjectName(QStringLiteral("btnPrecedente"));
    btnSuccessivo = new QPushButton(QStringLiteral("Successivo"), this);
    btnSuccessivo->setObjectName(QStringLiteral("btnSuccessivo"));
    btnChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    btnChiudi->setObjectName(QStringLiteral("btnChiudi"));
    btnChiudi->setDefault(true);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(cbVisualizza);
    pulsanti->addStretch();
    pulsanti->addWidget(btnPrecedente);
    pulsanti->addWidget(btnSuccessivo);
    pulsanti->addWidget(btnChiudi);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(wbTip, 1);
    layout->addLayout(pulsanti);
    resize(520, 340);

    // m_stato is null until StartTip runs. At the first tip precedente returns false and the page
    // is not reloaded; successivo does the same at the last.
    connect(btnPrecedente, &QPushButton::clicked, this, [this] {
        if (m_stato && m_stato->precedente())
            mostraTip();
    });
    connect(btnSuccessivo, &QPushButton::clicked, this, [this] {
        if (m_stato && m_stato->successivo())
            mostraTip();
    });
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::accept);
}

// Defined here because the unique_ptr needs the complete TSuggerimenti to delete it, and the
// header only declares that class.
TfrmTips::~TfrmTips()
{
    if (!m_stato)
        return;
    QString errore;
    // Not worth a message at every start: the same tip comes back next time.
    if (!m_stato->salva(cbVisualizza->isChecked(), &errore))
        qWarning("%s", qPrintable(errore));
}

bool TfrmTips::StartTip(const QString &titolo, const QString &fileIni, const QString &cartella)
{
    setWindowTitle(titolo);
    // The state is created before the test on purpose: the destructor needs it, and TipCorrente
    // reports from it.
    m_stato = std::make_unique<TSuggerimenti>(fileIni, cartella);
    if (!m_stato->daMostrare())
        return false;
    mostraTip();
    exec();
    return true;
}

int TfrmTips::TipCorrente() const
{
    return m_stato ? m_stato->corrente() : 0;
}

// Needs m_stato, so it is called only after StartTip has created it.
void TfrmTips::mostraTip()
{
    const QString file = m_stato->fileCorrente();
    // A gap in the numbering leads here: with tips 1 and 3 on disk, number 2 shows this message
    // and the buttons still work.
    if (!QFileInfo(file).isFile()) {
        wbTip->clear();
        wbTip->setPlainText(QStringLiteral("Impossibile trovare il suggerimento \"%1\".").arg(QDir::toNativeSeparators(file)));
        return;
    }
    wbTip->setSource(QUrl::fromLocalFile(file), QTextDocument::HtmlResource);
}

QString FileIniSuggerimenti()
{
    return CartellaDatiVariante() + QStringLiteral("/Ocupra.ini");
}

QString CartellaSuggerimenti()
{
    // The general-practice edition speaks of patients, not of workers and
    // their companies: its tips are worded for it.
    const QString cartella = CartellaProgramma() + QStringLiteral("/Tips Data");
    return IsVarianteOccupazionale() ? cartella : cartella + QStringLiteral("/Clinora");
}

// The window is destroyed on return, and that is when the next tip's number is written.
void MostraSuggerimentoDelGiorno(QWidget *parent)
{
    TfrmTips tips(parent);
    tips.StartTip(QStringLiteral("Suggerimento del giorno..."), FileIniSuggerimenti(), CartellaSuggerimenti());
}
