#pragma once
#include "core/archivi/RigaLetta.h"
#include "platform/DialogoModifica.h"
#include "record/pazienti/Anagrafica.h"

#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class TCaselleComune;
class QTabWidget;
class QTableView;
class QWidget;

// The registry record of a worker: identity, birth, residence, tax code,
// photo, physician, company with department and job role, last visit,
// consent, notes and phones. A new patient is stored as the window opens
// and removed again, photo included, when the user gives it up.
class TfrmAnagrafica : public TDialogoModifica
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 4;

    explicit TfrmAnagrafica(QWidget *parent = nullptr);
    ~TfrmAnagrafica() override;

    // Set by the opener before showing: true edits the current patient,
    // false creates one (IDPaziente is then his id). Pagina: the page shown
    // first.
    bool InModifica = false;
    int Pagina = 0;
    int IDPaziente = 0;

    // The checks in order; false at the first fault, with its message, its
    // page and the focus on its field.
    bool ValidazioneGenerale();
    // applica: writes the patient and his phones in one transaction; false
    // with a message when something required is missing, the archive
    // refuses or another workstation changed the patient since (the edits
    // stay). Otherwise drops the edits, and a new patient with them.
    bool AggiornaDati(bool applica);
    void calcolaeta();

    // The patient was written by this window.
    bool Salvato() const { return m_salvato; }
    int IDAzienda() const { return m_idAzienda; }
    const QList<TelefonoPaziente> &Telefoni() const { return m_telefoni; }

    QTabWidget *pcPagine = nullptr;
    QWidget *pgDatiAnagrafici = nullptr;
    QWidget *pgDatiLavorativi = nullptr;
    QWidget *pgAltriDati = nullptr;
    QLineEdit *DBNome = nullptr;
    QLineEdit *DBCognome = nullptr;
    QLineEdit *MEDataNascita = nullptr;
    QLabel *lbEta = nullptr;
    QComboBox *CBSesso = nullptr;
    QLineEdit *BEComuneNascita = nullptr;
    QLabel *lbPrNascita = nullptr;
    QLineEdit *BEStatoNascita = nullptr;
    QLineEdit *DBIndirizzo = nullptr;
    QLineEdit *DBNumero = nullptr;
    QLineEdit *DBCAP = nullptr;
    QLineEdit *BEComuneResidenza = nullptr;
    QLabel *lbPrResidenza = nullptr;
    QLabel *imFoto = nullptr;
    QPushButton *btFoto = nullptr;
    QLineEdit *DBCodiceFiscale = nullptr;
    QPushButton *btCalcola = nullptr;
    QComboBox *CBMedico = nullptr;
    // Shown when the physician stored for the worker is none of the
    // practice's and CBMedico offers the one a new worker would get.
    QLabel *lbMedicoProposto = nullptr;
    QLineEdit *TEAzienda = nullptr;
    QPushButton *btAzienda = nullptr;
    QComboBox *CBReparto = nullptr;
    QComboBox *CBMansione = nullptr;
    QLineEdit *MEDataUltimaVisita = nullptr;
    QComboBox *CBPrivacy = nullptr;
    QPushButton *btStampaPrivacy = nullptr;
    QPlainTextEdit *DBNote = nullptr;
    QTableView *GridTelefoni = nullptr;
    QPushButton *SBNewTel = nullptr;
    QPushButton *SBEditTel = nullptr;
    QPushButton *SBDelTel = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

    // Columns of the phones grid.
    enum { ColonnaTipo = 0, ColonnaReperibile = 1, ColonnaNumero = 2 };

    // Makes the company chosen (as the "..." button does once the user
    // picked it): its name shown, department and job role cleared.
    void ScegliAzienda(int idAzienda, const QString &ragioneSociale);

public slots:
    void btAziendaClick();
    void btCalcolaClick();
    void btFotoClick();
    void btStampaPrivacyClick();
    void SBNewTelClick();
    void SBEditTelClick();
    void SBDelTelClick();

protected:
    bool Salva() override;
    void Scarta() override;
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    void creaControlli();
    bool ImpostaControlli();
    void mostraDati();
    void mostraTelefoni(int corrente);
    void mostraFoto();
    void mostraAzienda(const QString &ragioneSociale);
    void caricaReparti();
    void caricaMansioni();
    void apriTelefono(int riga);
    void segnaModificato();
    bool controllaStato();
    void rifiuta(const RifiutoAnagrafica &r);
    QWidget *campo(CampoAnagrafica c) const;
    DatiAnagrafica dati() const;
    int idReparto() const;
    int idMansione() const;
    QList<QPair<QString, QVariant>> campiDaSalvare() const;

    QList<VoceAnagrafica> m_tipi;
    QList<VoceAnagrafica> m_stati;
    RigaLetta m_letta;
    QList<TelefonoPaziente> m_telefoni;
    QList<RigaLetta> m_eliminati;
    QStandardItemModel *m_modelloTelefoni = nullptr;
    TCaselleComune *m_comuni = nullptr;
    int m_idAzienda = 0;
    int m_idComuneNascita = 0;
    int m_idComuneResidenza = 0;
    int m_idStatoNascita = 0;
    bool m_comuneNascitaCambiato = false;
    bool m_comuneResidenzaCambiato = false;
    bool m_caricamento = false;
    bool m_impostato = false;
    bool m_salvato = false;
};

// Shows the registry modally on the current patient (inModifica) or on a
// new one, at the page given, and frees it. A new patient confirmed becomes
// the current patient once the window has closed: the consent question
// that may follow opens the registry again, never inside itself. The id of
// the patient saved, 0 when nothing was saved.
int ApriAnagrafica(bool inModifica, int pagina);
