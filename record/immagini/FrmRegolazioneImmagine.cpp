/*
 * Builds a dialog whose tabs hold the settings of the image adjustments, and runs the adjustment
 * of the tab in front. A change of a setting or of the tab leads to aggiornaAnteprima, which
 * passes the reduced image through Applica and shows the result beside the unmodified one. Applica
 * reads the widgets when it is called and takes any image, so the same settings can serve the
 * small preview and a full picture. The tab index doubles as the Pagina value.
 */
#include "record/immagini/FrmRegolazioneImmagine.h"
#include "record/immagini/ElaborazioneImmagine.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
const int kLatoAnteprima = 280;
}

// The full image is not kept, only the reduced copy. Fitting preserves the proportions: 1400 x 700
// becomes 280 x 140, while 200 x 100 is taken as it is. The first preview comes last, because
// Applica uses the tab and setting widgets without checking that they exist.
TfrmRegolazioneImmagine::TfrmRegolazioneImmagine(const QImage &immagine, Pagina pagina, QWidget *genitore)
    : QDialog(genitore)
{
    setWindowTitle(QStringLiteral("Regolazione dell'immagine"));
    // The preview works on a copy no larger than its frame, so that it
    // follows the settings at once even on a large photo.
    m_ridotta = immagine.width() > kLatoAnteprima || immagine.height() > kLatoAnteprima
                    ? immagine.scaled(kLatoAnteprima, kLatoAnteprima, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    : immagine;

    // Connected after setValue, so the starting value asks for no preview while the dialog is
    // still being built.
    auto spin = [this](int min, int max, int valore) {
        auto *s = new QSpinBox(this);
        s->setRange(min, max);
        s->setValue(valore);
        connect(s, &QSpinBox::valueChanged, this, &TfrmRegolazioneImmagine::aggiornaAnteprima);
        return s;
    };
    // Builds a page of one to three rows; a null sb or sc leaves its row out. The form layout
    // makes the page the parent of the spin boxes.
    auto pagina3 = [this](const QString &a, QSpinBox *sa, const QString &b, QSpinBox *sb, const QString &c, QSpinBox *sc) {
        auto *w = new QWidget(this);
        auto *f = new QFormLayout(w);
        f->addRow(a, sa);
        if (sb)
            f->addRow(b, sb);
        if (sc)
            f->addRow(c, sc);
        return w;
    };

    rosso = spin(-255, 255, 0);
    verde = spin(-255, 255, 0);
    blu = spin(-255, 255, 0);
    tintaHSV = spin(-180, 180, 0);
    saturazioneHSV = spin(-100, 100, 0);
    valoreHSV = spin(-100, 100, 0);
    tintaHSL = spin(-180, 180, 0);
    saturazioneHSL = spin(-100, 100, 0);
    luminositaHSL = spin(-100, 100, 0);
    intensita = spin(0, 100, 50);
    contrasto = spin(-100, 100, 0);
    angolo = new QDoubleSpinBox(this);
    angolo->setRange(-360, 360);
    angolo->setDecimals(1);
    angolo->setValue(90);
    connect(angolo, &QDoubleSpinBox::valueChanged, this, &TfrmRegolazioneImmagine::aggiornaAnteprima);
    // The arrows move by 0.1, but two decimals let the user type a value such as 1.25.
    gamma = new QDoubleSpinBox(this);
    gamma->setRange(0.1, 5.0);
    gamma->setSingleStep(0.1);
    gamma->setDecimals(2);
    gamma->setValue(1.0);
    connect(gamma, &QDoubleSpinBox::valueChanged, this, &TfrmRegolazioneImmagine::aggiornaAnteprima);

    // The pages must be added in the order of Pagina: Sharpen has value 4, so it must be the fifth
    // tab. Otherwise PaginaCorrente would name a different command from the one shown.
    m_pagine = new QTabWidget(this);
    auto *equalizza = new QLabel(QStringLiteral("La luminosità viene distribuita su tutta la gamma."), this);
    equalizza->setWordWrap(true);
    m_pagine->addTab(equalizza, Titolo(Equalizzazione));
    m_pagine->addTab(pagina3(QStringLiteral("Rosso"), rosso, QStringLiteral("Verde"), verde, QStringLiteral("Blu"), blu),
                     Titolo(LivelliRGB));
    m_pagine->addTab(pagina3(QStringLiteral("Tinta"), tintaHSV, QStringLiteral("Saturazione"), saturazioneHSV,
                             QStringLiteral("Valore"), valoreHSV),
                     Titolo(LivelliHSV));
    m_pagine->addTab(pagina3(QStringLiteral("Tinta"), tintaHSL, QStringLiteral("Saturazione"), saturazioneHSL,
                             QStringLiteral("Luminosità"), luminositaHSL),
                     Titolo(LivelliHSL));
    m_pagine->addTab(pagina3(QStringLiteral("Intensità"), intensita, {}, nullptr, {}, nullptr), Titolo(Sharpen));
    auto *rotazione = new QWidget(this);
    (new QFormLayout(rotazione))->addRow(QStringLiteral("Gradi"), angolo);
    m_pagine->addTab(rotazione, Titolo(Rotazione));
    m_pagine->addTab(pagina3(QStringLiteral("Contrasto"), contrasto, {}, nullptr, {}, nullptr), Titolo(Contrasto));
    auto *pGamma = new QWidget(this);
    (new QFormLayout(pGamma))->addRow(QStringLiteral("Gamma"), gamma);
    m_pagine->addTab(pGamma, Titolo(CorrezioneGamma));
    // Connected once the tabs are in, since adding the first one already changes the current
    // index.
    connect(m_pagine, &QTabWidget::currentChanged, this, &TfrmRegolazioneImmagine::aggiornaAnteprima);

    m_originale = new QLabel(this);
    m_risultato = new QLabel(this);
    for (QLabel *l : {m_originale, m_risultato}) {
        l->setFixedSize(kLatoAnteprima, kLatoAnteprima);
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::StyledPanel);
    }
    m_originale->setPixmap(QPixmap::fromImage(m_ridotta));

    auto *pulsanti = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pulsanti->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    connect(pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *anteprime = new QHBoxLayout;
    anteprime->addWidget(m_originale);
    anteprime->addWidget(m_risultato);
    auto *l = new QVBoxLayout(this);
    l->addWidget(m_pagine);
    l->addLayout(anteprime);
    l->addWidget(pulsanti);

    // Moving to another page emits currentChanged and draws the preview. Equalizzazione has index
    // 0, is already current and emits nothing, so the preview is also asked for explicitly.
    ImpostaPagina(pagina);
    aggiornaAnteprima();
}

// Static, so a command can be labelled without a dialog. A value outside the enum gives an empty
// string.
QString TfrmRegolazioneImmagine::Titolo(Pagina pagina)
{
    switch (pagina) {
    case Equalizzazione: return QStringLiteral("Equalizzazione");
    case LivelliRGB: return QStringLiteral("Livelli RGB");
    case LivelliHSV: return QStringLiteral("Livelli HSV");
    case LivelliHSL: return QStringLiteral("Livelli HSL");
    case Sharpen: return QStringLiteral("Sharpen");
    case Rotazione: return QStringLiteral("Rotazione");
    case Contrasto: return QStringLiteral("Contrasto");
    case CorrezioneGamma: return QStringLiteral("Correzione Gamma");
    }
    return {};
}

TfrmRegolazioneImmagine::Pagina TfrmRegolazioneImmagine::PaginaCorrente() const
{
    return Pagina(m_pagine->currentIndex());
}

void TfrmRegolazioneImmagine::ImpostaPagina(Pagina pagina)
{
    m_pagine->setCurrentIndex(int(pagina));
}

// The leading :: reaches the free functions, because inside the class the plain names are the
// values of Pagina. Settings on the other pages are ignored: red set to 40 has no effect while
// Contrasto is in front.
QImage TfrmRegolazioneImmagine::Applica(const QImage &img) const
{
    switch (PaginaCorrente()) {
    case Equalizzazione: return ::Equalizzazione(img);
    case LivelliRGB: return ::LivelliRGB(img, rosso->value(), verde->value(), blu->value());
    case LivelliHSV: return ::LivelliHSV(img, tintaHSV->value(), saturazioneHSV->value(), valoreHSV->value());
    case LivelliHSL: return ::LivelliHSL(img, tintaHSL->value(), saturazioneHSL->value(), luminositaHSL->value());
    case Sharpen: return ::Sharpen(img, intensita->value());
    case Rotazione: return ::Rotazione(img, angolo->value());
    case Contrasto: return ::Contrasto(img, contrasto->value());
    case CorrezioneGamma: return ::CorrezioneGamma(img, gamma->value());
    }
    return img;
}

void TfrmRegolazioneImmagine::aggiornaAnteprima()
{
    // The label is null until the constructor creates it; an earlier signal would have nowhere to
    // draw.
    if (!m_risultato)
        return;
    // Starts again from m_ridotta, not from the last preview, so going from 10 to 20 does not
    // apply both. m_anteprima keeps the result before it is fitted to the frame.
    m_anteprima = Applica(m_ridotta);
    m_risultato->setPixmap(QPixmap::fromImage(
        m_anteprima.scaled(kLatoAnteprima, kLatoAnteprima, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
