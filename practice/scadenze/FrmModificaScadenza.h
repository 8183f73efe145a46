#pragma once
#include "platform/DialogoModifica.h"
#include "practice/scadenze/Scadenze.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TfrmScadenze;

// "Scadenza": one deadline of the deadlines window. What it saves goes into
// the window's pending edits, not into the archive: the window's "Conferma"
// writes it.
class TfrmModificaScadenza : public TDialogoModifica
{
    Q_OBJECT
public:
    // inModifica: the window's current deadline; otherwise a new one for
    // the current patient.
    TfrmModificaScadenza(TfrmScadenze *lista, bool inModifica, QWidget *parent = nullptr);

    const bool InModifica;
    // The deadline went into the window's edits.
    bool Salvato = false;

    QLineEdit *meDataScadenza = nullptr;
    QPlainTextEdit *DBDescrizione = nullptr;
    QCheckBox *DBSegnala = nullptr;
    QCheckBox *DBRispettata = nullptr;
    QLabel *imApp = nullptr;
    QLabel *imRing = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

    bool ValidazioneGenerale();
    // true: hands the deadline to the window; false: leaves it as it was.
    void AggiornaDati(bool salva);

public slots:

protected:
    void showEvent(QShowEvent *evento) override;
    bool Salva() override;
    void Scarta() override;
    void RispostaSi() override;

private:
    void ImpostaControlli();

    QPointer<TfrmScadenze> m_lista;
    int m_indice = -1;
    Scadenza m_valori;
    bool m_impostato = false;
};

// The two pictures of the editor, drawn here: a calendar page (opened by
// hand) and a ringing bell (opened by the warning).
QPixmap ImmagineScadenza(bool squilla);
