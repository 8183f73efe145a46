#pragma once
#include "platform/DialogoModifica.h"
#include "practice/planner/AperturaPlanner.h"
#include "practice/planner/ArchivioAppuntamento.h"


class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QToolButton;

// "Nuovo Appuntamento" / "Modifica Appuntamento": one appointment of the
// planner. A new appointment is in the archive from the moment the window
// opens, so that the planner and the reminders see the slot taken; giving it
// up removes it again.
class TfrmModificaAppuntamento : public TDialogoModifica
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 27;

    TfrmModificaAppuntamento(const RichiestaAppuntamento &richiesta, QSqlDatabase db, QWidget *parent = nullptr);
    ~TfrmModificaAppuntamento() override;

    // False when the window has nothing to edit (the appointment is gone, or
    // the new one could not be stored): the reason has been said.
    bool Aperto() const { return m_aperto; }
    qint64 IDAppuntamento() const { return m_valori.IDAppuntamento; }
    const Appuntamento &Valori() const { return m_valori; }

    const bool InModifica;
    int IDPazienteScelto = -1;
    bool Salvato = false;

    QLineEdit *deDataInizio = nullptr;
    QTimeEdit *teOraInizio = nullptr;
    QComboBox *cbDurata = nullptr;
    QComboBox *DBRisorsa = nullptr;
    QComboBox *DBMedico = nullptr;
    QComboBox *DBTipoAppuntamento = nullptr;
    QLineEdit *bePaziente = nullptr;
    QToolButton *btPaziente = nullptr;
    QCheckBox *cbPazienteInArchivio = nullptr;
    QPlainTextEdit *DBNota = nullptr;
    QCheckBox *DBFlash = nullptr;
    QCheckBox *DBAllarme = nullptr;
    QSpinBox *seAvvertiPrima = nullptr;
    QComboBox *cbAvvertiMOG = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

    bool ValidazioneGenerale();
    // true: stores the appointment (false when that failed; the window
    // stays); false: gives up the edits, and a new appointment's row.
    bool AggiornaDati(bool salva);

public slots:
    void bePazientePropertiesButtonClick();

protected:
    void showEvent(QShowEvent *evento) override;
    bool Salva() override;
    void Scarta() override;
    void RispostaSi() override;

private:
    void creaControlli();
    void ImpostaControlli();
    void cbAvvertiMOGPropertiesChange();
    void DBAllarmeClick();
    void cbPazienteInArchivioClick();
    void modificato();
    void selezionaVoce(QComboBox *combo, int id);
    void deDataInizioPropertiesValidate();

    ArchivioAppuntamento m_archivio;
    RichiestaAppuntamento m_richiesta;
    Appuntamento m_valori;
    // The row as this window read (or wrote) it: a save writes only while
    // the archive still holds exactly this.
    RigaLetta m_letta;
    bool m_aperto = false;
    bool m_impostazione = false;
    bool m_centrata = false;
    bool m_dataSegnalata = false;
};

// The opener registered for the planner and the reminders: the editor on the
// patient archive, modal.
bool ApriModificaAppuntamento(const RichiestaAppuntamento &richiesta, QWidget *genitore, qint64 *idAppuntamento);
