#pragma once
#include "record/anamnesi/AbitudiniDiVita.h"
#include "record/anamnesi/FinestraAnamnesi.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QSortFilterProxyModel;
class QTableView;

// "Anamnesi abitudini di vita": the current patient's habits on three
// pages and the narcotics used on a fourth. The habits row is written when
// the window opens; the edits wait until "Conferma" (or Yes to the closing
// question, or a close for a change of patient) writes them all at once.
class TfrmAnamnesiAbitudinivita : public TFinestraAnamnesi
{
    Q_OBJECT
public:
    explicit TfrmAnamnesiAbitudinivita(QWidget *parent = nullptr);

    TAbitudiniDiVita Dati;
    // The window's modified flag alone: set by any edit of the pages, a
    // deleted narcotic or a narcotic saved by its editor.
    bool Modificato() const override { return ModificatoFlag; }

    QTabWidget *pcPagine = nullptr;
    QWidget *tsTabacco = nullptr;
    QWidget *tsAlcool = nullptr;
    QWidget *tsAlimentazione = nullptr;
    QWidget *tsStupefacenti = nullptr;

    QComboBox *cbConsumoTabacco = nullptr;
    QLineEdit *edSigarette = nullptr;
    QLineEdit *edSigari = nullptr;
    QLineEdit *edPipa = nullptr;
    QLineEdit *edDataInizioTabacco = nullptr;
    QLineEdit *edDataFineTabacco = nullptr;
    QLineEdit *edTentativiTabacco = nullptr;
    QComboBox *cbConsumoCaffe = nullptr;
    QLineEdit *edCaffe = nullptr;
    QLineEdit *edDataInizioCaffe = nullptr;
    QLineEdit *edDataFineCaffe = nullptr;

    QComboBox *cbConsumoVino = nullptr;
    QLineEdit *edVino = nullptr;
    QLineEdit *edDataInizioVino = nullptr;
    QLineEdit *edDataFineVino = nullptr;
    QComboBox *cbConsumoBirra = nullptr;
    QLineEdit *edBirra = nullptr;
    QLineEdit *edDataInizioBirra = nullptr;
    QLineEdit *edDataFineBirra = nullptr;
    QComboBox *cbConsumoSuperalcolici = nullptr;
    QLineEdit *edSuperalcolici = nullptr;
    QLineEdit *edDataInizioSuperalcolici = nullptr;
    QLineEdit *edDataFineSuperalcolici = nullptr;
    QCheckBox *chkEtilismo = nullptr;
    QLineEdit *edTentativiEtilismo = nullptr;

    QComboBox *cbTipoAlimentazione = nullptr;
    QComboBox *cbQuantitativo = nullptr;
    QLineEdit *edPasti = nullptr;
    QComboBox *cbTipoPasti = nullptr;

    QTableView *grStupefacenti = nullptr;
    QPushButton *SBNuovo = nullptr;
    QPushButton *SBApri = nullptr;
    QPushButton *SBElimina = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

    // The narcotics as the grid shows them, in ascending order of name.
    QAbstractItemModel *modelloStupefacenti() const;

public slots:
    void SBNuovoClick();
    void SBApriClick();
    void SBEliminaClick();

protected:
    // The ten dates, in the order the user is told of them.
    bool ValidazioneGenerale() override;
    void DopoAggiornamento() override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    // A field of the habits row and the control that shows it.
    struct Legame {
        QString colonna;
        QWidget *controllo;
    };
    // A masked date, the page it lies on.
    struct DataPagina {
        QString colonna;
        QLineEdit *campo;
        QWidget *pagina;
    };

    void creaPagine();
    void ImpostaControlli();
    void mostraDati();
    void scriviControlli();
    void apriStupefacente(bool esistente);
    // The narcotic (position in Dati.Stupefacenti) of the selected grid row,
    // -1 with none; and the grid row of a narcotic selected.
    int stupefacenteSelezionato() const;
    void selezionaStupefacente(int posizione);

    QList<Legame> m_legami;
    QList<DataPagina> m_date;
    TModelloAnamnesi *m_modello = nullptr;
    QSortFilterProxyModel *m_ordinati = nullptr;
};
