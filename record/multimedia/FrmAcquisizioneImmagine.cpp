/*
 * Gets an image through two windows: one takes it from a scanner or a file and hands it to the
 * image editor, the other only picks a scanner source. Both start the search for sources in their
 * constructor and fill their list in the callback, so the device controls stay disabled until
 * then. The position in the list is what AcquisisciImmagine receives as the source, so the combo
 * box must keep the order it was given. The photo window accepts itself only when the editor
 * reports a save.
 */
#include "record/multimedia/FrmAcquisizioneImmagine.h"
#include "core/configurazione/Cartelle.h"
#include "platform/Messaggi.h"
#include "platform/Scanner.h"
#include "record/immagini/ModificaImmagine.h"
#include "record/multimedia/Multimedia.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmAcquisizioneImmagine::TfrmAcquisizioneImmagine(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAcquisizioneImmagine"));
    setWindowTitle(QStringLiteral("Selezionare la modalità di acquisizione"));
    setModal(true);

    auto *gb = new QGroupBox(QStringLiteral("Sorgente"), this);
    rbFile = new QRadioButton(QStringLiteral("File su disco"), gb);
    rbFile->setObjectName(QStringLiteral("rbFile"));
    rbPeriferica = new QRadioButton(QStringLiteral("Periferica di acquisizione"), gb);
    rbPeriferica->setObjectName(QStringLiteral("rbPeriferica"));
    cbSorgente = new QComboBox(gb);
    cbSorgente->setObjectName(QStringLiteral("cbSorgente"));
    cbSorgente->setMinimumWidth(220);
    auto *ls = new QVBoxLayout(gb);
    ls->addWidget(rbFile);
    ls->addWidget(rbPeriferica);
    ls->addWidget(cbSorgente);
    btnAcquisisci = new QPushButton(QStringLiteral("Acquisisci"), this);
    btnAcquisisci->setObjectName(QStringLiteral("btnAcquisisci"));
    btnAcquisisci->setDefault(true);
    btnChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    btnChiudi->setObjectName(QStringLiteral("btnChiudi"));
    // Push buttons in a dialog are autoDefault; with that off, Enter still goes to Acquisisci when
    // Chiudi has the focus.
    btnChiudi->setAutoDefault(false);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btnAcquisisci);
    pulsanti->addWidget(btnChiudi);
    auto *l = new QVBoxLayout(this);
    l->addWidget(gb);
    l->addLayout(pulsanti);

    // Also serves the callback below: checking rbPeriferica there enables the list through this
    // connection.
    connect(rbPeriferica, &QRadioButton::toggled, cbSorgente, &QComboBox::setEnabled);
    connect(btnAcquisisci, &QPushButton::clicked, this, &TfrmAcquisizioneImmagine::acquisisci);
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::reject);

    // The first search of a session can take seconds: the window is there
    // at once, a file can be chosen meanwhile, and the scanners appear when
    // they are known. The device becomes the choice then, unless the user
    // has made his own.
    rbFile->setChecked(true);
    rbPeriferica->setEnabled(false);
    // rbPeriferica has not been checked yet, so no toggled signal comes to disable the list; it is
    // done by hand.
    cbSorgente->setEnabled(false);
    cbSorgente->setPlaceholderText(kTestoRicercaSorgenti);
    // clicked follows the user's action and not setChecked, so the preset choice above does not
    // count as his.
    connect(rbFile, &QRadioButton::clicked, this, [this] { m_sceltaUtente = true; });
    ScannerCorrente().cercaSorgenti(this, [this](const QStringList &sorgenti) {
        cbSorgente->setPlaceholderText(QString());
        cbSorgente->addItems(sorgenti);
        const bool ci = !sorgenti.isEmpty();
        rbPeriferica->setEnabled(ci);
        // With no scanner the window stays on the file choice and the device button stays
        // disabled.
        if (!ci)
            return;
        cbSorgente->setCurrentIndex(0);
        if (!m_sceltaUtente)
            rbPeriferica->setChecked(true);
    });
}

// When nothing is acquired or the photo is not kept, Acquisita is false and the window stays open
// for another attempt.
void TfrmAcquisizioneImmagine::acquisisci()
{
    Acquisita = false;
    QImage immagine;
    QString origine;
    if (!AcquisisciImmagine(this, rbPeriferica->isChecked() && rbPeriferica->isEnabled(), cbSorgente->currentIndex(),
                            immagine, &origine))
        return;
    // The photo goes through the image editor, which writes it only when the
    // user keeps it.
    Acquisita = NuovaFotoPaziente(this, immagine, origine, NomeFile, GestioneAnnotazioni);
    if (Acquisita)
        accept();
}

void AcquisizioneFotoPaziente(const QString &fileDestinazione, QWidget *genitore)
{
    TfrmAcquisizioneImmagine finestra(genitore);
    // Set before exec, because acquisisci reads the fields when the button is pressed.
    finestra.NomeFile = fileDestinazione;
    // A portrait carries no drawings.
    finestra.GestioneAnnotazioni = false;
    finestra.exec();
}

TfrmSelezionaTWAIN::TfrmSelezionaTWAIN(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelezionaTWAIN"));
    setWindowTitle(QStringLiteral("Sorgente"));
    setModal(true);
    cbSorgente = new QComboBox(this);
    cbSorgente->setObjectName(QStringLiteral("cbSorgente"));
    cbSorgente->setMinimumWidth(240);
    btnAcquisisci = new QPushButton(QStringLiteral("Acquisisci"), this);
    btnAcquisisci->setObjectName(QStringLiteral("btnAcquisisci"));
    btnAcquisisci->setDefault(true);
    // Enabled only once a source is listed. With no scanner it stays disabled and the window can
    // only be cancelled, so an accepted chooser has a valid index.
    btnAcquisisci->setEnabled(false);
    cbSorgente->setPlaceholderText(kTestoRicercaSorgenti);
    ScannerCorrente().cercaSorgenti(this, [this](const QStringList &sorgenti) {
        cbSorgente->setPlaceholderText(QString());
        cbSorgente->addItems(sorgenti);
        // The list may be empty, and then the index stays at -1.
        if (cbSorgente->count() > 0)
            cbSorgente->setCurrentIndex(0);
        btnAcquisisci->setEnabled(cbSorgente->count() > 0);
    });
    btnAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btnAnnulla->setObjectName(QStringLiteral("btnAnnulla"));
    btnAnnulla->setAutoDefault(false);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btnAcquisisci);
    pulsanti->addWidget(btnAnnulla);
    auto *l = new QVBoxLayout(this);
    l->addWidget(cbSorgente);
    l->addLayout(pulsanti);
    connect(btnAcquisisci, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

// Cancelling the chooser returns false and leaves immagine untouched.
bool SelezionaSorgenteEAcquisisci(QWidget *genitore, QImage &immagine)
{
    // Declared outside the block, because the combo box is destroyed with the chooser and its
    // index is still needed afterwards.
    int sorgente = -1;
    {
        TfrmSelezionaTWAIN scelta(genitore);
        if (scelta.exec() != QDialog::Accepted)
            return false;
        sorgente = scelta.cbSorgente->currentIndex();
    }
    // The chooser is closed before the device starts.
    return AcquisisciImmagine(genitore, true, sorgente, immagine);
}
