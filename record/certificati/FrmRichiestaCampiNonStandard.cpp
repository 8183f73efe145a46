/*
 * Builds a form at run time from a list of fields owned by the caller and writes the answers back
 * into it. The constructor sets up only the frame; the caller then sets Campi and NomeModello,
 * calls InserisceControlli and runs the dialog. Entry and editor are tied by position through the
 * object name, "Campo" plus the index, so the list must not change size or order while the dialog
 * is open.
 */
#include "record/certificati/FrmRichiestaCampiNonStandard.h"
#include "core/routine/Common.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {
constexpr int kLarghezzaClient = 569;
constexpr int kAltezzaEditor = 20;
constexpr int kAltezzaPulsante = 25;
// Up to this many fields are all in view; more scroll.
constexpr int kCampiVisibili = 15;
constexpr int kAltezzaScorrimento = 390;
}

TfrmRichiestaCampiNonStandard::TfrmRichiestaCampiNonStandard(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRichiestaCampiNonStandard"));
    setWindowTitle(QStringLiteral("Compilazione del documento"));

    gbVoci = new QGroupBox(QStringLiteral("Voci da compilare"), this);
    gbVoci->setObjectName(QStringLiteral("gbVoci"));
    gbVoci->setGeometry(6, 5, 557, 179);

    ScrollBox = new QScrollArea(gbVoci);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setGeometry(8, 16, 545, 157);
    m_contenuto = new QWidget;
    m_contenuto->setObjectName(QStringLiteral("contenuto"));
    ScrollBox->setWidget(m_contenuto);

    btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    btConferma->setDefault(true);
    connect(btConferma, &QPushButton::clicked, this, &TfrmRichiestaCampiNonStandard::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    // Provisional sizes: InserisceControlli computes the height again from the number of fields.
    setFixedSize(kLarghezzaClient, 212);
    btConferma->setGeometry(399, 185, 80, kAltezzaPulsante);
    btAnnulla->setGeometry(483, 185, 80, kAltezzaPulsante);
}

void TfrmRichiestaCampiNonStandard::InserisceControlli()
{
    setWindowTitle(QStringLiteral("Compilazione dei campi di \"") + NomeFileSenzaEstensione(NomeModello)
                   + QLatin1Char('"'));
    // Reset here so that a dialog used again does not carry over an earlier confirmation; closing
    // and "Annulla" leave it false.
    Confermato = false;

    // Controls of an earlier call go: the names must stay one per entry.
    delete ScrollBox->takeWidget();
    // takeWidget handed the old content back, and deleting it took its labels and editors along.
    // Otherwise btConfermaClick could find a "Campo0" of the former list.
    m_contenuto = new QWidget;
    m_contenuto->setObjectName(QStringLiteral("contenuto"));

    const int conteggio = Campi ? Campi->size() : 0;
    // With more fields than fit, the scroll bar takes its share of the width.
    const int larghezzaClient = ScrollBox->width()
        - (conteggio > kCampiVisibili ? ScrollBox->verticalScrollBar()->sizeHint().width() : 0);
    int y = 4;
    for (int i = 0; i < conteggio; ++i) {
        const TCampoNonStandard &campo = Campi->at(i);
        // The first and last characters of the placeholder are its delimiters and are not shown.
        auto *etichetta = new QLabel(campo.Campo.mid(1, campo.Campo.size() - 2), m_contenuto);
        etichetta->setObjectName(QStringLiteral("Etichetta") + QString::number(i));
        etichetta->move(0, y);
        etichetta->adjustSize();
        auto *editor = new QLineEdit(campo.Valore, m_contenuto);
        editor->setObjectName(QStringLiteral("Campo") + QString::number(i));
        editor->setProperty("tag", i);
        // For a label 100 wide in a client width of 545 the editor starts at 108 and is 429 wide,
        // ending 8 before the edge. A very long label still leaves an editor of 40.
        editor->setGeometry(etichetta->x() + etichetta->width() + 8, y - 2,
                            qMax(40, larghezzaClient - etichetta->width() - 16), kAltezzaEditor);
        etichetta->setBuddy(editor);
        y += kAltezzaEditor + 6;
    }
    m_contenuto->resize(larghezzaClient, y);
    ScrollBox->setWidget(m_contenuto);

    // Each row takes 26, so 3 fields give y = 82 and the box is exactly that high. With 16 fields
    // the content is 420 high and scrolls within 390.
    const int altezzaScorrimento = conteggio > kCampiVisibili ? kAltezzaScorrimento : y;
    ScrollBox->resize(ScrollBox->width(), altezzaScorrimento);
    gbVoci->resize(gbVoci->width(), altezzaScorrimento + 20);
    // For 3 fields the group is 102 high, the dialog 102 + 5 + 25 + 8 = 140, and the buttons sit
    // at 113, just below the group's end at 107.
    const int altezzaClient = gbVoci->height() + gbVoci->y() + kAltezzaPulsante + 8;
    setFixedSize(kLarghezzaClient, altezzaClient);
    // The buttons keep to the bottom edge, as the dialog grows or shrinks.
    const int yPulsanti = altezzaClient - kAltezzaPulsante - 2;
    btConferma->move(btConferma->x(), yPulsanti);
    btAnnulla->move(btAnnulla->x(), yPulsanti);
}

void TfrmRichiestaCampiNonStandard::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // With an empty list there is no "Campo0" and the focus stays where Qt puts it.
    if (auto *primo = findChild<QLineEdit *>(QStringLiteral("Campo0")))
        primo->setFocus();
    CentraFinestra(this);
}

void TfrmRichiestaCampiNonStandard::btConfermaClick()
{
    if (Campi)
        for (int i = 0; i < Campi->size(); ++i)
            if (auto *editor = m_contenuto->findChild<QLineEdit *>(QStringLiteral("Campo") + QString::number(i)))
                (*Campi)[i].Valore = editor->text();
    // Set before accept() closes the dialog, since the caller looks at this flag and not at the
    // result of exec.
    Confermato = true;
    accept();
}
