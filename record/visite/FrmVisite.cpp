/*
 * Shows the current patient's visits in a read-only grid, from which the user adds, opens or
 * deletes one or opens a chart. Every change ends in riempiGriglia, which reads the list again
 * into m_visite and rebuilds the rows in the same order, so a row number is also an index into
 * m_visite. The visit's ID travels in the date cell; the selection and the editor work from it.
 * Closing the window goes through closeEvent, which updates the patient's visit data first.
 */
#include "record/visite/FrmVisite.h"
#include "core/archivi/ArchivioCartella.h"
#include "record/visite/AperturaVisite.h"
#include "record/visite/FrmModificaVisita.h"
#include "record/visite/Visite.h"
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
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kContestoAiutoVisite = 57;

// A NULL measurement gives an empty cell, since converting it directly would show "0" as if it had
// been measured; a stored 80 gives "80".
QString testoNumeroFrmVisite(const QVariant &valore)
{
    return valore.isNull() ? QString() : QString::number(valore.toLongLong());
}

} // namespace

TfrmVisite::TfrmVisite(QWidget *parent) : QWidget(parent)
{
    setObjectName(QLatin1String(kFrmVisite));
    setWindowTitle(QStringLiteral("Visite"));
    CollegaAiuto(this, kContestoAiutoVisite);

    grVisite = new QTableWidget(0, 6, this);
    MostraTestoElencoVuoto(grVisite);
    grVisite->setObjectName(QStringLiteral("grVisite"));
    grVisite->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Periodicità"), QStringLiteral("Idoneità"),
                                         QStringLiteral("P. min"), QStringLiteral("P. max"), QStringLiteral("F.C.")});
    grVisite->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grVisite->setSelectionBehavior(QAbstractItemView::SelectRows);
    grVisite->setSelectionMode(QAbstractItemView::SingleSelection);
    grVisite->verticalHeader()->setVisible(false);
    grVisite->horizontalHeader()->setStretchLastSection(true);

    auto pulsante = [this](const QString &testo, const char *nome) {
        auto *p = new QPushButton(testo, this);
        p->setObjectName(QLatin1String(nome));
        return p;
    };
    SBNuovo = pulsante(QStringLiteral("Nuovo"), "SBNuovo");
    SBApri = pulsante(QStringLiteral("Apri"), "SBApri");
    SBDel = pulsante(QStringLiteral("Elimina"), "SBDel");
    btConferma = pulsante(QStringLiteral("Chiudi"), "btConferma");
    SBPeso = pulsante(QStringLiteral("Peso"), "SBPeso");
    SBPressione = pulsante(QStringLiteral("Pressione"), "SBPressione");
    SBFrequenza = pulsante(QStringLiteral("Freq. Cardiaca"), "SBFrequenza");

    connect(SBNuovo, &QPushButton::clicked, this, &TfrmVisite::SBNuovoClick);
    connect(SBApri, &QPushButton::clicked, this, &TfrmVisite::SBApriClick);
    connect(SBDel, &QPushButton::clicked, this, &TfrmVisite::SBDelClick);
    // Inside an MDI area the parent is the subwindow, and closing that closes this widget too.
    // Standing alone the widget closes itself, so closeEvent runs either way.
    connect(btConferma, &QPushButton::clicked, this, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
    // The clicked cell's coordinates are dropped: the double click has already made its row
    // current, and SBApriClick works on the current row.
    connect(grVisite, &QTableWidget::cellDoubleClicked, this, [this] { SBApriClick(); });
    connect(SBPeso, &QPushButton::clicked, this, [this] { ApriGraficoVisita(this, grPeso); });
    connect(SBPressione, &QPushButton::clicked, this, [this] { ApriGraficoVisita(this, grPressione); });
    connect(SBFrequenza, &QPushButton::clicked, this, [this] { ApriGraficoVisita(this, grFrequenzaCardiaca); });

    auto *comandi = new QVBoxLayout;
    for (QPushButton *p : {SBNuovo, SBApri, SBDel})
        comandi->addWidget(p);
    comandi->addSpacing(12);
    comandi->addWidget(new QLabel(QStringLiteral("Grafici"), this));
    for (QPushButton *p : {SBPeso, SBPressione, SBFrequenza})
        comandi->addWidget(p);
    comandi->addStretch();
    comandi->addWidget(btConferma);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(grVisite, 1);
    layout->addLayout(comandi);
    resize(620, 360);

    // Must come last, because filling the list needs the grid to exist.
    ImpostaControlli();
}

// Centres the window at the first show only, so hiding and showing it again leaves it where the
// user moved it.
void TfrmVisite::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    if (!m_centrata) {
        m_centrata = true;
        CentraFinestra(this);
    }
}

// Reloads the list while keeping the current visit selected. From the constructor the grid is
// still empty, so the ID is 0 and the first row gets selected.
void TfrmVisite::ImpostaControlli()
{
    riempiGriglia(IDVisitaCorrente());
}

// Reads the visits again and rebuilds all rows, then selects the requested visit. With 0, or an ID
// no longer in the list, the first row is selected instead; an empty list leaves nothing to
// select.
void TfrmVisite::riempiGriglia(qint64 daSelezionare)
{
    QString errore;
    if (!LeggiVisite(ArchivioCartella(), IDPazienteCorrente(), m_visite, &errore)) {
        // After a failed read the grid is emptied too, so no rows from an earlier read stay
        // available for opening or deleting.
        m_visite.clear();
        MessaggioDlg(QStringLiteral("Impossibile leggere le visite del paziente:\n") + errore, mtError, mbOK, 0);
    }
    grVisite->setRowCount(int(m_visite.size()));
    for (int r = 0; r < m_visite.size(); ++r) {
        const QSqlRecord &v = m_visite.at(r);
        const QDate data = LeggiDataSql(v.value(QStringLiteral("DataVisita")));
        const QStringList testi = {data.isValid() ? FormattaData(data) : QString(),
                                   v.value(QStringLiteral("DescrizionePeriodicita")).toString(),
                                   v.value(QStringLiteral("DescrizioneIdoneita")).toString(),
                                   testoNumeroFrmVisite(v.value(QStringLiteral("PressioneArteriosaMin"))),
                                   testoNumeroFrmVisite(v.value(QStringLiteral("PressioneArteriosaMax"))),
                                   testoNumeroFrmVisite(v.value(QStringLiteral("FrequenzaCardiaca")))};
        for (int c = 0; c < testi.size(); ++c) {
            auto *cella = new QTableWidgetItem(testi.at(c));
            // The numeric columns come last, so one lower bound is enough to right-align them.
            if (c >= colPressioneMin)
                cella->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grVisite->setItem(r, c, cella);
        }
        // IDVisitaCorrente and SelezionaVisita read the ID back from here, so each row needs this
        // item.
        grVisite->item(r, colData)->setData(Qt::UserRole, v.value(QStringLiteral("IDVisita")).toLongLong());
    }
    AdattaColonne(grVisite);
    if (!SelezionaVisita(daSelezionare) && !m_visite.isEmpty())
        grVisite->setCurrentCell(0, colData);
}

// Returns 0 when no row is current, a value that callers treat as no visit.
qint64 TfrmVisite::IDVisitaCorrente() const
{
    const int r = grVisite->currentRow();
    if (r < 0 || r >= grVisite->rowCount() || !grVisite->item(r, colData))
        return 0;
    return grVisite->item(r, colData)->data(Qt::UserRole).toLongLong();
}

// Makes the visit's row current and scrolls to it. Returns false, leaving the selection alone, for
// an ID that is not positive or not in the grid as last filled.
bool TfrmVisite::SelezionaVisita(qint64 idVisita)
{
    if (idVisita <= 0)
        return false;
    for (int r = 0; r < grVisite->rowCount(); ++r)
        if (grVisite->item(r, colData)->data(Qt::UserRole).toLongLong() == idVisita) {
            grVisite->setCurrentCell(r, colData);
            grVisite->scrollToItem(grVisite->item(r, colData));
            return true;
        }
    return false;
}

// Opens the visit only if the list holds it; otherwise nothing happens, and no other selected
// visit is opened in its place.
void TfrmVisite::ApriVisita(qint64 idVisita)
{
    if (SelezionaVisita(idVisita))
        SBApriClick();
}

void TfrmVisite::SBNuovoClick()
{
    apriEditor(0);
}

void TfrmVisite::SBApriClick()
{
    const qint64 id = IDVisitaCorrente();
    if (id <= 0) {
        MessaggioDlg(QStringLiteral("Nessuna visita selezionato!"), mtInformation, mbOK, 0);
        return;
    }
    apriEditor(id);
}

// Runs the editor modally, with 0 for a new visit. The list is read again however the editor ends,
// even when it was not ready to be shown.
void TfrmVisite::apriEditor(qint64 idVisita)
{
    TfrmModificaVisita editor(ArchivioCartella(), idVisita, this);
    qint64 id = idVisita;
    if (editor.Pronta()) {
        editor.exec();
        // For a new visit idVisita is still 0, so the ID has to come from the editor for the new
        // row to be selected.
        id = editor.IDVisita();
    }
    riempiGriglia(id);
}

// Deletes the selected visit after confirmation, but first reads it again and compares it with the
// listed record, so a visit changed in the meantime is reported instead of deleted.
void TfrmVisite::SBDelClick()
{
    const int r = grVisite->currentRow();
    // The bound is m_visite rather than the grid because r indexes the record compared below.
    if (r < 0 || r >= m_visite.size())
        return;
    if (MessaggioDlg(QStringLiteral("Vuoi eliminare la visita selezionata?"), mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    const qint64 id = IDVisitaCorrente();
    RigaLetta visita;
    bool trovata = false;
    bool altrove = false;
    QString errore;
    if (!LeggiVisita(ArchivioCartella(), id, &visita, &trovata, &errore)) {
        MessaggioDlg(QStringLiteral("Impossibile eliminare la visita:\n") + errore, mtError, mbOK, 0);
    } else if (!trovata) {
        // Another workstation deleted it already: only the list was behind.
    } else {
        // The row the list shows must still be the visit's: what the user
        // chose to delete is what he saw.
        const QSqlRecord &vista = m_visite.at(r);
        bool cambiata = false;
        // Compares every column of the freshly read row, including those the grid doesn't show.
        // Values are compared as text, so NULL and an empty string count as equal, while a listed
        // pressure of 120 against a stored 130 stops the deletion.
        for (const auto &[colonna, valore] : std::as_const(visita.valori))
            if (vista.value(colonna).toString() != valore.toString())
                cambiata = true;
        if (cambiata) {
            MessaggioDlg(MessaggioEliminazioneAltrove(visita), mtWarning, mbOK, 0);
        } else if (!EliminaVisita(ArchivioCartella(), IDPazienteCorrente(), visita, &altrove, &errore)) {
            MessaggioDlg(altrove ? MessaggioEliminazioneAltrove(visita)
                                 : QStringLiteral("Impossibile eliminare la visita:\n") + errore,
                         altrove ? mtWarning : mtError, mbOK, 0);
        }
    }
    // Reached on every path after the confirmation, failures included, so the list catches up with
    // the archive. It must follow the comparison, since refilling m_visite would invalidate the
    // record referenced there.
    riempiGriglia(0);
}

void TfrmVisite::AggiornaDati()
{
    QString errore;
    // A false result with no error text is passed over silently; only a failure with a text is
    // shown.
    if (!AggiornaDatiVisite(ArchivioCartella(), IDPazienteCorrente(), &errore) && !errore.isEmpty())
        MessaggioDlg(QStringLiteral("Impossibile aggiornare la data dell'ultima visita:\n") + errore, mtError, mbOK, 0);
}

// The update runs before the base class handles the event, and its outcome is not checked: a
// failure shows its message but doesn't keep the window open.
void TfrmVisite::closeEvent(QCloseEvent *evento)
{
    AggiornaDati();
    QWidget::closeEvent(evento);
}
