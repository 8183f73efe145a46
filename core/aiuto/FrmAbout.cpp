/*
 * Builds a fixed-size modal dialog once, in its constructor, from a picture file and texts
 * supplied by other modules. The picture is loaded first because its width, or a fallback of 420
 * pixels, decides how the labels wrap and so how tall the window must be. Nothing is updated after
 * construction; ApriAbout creates the dialog on the stack and blocks until it is closed.
 */
#include "core/aiuto/FrmAbout.h"
#include "core/aiuto/Attribuzioni.h"
#include "core/aiuto/FrmIntro.h"
#include "core/avvio/Globali.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kLarghezzaSenzaImmagine = 420;

QLabel *etichettaTesto(const QString &nome, const QString &testo, QWidget *genitore)
{
    auto *l = new QLabel(testo, genitore);
    l->setObjectName(nome);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}
}

TfrmAbout::TfrmAbout(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));

    imgIntro = new QLabel(this);
    imgIntro->setObjectName(QStringLiteral("imgIntro"));
    imgIntro->setAlignment(Qt::AlignCenter);
    const QPixmap immagine(FileIntro());
    int larghezza = kLarghezzaSenzaImmagine;
    // A missing file and one that Qt cannot decode both give a null pixmap, so either leads to the
    // text panel.
    if (!immagine.isNull()) {
        imgIntro->setPixmap(immagine);
        // No scaling: the label takes the picture's exact size, and the same width is passed on to
        // the window below.
        imgIntro->setFixedSize(immagine.size());
        larghezza = immagine.width();
    } else {
        imgIntro->setText(QStringLiteral("Ocupra"));
        QFont f = imgIntro->font();
        f.setPointSize(24);
        f.setBold(true);
        imgIntro->setFont(f);
        imgIntro->setFrameShape(QFrame::StyledPanel);
        imgIntro->setFixedSize(kLarghezzaSenzaImmagine, 120);
    }

    LabelVer = etichettaTesto(QStringLiteral("LabelVer"), TestoVersione() + QStringLiteral(" per Linux"), this);
    QFont grassetto = LabelVer->font();
    grassetto.setBold(true);
    LabelVer->setFont(grassetto);
    lblAttribuzioni = etichettaTesto(QStringLiteral("lblAttribuzioni"), AttribuzioniDati().join(QLatin1Char('\n')), this);
    lblLibrerie = etichettaTesto(QStringLiteral("lblLibrerie"), TestoLibrerie(), this);

    auto *pulsanti = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *testi = new QVBoxLayout;
    testi->setContentsMargins(10, 8, 10, 8);
    testi->addWidget(LabelVer);
    testi->addWidget(lblAttribuzioni);
    testi->addWidget(lblLibrerie);
    testi->addWidget(pulsanti);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(imgIntro, 0, Qt::AlignHCenter);
    layout->addLayout(testi);

    // The picture gives the width; the texts wrap to it and add their height.
    setFixedWidth(larghezza);
    // Must come after all the widgets are in the layout. Word-wrapped labels make the height
    // depend on the width; heightForWidth returns -1 when no item does, and then the ordinary size
    // hint is used.
    setFixedHeight(layout->heightForWidth(larghezza) > 0 ? layout->heightForWidth(larghezza) : sizeHint().height());
}

void ApriAbout(QWidget *parent)
{
    TfrmAbout about(parent);
    about.exec();
}
