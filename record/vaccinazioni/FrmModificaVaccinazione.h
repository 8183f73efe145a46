#pragma once
#include "core/routine/Common.h"
#include "platform/DialogoModifica.h"
#include "record/vaccinazioni/Vaccinazioni.h"

#include <QSqlDatabase>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

// "Dati sulla Vaccinazione": the state of one vaccination and its doses.
// Everything stays in the window until "Conferma" writes the vaccination,
// the doses and the deadlines of the next doses in one transaction;
// "Annulla" leaves the archive as it was.
class TfrmModificaVaccinazione : public TDialogoModifica
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 21;

    TfrmModificaVaccinazione(const QSqlDatabase &db, qint64 idVaccinazione, QWidget *parent = nullptr);

    enum Colonna { colDataSomm, colNomeVaccino, colDose, colReazione, colDataSucc };

    // The vaccination was read; otherwise the user was told why and the
    // window must not be shown.
    bool Pronta() const { return m_pronta; }
    // The dose to select on opening, 0 for none.
    qint64 SomministrazioneIniziale = 0;

    const Vaccinazione &DatiVaccinazione() const { return m_vaccinazione; }
    const QList<Somministrazione> &Somministrazioni() const { return m_dosi; }
    // The dose of the grid's current row, -1 for none.
    int DoseCorrente() const;

    QTabWidget *pcPagine = nullptr;
    QWidget *tsGenerale = nullptr;
    QWidget *tsSomministrazioni = nullptr;
    QButtonGroup *rgStato = nullptr;
    QRadioButton *rbNonEffettuata = nullptr;
    QRadioButton *rbInCorso = nullptr;
    QRadioButton *rbEffettuata = nullptr;
    QLineEdit *meEffettuataInData = nullptr;
    QLabel *lbEta = nullptr;
    QPlainTextEdit *DBNota = nullptr;
    QTableWidget *grSomministrazioni = nullptr;
    QPushButton *SBNuovo = nullptr;
    QPushButton *SBApri = nullptr;
    QPushButton *SBElimina = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

    void AggiornaStato();
    bool ValidazioneGenerale();
    // Confirm: the state from the doses, then everything written at once;
    // false (window stays open) when it could not be. Cancel: the edits
    // are dropped.
    bool AggiornaDati(bool conferma);

public slots:
    void SBNuovoClick();
    void SBApriClick();
    void SBEliminaClick();

protected:
    void showEvent(QShowEvent *evento) override;
    bool Salva() override;
    void Scarta() override;

private:
    void costruisci();
    void ImpostaControlli();
    void mostraStato();
    void mostraEta();
    void riempiGriglia(int daSelezionare);
    void apriDose(bool esistente);

    QSqlDatabase m_db;
    bool m_pronta = false;
    bool m_impostato = false;
    bool m_aggiornando = false;
    QDate m_nascita;
    Vaccinazione m_vaccinazione;
    QList<Somministrazione> m_dosi;
    QList<Somministrazione> m_eliminate;
    QList<VoceLookup> m_vociDose;
    QList<VoceLookup> m_vociReazione;
};
