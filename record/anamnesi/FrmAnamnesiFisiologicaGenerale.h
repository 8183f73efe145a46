#pragma once
#include "record/anamnesi/FinestraAnamnesi.h"
#include "record/anamnesi/RigheAnamnesi.h"

#include <QList>
#include <QSqlDatabase>
#include <QVariantMap>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TCheckListBit;

// "Anamnesi fisiologica generale": bowel, urination, digestion, sleep and
// blood group of the current patient, one row per patient. The row is
// written when the window is confirmed (or saved at closing): opening it
// for a patient seen for the first time writes nothing.
class TfrmAnamnesiFisiologicaGenerale : public TFinestraAnamnesi
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 7;

    // The window on the current patient; none (after telling the user) when
    // no patient is current.
    static TfrmAnamnesiFisiologicaGenerale *Crea(QWidget *parent = nullptr);
    explicit TfrmAnamnesiFisiologicaGenerale(QWidget *parent = nullptr);

    // The patient's row; a new one waits, unsaved, until it is confirmed.
    TRigaUnicaAnamnesi Riga;

    QTabWidget *pcPagine = nullptr;
    QTabWidget *pcGenerale = nullptr;
    // The six check lists of "Generale", in page order, with their notes.
    QList<TCheckListBit *> liste;
    QList<QPlainTextEdit *> note;
    QComboBox *cbGruppoSanguigno = nullptr;
    QComboBox *cbFattoreRH = nullptr;
    QComboBox *cbGruppoSanguignoPartner = nullptr;
    QComboBox *cbFattoreRHPartner = nullptr;
    QCheckBox *chkAVIS = nullptr;
    QCheckBox *chkAIDO = nullptr;
    QPlainTextEdit *mmNoteGruppoSanguigno = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

protected:
    // The controls go into the row just before it is saved.
    bool ValidazioneGenerale() override;

private:
    void ImpostaControlli();
    void mostraRiga();
    void leggiControlli();
    void segnaModificato();

    QSqlDatabase m_db;
    bool m_caricamento = false;
};
