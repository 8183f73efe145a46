#pragma once
#include "core/pazienti/ElencoPazienti.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableView;

// The controls of the list of patients, under the names both windows that
// show it have always given them.
struct ControlliElencoPazienti {
    QTableView *GridPazienti = nullptr;
    QLabel *lblCerca = nullptr;
    QLineEdit *txtCerca = nullptr;
    QLabel *lblCampo = nullptr;
    QComboBox *cbCerca = nullptr;
    QGroupBox *gbCaratteristiche = nullptr;
    QRadioButton *RBTutti = nullptr;
    QRadioButton *RBSeleziona = nullptr;
    QCheckBox *DBLiberaProfessione = nullptr;
    QCheckBox *DBAssisititiSSN = nullptr;
    QCheckBox *DBCessataAssistenza = nullptr;
    QCheckBox *DBPropriaCompetenza = nullptr;
    QCheckBox *DBDeceduto = nullptr;
    QCheckBox *DBEta = nullptr;
    QLineEdit *txtEtaDa = nullptr;
    QLineEdit *txtEtaA = nullptr;
    QLabel *lbEtaA = nullptr;
};

// The search box, the characteristics and the grid of the archive's patients,
// read again at every change of the controls. The patient list and the
// patient picker both show it and add their own buttons.
class PannelloElencoPazienti : public QWidget, public ControlliElencoPazienti
{
    Q_OBJECT
public:
    // Without characteristics the group is hidden and the search box is the
    // only filter.
    explicit PannelloElencoPazienti(bool caratteristiche, QWidget *parent = nullptr);
    ~PannelloElencoPazienti() override;

    // The state of the controls as the filter they ask for.
    FiltroPazienti Filtro() const;
    // Reruns the list's statement from the controls, the cursor on the first
    // row.
    void ImpostaFiltro();
    ModelloPazienti *modello() const { return m_modello; }
    // The row under the cursor (the first when none is), -1 when the list is
    // empty.
    int rigaSelezionata() const;
    // Id of the row under the cursor, 0 when the list is empty.
    int IDPazienteSelezionato() const;
    // Puts the cursor on the patient's row, fetching rows as needed; false
    // when the list does not hold him.
    bool selezionaPaziente(int idPaziente);
    // Puts the cursor on the row, fetching rows as needed, or on the last one
    // when the list is shorter.
    void selezionaRiga(int riga);
    // The last error of the archive, '' when the list was read.
    QString ultimoErrore() const { return m_errore; }
    // Reads the list again after another workstation or window wrote: as
    // many rows as were read, the same patient under the cursor (or the same
    // place, when he is gone) and the same scroll. A list that cannot be
    // read now stays as it was, unannounced: the next change reads again.
    void RicaricaDaAltrove();

signals:
    // A double click or Enter on the grid: the window takes the row.
    void rigaScelta();

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    void creaControlli();
    void ImpostaControlli();
    void txtCercaPropertiesChange();
    // The list's statement from the controls, the rows other programs'
    // editors hold left out. False, with the driver's text, when the
    // archive cannot be read.
    bool interrogazione(QueryPazienti *q, QString *errore) const;
    // Reads the list up to the row; a page that cannot be read is told to
    // the user (false).
    bool leggiFinoARiga(int riga);

    ModelloPazienti *m_modello = nullptr;
    QString m_errore;
    bool m_caratteristiche = true;
    bool m_impostazione = false;
};

// What a window showing the panel offers of it, as the windows always did.
class ConElencoPazienti : public ControlliElencoPazienti
{
public:
    FiltroPazienti Filtro() const { return m_elenco->Filtro(); }
    void ImpostaFiltro() { m_elenco->ImpostaFiltro(); }
    ModelloPazienti *modello() const { return m_elenco->modello(); }
    // Id of the row under the cursor, 0 when the list is empty.
    int IDPazienteSelezionato() const { return m_elenco->IDPazienteSelezionato(); }

protected:
    void mostraElenco(PannelloElencoPazienti *elenco)
    {
        m_elenco = elenco;
        static_cast<ControlliElencoPazienti &>(*this) = *elenco;
    }

    PannelloElencoPazienti *m_elenco = nullptr;
};
