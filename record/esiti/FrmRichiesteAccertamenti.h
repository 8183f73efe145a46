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
    // written, the current one and the scroll kept. A failed read leaves
    // the list as it was, unannounced: the next change, or the next
    // opening, reads it again.
    void RicaricaDaAltrove();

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
    bool leggiRighe();
    void BuildListaEsitiGenVis();
    void riempiAlbero();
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
};
