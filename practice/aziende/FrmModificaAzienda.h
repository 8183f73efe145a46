#pragma once
#include "core/archivi/RigaLetta.h"
#include "platform/DialogoModifica.h"
#include "practice/aziende/Aziende.h"

#include <QList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class TCaselleComune;
class QTabWidget;
class QTableView;
class QWidget;

// A client company's data: name, VAT number and tax code, registered office,
// billing address, e-mail, notes and phone numbers. A new company is stored
// as the window opens and removed again when the user abandons it.
class TfrmModificaAzienda : public TDialogoModifica
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 13;

    explicit TfrmModificaAzienda(QWidget *parent = nullptr);
    ~TfrmModificaAzienda() override;

    // Set by the caller before the window is shown: true edits the company
    // IDAzienda, false adds a new one (IDAzienda then becomes its id).
    bool InModifica = false;
    int IDAzienda = 0;

    // Checks the fields in the order the user meets them, stopping at the
    // first fault with its message and the focus on the faulty field.
    bool ValidazioneGenerale();
    // applica: writes the company and its phones in one transaction (false,
    // with a message, when the name is missing, the archive refuses or
    // another workstation changed the company or a phone since; the edits
    // stay). Otherwise drops the edits, and a new company with them.
    bool AggiornaDati(bool applica);

    // The company was written by this window.
    bool Salvata() const { return m_salvata; }
    // The phones as the window holds them, in the grid's order.
    const QList<TelefonoAzienda> &Telefoni() const { return m_telefoni; }

    QTabWidget *pcPagine = nullptr;
    QWidget *pgAnagraficacompleta = nullptr;
    QWidget *pgAltro = nullptr;
    QLineEdit *DBRagioneSociale = nullptr;
    QLineEdit *DBPIVA = nullptr;
    QLineEdit *DBCF = nullptr;
    QLineEdit *DBIndirizzoSede = nullptr;
    QLineEdit *DBCivicoSede = nullptr;
    QLineEdit *DBCAPSede = nullptr;
    QLineEdit *BEComuneSede = nullptr;
    QLabel *lbPrSede = nullptr;
    QLineEdit *DBIndirizzoFatturazione = nullptr;
    QLineEdit *DBCivicoFatturazione = nullptr;
    QLineEdit *DBCapFatturazione = nullptr;
    QLineEdit *BEComuneFatturazione = nullptr;
    QLabel *lbPrFatturazione = nullptr;
    QLineEdit *DBEMail = nullptr;
    QPlainTextEdit *DBNote = nullptr;
    QTableView *GridTelefoni = nullptr;
    QPushButton *SBNewTel = nullptr;
    QPushButton *SBEditTel = nullptr;
    QPushButton *SBDelTel = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

    // Columns of the phones grid.
    enum { ColonnaTipo = 0, ColonnaReferente = 1, ColonnaNumero = 2 };

public slots:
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
    void apriTelefono(int riga);
    void segnaModificato();
    void rifiuta(QWidget *campo, const QString &messaggio);
    QList<QPair<QString, QVariant>> campiDaSalvare() const;

    QList<TipoTelefono> m_tipi;
    RigaLetta m_letta;
    QList<TelefonoAzienda> m_telefoni;
    QList<RigaLetta> m_eliminati;
    QStandardItemModel *m_modelloTelefoni = nullptr;
    TCaselleComune *m_comuni = nullptr;
    int m_idComuneSede = 0;
    int m_idComuneFatturazione = 0;
    bool m_comuneSedeCambiato = false;
    bool m_comuneFatturazioneCambiato = false;
    bool m_caricamento = false;
    bool m_impostato = false;
    bool m_salvata = false;
};

// Shows the editor modally on a new company (inModifica false) or on the
// company idAzienda, and frees it. The id of the company saved, 0 when
// nothing was saved.
int ApriModificaAzienda(bool inModifica, int idAzienda, QWidget *genitore);
