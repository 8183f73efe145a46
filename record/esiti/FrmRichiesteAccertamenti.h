#pragma once
#include <QHash>
#include "record/esiti/DatiEsiti.h"
#include "record/esiti/Esiti.h"

#include <QWidget>

class QComboBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Esami": the current patient's exam outcomes that belong to a visit,
// grouped by visit date, newest first, with a short text of each outcome.
// An MDI child kept once in the main window.
class TfrmRichiesteAccertamenti : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmRichiesteAccertamenti(QWidget *parent = nullptr);

    // Columns of tvEsiti.
    enum Colonna { colDataVisita, colDataEsecuzione, colDataEsito, colEsame, colEsito, colTipo, colIDEsitoGen };

    QComboBox *cbCategoria = nullptr;
    QTreeWidget *tvEsiti = nullptr;
    QPushButton *btApri = nullptr;
    QPushButton *btMonitoraggio = nullptr;
    // Kept hidden: the commands work, the buttons are not offered.
    QPushButton *btNuovo = nullptr;
    QPushButton *btElimina = nullptr;

    const QList<RigaEsito> &Righe() const { return m_righe; }
    const QList<TEsitoGenVis> &ListaEsitiGenVis() const { return m_lista; }
    // The outcome of the current row, 0 when none.
    qint64 IDEsitoCorrente() const;
    // Makes that outcome's row current; false when it is not listed.
    bool SelezionaEsito(qint64 idEsitoGen);
    // Makes that outcome current and opens it (the diary's outcome rows).
    void ApriEsito(qint64 idEsitoGen);
    // Reads the outcomes again when another window or workstation has
    // written something they show: a write elsewhere in the archive reads
    // only their marks (ImprontaEsiti). Only the outcomes that changed are
    // summarised again, and written again in their rows while the list keeps
    // its order; otherwise the tree is made again with the current row, the
    // scroll and the groups the user closed kept. A failed read leaves the
    // list as it was, unannounced: the next change, or the next opening,
    // reads it again.
    void RicaricaDaAltrove();
    // How many times the list has been read from the archive.
    int Letture() const { return m_letture; }

public slots:
    void ApriEsiti();
    void SBApriEsitoClick();
    void sbMonitoraggioClick();
    void sbNuovoEsitoClick();
    void sbEliminaEsitoClick();

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private:
    enum class Lettura { Fallita, Invariata, Letta };
    // Reads the outcomes' marks, then in the same read of the archive the
    // filter's rows, and summarises again the outcomes whose marks changed
    // (all of them, the lists they are read against read again, when the
    // common part did or the marks could not be read). soloSeCambiato:
    // Invariata when nothing the list shows has changed (its rows are read
    // only when the marks cannot tell without them).
    // Fallita leaves the rows, the summaries and the marks as they were.
    Lettura leggi(bool soloSeCambiato, QSet<qint64> *cambiati, bool *tutti, QString *errore);
    void BuildListaEsitiGenVis();
    void riempiAlbero();
    // The outcomes could not be read: the list shows none, and the user is told why.
    void letturaFallita(const QString &errore);
    // Writes the rows of those outcomes again where they are; false, and
    // nothing written, when the list's order or its groups have changed
    // from prima (the tree must then be made again).
    bool riscriviRighe(const QList<RigaEsito> &prima, const QSet<qint64> &esiti);
    void scriviRiga(QTreeWidgetItem *voce, const RigaEsito &r, const TEsitoGenVis *v);
    int margineColonna(int colonna) const;
    void faiSpazioAlleColonne();

    TDataModuleEsiti m_dati;
    QList<RigaEsito> m_righe;
    QList<TEsitoGenVis> m_lista;
    // Summaries already computed, by outcome: a change of filter shows the
    // same outcomes again, and "Apri" changes one only.
    QHash<qint64, TEsitoGenVis> m_riassunti;
    bool m_centrata = false;
    // The archive's changes (OsservatoreArchivio::cambiamenti) that the
    // list shows, so that an announcement of what it has already read (the
    // save of the editor opened by "Apri") does not read it all again.
    quint64 m_cambiamentiLetti = 0;
    // The marks of what the list shows, read with its rows.
    ImprontaEsiti m_impronta;
    int m_letture = 0;
};
