/*
 * Runs the appointment book window: toolbar, calendar and resource list change one settings value,
 * m_imp, and applicaVista turns it into the view's parameters and rereads the rows. Gestures in
 * the view come back as signals, go on to the editor or to Appuntamenti, and end in ricarica, so
 * the view shows what the archive returns. m_pronto mutes the list and calendar handlers while
 * code fills those widgets. The constructor reads the ini before filling the list, because the
 * ticks come from its mask; closing through done writes the view state back.
 */
#include "practice/planner/FrmPlanner.h"
#include "core/archivi/OsservatoreArchivio.h"
#include "core/archivi/DatiStile.h"
#include "core/stampa/ReportDatiStile.h"
#include "core/stampa/ReportWriter.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "practice/planner/AperturaPlanner.h"
#include "practice/planner/Appuntamenti.h"
#include "practice/planner/FrmPlannerCerca.h"
#include "practice/planner/FrmPlannerSettings.h"
#include "practice/planner/StampaPlanner.h"
#include "practice/planner/VistaPlanner.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Not an owner: the constructor sets it near its end and the destructor clears it, so a window
// still being filled is not offered to callers.
TfrmPlanner *gAperto = nullptr;

void mostraErrore(const QString &messaggio, const QString &causa)
{
    MessaggioDlg(causa.isEmpty() ? messaggio : messaggio + QLatin1Char('\n') + causa, mtError, mbOK, 0);
}

// 7 gives the week text and 1 the singular; 3, for example, gives "Visualizza 3 giorni".
QString testoGiorni(int giorni)
{
    if (giorni == 7)
        return QStringLiteral("Visualizza settimana");
    return giorni == 1 ? QStringLiteral("Visualizza 1 giorno") : QStringLiteral("Visualizza %1 giorni").arg(giorni);
}
} // namespace

TfrmPlanner *TfrmPlanner::aperto()
{
    return gAperto;
}

// Asked for at each use instead of being kept in a member. Without frmDatiStile the result is a
// default QSqlDatabase, which is not a valid connection.
QSqlDatabase TfrmPlanner::db() const
{
    return frmDatiStile ? frmDatiStile->cnCartellaClinica() : QSqlDatabase();
}

TfrmPlanner::TfrmPlanner(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Gestione Appuntamenti"));
    setObjectName(QStringLiteral("frmPlanner"));
    CollegaAiuto(this, kContestoAiuto);
    connect(&OsservatoreArchivio::istanza(), &OsservatoreArchivio::cambiato, this, &TfrmPlanner::ricaricaDaAltrove);
    // Without a screen the dialog keeps its default size. On a free area of 1920 by 1040 it
    // becomes 1824 by 936.
    if (const QScreen *schermo = screen()) {
        const QRect area = schermo->availableGeometry();
        resize(qRound(area.width() * 0.95), qRound(area.height() * 0.9));
    }

    auto *barra = new QToolBar(this);
    barra->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *indietro = barra->addAction(QStringLiteral("<"));
    indietro->setToolTip(QStringLiteral("Periodo precedente"));
    connect(indietro, &QAction::triggered, this, [this] { spostaPeriodo(-1); });
    auto *avanti = barra->addAction(QStringLiteral(">"));
    avanti->setToolTip(QStringLiteral("Periodo successivo"));
    connect(avanti, &QAction::triggered, this, [this] { spostaPeriodo(1); });
    barra->addSeparator();
    m_gruppoGiorni = new QActionGroup(this);
    // Exclusive, so checking one day count unchecks the previous one, also when code does it
    // through setChecked.
    m_gruppoGiorni->setExclusive(true);
    for (int giorni = 1; giorni <= 7; ++giorni) {
        QAction *a = barra->addAction(giorni == 7 ? QStringLiteral("Settimana") : QString::number(giorni));
        a->setObjectName(QStringLiteral("lbGiorno%1").arg(giorni));
        a->setToolTip(testoGiorni(giorni));
        a->setCheckable(true);
        // azioneGiorni finds the action again by this number.
        a->setData(giorni);
        m_gruppoGiorni->addAction(a);
        connect(a, &QAction::triggered, this, [this, giorni] { impostaGiorni(giorni); });
    }
    barra->addSeparator();
    m_elimina = barra->addAction(QStringLiteral("Elimina"));
    m_elimina->setObjectName(QStringLiteral("dxBarLargeButtonCanc"));
    m_elimina->setToolTip(QStringLiteral("Elimina Appuntamento"));
    // Nothing is selected at the start; selezioneCambiata turns it on and off from here on.
    m_elimina->setEnabled(false);
    connect(m_elimina, &QAction::triggered, this, &TfrmPlanner::Elimina);
    QAction *cerca = barra->addAction(QStringLiteral("Cerca"));
    cerca->setObjectName(QStringLiteral("lbFind"));
    connect(cerca, &QAction::triggered, this, &TfrmPlanner::Cerca);
    QAction *stampa = barra->addAction(QStringLiteral("Stampa"));
    stampa->setObjectName(QStringLiteral("lbStampa"));
    connect(stampa, &QAction::triggered, this, &TfrmPlanner::Stampa);
    QAction *impostazioni = barra->addAction(QStringLiteral("Impostazioni"));
    impostazioni->setObjectName(QStringLiteral("lbImpostazioni"));
    connect(impostazioni, &QAction::triggered, this, &TfrmPlanner::Impostazioni);

    m_vista = new VistaPlanner(this);
    m_calendario = new QCalendarWidget(this);
    m_calendario->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    m_calendario->setFirstDayOfWeek(Qt::Monday);
    m_calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_risorse = new QListWidget(this);
    m_risorse->setObjectName(QStringLiteral("cbVisRisorse"));
    auto *etichetta = new QLabel(QStringLiteral("Risorse visualizzate"), this);

    auto *destra = new QVBoxLayout;
    destra->addWidget(m_calendario);
    destra->addWidget(etichetta);
    destra->addWidget(m_risorse, 1);
    auto *corpo = new QHBoxLayout;
    corpo->addWidget(m_vista, 1);
    corpo->addLayout(destra);
    auto *tutto = new QVBoxLayout(this);
    tutto->setContentsMargins(4, 4, 4, 4);
    tutto->addWidget(barra);
    tutto->addLayout(corpo, 1);

    connect(m_vista, &VistaPlanner::selezioneCambiata, this, [this] { m_elimina->setEnabled(m_vista->selezionato() != 0); });
    connect(m_vista, &VistaPlanner::nuovoAppuntamento, this, &TfrmPlanner::nuovoAppuntamento);
    connect(m_vista, &VistaPlanner::apriAppuntamento, this, &TfrmPlanner::apriAppuntamento);
    connect(m_vista, &VistaPlanner::spostaAppuntamento, this, &TfrmPlanner::spostaAppuntamento);
    connect(m_calendario, &QCalendarWidget::clicked, this, [this](const QDate &giorno) {
        if (m_pronto)
            impostaPrimoGiorno(giorno);
    });
    // itemChanged fires for changes made by code as well as by the user, which is why
    // risorsaCambiata tests m_pronto first.
    connect(m_risorse, &QListWidget::itemChanged, this, &TfrmPlanner::risorsaCambiata);

    // The first opening of an archive gets its first resource.
    Appuntamenti archivio(db());
    QString errore;
    if (!archivio.assicuraRisorsa(&errore))
        mostraErrore(QStringLiteral("Impossibile creare la risorsa predefinita."), errore);
    m_percorsoIni = ImpostazioniPlanner::percorso();
    // The next steps depend on this order: the mask must be known before the list is ticked, and
    // the first day settled before ImpostaPlanner reads the rows.
    m_imp = ImpostazioniPlanner::leggi(m_percorsoIni, Oggi());
    CaricaListaRisorse();
    ReimpostaStato();
    ImpostaPlanner();
    m_pronto = true;

    m_timerFlash = new QTimer(this);
    // Calls lampeggia twice a second until done stops the timer.
    m_timerFlash->setInterval(500);
    connect(m_timerFlash, &QTimer::timeout, m_vista, &VistaPlanner::lampeggia);
    m_timerFlash->start();

    gAperto = this;
    // The callback captures this window, so it must be taken back before the window goes; the
    // destructor does that.
    ImpostaRicaricaPlannerAperto([this] { ricarica(); });
}

TfrmPlanner::~TfrmPlanner()
{
    // If another window has registered itself since, its pointer and callback must stay in place.
    if (gAperto == this) {
        gAperto = nullptr;
        ImpostaRicaricaPlannerAperto({});
    }
}

// Gives nullptr for a count without a button, so callers test the result before checking it.
QAction *TfrmPlanner::azioneGiorni(int giorni) const
{
    for (QAction *a : m_gruppoGiorni->actions())
        if (a->data().toInt() == giorni)
            return a;
    return nullptr;
}

// Rebuilds m_tutte and the visible list together, row for row. The mask bits and vaiAAppuntamento
// rely on both having the same index for a resource.
void TfrmPlanner::CaricaListaRisorse()
{
    // Put back at the end instead of set to true: the constructor calls this while the window is
    // not ready yet, Impostazioni when it is.
    const bool pronto = m_pronto;
    m_pronto = false;
    QString errore;
    const QList<RisorsaAppuntamenti> righe = Appuntamenti(db()).risorse(&errore);
    if (!errore.isEmpty())
        mostraErrore(QStringLiteral("Impossibile leggere le risorse."), errore);
    m_tutte.clear();
    m_risorse->clear();
    for (int i = 0; i < righe.size(); ++i) {
        m_tutte << RisorsaPlanner{righe.at(i).idRisorsa, righe.at(i).nome};
        auto *item = new QListWidgetItem(righe.at(i).nome, m_risorse);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setData(Qt::UserRole, righe.at(i).idRisorsa);
        // Row i uses bit i modulo 32: a mask of 5 ticks rows 0 and 2, and row 33 shares bit 1 with
        // row 1.
        item->setCheckState(m_imp.risorseAttive & (1u << (i % 32)) ? Qt::Checked : Qt::Unchecked);
    }
    m_pronto = pronto;
}

// Derives the shown resources from the mask, in table order. An empty mask becomes 1, which stands
// for the first resource; a mask of 6 picks the second and the third.
void TfrmPlanner::AggiornaRisorse()
{
    if (m_imp.risorseAttive == 0)
        m_imp.risorseAttive = 1;
    m_mostrate.clear();
    for (int i = 0; i < m_tutte.size(); ++i)
        if (m_imp.risorseAttive & (1u << (i % 32)))
            m_mostrate << m_tutte.at(i);
}

void TfrmPlanner::risorsaCambiata(QListWidgetItem *item)
{
    if (!m_pronto)
        return;
    const int i = m_risorse->row(item);
    const quint32 bit = 1u << (i % 32);
    // Worked out on a copy, so a refused change leaves m_imp as it was.
    quint32 maschera = m_imp.risorseAttive;
    if (item->checkState() == Qt::Checked)
        maschera |= bit;
    else
        maschera &= ~bit;
    // The last ticked resource stays ticked: a planner of no columns shows
    // nothing to book into. The mask as ticked is what counts here, since
    // the bits of rows beyond the 32nd fold onto earlier ones.
    bool qualcuna = false;
    for (int k = 0; k < m_risorse->count(); ++k)
        qualcuna = qualcuna || (k == i ? item->checkState() == Qt::Checked : m_risorse->item(k)->checkState() == Qt::Checked);
    if (!qualcuna || maschera == 0) {
        // Putting the tick back raises itemChanged again; with m_pronto false that nested call
        // returns at once. With a mask of 4, unticking row 2 would give 0, so the tick returns.
        m_pronto = false;
        item->setCheckState(Qt::Checked);
        m_pronto = true;
        return;
    }
    m_imp.risorseAttive = maschera;
    applicaVista();
}

void TfrmPlanner::ReimpostaStato()
{
    // The first day of the ini stays when today is among the shown days;
    // otherwise the planner opens on today.
    const QDate oggi = Oggi();
    // With a first day of 10 March and 5 days shown, 14 March still keeps it, while 15 March or 9
    // March moves the planner to today.
    if (oggi < m_imp.primoGiorno || oggi > m_imp.primoGiorno.addDays(m_imp.numeroGiorni - 1))
        m_imp.primoGiorno = oggi;
    // setChecked does not emit triggered, so this marks the button without running impostaGiorni.
    if (QAction *a = azioneGiorni(m_imp.numeroGiorni))
        a->setChecked(true);
    sincronizzaCalendario();
}

void TfrmPlanner::ImpostaPlanner()
{
    AggiornaRisorse();
    applicaVista();
}

// The one path from m_imp to the view: whatever changes the settings calls this afterwards. The
// parameters go in first, then the rows that belong to them.
void TfrmPlanner::applicaVista()
{
    AggiornaRisorse();
    ParametriPlanner p;
    p.primoGiorno = m_imp.primoGiorno;
    p.numeroGiorni = m_imp.numeroGiorni;
    p.risorse = m_mostrate;
    p.raggruppaPerGiorno = m_imp.raggruppaPerGiorno;
    p.inizio = m_imp.inizio;
    p.fine = m_imp.fine;
    p.minutiSlot = m_imp.minutiIntervallo();
    // The array counts days from 0 and giornoInattivo from 1, so element 0 holds day 1 and element
    // 6 day 7.
    for (int g = 0; g < 7; ++g)
        p.giorniInattivi[g] = m_imp.giornoInattivo(g + 1);
    p.barraCompletamento = m_imp.barraCompletamento;
    m_vista->impostaParametri(p);
    ricarica();
}

// Reads by the first day, day count and m_mostrate as they stand, so after a change of the mask
// AggiornaRisorse has to run first.
void TfrmPlanner::ricarica()
{
    QList<int> id;
    for (const RisorsaPlanner &r : std::as_const(m_mostrate))
        id << r.idRisorsa;
    // From midnight of the first day to midnight after the last: 10 March with 7 days gives 10
    // March 00:00 to 17 March 00:00.
    const QDateTime da(m_imp.primoGiorno, QTime(0, 0));
    const QDateTime a(m_imp.primoGiorno.addDays(m_imp.numeroGiorni), QTime(0, 0));
    QString errore;
    const QList<AppuntamentoPlanner> letti = Appuntamenti(db()).nelPeriodo(da, a, id, &errore);
    if (!errore.isEmpty())
        mostraErrore(QStringLiteral("Impossibile leggere gli appuntamenti."), errore);
    // Runs after a failed read too, so the view then takes whatever the query returned.
    m_vista->impostaAppuntamenti(letti);
}

void TfrmPlanner::ricaricaDaAltrove()
{
    // A change reported while the window is hidden or still being filled is dropped, not queued.
    if (!isVisible() || !m_pronto)
        return;
    // Replacing the rows now would pull the dragged item away from the user. It tries again each
    // second until the drag is over; the timer is bound to this window and does nothing once it is
    // destroyed.
    if (m_vista->inTrascinamento()) {
        QTimer::singleShot(1000, this, &TfrmPlanner::ricaricaDaAltrove);
        return;
    }
    ricarica();
}

void TfrmPlanner::sincronizzaCalendario()
{
    const bool pronto = m_pronto;
    m_pronto = false;
    m_calendario->setSelectedDate(m_imp.primoGiorno);
    m_pronto = pronto;
}

// Keeps the first day and changes only how many days follow it; a count outside 1 to 7 is ignored.
void TfrmPlanner::impostaGiorni(int giorni)
{
    if (giorni < 1 || giorni > 7)
        return;
    m_imp.numeroGiorni = giorni;
    if (QAction *a = azioneGiorni(giorni))
        a->setChecked(true);
    applicaVista();
}

// An invalid date is ignored, so m_imp keeps its last usable first day. The calendar follows
// before the view is read again.
void TfrmPlanner::impostaPrimoGiorno(const QDate &giorno)
{
    if (!giorno.isValid())
        return;
    m_imp.primoGiorno = giorno;
    sincronizzaCalendario();
    applicaVista();
}

// Moves by a whole shown period: from 10 March with 7 days, -1 leads to 3 March and +1 to 17
// March.
void TfrmPlanner::spostaPeriodo(int verso)
{
    impostaPrimoGiorno(m_imp.primoGiorno.addDays(verso * m_imp.numeroGiorni));
}

void TfrmPlanner::vaiAAppuntamento(qint64 idAppuntamento)
{
    // ApriFinestraPlanner passes 0 by default, so calling up a planner already open only refreshes
    // it.
    if (idAppuntamento <= 0)
        return ricarica();
    QString errore;
    const auto a = Appuntamenti(db()).leggi(idAppuntamento, &errore);
    // No row and no error text means the appointment was not found; the planner is refreshed
    // without a message.
    if (!a) {
        if (!errore.isEmpty())
            mostraErrore(QStringLiteral("Impossibile leggere l'appuntamento."), errore);
        return ricarica();
    }
    // The resource is found by its id: two resources may share a name.
    for (int i = 0; i < m_tutte.size(); ++i)
        if (m_tutte.at(i).idRisorsa == a->idRisorsa) {
            // Adds the bit and leaves the others: a mask of 1 with the resource in row 2 becomes
            // 5.
            m_imp.risorseAttive |= 1u << (i % 32);
            // The mask is already updated, so the tick must not go through risorsaCambiata, which
            // would read the rows for the old day first.
            m_pronto = false;
            m_risorse->item(i)->setCheckState(Qt::Checked);
            m_pronto = true;
            break;
        }
    m_imp.primoGiorno = a->inizio.date();
    sincronizzaCalendario();
    applicaVista();
    // Comes last, because applicaVista has just replaced the rows in the view.
    m_vista->selezionaAppuntamento(idAppuntamento);
}

void TfrmPlanner::nuovoAppuntamento(const QDateTime &inizio, const QDateTime &fine, int idRisorsa)
{
    RichiestaAppuntamento r;
    r.idRisorsa = idRisorsa;
    r.inizio = inizio;
    r.fine = fine;
    // Stays 0 unless the editor fills it in; the selection below needs both a save and an id.
    qint64 id = 0;
    // Read again whether saved or not: what the planner holds of each row is
    // what its moves are checked against.
    const bool salvato = ApriEditorAppuntamento(r, this, &id);
    ricarica();
    if (salvato && id)
        m_vista->selezionaAppuntamento(id);
}

void TfrmPlanner::apriAppuntamento(qint64 idAppuntamento)
{
    RichiestaAppuntamento r;
    r.idAppuntamento = idAppuntamento;
    ApriEditorAppuntamento(r, this);
    ricarica();
}

// Hands over the row as the view holds it together with its destination. When altrove is set, the
// text in errore is shown alone as a warning; other failures get the general error message with
// errore as the cause.
void TfrmPlanner::spostaAppuntamento(const AppuntamentoPlanner &a, const DestinazionePlanner &dove)
{
    QString errore;
    bool altrove = false;
    if (!Appuntamenti(db()).sposta(a, dove, &errore, &altrove)) {
        if (altrove)
            MessaggioDlg(errore, mtWarning, mbOK, 0);
        else
            mostraErrore(QStringLiteral("Impossibile spostare l'appuntamento."), errore);
    }
    // Either way the planner shows the rows as they are now.
    ricarica();
}

void TfrmPlanner::Elimina()
{
    const qint64 id = m_vista->selezionato();
    if (!id)
        return;
    if (MessaggioDlg(QStringLiteral("Vuoi eliminare l'appuntamento selezionato ?"), mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    // Looked up after the question, since the rows may have been reread while it was open. If the
    // appointment is no longer in the view, nothing is deleted and the view is just refreshed.
    const AppuntamentoPlanner *mostrato = nullptr;
    for (const AppuntamentoPlanner &a : m_vista->appuntamenti())
        if (a.idAppuntamento == id)
            mostrato = &a;
    if (mostrato) {
        QString errore;
        bool altrove = false;
        if (!Appuntamenti(db()).elimina(*mostrato, &errore, &altrove)) {
            if (altrove)
                MessaggioDlg(errore, mtWarning, mbOK, 0);
            else
                mostraErrore(QStringLiteral("Impossibile eliminare l'appuntamento."), errore);
        }
    }
    ricarica();
}

void TfrmPlanner::Cerca()
{
    TfrmPlannerCerca cerca(db(), this);
    // Leaving the search without a choice changes neither the day nor the selection.
    if (cerca.exec() == QDialog::Accepted && cerca.scelto() > 0)
        vaiAAppuntamento(cerca.scelto());
}

void TfrmPlanner::Impostazioni()
{
    {
        // The block ends the settings window before its file is read again. The result of exec is
        // not looked at: the file is reread however the window was closed.
        TfrmPlannerSettings impostazioni(db(), m_percorsoIni, this);
        impostazioni.exec();
    }
    // The view state stays the planner's own; the rest comes from the file
    // the settings window may have written.
    const ImpostazioniPlanner letto = ImpostazioniPlanner::leggi(m_percorsoIni, Oggi());
    ImpostazioniPlanner imp = letto;
    imp.numeroGiorni = m_imp.numeroGiorni;
    imp.risorseAttive = m_imp.risorseAttive;
    imp.primoGiorno = m_imp.primoGiorno;
    m_imp = imp;
    // The window also had the database, so the resources are read again. m_imp has to be in place
    // by now, as the ticks come from its mask.
    CaricaListaRisorse();
    ImpostaPlanner();
}

// Draws from the view's own parameters and rows, without a new read, so the paper matches the
// screen.
void TfrmPlanner::disegnaStampa(TReportWriter &w) const
{
    DisegnaStampaPlanner(w, m_vista->parametri(), m_vista->appuntamenti());
}

void TfrmPlanner::Stampa()
{
    TReportWriter w;
    disegnaStampa(w);
    AnteprimaReport(w);
}

// Reports a failure itself; done ignores the result, so a file that cannot be written does not
// keep the window open.
bool TfrmPlanner::SalvaStato()
{
    QString errore;
    if (m_imp.scriviStato(m_percorsoIni, &errore))
        return true;
    mostraErrore(QStringLiteral("Impossibile salvare le impostazioni del planner."), errore);
    return false;
}

// Accepting and rejecting a QDialog both pass through here, which makes it the place to save.
// m_statoSalvato limits the save, and its possible error message, to one time.
void TfrmPlanner::done(int risultato)
{
    if (!m_statoSalvato) {
        m_statoSalvato = true;
        m_timerFlash->stop();
        SalvaStato();
    }
    QDialog::done(risultato);
}

void ApriFinestraPlanner(qint64 idAppuntamento, QWidget *genitore)
{
    // A planner already open is reused and brought to the front; the call then returns at once,
    // without waiting for it to close.
    if (TfrmPlanner *aperto = TfrmPlanner::aperto()) {
        aperto->vaiAAppuntamento(idAppuntamento);
        aperto->raise();
        aperto->activateWindow();
        return;
    }
    // Lives on the stack for as long as exec runs; its destructor then clears gAperto, so the next
    // call builds a new window.
    TfrmPlanner planner(genitore ? genitore : QApplication::activeWindow());
    // Done before exec, so the window appears with the appointment already selected.
    if (idAppuntamento > 0)
        planner.vaiAAppuntamento(idAppuntamento);
    planner.exec();
}
