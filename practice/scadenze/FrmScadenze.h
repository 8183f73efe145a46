#pragma once
#include "practice/scadenze/Scadenze.h"

#include <QWidget>

class QCheckBox;
class QPushButton;
class QTableView;

// "Scadenze del Paziente": the deadlines of the current patient, or of every
// patient. Every edit (new, changed, deleted deadlines) stays in the window
// until "Conferma", which writes them all at once; the two check boxes only
// filter what the window holds, so they never lose an edit. An MDI child
// kept once in the main window.
class TfrmScadenze : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmScadenze(QWidget *parent = nullptr);
    ~TfrmScadenze() override;

    QTableView *cxGridScadenze = nullptr;
    QPushButton *SBNew = nullptr;
    QPushButton *SBEdit = nullptr;
    QPushButton *SBDel = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;
    QCheckBox *cbTutti = nullptr;
    QCheckBox *cbNascondiRispettate = nullptr;

    // Set by the deadline warning before it opens a deadline: the editor
    // then rings, and clears it.
    bool AvvisoSonoro = false;
    // Edits not written yet.
    bool Modificato = false;

    ModelloScadenze *Modello() const { return m_modello; }
    const ElencoScadenze &Elenco() const { return m_elenco; }

    // Applies the two check boxes to the rows held (no rereading, except the
    // first time every patient is asked for).
    void ImpostaControlli();
    // Position in Elenco() of the grid's current row, -1 when none.
    int IndiceCorrente() const;
    qint64 IDScadenzaCorrente() const;
    bool SelezionaScadenza(qint64 idScadenza);

    // The editor's way in: new values for the row at indice (-1: a new
    // deadline). Returns the row's position.
    int RegistraScadenza(int indice, const Scadenza &valori);

    // Writes every pending edit; false, with the reason shown, when nothing
    // could be written (the edits stay).
    bool SalvaModifiche();

    // Reads the deadlines again when the archive changed elsewhere, the
    // current one and the scroll kept; never over pending edits, which the
    // save checks against what the other workstation did.
    void RicaricaDaAltrove();

public slots:
    void SBNewClick();
    void SBEditClick();
    void SBDelClick();
    void btConfermaClick();
    void btAnnullaClick();

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private:
    void apriEditor(bool inModifica);
    void chiudi();
    void selezionaIndice(int indice);

    ElencoScadenze m_elenco;
    ModelloScadenze *m_modello = nullptr;
    bool m_centrata = false;
};
