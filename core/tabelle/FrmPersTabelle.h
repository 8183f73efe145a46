#pragma once
#include "core/tabelle/PersTabelle.h"
#include <QDialog>
#include <QList>
#include <QVariant>

class QListWidget;
class QPushButton;
class QStandardItemModel;
class QTableView;
class TfrmDatiStile;

// The window that lets the user add, change and delete the entries of the
// customisable choice lists, one list at a time.
class TfrmPersTabelle : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 44;

    explicit TfrmPersTabelle(TfrmDatiStile &dati, QWidget *parent = nullptr);
    TfrmPersTabelle(TfrmDatiStile &dati, bool occupazionale, QWidget *parent = nullptr);
    ~TfrmPersTabelle() override;

    QList<TInfoTabella> ElencoTabelle;
    TTabValori TabValori;

    QListWidget *lbTabelle = nullptr;
    QTableView *Griglia = nullptr;
    QPushButton *btNuovo = nullptr;
    QPushButton *btModifica = nullptr;
    QPushButton *btElimina = nullptr;
    QPushButton *btChiudi = nullptr;

    // Reopens the rows of the table chosen in the list.
    void ImpostaTabellaCorrente();
    const TInfoTabella &TabellaCorrente() const;
    // Key of the grid's current row (invalid when the table is empty).
    QVariant ChiaveCorrente() const;
    void SelezionaChiave(const QVariant &chiave);
    // Text shown in the grid's cell.
    QString TestoCella(int riga, int colonna) const;

public slots:
    void btNuovoClick();
    void btModificaClick();
    void btEliminaClick();

private:
    void costruisci(bool occupazionale);
    void riempiGriglia();
    void adattaColonne();
    void apriDialogo(bool modifica);
    // Reads the rows again and selects the row of chiave (or the one at
    // rigaRiserva when that row is gone).
    void rileggi(const QVariant &chiave, int rigaRiserva = 0);

    TfrmDatiStile &m_dati;
    QStandardItemModel *m_modello = nullptr;
};

// Shows the outcome of a refused or failed operation the way the user
// should read it: a rule as a warning, a database failure as an error.
void mostraEsito(const EsitoTabella &esito);

// Opens the window modally over the program's archives (the main window's
// "tables" command).
void ApriPersTabelle();
