/*
 * Edits one deadline in a dialog, working on a private copy, m_valori, until the user confirms.
 * The constructor fills the copy from the list's current row or with defaults for a new deadline,
 * and only then starts tracking changes in Modificato. On saving, ValidazioneGenerale stores the
 * date first and AggiornaDati then collects the other fields and hands the copy to the list
 * through RegistraScadenza. The list also carries the AvvisoSonoro flag, which the first showing
 * of the window consumes to ring and show the bell.
 */
#include "practice/scadenze/FrmModificaScadenza.h"
#include "practice/scadenze/FrmScadenze.h"
#include "core/configurazione/Cartelle.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "platform/Suono.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
constexpr int kContestoAiutoScadenza = 49;
constexpr int kLatoDisegno = 48;
}

// Draws the picture in code at a fixed 48 by 48 pixels, on a transparent ground. All coordinates
// below assume that size, so changing kLatoDisegno alone would crop or misplace the drawing, not
// scale it.
QPixmap ImmagineScadenza(bool squilla)
{
    QPixmap pm(kLatoDisegno, kLatoDisegno);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (!squilla) {
        // A calendar page: red heading, two rings, the day's lines.
        const QRectF pagina(6, 9, 36, 33);
        p.setPen(QPen(QColor(90, 90, 90), 1.5));
        p.setBrush(Qt::white);
        p.drawRoundedRect(pagina, 4, 4);
        // The heading is painted over the top of the page, and the rings over both, so the drawing
        // order cannot be changed freely.
        p.setBrush(QColor(200, 40, 40));
        p.drawRoundedRect(QRectF(6, 9, 36, 10), 4, 4);
        p.setPen(QPen(QColor(60, 60, 60), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 5), QPointF(16, 13));
        p.drawLine(QPointF(32, 5), QPointF(32, 13));
        p.setPen(QPen(QColor(120, 120, 160), 2));
        // Lines at heights 25, 31 and 37; the last stops at x 26 instead of 36, like the end of a
        // paragraph.
        for (int r = 0; r < 3; ++r)
            p.drawLine(QPointF(12, 25 + r * 6), QPointF(36 - (r == 2 ? 10 : 0), 25 + r * 6));
        return pm;
    }
    // A golden bell with its clapper and two ringing strokes each side.
    QPainterPath campana;
    campana.moveTo(24, 8);
    // The right side goes down and the left comes back up, mirrored around x = 24: 35 pairs with
    // 13, and 40 with 8. Moving a point on one side needs the same move on the other.
    campana.cubicTo(34, 8, 35, 18, 35, 26);
    campana.cubicTo(35, 31, 38, 34, 40, 36);
    campana.lineTo(8, 36);
    campana.cubicTo(10, 34, 13, 31, 13, 26);
    campana.cubicTo(13, 18, 14, 8, 24, 8);
    p.setPen(QPen(QColor(150, 100, 0), 1.5));
    p.setBrush(QColor(250, 200, 40));
    p.drawPath(campana);
    p.drawEllipse(QPointF(24, 40), 4, 4);
    p.drawEllipse(QPointF(24, 7), 2.5, 2.5);
    p.setPen(QPen(QColor(200, 60, 30), 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This one
    // runs from 100 to 260 degrees, bulging left; the next runs from -80 to 80, bulging right.
    p.drawArc(QRectF(1, 12, 10, 18), 100 * 16, 160 * 16);
    p.drawArc(QRectF(37, 12, 10, 18), -80 * 16, 160 * 16);
    return pm;
}

TfrmModificaScadenza::TfrmModificaScadenza(TfrmScadenze *lista, bool inModifica, QWidget *parent)
    : TDialogoModifica(parent), InModifica(inModifica), m_lista(lista)
{
    setObjectName(QStringLiteral("frmModificaScadenza"));
    setWindowTitle(QStringLiteral("Scadenza"));
    CollegaAiuto(this, kContestoAiutoScadenza);

    meDataScadenza = CreaEditData(this);
    meDataScadenza->setObjectName(QStringLiteral("meDataScadenza"));
    meDataScadenza->setMaximumWidth(100);
    DBDescrizione = new QPlainTextEdit(this);
    DBDescrizione->setObjectName(QStringLiteral("DBDescrizione"));
    // Tab moves on to the check boxes instead of inserting a tab character in the description.
    DBDescrizione->setTabChangesFocus(true);
    DBSegnala = new QCheckBox(QStringLiteral("Segnala all'apertura"), this);
    DBSegnala->setObjectName(QStringLiteral("DBSegnala"));
    DBRispettata = new QCheckBox(QStringLiteral("Scadenza rispettata"), this);
    DBRispettata->setObjectName(QStringLiteral("DBRispettata"));
    imApp = new QLabel(this);
    imApp->setObjectName(QStringLiteral("imApp"));
    // Both pictures are created now but just one is visible at a time; ImpostaControlli makes the
    // final choice when the window is first shown.
    imApp->setPixmap(ImmagineScadenza(false));
    imRing = new QLabel(this);
    imRing->setObjectName(QStringLiteral("imRing"));
    imRing->setPixmap(ImmagineScadenza(true));
    imRing->hide();
    btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    btConferma->setDefault(true);
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    // Without this, Annulla would become the default button on receiving focus, and Enter would
    // then cancel instead of confirming.
    btAnnulla->setAutoDefault(false);

    auto *griglia = new QGridLayout;
    griglia->addWidget(new QLabel(QStringLiteral("Data Scadenza"), this), 0, 0);
    griglia->addWidget(meDataScadenza, 0, 1, Qt::AlignLeft);
    auto *immagini = new QHBoxLayout;
    immagini->addWidget(imApp);
    immagini->addWidget(imRing);
    griglia->addLayout(immagini, 0, 2, 2, 1, Qt::AlignRight | Qt::AlignTop);
    griglia->addWidget(new QLabel(QStringLiteral("Descrizione"), this), 1, 0, 1, 2);
    griglia->addWidget(DBDescrizione, 2, 0, 1, 3);
    griglia->addWidget(DBSegnala, 3, 0, 1, 3);
    griglia->addWidget(DBRispettata, 4, 0, 1, 3);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(griglia, 1);
    layout->addLayout(pulsanti);
    resize(420, 300);

    connect(btConferma, &QPushButton::clicked, this, &TfrmModificaScadenza::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmModificaScadenza::btAnnullaClick);

    // The values: the window's current deadline, or a new one for the
    // current patient, not kept and to be warned about.
    if (InModifica && m_lista && m_lista->IndiceCorrente() >= 0) {
        // The index is remembered along with the copy, so the save goes to this row even if the
        // list's current row changes later.
        m_indice = m_lista->IndiceCorrente();
        m_valori = m_lista->Elenco().riga(m_indice);
    } else {
        m_valori.IDPaziente = IDPazienteCorrente();
        m_valori.Rispettata = false;
        m_valori.Segnala = true;
    }
    MostraDataInEdit(meDataScadenza, m_valori.Data);
    DBDescrizione->setPlainText(m_valori.Descrizione);
    DBSegnala->setChecked(m_valori.Segnala);
    DBRispettata->setChecked(m_valori.Rispettata);
    // A new deadline counts as a change until it is saved or abandoned.
    Modificato = !InModifica;
    // Connected after the fields are filled, because setPlainText and setChecked emit these
    // signals too and would mark an untouched deadline as modified. For the date, textEdited
    // reacts to the user's typing only.
    const auto modificato = [this] { Modificato = true; };
    connect(meDataScadenza, &QLineEdit::textEdited, this, modificato);
    connect(DBDescrizione, &QPlainTextEdit::textChanged, this, modificato);
    connect(DBSegnala, &QCheckBox::toggled, this, modificato);
    connect(DBRispettata, &QCheckBox::toggled, this, modificato);
}

void TfrmModificaScadenza::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Qt sends a show event every time the window reappears. Setting up again would find
    // AvvisoSonoro already cleared, swap the bell for the calendar, and move a window the user had
    // placed.
    if (m_impostato)
        return;
    m_impostato = true;
    ImpostaControlli();
    CentraFinestra(this);
}

void TfrmModificaScadenza::ImpostaControlli()
{
    // Opened by the deadline warning: the reminder rings once.
    const bool avviso = m_lista && m_lista->AvvisoSonoro;
    if (avviso)
        RiproduciSuono(QDir(CartellaMMLocali()).filePath(QLatin1String(kNomeFileCampanello)));
    imRing->setVisible(avviso);
    imApp->setVisible(!avviso);
    if (m_lista)
        m_lista->AvvisoSonoro = false;
}

bool TfrmModificaScadenza::ValidazioneGenerale()
{
    // Stays invalid unless the lambda receives a real date, so an empty field that passes the
    // first check is still caught by the second.
    QDate data;
    if (!ValidaEMemorizzaData(meDataScadenza, [&data](const QVariant &v) { data = v.toDate(); }))
        return false;
    // A deadline without a date is never warned about nor shown as next:
    // it would be a reminder that never reminds.
    if (!data.isValid()) {
        MessaggioDlg(QStringLiteral("Inserire la data della scadenza!"), mtWarning, mbOK, 0);
        meDataScadenza->setFocus();
        return false;
    }
    // Written only after both checks, so a refused date leaves the copy with its previous one.
    m_valori.Data = data;
    return true;
}

// The date is not collected here: ValidazioneGenerale must have put it in m_valori before a call
// with salva true. Without a list nothing is registered and Salvato stays as it was, though
// Modificato is cleared in either case.
void TfrmModificaScadenza::AggiornaDati(bool salva)
{
    if (salva && m_lista) {
        m_valori.Descrizione = DBDescrizione->toPlainText();
        m_valori.Segnala = DBSegnala->isChecked();
        m_valori.Rispettata = DBRispettata->isChecked();
        // Keeps the index the list returns, so that a further save uses the row just registered.
        m_indice = m_lista->RegistraScadenza(m_indice, m_valori);
        Salvato = true;
    }
    // Abandoning leaves the window's row as it was: the edits were only here.
    Modificato = false;
}

// On a failed validation nothing reaches the list and Modificato is left alone, so the edits still
// count as unsaved.
bool TfrmModificaScadenza::Salva()
{
    if (!ValidazioneGenerale())
        return false;
    AggiornaDati(true);
    return true;
}

void TfrmModificaScadenza::Scarta()
{
    AggiornaDati(false);
}

// A caller should look at Salvato, set by AggiornaDati, to learn whether the deadline was
// registered; on this path the dialog's result code does not say so.
void TfrmModificaScadenza::RispostaSi()
{
    // Saved all the same, but the window reports its closing as a cancel.
    Conferma(Rejected);
}
