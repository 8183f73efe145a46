#pragma once
#include "record/esiti/SelezionePrestazioni.h"

#include <QDialog>
#include <QSqlDatabase>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

// "Selezione prestazioni": the user ticks services of the catalogue, by
// branch or by group; "Conferma" writes them as the request's services,
// "Annulla" leaves the request as it was.
class TfrmSelezionePrestazioni : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 50;

    TfrmSelezionePrestazioni(const QSqlDatabase &db, int idRichiesta, QWidget *parent = nullptr);

    bool Confermato = false;

    QTabWidget *pcPagine = nullptr;
    QTableView *gBranche = nullptr;
    QLineEdit *txtCercaPrestazione = nullptr;
    QTableView *BandedTablePrest = nullptr;
    QComboBox *cbTipo = nullptr;
    QLineEdit *txtCercaGruppo = nullptr;
    QTableView *gGruppi = nullptr;
    QPushButton *btnTutte = nullptr;
    QTableView *cxGridDBBandedTablePrestGruppi = nullptr;
    QPushButton *btnConferma = nullptr;
    QPushButton *btnAnnulla = nullptr;
    QLabel *LabelQuanti = nullptr;
    QListWidget *lbSelezionati = nullptr;
    QLabel *lblNonTrovate = nullptr;
    QListWidget *lbNonTrovati = nullptr;

    ModelloSelezionabili *modelloBranca() const { return m_prestBranca; }
    ModelloSelezionabili *modelloGruppo() const { return m_prestGruppo; }

private:
    void costruisci();
    bool carica();
    void AggiornaQueryBranche();
    void AggiornaTabGruppi();
    void AggiornaQueryPrestazioniGruppi();
    void AggiornaContatore();
    void clicPrestazione(ModelloSelezionabili *modello, const QModelIndex &indice);
    void selezionaTutte();
    void conferma();
    void erroreLettura(const QString &errore);
    // Puts each page's two lists one above the other when, side by side and
    // each whole, they would make the window wider than its screen.
    void disponiPagine();
    // The screen's available area less the window's frame.
    QSize spazioPerIlContenuto() const;

    QSqlDatabase m_db;
    int m_idRichiesta;
    SceltaPrestazioni m_scelta;
    QList<Branca> m_branche;
    QList<GruppoPrestazioni> m_gruppi;
    QList<TipoGruppo> m_tipi;
    QStandardItemModel *m_modBranche = nullptr;
    QStandardItemModel *m_modGruppi = nullptr;
    ModelloSelezionabili *m_prestBranca = nullptr;
    ModelloSelezionabili *m_prestGruppo = nullptr;
    QBoxLayout *m_layBranche = nullptr;
    QBoxLayout *m_layGruppi = nullptr;
};
