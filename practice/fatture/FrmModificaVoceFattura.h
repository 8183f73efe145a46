#pragma once
#include "platform/DialogoModifica.h"
#include "practice/fatture/Fatture.h"


class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

// One line of an invoice: a service of the catalogue or a personal item at
// its tariff, or a free line with its own description and price, times a
// quantity. Works on a copy of the line: the invoice editor takes it back
// when the window is confirmed. A free line may also become a personal
// item for later invoices.
class TfrmModificaVoceFattura : public TDialogoModifica
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 25;

    explicit TfrmModificaVoceFattura(QWidget *parent = nullptr);
    ~TfrmModificaVoceFattura() override;

    // Set by the opener: true edits Voce, false starts a new line.
    bool InModifica = false;
    VoceFattura Voce;
    // The line was confirmed: Voce holds it as the user left it.
    bool Confermata() const { return Confermato; }

    bool ValidazioneGenerale();
    bool AggiornaDati(bool salva);

    QRadioButton *rbPrestazione = nullptr;
    QRadioButton *rbVocePersonale = nullptr;
    QRadioButton *rbVoceLibera = nullptr;
    QLineEdit *beDescrizione = nullptr;
    QToolButton *btSceltaVoce = nullptr;
    QLineEdit *ceImporto = nullptr;
    QSpinBox *DBQuantita = nullptr;
    QCheckBox *cbInserisciInPersonali = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

public slots:
    void beDescrizionePropertiesButtonClick();

protected:
    bool Salva() override;
    void Scarta() override;
    void showEvent(QShowEvent *evento) override;

private:
    void creaControlli();
    void ImpostaControlli();
    void tipoCambiato(int tipo, bool dallUtente);
    void ImpostaVoce();
    void segnaModificato();

    QButtonGroup *m_tipi = nullptr;
    bool m_controlliPronti = false;
    bool m_impostato = false;
};
