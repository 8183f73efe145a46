#pragma once
#include "core/archivi/RigaLetta.h"
#include "record/visite/StampaVisita.h"
#include "record/visite/Visite.h"

#include <QDialog>
#include <QSqlDatabase>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

// "Dati Visita": one visit of the current patient. A new visit is written
// at once with today's date and the defaults, so that its exams can refer to
// it; every way of closing saves, after the checks.
class TfrmModificaVisita : public QDialog
{
    Q_OBJECT
public:
    // idVisita 0: a new visit.
    TfrmModificaVisita(const QSqlDatabase &db, qint64 idVisita, QWidget *parent = nullptr);

    // The visit exists and was read; otherwise the user was told why and
    // the window must not be shown.
    bool Pronta() const { return m_pronta; }
    qint64 IDVisita() const { return m_idVisita; }
    bool VisitaEsistente = false;
    // Edits or exam changes not saved yet.
    bool Modificato = false;

    QLineEdit *MEData = nullptr;
    QComboBox *DBPeriodicita = nullptr;
    QPlainTextEdit *DBSintomi = nullptr;
    QPlainTextEdit *DBConclusioni = nullptr;
    QLineEdit *BECodiceCIM = nullptr;
    QToolButton *btCodiceCIM = nullptr;
    QTabWidget *pcPagine = nullptr;
    QWidget *tsAntropometria = nullptr;
    QWidget *tsEsameObiettivo = nullptr;
    QWidget *tsIdoneita = nullptr;
    QWidget *tsEsami = nullptr;
    QLineEdit *DBPeso = nullptr;
    QLineEdit *DBAltezza = nullptr;
    QLabel *lbPesoLorentz = nullptr;
    QLabel *lbDifferenzaPeso = nullptr;
    QLabel *LBBMI = nullptr;
    QLineEdit *DBPressioneMax = nullptr;
    QLineEdit *DBPressioneMin = nullptr;
    QComboBox *cbBraccio = nullptr;
    QComboBox *cbPosizione = nullptr;
    QLineEdit *dbFrequenzaCardiaca = nullptr;
    QComboBox *DBRitmoCardiaco = nullptr;
    QPlainTextEdit *DBEsameObiettivo = nullptr;
    QComboBox *DBIdoneita = nullptr;
    QLabel *lbPrescrizioni = nullptr;
    QPlainTextEdit *DBPrescrizioni = nullptr;
    QTableWidget *grEsami = nullptr;
    QPushButton *SBNuovodaMansione = nullptr;
    QPushButton *sbNuovo = nullptr;
    QPushButton *sbElimina = nullptr;
    QPushButton *btVisita = nullptr;
    QPushButton *btGiudizio = nullptr;
    QPushButton *btChiudi = nullptr;

    const QList<EsameVisita> &Esami() const { return m_esami; }

    // The visit as the window shows it, for the report and the judgement.
    DatiStampaVisita DatiStampa() const;
    // Fills the report (referto) or the judgement and opens it in the
    // document editor.
    void StampaVisitaMedica(bool referto);

    bool ValidazioneGenerale();
    // Writes the visit; false (window stays open) when it could not.
    bool AggiornaDati();
    void CalcolaPesi();

public slots:
    void btChiudiClick();
    void SBNuovodaMansioneClick();
    void sbNuovoClick();
    void sbEliminaClick();
    void BECodiceCIMClick();

protected:
    void showEvent(QShowEvent *evento) override;
    void reject() override;

private:
    void costruisci();
    void ImpostaControlli();
    void mostraPrescrizioni();
    void leggiEsami();
    // The values of the editors as columns of Visite; false with the
    // message shown and the focus on the editor when one is not valid.
    bool valoriEditor(QList<QPair<QString, QVariant>> &valori);
    bool chiudibile();
    void modificato() { Modificato = true; }

    QSqlDatabase m_db;
    qint64 m_idVisita = 0;
    bool m_pronta = false;
    bool m_chiusa = false;
    QString m_dataSegnalata;
    // The visit as the last read or save left it: the check against other
    // workstations. m_base: what the editors were loaded with, so that only
    // the user's own changes are written.
    RigaLetta m_visita;
    RigaLetta m_base;
    QVariant m_idCodiceCim;
    QVariant m_dataVisita;
    QList<EsameVisita> m_esami;
};
