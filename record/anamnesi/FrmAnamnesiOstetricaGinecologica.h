#pragma once
#include "record/anamnesi/FinestraAnamnesi.h"
#include "record/anamnesi/RigheAnamnesi.h"

#include <QList>
#include <QSqlDatabase>
#include <QVariantMap>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TCheckListBit;

// "Anamnesi Ginecologica-Ostetrica": menstrual history, menopause and
// pregnancies of the current patient, one row per patient. Opening the
// window puts the patient's row in the archive (empty) when it is not there
// yet; what is edited is written on confirmation or saved at closing.
class TfrmAnamnesiOstetricaGinecologica : public TFinestraAnamnesi
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 8;

    explicit TfrmAnamnesiOstetricaGinecologica(QWidget *parent = nullptr);

    // The patient's row, in the archive from the first opening.
    TRigaUnicaAnamnesi Riga;

    QTabWidget *pcPagine = nullptr;
    QLineEdit *edEtaMenarca = nullptr;
    QLineEdit *edDurataCiclo = nullptr;
    QComboBox *cbContraccettivi = nullptr;
    TCheckListBit *lstCicloMestruale = nullptr;
    QPlainTextEdit *mmNoteGinecologia = nullptr;
    QLineEdit *edEtaMenopausa = nullptr;
    QComboBox *cbTipoMenopausa = nullptr;
    QPlainTextEdit *mmNoteMenopausa = nullptr;
    QLineEdit *edGravidanzeATermine = nullptr;
    QLineEdit *edFigliMaschi = nullptr;
    QLineEdit *edFigliFemmine = nullptr;
    QCheckBox *chkGemellarita = nullptr;
    QLineEdit *edPrematurita = nullptr;
    QLineEdit *edAbortiSpontanei = nullptr;
    QLineEdit *edAbortiProvocati = nullptr;
    QPlainTextEdit *mmNoteGravidanza = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

protected:
    bool ValidazioneGenerale() override;

private:
    void ImpostaControlli();
    void mostraRiga();
    void leggiControlli();
    void segnaModificato();

    QSqlDatabase m_db;
    bool m_caricamento = false;
};
