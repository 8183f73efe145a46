#pragma once
#include "record/farmaci/ImportaAifa.h"
#include "record/farmaci/ModelloFarmaci.h"

#include <QDialog>
#include <QIcon>
#include <QSqlDatabase>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

// "Solo Farmaci in commercio", kept from one opening of the search to the
// next for the program's run (ticked at start).
extern bool SoloInCommercio;

// Searches the drug catalogue (frmDatiStile->cnFarmaci()) by name, ATC/GMP
// class, active ingredient, producer or prescription note; in selection mode
// it hands back the chosen drug, in browse mode ("Prontuario Farmaci") it
// shows the drugs' details. The administrator loads the catalogue from
// AIFA's lists with "Importa...".
class TfrmSelezionaFarmaco : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelezionaFarmaco(QWidget *parent = nullptr);
    ~TfrmSelezionaFarmaco() override;

    static constexpr int kContestoAiuto = 766;
    // Images of the tree's nodes: closed, open, leaf.
    enum Immagine { imgChiuso = 0, imgAperto = 1, imgFoglia = 2 };
    static constexpr int kRuoloImmagine = Qt::UserRole + 1;

    bool ModalitaSelezione = false;
    QString TestoRicerca;
    bool Selezionato = false;
    qint64 CodiceProdotto = 0;
    QString Descrizione;

    QTabWidget *PageControl = nullptr;
    QWidget *pgDescrizione = nullptr, *pgATCGMP = nullptr, *pgPrincipiAttivi = nullptr, *pgDitte = nullptr,
            *pgNotaCuf = nullptr;
    QLineEdit *txtCerca = nullptr;
    QRadioButton *rbFarmaci = nullptr, *rbParafarmaci = nullptr, *rbOmeopatici = nullptr;
    QTableView *GridFarmaci = nullptr;
    QTreeWidget *TreeATC = nullptr;
    QLineEdit *txtCercaATC = nullptr;
    QRadioButton *rbATC = nullptr, *rbGMP = nullptr;
    QTableView *GridFarmaciATC = nullptr;
    QLineEdit *txtCercaPA = nullptr;
    QTableView *GridPrincipiAttivi = nullptr, *GridFarmaciPA = nullptr;
    QLineEdit *txtCercaDitta = nullptr, *txtCercafarmacoDitta = nullptr;
    QTableView *GridDitte = nullptr, *GridFarmaciDitta = nullptr;
    QTableView *GridNotaCUF = nullptr, *GridFarmaciCUF = nullptr;
    QLineEdit *txtCercaFarmacoCUF = nullptr;
    QCheckBox *rbSoloFarmaciInCommercio = nullptr;
    QPushButton *btConferma = nullptr, *btAnnulla = nullptr, *btInfo = nullptr, *btImporta = nullptr;
    QLabel *lbVuoto = nullptr;

    TModelloFarmaci *qFarmaci = nullptr, *qFarmaciATC = nullptr, *qFarmaciPA = nullptr, *qFarmaciDitta = nullptr,
                    *qFarmaciCUF = nullptr;
    QStandardItemModel *qPrincipiAttivi = nullptr, *qDitte = nullptr, *qNotaCUF = nullptr;
    TFiltroInizio *filtroPA = nullptr, *filtroDitte = nullptr, *filtroFarmaciDitta = nullptr, *filtroFarmaciCUF = nullptr;

    // The drug list of the active page and its grid.
    TModelloFarmaci *ListaAttiva() const;
    QTableView *GrigliaAttiva() const;

    // Which lists "Importa..." reads; the default asks with two file
    // dialogs (class A, then class H, which may be skipped). Tests replace it.
    static std::function<QList<ListaAifa>(QWidget *)> SceltaListe;

public slots:
    void cmdInfoClick();
    void btConfermaClick();
    void btAnnullaClick();
    void btImportaClick();
    void done(int risultato) override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void creaControlli();
    RicercaFarmaci ricerca(ListaFarmaci lista) const;
    void cercaNome();
    void CaricaAlbero();
    void espandi(QTreeWidgetItem *nodo);
    void farmaciATC();
    void entraPagina(int pagina);
    void caricaMaster(QStandardItemModel *modello, const QString &sql, bool nota);
    void masterCambiato(ListaFarmaci lista);
    void rieseguiAttiva();
    void aggiornaVuoto();
    void azzera();
    QTreeWidgetItem *nuovoNodo(const VoceATC &voce);

    QSqlDatabase m_db;
    QHash<QString, QString> m_tipiRicetta;
    bool m_pronto = false;
    bool m_caricamento = false;
    int m_alberoCaricato = -1;  // -1 none, 0 ATC, 1 GMP
    bool m_paCaricati = false, m_ditteCaricate = false, m_noteCaricate = false;
    bool m_mostrato = false;
    QIcon m_immagini[3];
};

// Opens the catalogue in browse mode, modally; the modal result.
int ApriProntuario();
