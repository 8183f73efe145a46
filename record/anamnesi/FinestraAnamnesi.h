#pragma once
#include "platform/DialogoModifica.h"
#include "record/anamnesi/RigheAnamnesi.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QWidget>

class QCloseEvent;
class QComboBox;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;
class QTableView;

// What the anamnesis windows share: the closing question and its save in
// one transaction, a grid over the pending rows that names the lookup
// values, and drop-downs of the customisable lists that follow their edits.

// Put before the archive's reason when a save fails.
inline const QString kImpossibileSalvareAnamnesi = QStringLiteral("Impossibile salvare le modifiche:");

// The patient archive and the lookup lists of the open data module (empty
// connections without one).
QSqlDatabase ArchivioAnamnesi();
QSqlDatabase LookupsAnamnesi();

// ---- The list windows ---------------------------------------------------------

// An anamnesis section of the current patient, an MDI child with a tool
// window's border kept once in the main window. It works on the patient
// current when it opened. Its edits wait until "Conferma", Yes to the
// closing question, or a close by the program for a change of patient (no
// question then) saves them all in one transaction; "Annulla" or No forget
// them. A save that fails, or a validation that fails at closing, keeps the
// window open with its edits, so a change of patient stops there too.
class TFinestraAnamnesi : public QWidget
{
    Q_OBJECT
public:
    TFinestraAnamnesi(const char *nome, const QString &titolo, int contestoAiuto, QWidget *parent = nullptr);

    int IDPaziente() const { return m_idPaziente; }

    // The window holds unsaved edits: a pending row of one of its lists, or
    // the modified flag its editors set.
    virtual bool Modificato() const;
    bool ModificatoFlag = false;

    // true: validates and saves everything; false: forgets every edit.
    // Clears the modified flag when it succeeds. A failed save has said why.
    bool AggiornaDati(bool conferma);

public slots:
    void btConfermaClick();
    void btAnnullaClick();

protected:
    // The lists saved together by AggiornaDati.
    void GestisciRighe(TRigheAnamnesi *righe) { m_elenchi << righe; }
    const QList<TRigheAnamnesi *> &Elenchi() const { return m_elenchi; }
    // Checks before a save, showing its own message; false keeps the window.
    virtual bool ValidazioneGenerale() { return true; }
    // After the lists were saved or discarded: refresh grids and controls.
    virtual void DopoAggiornamento() {}

    // The "Conferma" and "Annulla" buttons, wired to the slots above.
    QPushButton *creaConferma();
    QPushButton *creaAnnulla();

    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    // Inside the MDI area the frame is a tool window's: caption and close
    // button, no minimise or maximise.
    bool event(QEvent *evento) override;
    // Closes the MDI child that holds the window (or the window itself).
    void chiudi();

private:
    int m_idPaziente = 0;
    QList<TRigheAnamnesi *> m_elenchi;
    bool m_centrata = false;
};

// ---- The editors of the list windows -------------------------------------------------

// The dialog that edits one row of a list window. It works on a copy of the
// row (Valori) and writes nothing itself: when it is confirmed (Salvato
// true) the list window takes Valori into its pending edits; cancelled, it
// leaves nothing behind. Closing it otherwise with changes asks the common
// question: Yes validates and saves (staying open when that fails), No
// cancels, Cancel stays.
class TEditorAnamnesi : public QDialog
{
    Q_OBJECT
public:
    TEditorAnamnesi(const QString &titolo, int contestoAiuto, QWidget *parent = nullptr);

    // Set by the list window before showing it: false for a new row.
    bool InModifica = false;
    // The row: what the list holds in edit mode (the defaults of a new row
    // otherwise), with the editor's values once it is confirmed.
    ValoriRiga Valori;
    // Some control was changed; starts true for a new row.
    bool Modificato = false;
    // The row was confirmed.
    bool Salvato = false;

    // true: the required values are checked and the controls written into
    // Valori; false: the edits are dropped. False when a check failed.
    bool AggiornaDati(bool conferma);

public slots:
    void btConfermaClick();
    void btAnnullaClick();
    void reject() override;

protected:
    // Fills the controls from Valori.
    virtual void ImpostaControlli() = 0;
    // The checks run by "Conferma", by Yes at the question and, for the
    // controls given to ValidaAllUscita, when the focus leaves them (not for
    // the focus going to "Annulla"). Shows its message and puts the focus on
    // the control; dates it checks go into Valori.
    virtual bool ValidazioneGenerale() { return true; }
    // The checks run now are those of the focus leaving a control, not of a
    // confirmation: a message they show may wait for that click to be over
    // (DopoLInputInCorso).
    bool ValidazioneInUscita() const { return m_inUscita; }
    // The checks of AggiornaDati(true), then the controls into Valori.
    virtual bool Memorizza() = 0;

    // Any change of these controls sets Modificato.
    void SegnaModifiche(const QList<QWidget *> &controlli);
    void ValidaAllUscita(const QList<QWidget *> &controlli);
    // Checks a masked date and stores it (NULL when empty) into Valori.
    bool ValidaData(class QLineEdit *edit, const QString &colonna);

    // The buttons, wired to the slots above; the subclass places them.
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;
    // The editor's fields above, the two buttons at the bottom right.
    void DisponiCampi(QLayout *campi);
    // The row's free notes, named "DBNote": the scroll bar always there, and
    // Tab leaving the box instead of writing into it.
    QPlainTextEdit *CreaNote();

    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    bool m_impostato = false;
    bool m_chiusa = false;
    bool m_inValidazione = false;
    bool m_inUscita = false;
    QList<QWidget *> m_validaAllUscita;
};

// ---- List windows with an editor --------------------------------------------------

class TModelloAnamnesi;
struct ColonnaAnamnesi;

// A list window whose rows are edited one at a time in a TEditorAnamnesi:
// the grid of the patient's rows, "Nuovo", "Apri" (or a double click),
// "Elimina", "Conferma", "Annulla". The texts of the two questions are the
// section's own.
class TFinestraListaAnamnesi : public TFinestraAnamnesi
{
    Q_OBJECT
public:
    struct Testi {
        QString nessunaRiga;  // "Apri" without a row
        QString elimina;      // the question of "Elimina"
    };
    TFinestraListaAnamnesi(const char *nome, const QString &titolo, int contestoAiuto, const QString &tabella,
                           const QStringList &colonne, const QList<ColonnaAnamnesi> &griglia, const Testi &testi,
                           QWidget *parent = nullptr);

    TRigheAnamnesi Righe;
    QTableView *Griglia = nullptr;
    TModelloAnamnesi *Modello = nullptr;
    QPushButton *SBNew = nullptr;
    QPushButton *SBEdit = nullptr;
    QPushButton *SBDel = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

    // The row selected, -1 with none.
    int RigaSelezionata() const;

public slots:
    // "Nuovo" (apri false) and "Apri" (apri true).
    void SBEditClick(bool apri);
    void SBDelClick();

protected:
    // A new editor for the section, not shown yet.
    virtual TEditorAnamnesi *CreaEditor() = 0;
    // The values of a new row before the editor shows it.
    virtual ValoriRiga NuovaRiga() const { return {}; }
    void DopoAggiornamento() override;

private:
    Testi m_testi;
};

// ---- Grid model ------------------------------------------------------------------

// A column of an anamnesis grid.
struct ColonnaAnamnesi {
    enum Tipo { Testo, Data, Lookup };
    QString intestazione;
    QString colonna;
    Tipo tipo = Testo;
    // For Lookup: the list (ID -> Descrizione) that names the value.
    QString tabellaLookup;
};

// The rows of a TRigheAnamnesi as a read-only grid: dates shown dd/mm/yyyy,
// lookup IDs by their Descrizione, read again whenever the list is edited.
class TModelloAnamnesi : public QAbstractTableModel
{
    Q_OBJECT
public:
    TModelloAnamnesi(TRigheAnamnesi &righe, const QList<ColonnaAnamnesi> &colonne, const QSqlDatabase &lookups,
                     QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &indice, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo = Qt::DisplayRole) const override;

    // The text shown for a value of that column.
    QString Testo(int riga, int colonna) const;
    // Call after the rows changed.
    void Ricarica();
    // Reads the lookup lists again (done by itself when one is edited).
    void RicaricaLookup();

private:
    TRigheAnamnesi &m_righe;
    QList<ColonnaAnamnesi> m_colonne;
    QSqlDatabase m_lookups;
    QHash<QString, QHash<qint64, QString>> m_descrizioni;
};

// The controls of the anamnesis windows and editors, named for their tests:
// a notes box whose scroll bar is always there, a drop-down, and a field
// for an age or a count: a whole number of up to three digits.
QPlainTextEdit *MemoAnamnesi(QWidget *genitore, const QString &nome);
QComboBox *ComboAnamnesi(QWidget *genitore, const char *nome);
QLineEdit *CampoNumeroAnamnesi(QWidget *genitore, const char *nome);
// A read-only grid selecting whole rows, one at a time.
QTableView *CreaGrigliaAnamnesi(QWidget *genitore, const char *nome);
QPushButton *PulsanteAnamnesi(const QString &testo, const char *nome, QWidget *genitore);
// The row selected in the grid, -1 with none.
int RigaCorrente(QTableView *griglia);
void SelezionaRiga(QTableView *griglia, int riga);

// ---- Drop-downs of the lookup lists ------------------------------------------------

// Fills a fixed drop-down with the list's rows (ID as item data) after an
// empty item for "none", and fills it again, keeping the chosen ID,
// whenever the list is edited while the combo lives.
void CaricaComboLookup(QComboBox *combo, const QSqlDatabase &lookups, const QString &tabella);
// The chosen ID, NULL for the empty item.
QVariant IDCombo(const QComboBox *combo);
// Selects the item of that ID (the empty one for NULL or an unknown ID).
void ImpostaIDCombo(QComboBox *combo, const QVariant &id);
