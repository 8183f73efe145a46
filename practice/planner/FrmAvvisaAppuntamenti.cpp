/*
 * Shows the due reminders in a modal list and writes back what the user decides about them. The
 * periodic check reads the archive first and opens the window just when something is due; the
 * window then reads its own list. That list, m_avvisi, and the grid are filled together in the
 * same order, so a row number is also an index into the list. The write buttons take the current
 * reminder or the whole list, report a failure, then read the list and any open planner again.
 * Pointers into m_avvisi last no longer than the next Ricarica.
 */
#include "practice/planner/FrmAvvisaAppuntamenti.h"
#include "core/archivi/OsservatoreArchivio.h"
#include "core/archivi/DatiStile.h"
#include "core/configurazione/Cartelle.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "platform/Suono.h"
#include "practice/planner/AperturaPlanner.h"
#include "core/finestre/ElencoVuoto.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
constexpr int kContestoAiutoAvvisi = 27;
}

TfrmAvvisaAppuntamenti::TfrmAvvisaAppuntamenti(const QSqlDatabase &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmAvvisaAppuntamenti"));
    setWindowTitle(QStringLiteral("Avviso appuntamenti"));
    CollegaAiuto(this, kContestoAiutoAvvisi);
    // Postponed or deleted on another workstation meanwhile: the list says so.
    connect(&OsservatoreArchivio::istanza(), &OsservatoreArchivio::cambiato, this, [this] {
        // The signal can come while the window is not on screen. The list is then left as last
        // read, since showEvent does not read it again either.
        if (isVisible())
            Ricarica();
    });

    GridAvvisi = new QTableWidget(0, 2, this);
    MostraTestoElencoVuoto(GridAvvisi);
    GridAvvisi->setHorizontalHeaderLabels({QStringLiteral("Paziente"), QStringLiteral("Scadenza")});
    GridAvvisi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridAvvisi->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridAvvisi->setSelectionMode(QAbstractItemView::SingleSelection);
    GridAvvisi->verticalHeader()->hide();
    GridAvvisi->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    GridAvvisi->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    SBDel = new QPushButton(QStringLiteral("Elimina Avviso"));
    SBDel->setToolTip(QStringLiteral("Elimina il promemoria"));
    SBEdit = new QPushButton(QStringLiteral("Apri"));
    SBEdit->setToolTip(QStringLiteral("Apri l'appuntamento"));
    sbDelAll = new QPushButton(QStringLiteral("Elimina tutti gli avvisi"));
    sbDelAll->setToolTip(QStringLiteral("Elimina tutti i promemoria"));

    seAvvertiPrima = new QSpinBox;
    cbAvvertiMOG = new QComboBox;
    cbAvvertiMOG->addItems({QStringLiteral("Minuti"), QStringLiteral("Ore"), QStringLiteral("Giorni")});
    btnPosponi = new QPushButton(QStringLiteral("Posponi"));
    GridAvvisi->setObjectName(QStringLiteral("GridAvvisi"));
    SBDel->setObjectName(QStringLiteral("SBDel"));
    SBEdit->setObjectName(QStringLiteral("SBEdit"));
    sbDelAll->setObjectName(QStringLiteral("sbDelAll"));
    seAvvertiPrima->setObjectName(QStringLiteral("seAvvertiPrima"));
    cbAvvertiMOG->setObjectName(QStringLiteral("cbAvvertiMOG"));
    btnPosponi->setObjectName(QStringLiteral("btnPosponi"));

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(SBDel);
    pulsanti->addWidget(SBEdit);
    pulsanti->addWidget(sbDelAll);
    pulsanti->addStretch();

    auto *posponi = new QHBoxLayout;
    posponi->addWidget(new QLabel(QStringLiteral("Clicca su posponi per segnalare di nuovo l'appuntamento tra :")));
    posponi->addWidget(seAvvertiPrima);
    posponi->addWidget(cbAvvertiMOG);
    posponi->addWidget(btnPosponi);
    posponi->addStretch();

    // The buttons and boxes above were created without a parent. Adding their rows to the window's
    // own layout makes the window their parent, and so their owner.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pulsanti);
    layout->addWidget(GridAvvisi, 1);
    layout->addLayout(posponi);
    resize(560, 320);

    connect(cbAvvertiMOG, &QComboBox::currentIndexChanged, this, [this] { cbAvvertiMOGPropertiesChange(); });
    connect(btnPosponi, &QPushButton::clicked, this, [this] { btnPosponiClick(); });
    connect(SBDel, &QPushButton::clicked, this, [this] { SBDelClick(); });
    connect(sbDelAll, &QPushButton::clicked, this, [this] { sbDelAllClick(); });
    connect(SBEdit, &QPushButton::clicked, this, [this] { SBEditClick(); });
    connect(GridAvvisi, &QTableWidget::cellDoubleClicked, this, [this] { SBEditClick(); });

    // The combo took its first item before its signal was connected, so the handler has not run
    // yet. Without this call the spin box would keep QSpinBox's own range of 0 to 99.
    cbAvvertiMOGPropertiesChange();
    seAvvertiPrima->setValue(30);
    Ricarica();
}

void TfrmAvvisaAppuntamenti::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. It must neither ring again nor undo the amount the user has set.
    if (evento->spontaneous())
        return;
    // The unit goes back to minutes before the amount does. With hours left from an earlier
    // showing the range would be 1 to 23, and 30 would be cut to 23.
    cbAvvertiMOG->setCurrentIndex(0);
    cbAvvertiMOGPropertiesChange();
    seAvvertiPrima->setValue(30);
    // Once per showing, however many reminders are listed.
    RiproduciSuono(CartellaMMLocali() + QLatin1Char('/') + QLatin1String(kNomeFileCampanello));
}

void TfrmAvvisaAppuntamenti::Ricarica()
{
    // The current reminder is remembered by id, because its row can move. With ids 7, 9 and 12 and
    // the cursor on 9, losing 7 leaves 9 on row 0, and the cursor follows it. If 9 itself is gone,
    // riga stays 0 and the first row becomes current.
    const qint64 prima = avvisoCorrente() ? avvisoCorrente()->IDAppuntamento : 0;
    QString errore;
    if (!LeggiAvvisiDovuti(m_db, Adesso(), m_avvisi, &errore))
        mostraErrore(errore);
    // Done after a failed read too: the grid follows whatever m_avvisi now holds, so that rows and
    // list stay in step.
    GridAvvisi->setRowCount(int(m_avvisi.size()));
    int riga = 0;
    for (int r = 0; r < m_avvisi.size(); ++r) {
        GridAvvisi->setItem(r, 0, new QTableWidgetItem(m_avvisi.at(r).Titolo));
        GridAvvisi->setItem(r, 1, new QTableWidgetItem(m_avvisi.at(r).Scadenza));
        if (m_avvisi.at(r).IDAppuntamento == prima)
            riga = r;
    }
    if (!m_avvisi.isEmpty())
        GridAvvisi->setCurrentCell(riga, 0);
}

// The pointer leads into m_avvisi, which Ricarica refills: use it before any reload and do not
// keep it.
const AvvisoDovuto *TfrmAvvisaAppuntamenti::avvisoCorrente() const
{
    if (!GridAvvisi)
        return nullptr;
    // The row is checked against the list and not against the grid, because inside Ricarica the
    // list changes first. With no usable row the first reminder stands in for the current one.
    const int riga = GridAvvisi->currentRow();
    if (riga >= 0 && riga < m_avvisi.size())
        return &m_avvisi.at(riga);
    return m_avvisi.isEmpty() ? nullptr : &m_avvisi.first();
}

namespace {
// A free function, so that the periodic check can report an error before any window exists.
void erroreAppuntamenti(const QString &errore)
{
    MessaggioDlg(QStringLiteral("Errore durante l'accesso agli appuntamenti.\n") + errore, mtError, mbOK, 0);
}
} // namespace

void TfrmAvvisaAppuntamenti::mostraErrore(const QString &errore)
{
    erroreAppuntamenti(errore);
}

// Sets the amounts allowed for the chosen unit. Going from 30 minutes to hours gives 23, and going
// back to minutes keeps 23, since it lies between 5 and 59. From 1 day to minutes the amount
// becomes 5.
void TfrmAvvisaAppuntamenti::cbAvvertiMOGPropertiesChange()
{
    // QSpinBox brings a value outside the new range to the nearest limit.
    switch (cbAvvertiMOG->currentIndex()) {
    case 1:
        seAvvertiPrima->setRange(1, 23);
        break;
    case 2:
        seAvvertiPrima->setRange(1, 30);
        break;
    default:
        seAvvertiPrima->setRange(5, 59);
        break;
    }
}

void TfrmAvvisaAppuntamenti::btnPosponiClick()
{
    const AvvisoDovuto *avviso = avvisoCorrente();
    if (!avviso)
        return;
    QString errore;
    bool altrove = false;
    // The current time is passed as the base, not the appointment's start. The unit travels as the
    // combo's text, so the labels set in the constructor are part of the call and not just
    // decoration.
    const QDateTime quando = MomentoPosposto(Adesso(), seAvvertiPrima->value(), cbAvvertiMOG->currentText());
    if (!PosponiAvviso(m_db, *avviso, quando, &altrove, &errore))
        segnalaScritturaFallita(errore, altrove);
    dopoLaScrittura();
}

void TfrmAvvisaAppuntamenti::SBDelClick()
{
    const AvvisoDovuto *avviso = avvisoCorrente();
    if (!avviso) {
        MostraMessaggio(QStringLiteral("Nessuna promemoria selezionato"));
        return;
    }
    QString errore;
    bool altrove = false;
    // A list of one, so that clearing a single reminder goes through the same call as clearing
    // them all.
    if (!EliminaAvvisi(m_db, {*avviso}, &altrove, &errore))
        segnalaScritturaFallita(errore, altrove);
    dopoLaScrittura();
}

void TfrmAvvisaAppuntamenti::sbDelAllClick()
{
    if (m_avvisi.isEmpty()) {
        MostraMessaggio(QStringLiteral("Nessuna promemoria da eliminare"));
        return;
    }
    QString errore;
    bool altrove = false;
    // Covers the reminders as last read into the list. One that has fallen due since then is not
    // among them.
    if (!EliminaAvvisi(m_db, m_avvisi, &altrove, &errore))
        segnalaScritturaFallita(errore, altrove);
    dopoLaScrittura();
}

void TfrmAvvisaAppuntamenti::segnalaScritturaFallita(const QString &errore, bool altrove)
{
    // Another workstation's change is no fault of the archive: the message
    // names the appointment, and the list is read again below.
    if (altrove)
        MessaggioDlg(errore, mtWarning, mbOK, 0);
    else
        mostraErrore(errore);
}

// The write buttons come here after success and failure alike. An emptied list does not close the
// window.
void TfrmAvvisaAppuntamenti::dopoLaScrittura()
{
    Ricarica();
    // An open planner (the check also runs inside its modal loop) holds the
    // rows as it read them: it reads them again, so that its next move is
    // checked against what is stored now.
    RicaricaPlannerAperto();
}

void TfrmAvvisaAppuntamenti::SBEditClick()
{
    const AvvisoDovuto *avviso = avvisoCorrente();
    if (!avviso)
        return;
    RichiestaAppuntamento richiesta;
    // Just the id is taken from the reminder: a reload while the editor is open would leave avviso
    // pointing at a replaced list.
    richiesta.idAppuntamento = avviso->IDAppuntamento;
    // No planner of its own: a planner already on screen (the check also
    // runs inside its modal loop) must stay the only one, and is reloaded.
    ApriEditorAppuntamento(richiesta, this);
    RicaricaPlannerAperto();
    Ricarica();
}

void ControllaPromemoriaAppuntamenti(QWidget *genitore)
{
    if (!frmDatiStile || EditorAppuntamentoAperto())
        return;
    const QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    // With the archive closed the check ends quietly, where a failed read would put up an error
    // message.
    if (!db.isOpen())
        return;
    QList<AvvisoDovuto> avvisi;
    QString errore;
    if (!LeggiAvvisiDovuti(db, Adesso(), avvisi, &errore)) {
        // The main window's timer waits while the message is on screen.
        erroreAppuntamenti(errore);
        return;
    }
    // This first reading just decides whether to open the window. The constructor reads again, so
    // its list may differ if another workstation wrote in between.
    if (avvisi.isEmpty())
        return;
    TfrmAvvisaAppuntamenti finestra(db, genitore);
    finestra.exec();
}
