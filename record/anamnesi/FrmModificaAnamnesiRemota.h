#pragma once
#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TCaselleComune;

// "Dati del problema": one past disease of the remote history. It edits a
// copy of the row (column name -> value) handed over by the list, which
// takes the result back when the editor was confirmed.
class TfrmModificaAnamnesiRemota : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmModificaAnamnesiRemota(const QSqlDatabase &db, QWidget *parent = nullptr);

    // In: the row to edit (edit mode) or the new row's defaults. Out, when
    // confirmed: the row as edited.
    QVariantMap Riga;
    // False: a new disease.
    bool ModalitaModifica = false;
    bool Modificato = false;
    bool Confermato = false;
    // The ICD text was typed into: it goes back to the last code chosen.
    bool CodiceCIMCambiato = false;
    bool ComuneCambiato = false;
    // Cod_CIM of the last code chosen (or of the stored one).
    QString UltimoCodiceCIM;

    bool ValidazioneGenerale();
    bool AggiornaDati(bool conferma);

    QLineEdit *BECodiceCIM = nullptr;
    QToolButton *btCodiceCIM = nullptr;
    QLineEdit *edAnni = nullptr;
    QLineEdit *edMesi = nullptr;
    QComboBox *cbStato = nullptr;
    QPlainTextEdit *mmNote = nullptr;
    QLineEdit *edDataIngresso = nullptr;
    QLineEdit *edDataDimissione = nullptr;
    QLineEdit *edCitta = nullptr;
    QLabel *lbProv = nullptr;
    QComboBox *cbReparto = nullptr;
    QPlainTextEdit *mmDiagnosi = nullptr;
    QPlainTextEdit *mmLettera = nullptr;
    QLineEdit *edNome = nullptr;
    QLineEdit *edCognome = nullptr;
    QLineEdit *edTelefono = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

public slots:
    void btConfermaClick();
    void btAnnullaClick();
    void BECodiceCIMEllipsisClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    void ImpostaControlli();
    void caricaStati();
    void caricaReparti();
    void mostraCodice(const QString &codice, const QString &descrizione);
    bool controllaCodice();
    void limitaMesi();
    void segnaModificato();

    QSqlDatabase m_db;
    TCaselleComune *m_comuni = nullptr;
    QVariant m_dataIngresso;
    QVariant m_dataDimissioni;
    int m_idComune = 0;
    bool m_impostato = false;
    bool m_caricamento = true;
    bool m_inValidazione = false;
};
