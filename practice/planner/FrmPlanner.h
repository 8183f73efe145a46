#pragma once
#include "practice/planner/ImpostazioniPlanner.h"
#include "practice/planner/ModelloPlanner.h"

#include <QDialog>
#include <QSqlDatabase>

class QAction;
class QActionGroup;
class QCalendarWidget;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QTimer;
class TReportWriter;
class VistaPlanner;

// "Gestione Appuntamenti": the appointment book by day and resource. It reads
// only the shown days of the shown resources, keeps its view in
// "VelmoraPlanner.ini" and reaches the editor, the search and the settings.
class TfrmPlanner : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 27;

    explicit TfrmPlanner(QWidget *parent = nullptr);
    ~TfrmPlanner() override;

    // The one open, or nullptr.
    static TfrmPlanner *aperto();

    VistaPlanner *vista() const { return m_vista; }
    QCalendarWidget *calendario() const { return m_calendario; }
    QListWidget *elencoRisorse() const { return m_risorse; }
    QAction *azioneGiorni(int giorni) const;
    QAction *azioneElimina() const { return m_elimina; }
    const ImpostazioniPlanner &impostazioni() const { return m_imp; }
    quint32 maschera() const { return m_imp.risorseAttive; }
    const QList<RisorsaPlanner> &risorseMostrate() const { return m_mostrate; }

    // Reads the shown range again (after the editor, the reminders...).
    void ricarica();
    // What another workstation (or another window) wrote meanwhile, read
    // again with the selection and the scroll kept; not under an item the
    // user is dragging, which is read again once it is let go.
    void ricaricaDaAltrove();
    void impostaGiorni(int giorni);
    void impostaPrimoGiorno(const QDate &giorno);
    void spostaPeriodo(int verso);   // -1 previous, +1 next
    // Shows the appointment's day, adds its resource to the shown ones and
    // selects it.
    void vaiAAppuntamento(qint64 idAppuntamento);

    void Elimina();
    void Cerca();
    void Impostazioni();
    void Stampa();
    // The printout of what is shown, for "Stampa" and for tests.
    void disegnaStampa(TReportWriter &w) const;

protected:
    void done(int risultato) override;

private:
    void ImpostaPlanner();
    void CaricaListaRisorse();
    void AggiornaRisorse();
    void ReimpostaStato();
    bool SalvaStato();
    void applicaVista();
    void sincronizzaCalendario();
    void nuovoAppuntamento(const QDateTime &inizio, const QDateTime &fine, int idRisorsa);
    void apriAppuntamento(qint64 idAppuntamento);
    void spostaAppuntamento(const AppuntamentoPlanner &a, const DestinazionePlanner &dove);
    void risorsaCambiata(QListWidgetItem *item);
    QSqlDatabase db() const;

    ImpostazioniPlanner m_imp;
    QString m_percorsoIni;
    QList<RisorsaPlanner> m_tutte;      // table order
    QList<RisorsaPlanner> m_mostrate;
    bool m_pronto = false;
    bool m_statoSalvato = false;

    VistaPlanner *m_vista = nullptr;
    QCalendarWidget *m_calendario = nullptr;
    QListWidget *m_risorse = nullptr;
    QActionGroup *m_gruppoGiorni = nullptr;
    QAction *m_elimina = nullptr;
    QTimer *m_timerFlash = nullptr;
};

// The command "Appuntamenti", and ApriPlanner for the reminders: the open
// planner when there is one, otherwise a new one, modally.
void ApriFinestraPlanner(qint64 idAppuntamento = 0, QWidget *genitore = nullptr);
