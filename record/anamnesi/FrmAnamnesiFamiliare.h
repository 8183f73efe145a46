#pragma once
#include "record/anamnesi/AnamnesiFamiliare.h"
#include "record/anamnesi/FinestraAnamnesi.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;

// "Anamnesi Familiare": which relatives of the current patient had which of
// the listed diseases, and the parents' data. What is missing is written
// when the window opens; the edits wait until "Conferma" (or Yes to the
// closing question, or a close for a change of patient) writes them.
class TfrmAnamnesiFamiliare : public TFinestraAnamnesi
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 6;

    explicit TfrmAnamnesiFamiliare(QWidget *parent = nullptr);

    // Every change of a control goes at once into the parents' row, every
    // tick into its disease row: unsaved edits are pending rows of the two.
    TAnamnesiFamiliare Dati;

    // 432 on a screen exactly 600 pixels high, 459 on any other.
    static int AltezzaFinestra(int altezzaSchermo);

    QTabWidget *pcPagine = nullptr;
    QWidget *tsPatologie = nullptr;
    QWidget *tsGenitori = nullptr;
    QTableView *grPatologie = nullptr;
    QCheckBox *chkViventeP = nullptr;
    QLineEdit *edPesoP = nullptr;
    QLineEdit *edAltezzaP = nullptr;
    QComboBox *cbGradoIstruzioneP = nullptr;
    QLineEdit *edProfessioneP = nullptr;
    QComboBox *cbGruppoSanguignoP = nullptr;
    QComboBox *cbFattoreRHP = nullptr;
    QCheckBox *chkViventeM = nullptr;
    QLineEdit *edPesoM = nullptr;
    QLineEdit *edAltezzaM = nullptr;
    QComboBox *cbGradoIstruzioneM = nullptr;
    QLineEdit *edProfessioneM = nullptr;
    QComboBox *cbGruppoSanguignoM = nullptr;
    QComboBox *cbFattoreRHM = nullptr;
    QPlainTextEdit *mmNote = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

    TModelloPatologieFamiliari *modello() const { return m_modello; }

protected:
    void DopoAggiornamento() override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    struct Legame {
        QString colonna;
        QWidget *controllo;
    };
    void creaPagine();
    void ImpostaControlli();
    void mostraDati();
    void scrivi(const Legame &legame);
    void spunta(const QModelIndex &indice);

    QList<Legame> m_legami;
    TModelloPatologieFamiliari *m_modello = nullptr;
    bool m_caricamento = false;
};
