#pragma once
#include "core/archivi/RigaLetta.h"
#include "platform/DialogoModifica.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QCheckBox;
class QComboBox;
class QCompleter;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;
class TfrmDatiStile;
struct SpecializzazioneMedico;

// The logged-in user's own data: professional data, studio, titles and
// specialisations, national-health-service agreement, password and stamp.
// Nothing reaches the archive before the whole window validates.
class TfrmDatiMedico : public TDialogoModifica
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 20;
    static constexpr int kLunghezzaMinimaPassword = 5;
    static constexpr int kRigheTimbro = 4;

    explicit TfrmDatiMedico(TfrmDatiStile &dati, QWidget *parent = nullptr);
    ~TfrmDatiMedico() override;

    // Checks the editors in the order the user meets them, stopping at the
    // first fault with its message; on success the municipality id, the
    // degree date and the password are ready to be saved.
    bool ValidazioneGenerale();
    // applica: writes the pending changes of both tables in one transaction
    // (false, with an error message, when the archive refuses them or
    // another workstation changed the rows since they were read: nothing is
    // written and the changes stay pending). Otherwise throws them away.
    bool AggiornaDati(bool applica);

    // The current user's row was not found: the window closes as soon as it
    // is shown, after telling the user.
    bool RigaMancante() const { return m_rigaMancante; }
    int righeSpecializzazioni() const;
    // Specialisation shown at a row of the grid.
    SpecializzazioneMedico specializzazione(int riga) const;

    QLineEdit *txtTitolo = nullptr;
    QLineEdit *txtNome = nullptr;
    QLineEdit *txtCognome = nullptr;
    QLineEdit *txtCodiceFiscale = nullptr;
    QLineEdit *txtPartitaIVA = nullptr;

    QGroupBox *grpStudio = nullptr;
    QLineEdit *txtIndirizzo = nullptr;
    QLineEdit *txtNumero = nullptr;
    QLineEdit *txtComune = nullptr;
    QLabel *lblSiglaProvincia = nullptr;
    QLineEdit *txtCAP = nullptr;
    QLineEdit *txtTelefono = nullptr;
    QLineEdit *txtEmail = nullptr;
    QLineEdit *txtFax = nullptr;

    QGroupBox *grpTitoli = nullptr;
    QLineEdit *edtDataLaurea = nullptr;
    QLineEdit *txtNumeroIscrizione = nullptr;
    QComboBox *cmbProvinciaIscrizione = nullptr;
    QTableView *grdSpecializzazioni = nullptr;
    QPushButton *btNuovaSpecializzazione = nullptr;
    QPushButton *btEliminaSpecializzazione = nullptr;

    QGroupBox *grpSSN = nullptr;
    QCheckBox *chkConvenzionatoSSN = nullptr;
    QComboBox *cmbRegioneConvenzionato = nullptr;
    QLineEdit *txtNumeroConvenzionato = nullptr;
    QLineEdit *txtCodiceASL = nullptr;
    QComboBox *cmbProvinciaASL = nullptr;
    QLineEdit *txtCodiceINAIL = nullptr;
    QLineEdit *txtCodiceINPS = nullptr;

    QGroupBox *grpAccesso = nullptr;
    QLabel *lblUtente = nullptr;
    QLineEdit *txtPassword = nullptr;

    QPlainTextEdit *memTimbro = nullptr;

    QPushButton *btAnnulla = nullptr;
    QPushButton *btConferma = nullptr;

    // Columns of the specialisations grid.
    enum { ColonnaData = 0, ColonnaDescrizione = 1 };

public slots:
    void btNuovaSpecializzazioneClick();
    void btEliminaSpecializzazioneClick();

protected:
    bool Salva() override;
    void Scarta() override;
    bool DaSalvare() const override;
    void ChiudiSenzaDomanda() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    void creaControlli();
    void ImpostaControlli();
    void caricaDati();
    void adattaColonneSpecializzazioni();
    void caricaCombo(QComboBox *combo, const QString &sql);
    void selezionaInCombo(QComboBox *combo, const QVariant &id);
    void aggiornaAbilitazioneSSN();
    void limitaTimbro();
    void segnaModificato();
    void osservaModifiche();
    QVariantMap campiDaSalvare() const;
    void aggiornaSiglaProvincia(int idComune);
    void postaModificaInCorso();
    void validaUscendoDalCampo();

    TfrmDatiStile &m_dati;
    int m_idMedico = 0;
    bool m_rigaMancante = false;
    bool m_caricamento = false;
    bool m_inValidazione = false;
    bool m_validazioneInAttesa = false;
    bool m_ssnVisibile = true;

    // What validation prepares for the save.
    int m_idCitta = 0;
    QVariant m_dataLaurea;
    // No password stored yet: the editor may not be left empty.
    bool m_senzaPassword = false;

    QCompleter *m_completamentoComuni = nullptr;
    QStandardItemModel *m_specializzazioni = nullptr;
    QSortFilterProxyModel *m_ordineSpecializzazioni = nullptr;
    // The rows as read, so that a save never overwrites or deletes what
    // another workstation wrote since.
    RigaLetta m_medicoLetto;
    QHash<int, RigaLetta> m_specializzazioniLette;
    QList<RigaLetta> m_specializzazioniEliminate;
};

// Shows the current user's data window modally and frees it when it closes.
void ApriDatiMedico(TfrmDatiStile &dati);
