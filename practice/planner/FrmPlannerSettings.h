#pragma once
#include "platform/DialogoModifica.h"
#include "practice/planner/Appuntamenti.h"
#include "practice/planner/ImpostazioniPlanner.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QRadioButton;
class QTableWidget;
class QTimeEdit;

// "Personalizzazione degli appuntamenti": the planner's settings in its ini
// file and the resources. Nothing is written before "Conferma" (or Yes to
// the question on closing): then the resources in one transaction, and the
// settings to the file.
class TfrmPlannerSettings : public TDialogoModifica
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 42;

    TfrmPlannerSettings(const QSqlDatabase &db, const QString &percorsoIni, QWidget *parent = nullptr);

    QListWidget *giorniLiberi() const { return m_giorniLiberi; }
    QRadioButton *perGiorno() const { return m_perGiorno; }
    QRadioButton *perRisorsa() const { return m_perRisorsa; }
    QCheckBox *barraCompletamento() const { return m_barra; }
    QCheckBox *nascondiGiorniLiberi() const { return m_nascondi; }
    QTimeEdit *inizio() const { return m_inizio; }
    QTimeEdit *fine() const { return m_fine; }
    QComboBox *intervalli() const { return m_intervalli; }
    QTableWidget *risorse() const { return m_risorse; }

    void Nuova();
    // Deletes the selected row from the pending resources.
    void Elimina();
    // "Conferma" and "Annulla", as their buttons.
    void Conferma() { btConfermaClick(); }
    void Annulla() { btAnnullaClick(); }

protected:
    bool Salva() override;
    void RispostaSi() override;

private:
    void ImpostaControlli();
    ImpostazioniPlanner AcquisisceControlli() const;
    bool Valida();
    void aggiungiRiga(const RisorsaAppuntamenti &r);
    void cambiato();

    Appuntamenti m_archivio;
    QString m_percorsoIni;
    QList<QPair<int, QString>> m_medici;
    QList<int> m_eliminate;
    bool m_caricamento = false;

    QListWidget *m_giorniLiberi = nullptr;
    QRadioButton *m_perGiorno = nullptr;
    QRadioButton *m_perRisorsa = nullptr;
    QCheckBox *m_barra = nullptr;
    QCheckBox *m_nascondi = nullptr;
    QTimeEdit *m_inizio = nullptr;
    QTimeEdit *m_fine = nullptr;
    QComboBox *m_intervalli = nullptr;
    QTableWidget *m_risorse = nullptr;
};
