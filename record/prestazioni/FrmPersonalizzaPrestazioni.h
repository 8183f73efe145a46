#pragma once
#include "record/prestazioni/CatalogoPrestazioni.h"

#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QWidget;

// "Personalizzazione delle prestazioni": the services by branch, opened in
// the service editor or deleted, and the groups of services with their
// members. Every change is written when it is made.
class TfrmPersonalizzaPrestazioni : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 43;

    explicit TfrmPersonalizzaPrestazioni(const QSqlDatabase &db, QWidget *parent = nullptr);

    QTabWidget *PageControl = nullptr;
    QWidget *tsPrestazioni = nullptr;
    QWidget *tsGruppi = nullptr;

    QLineEdit *edCerca = nullptr;
    QTableView *gBranche = nullptr;
    QTableView *gPrestazioni = nullptr;
    QPushButton *sbNuovo = nullptr;
    QPushButton *sbApri = nullptr;
    QPushButton *sbElimina = nullptr;

    QTableView *gGruppi = nullptr;
    QPushButton *sbNuovoGruppo = nullptr;
    QPushButton *sbEliminaGruppo = nullptr;
    QTableView *gMembri = nullptr;
    QLineEdit *edCercaDisponibili = nullptr;
    QTableView *gDisponibili = nullptr;
    QPushButton *sbIncludi = nullptr;
    QPushButton *sbEscludi = nullptr;

    ModelloPrestazioni *ModPrestazioni = nullptr;
    ModelloPrestazioni *ModDisponibili = nullptr;

    // The branch focused in the list (99 when none).
    int BrancaCorrente() const;
    void SelezionaBranca(int codice);
    // The group focused in the list (0 when none).
    int GruppoCorrente() const;
    void SelezionaGruppo(int idGruppo);
    QStringList GruppiMostrati() const;     // "name|type"
    QStringList MembriMostrati() const;

    // Reads the services of the focused branch matching the search text.
    void AggiornaTabBranche();
    // Reads the members of the focused group and the services it may take.
    void AggiornaPrestazionidisponibili();

public slots:
    void SBNewClick();
    void SBOpenClick();
    void SBDelClick();
    void sbNuovoClick();
    void sbEliminaClick();
    void sbIncludiClick();
    void sbEscludiClick();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void costruisci();
    void riempiBranche();
    void riempiGruppi(int seleziona);
    void gruppoModificato(int riga);
    void apriEditor(bool modifica);
    void selezionaPrestazione(const QVariant &id);
    static void mostra(const EsitoCatalogo &esito);

    QSqlDatabase m_db;
    bool m_impostato = false;
    bool m_riempiGruppi = false;
    QList<Branca> m_branche;
    QList<GruppoPrestazioni> m_gruppi;
    QList<TipoGruppo> m_tipi;
    QList<MembroGruppo> m_membri;
    QStandardItemModel *m_modBranche = nullptr;
    QStandardItemModel *m_modGruppi = nullptr;
    QStandardItemModel *m_modMembri = nullptr;
};

// Opens the window modally over the program's patient archive (the main
// window's services command).
void ApriPersonalizzaPrestazioni();
