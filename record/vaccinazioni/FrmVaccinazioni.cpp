/*
 * Lists one patient's vaccinations in a grid and opens the chosen one in a modal window. The
 * constructor fixes the patient, adds the rows he lacks and fills the grid from the archive.
 * m_vaccinazioni and the grid share their row index, so the current row leads to the id that the
 * other methods work on. After the modal window closes, the list is read again and the same
 * vaccination selected. Modificato gathers changes while the list is open, and closeEvent uses it
 * to decide whether the diary is rewritten.
 */
#include "record/vaccinazioni/FrmVaccinazioni.h"
#include "core/archivi/ArchivioCartella.h"
#include "record/vaccinazioni/FrmModificaVaccinazione.h"
#include "core/archivi/DatiStile.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/finestre/Larghezze.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "core/finestre/ElencoVuoto.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kContestoAiutoVaccinazioni = 56;

} // namespace

TfrmVaccinazioni::TfrmVaccinazioni(QWidget *parent) : QWidget(parent)
{
    setObjectName(QLatin1String(kFrmVaccinazioni));
    setWindowTitle(QStringLiteral("Vaccinazioni"));
    CollegaAiuto(this, kContestoAiutoVaccinazioni);

    grVaccinazioni = new QTableWidget(0, 5, this);
    MostraTestoElencoVuoto(grVaccinazioni);
    grVaccinazioni->setObjectName(QStringLiteral("grVaccinazioni"));
    grVaccinazioni->setHorizontalHeaderLabels({QStringLiteral("Vaccinazione"), QStringLiteral("Stato"),
                                               QStringLiteral("Data"), QStringLiteral("Età"), QStringLiteral("Obb.")});
    grVaccinazioni->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grVaccinazioni->setSelectionBehavior(QAbstractItemView::SelectRows);
    grVaccinazioni->setSelectionMode(QAbstractItemView::SingleSelection);
    grVaccinazioni->verticalHeader()->setVisible(false);
    // The last column takes the room that is left, so widths are set below for columns 0 to 3
    // alone.
    grVaccinazioni->horizontalHeader()->setStretchLastSection(true);
    // Room for a date and an age such as "29 anni e 6 mesi" without cutting.
    for (const auto &[colonna, larghezza] : {std::pair{0, 210}, {1, 110}, {2, 85}, {3, 130}})
        grVaccinazioni->setColumnWidth(colonna, larghezza);
    // The rows' colours say the state; a selected row is read in white.
    QPalette tavolozza = grVaccinazioni->palette();
    tavolozza.setColor(QPalette::HighlightedText, Qt::white);
    grVaccinazioni->setPalette(tavolozza);

    SBApri = new QPushButton(QStringLiteral("Apri"), this);
    SBApri->setObjectName(QStringLiteral("SBApri"));
    btChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    btChiudi->setObjectName(QStringLiteral("btChiudi"));
    connect(SBApri, &QPushButton::clicked, this, &TfrmVaccinazioni::SBApriClick);
    connect(grVaccinazioni, &QTableWidget::cellDoubleClicked, this, [this] { SBApriClick(); });
    // Inside the MDI area the frame is closed and closes this widget in turn, so closeEvent runs
    // on both paths.
    connect(btChiudi, &QPushButton::clicked, this, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });

    auto *comandi = new QVBoxLayout;
    comandi->addWidget(SBApri);
    comandi->addStretch();
    comandi->addWidget(btChiudi);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(grVaccinazioni, 1);
    layout->addLayout(comandi);
    resize(680, 320);

    // A patient opened here for the first time gets a row for every
    // vaccine of the catalogue.
    m_idPaziente = IDPazienteCorrente();
    int aggiunte = 0;
    QString errore;
    if (!CreaVaccinazioniMancanti(ArchivioCartella(), m_idPaziente, &aggiunte, &errore))
        MessaggioDlg(QStringLiteral("Impossibile aggiungere le vaccinazioni del paziente:\n") + errore, mtError, mbOK,
                     0);
    // New rows count as a change even if no vaccination is opened afterwards.
    if (aggiunte > 0)
        Modificato = true;
    ImpostaControlli();
}

void TfrmVaccinazioni::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    // Centred at the first show alone: shown again, the window stays where the user moved it.
    if (!m_centrata) {
        m_centrata = true;
        CentraFinestra(this);
    }
}

void TfrmVaccinazioni::ImpostaControlli()
{
    // 0 is the id of no row, so the selection falls on the first one.
    riempiGriglia(0);
}

void TfrmVaccinazioni::riempiGriglia(qint64 daSelezionare)
{
    QString errore;
    // After a failed read the list is emptied, which leaves a grid without rows instead of the
    // previous ones.
    if (!LeggiVaccinazioni(ArchivioCartella(), m_idPaziente, m_vaccinazioni, &errore)) {
        m_vaccinazioni.clear();
        MessaggioDlg(QStringLiteral("Impossibile leggere le vaccinazioni del paziente:\n") + errore, mtError, mbOK, 0);
    }
    // Without the patient's data the date is invalid, EtaStr returns an empty text and the age
    // column stays blank.
    const QDate nascita = frmDatiStile
        ? LeggiDataSql(frmDatiStile->Anagrafica().value(QStringLiteral("data_nascita")))
        : QDate();
    grVaccinazioni->setRowCount(int(m_vaccinazioni.size()));
    for (int r = 0; r < m_vaccinazioni.size(); ++r) {
        const Vaccinazione &v = m_vaccinazioni.at(r);
        // The texts follow the order of Colonna. The fifth is empty because that column shows a
        // check mark instead.
        const QStringList testi = {v.VaccinoStr, StatoStr(v.Stato), FormattaData(v.DataEffettuata),
                                   EtaStr(nascita, v.DataEffettuata), QString()};
        const QColor colore = ColoreVaccinazione(v.Stato, v.Obbligatorio);
        for (int c = 0; c < testi.size(); ++c) {
            auto *cella = new QTableWidgetItem(testi.at(c));
            cella->setForeground(colore);
            grVaccinazioni->setItem(r, c, cella);
        }
        QTableWidgetItem *obbligatorio = grVaccinazioni->item(r, colObbligatorio);
        obbligatorio->setCheckState(v.Obbligatorio ? Qt::Checked : Qt::Unchecked);
        // NoEditTriggers does not stop a click from toggling a check box; removing this flag does.
        obbligatorio->setFlags(obbligatorio->flags() & ~Qt::ItemIsUserCheckable);
        grVaccinazioni->item(r, colVaccinazione)->setData(Qt::UserRole, v.IDVaccinazione);
    }
    AdattaColonne(grVaccinazioni);
    // When the wanted row is absent the first becomes current; with an empty list there is no
    // current row.
    if (!SelezionaVaccinazione(daSelezionare) && !m_vaccinazioni.isEmpty())
        grVaccinazioni->setCurrentCell(0, colVaccinazione);
}

qint64 TfrmVaccinazioni::IDVaccinazioneCorrente() const
{
    // currentRow is -1 when no cell is current; the caller then gets 0, which is no vaccination's
    // id.
    const int r = grVaccinazioni->currentRow();
    if (r < 0 || r >= m_vaccinazioni.size())
        return 0;
    return m_vaccinazioni.at(r).IDVaccinazione;
}

bool TfrmVaccinazioni::SelezionaVaccinazione(qint64 idVaccinazione)
{
    // Covers the 0 that IDSomm2IDVacc returns for a dose it cannot find; the current row is left
    // as it was.
    if (idVaccinazione <= 0)
        return false;
    for (int r = 0; r < m_vaccinazioni.size(); ++r)
        if (m_vaccinazioni.at(r).IDVaccinazione == idVaccinazione) {
            grVaccinazioni->setCurrentCell(r, colVaccinazione);
            grVaccinazioni->scrollToItem(grVaccinazioni->item(r, colVaccinazione));
            return true;
        }
    return false;
}

qint64 TfrmVaccinazioni::IDSomm2IDVacc(qint64 idSomministrazione) const
{
    // The :: is required: without it the name would resolve to this member, which takes one
    // argument.
    return ::IDSomm2IDVacc(ArchivioCartella(), idSomministrazione);
}

void TfrmVaccinazioni::ApriSomministrazione(qint64 idSomministrazione)
{
    // A dose of another patient, or one gone meanwhile, opens nothing.
    if (!SelezionaVaccinazione(IDSomm2IDVacc(idSomministrazione)))
        return;
    // The selection made just above is what apriVaccinazione reads to know which vaccination to
    // open.
    apriVaccinazione(idSomministrazione);
}

void TfrmVaccinazioni::SBApriClick()
{
    // The rows come from the catalogue: an empty list has nothing to open.
    if (IDVaccinazioneCorrente() <= 0)
        return;
    apriVaccinazione(0);
}

void TfrmVaccinazioni::apriVaccinazione(qint64 idSomministrazione)
{
    // Kept before the window opens, since riempiGriglia replaces the rows and needs the id to find
    // the same one again.
    const qint64 id = IDVaccinazioneCorrente();
    TfrmModificaVaccinazione finestra(ArchivioCartella(), id, this);
    if (!finestra.Pronta()) {
        // The window has already told the user why; the list is read again because the row may
        // have changed or gone.
        riempiGriglia(id);
        return;
    }
    // The dose and its page are set before exec, which does not return until the window closes.
    if (idSomministrazione > 0) {
        finestra.SomministrazioneIniziale = idSomministrazione;
        finestra.pcPagine->setCurrentWidget(finestra.tsSomministrazioni);
    }
    finestra.exec();
    // A confirmation earlier in this session still needs the diary, even
    // when this window was cancelled.
    Modificato = Modificato || finestra.Confermato;
    riempiGriglia(id);
}

void TfrmVaccinazioni::closeEvent(QCloseEvent *evento)
{
    // The diary writes the current patient's rows: the windows close
    // before the patient changes, and if one did not, another patient's
    // diary is left alone.
    if (Modificato && m_idPaziente == IDPazienteCorrente()) {
        // Cleared before writing, so a second close without new changes does not write the diary
        // again.
        Modificato = false;
        QString errore;
        // The doses are committed already: the diary is written after them,
        // in a transaction of its own.
        if (!AggiornaDiarioVaccinazioni(ArchivioCartella(), m_idPaziente, &errore))
            MessaggioDlg(QStringLiteral("Impossibile aggiornare il diario clinico:\n") + errore, mtError, mbOK, 0);
    }
    // The event is passed on even after a diary error: the message does not keep the window open.
    QWidget::closeEvent(evento);
}
