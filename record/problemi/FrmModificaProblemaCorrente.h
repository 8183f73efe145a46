#pragma once
#include "platform/DialogoModifica.h"
#include "record/problemi/ProblemiPaziente.h"

#include <QSqlDatabase>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// "Dati del problema": edits one problem handed over by its caller (a copy:
// the caller applies the result to its own rows when the window was
// confirmed).
class TfrmModificaProblemaCorrente : public TDialogoModifica
{
    Q_OBJECT
public:
    explicit TfrmModificaProblemaCorrente(const QSqlDatabase &db, QWidget *parent = nullptr);

    // In: the problem to edit (ignored for a new one). Out, when confirmed:
    // the problem as edited.
    ProblemaCorrente Problema;
    // True edits Problema; false makes a new problem (state 2).
    bool ProblemaEsistente = false;
    // Hides the state editor and its label.
    bool NascondiStato = false;
    // The code editor was typed into: its text must be looked up.
    bool CodiceModificato = false;
    QString CodiceDaCercare;
    // Out, with Confermato: the problem was confirmed as "Risolto", to move
    // to the remote history.
    bool SpostaInAnamnesi = false;

    bool ValidazioneGenerale();

    // The ICD code, typed or chosen, and the description of the code found.
    QLineEdit *BECodiceCIM = nullptr;
    QLineEdit *txtDescrizioneCIM = nullptr;
    QToolButton *btCodiceCIM = nullptr;
    QLineEdit *edDataInsorgenza = nullptr;
    QLabel *lblStato = nullptr;
    QComboBox *cbStato = nullptr;
    QPlainTextEdit *mmNote = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

public slots:
    void BECodiceCIMEllipsisClick();

protected:
    bool Salva() override;
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    void ImpostaControlli();
    void mostraCodice(const CodiceCIM &codice);
    void cancellaCodice();
    // Looks the code up; not found, the field is emptied and the user told,
    // the focus back on it. inUscita: run by the focus leaving the field,
    // the message waits for that click to be over.
    bool controllaCodice(bool inUscita = false);

    QSqlDatabase m_db;
    bool m_impostato = false;
    bool m_inValidazione = false;
    // A refused code's warning waits for the click that left the field.
    bool m_avvisoInAttesa = false;
};
