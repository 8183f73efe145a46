#pragma once
#include "record/anamnesi/FinestraAnamnesi.h"

#include <QSqlDatabase>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TCaselleComune;

// "Dati del problema": one past disease of the remote history, edited on
// the copy of its row (Valori) that the list takes back when the editor was
// confirmed.
class TfrmModificaAnamnesiRemota : public TEditorAnamnesi
{
    Q_OBJECT
public:
    explicit TfrmModificaAnamnesiRemota(const QSqlDatabase &db, QWidget *parent = nullptr);

    // The ICD text was typed into: it goes back to the last code chosen.
    bool CodiceCIMCambiato = false;
    bool ComuneCambiato = false;
    // Cod_CIM of the last code chosen (or of the stored one).
    QString UltimoCodiceCIM;

    bool ValidazioneGenerale() override;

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

public slots:
    void BECodiceCIMEllipsisClick();

protected:
    void ImpostaControlli() override;
    bool Memorizza() override;

private:
    void caricaStati();
    void caricaReparti();
    void mostraCodice(const QString &codice, const QString &descrizione);
    bool controllaCodice();
    void limitaMesi();

    QSqlDatabase m_db;
    TCaselleComune *m_comuni = nullptr;
    int m_idComune = 0;
    // Text the editor writes itself, no change of the user's.
    bool m_caricamento = true;
    // A refused code's warning waits for the click that left the field.
    bool m_avvisoInAttesa = false;
};
