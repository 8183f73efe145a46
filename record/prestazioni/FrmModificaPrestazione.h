#pragma once
#include "platform/DialogoModifica.h"
#include "record/prestazioni/Prestazioni.h"

#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QWidget;

// "Dati relativi alla prestazione": creates or changes one service of the
// catalogue with its sub-exams and reference values. Every change stays in
// the window until "Conferma", which writes it all in one transaction;
// "Annulla" leaves the archive as it was.
class TfrmModificaPrestazione : public TDialogoModifica
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 19;

    explicit TfrmModificaPrestazione(const QSqlDatabase &db, QWidget *parent = nullptr);

    // One of the two before the window is shown. A new service takes the
    // branch chosen in the catalogue (none for "Tutte le branche"); it is
    // stored, and its code drawn, only when confirmed. ApriPrestazione
    // false (after its message) when the service cannot be read.
    void NuovaPrestazione(int brancaScelta);
    bool ApriPrestazione(const QVariant &id);

    // True: an existing service; false: a new one.
    bool ModalitaModifica = false;

    SchedaPrestazione Scheda;
    ListeValori Liste;

    bool ValidazioneGenerale();

    QTabWidget *PageControl = nullptr;
    QWidget *tsGenerale = nullptr;
    QWidget *tsSottoesami = nullptr;
    QWidget *tsValori = nullptr;

    QLineEdit *edDescrizione = nullptr;
    QRadioButton *rbSingolo = nullptr;
    QRadioButton *rbComposto = nullptr;
    QRadioButton *rbSottoesame = nullptr;
    QLineEdit *edAbbreviazione = nullptr;
    QLineEdit *edCodiceNom96 = nullptr;
    QLineEdit *edTariffa = nullptr;
    QComboBox *cbCategoria = nullptr;
    QComboBox *cbNota = nullptr;
    QComboBox *cbBranca = nullptr;
    QCheckBox *cbConcedibile = nullptr;

    QLineEdit *edCercaSottoesami = nullptr;
    QTableView *gSottoesamiDisponibili = nullptr;
    QTableView *gSottoesamiComponenti = nullptr;
    QPushButton *sbAggiungiSottoesame = nullptr;
    QPushButton *sbTogliSottoesame = nullptr;

    QRadioButton *rbNumerici = nullptr;
    QRadioButton *rbEnumerativi = nullptr;
    QRadioButton *rbAltro = nullptr;
    QComboBox *cbUDM = nullptr;
    QComboBox *cbGruppo = nullptr;
    QTableView *gValori = nullptr;
    QPushButton *sbNuovo = nullptr;
    QPushButton *sbApri = nullptr;
    QPushButton *sbElimina = nullptr;

    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

    // The texts of the sub-exam lists and of the reference values, as shown.
    QStringList SottoesamiDisponibiliMostrati() const;
    QStringList SottoesamiComponentiMostrati() const;
    QList<QStringList> ValoriMostrati() const;

public slots:
    void sbAggiungiSottoesameClick();
    void sbTogliSottoesameClick();
    void sbNuovoClick();
    void sbApriClick();
    void sbEliminaClick();

protected:
    bool Salva() override;
    void showEvent(QShowEvent *evento) override;

private:
    void costruisci();
    void riempiListe();
    void ImpostaControlli();
    // Type and branch decide which pages show.
    void applicaRegolePagine();
    void AggiornaEsamiDisponibili();
    void riempiComponenti();
    void riempiValori();
    void apriValore(int riga);
    void cambiato();

    QSqlDatabase m_db;
    bool m_caricato = false;
    bool m_impostato = false;
    QList<Sottoesame> m_disponibili;
    QStandardItemModel *m_modDisponibili = nullptr;
    QStandardItemModel *m_modComponenti = nullptr;
    QStandardItemModel *m_modValori = nullptr;
};
