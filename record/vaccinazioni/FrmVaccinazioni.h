#pragma once
#include "record/vaccinazioni/Vaccinazioni.h"

#include <QList>
#include <QWidget>

class QPushButton;
class QTableWidget;

// "Vaccinazioni": one row per vaccine of the catalogue for the current
// patient, with its state and date; the rows a patient lacks are added when
// the window opens. "Apri" opens the vaccination window; when the list
// closes after a change, the diary rows of the patient's doses are written
// again. An MDI child kept once in the main window.
class TfrmVaccinazioni : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmVaccinazioni(QWidget *parent = nullptr);

    enum Colonna { colVaccinazione, colStato, colData, colEta, colObbligatorio };

    QTableWidget *grVaccinazioni = nullptr;
    QPushButton *SBApri = nullptr;
    QPushButton *btChiudi = nullptr;

    // Rows were added or a vaccination window was confirmed: the diary
    // must follow when the list closes.
    bool Modificato = false;

    const QList<Vaccinazione> &Vaccinazioni() const { return m_vaccinazioni; }
    qint64 IDVaccinazioneCorrente() const;
    bool SelezionaVaccinazione(qint64 idVaccinazione);
    // The vaccination that dose belongs to, 0 when there is none.
    qint64 IDSomm2IDVacc(qint64 idSomministrazione) const;
    // The diary's and the deadlines' way in: the dose's vaccination made
    // current and opened on its doses, with that dose selected.
    void ApriSomministrazione(qint64 idSomministrazione);

    void ImpostaControlli();

public slots:
    void SBApriClick();

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private:
    void apriVaccinazione(qint64 idSomministrazione);
    void riempiGriglia(qint64 daSelezionare);

    // The patient the list was opened for.
    int m_idPaziente = 0;
    QList<Vaccinazione> m_vaccinazioni;
    bool m_centrata = false;
};
