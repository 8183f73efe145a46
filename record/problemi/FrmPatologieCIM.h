#pragma once
#include "record/problemi/PatologieCIM.h"

#include <QDialog>
#include <QIcon>
#include <QSqlDatabase>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

// Chooses an ICD-9-CM code by browsing the classification as a tree, loaded
// one level at a time, or by searching the descriptions (and optionally the
// notes) in a list. The caller sets Codice (the ID to preselect, 0 for none),
// shows the window modally and reads Confermato, Codice, Cod_CIM and
// Descrizione.
class TfrmPatologieCIM : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPatologieCIM(QSqlDatabase db, QWidget *parent = nullptr);
    ~TfrmPatologieCIM() override;

    static constexpr int kContestoAiuto = 16;

    int Codice = 0;
    QString Cod_CIM;
    QString Descrizione;
    bool Confermato = false;

    QTabWidget *PageControl = nullptr;
    QWidget *tsAlbero = nullptr;
    QWidget *tsLista = nullptr;
    QTreeWidget *TreeCIM = nullptr;
    QPlainTextEdit *txtNota = nullptr;
    QLabel *lblRicerca = nullptr;
    QComboBox *cbTipoRicerca = nullptr;
    QLineEdit *txtCerca = nullptr;
    QCheckBox *ckCercaNote = nullptr;
    QTableView *GridCIM = nullptr;
    QPushButton *btSeleziona = nullptr;
    QPushButton *btAnnulla = nullptr;

    TModelloListaCIM *Lista() const { return m_lista; }
    static TInfoNodo InfoNodo(const QTreeWidgetItem *nodo);
    // Among the children of padre (the root nodes when null), the first
    // node with that ID; null when none has it.
    QTreeWidgetItem *CercaNodo(QTreeWidgetItem *padre, int id) const;

public slots:
    void btSelezionaClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    void creaControlli();
    bool caricaRadici();
    void preseleziona();
    void TreeCIMExpanding(QTreeWidgetItem *nodo);
    void TreeCIMCollapsing(QTreeWidgetItem *nodo);
    void TreeCIMChange();
    void txtCercaPropertiesChange();
    void PageControlPageChanging(int pagina);
    void adattaColonneLista(const QList<RigaCIM> &righe);
    void abilitaSelezionaAlbero();
    void abilitaSelezionaLista();
    QTreeWidgetItem *nuovoNodo(const RigaCIM &riga);
    void segnalaErrore();

    ArchivioCIM m_archivio;
    TModelloListaCIM *m_lista = nullptr;
    bool m_listaCaricata = false;
    bool m_aperta = false;
    QIcon m_chiuso;
    QIcon m_aperto;
    QIcon m_foglia;
};

// The ICD-9-CM picker on the open archives (frmDatiStile), as
// SelezionaPatologiaCIM expects it.
bool ScegliPatologiaCIM(int &idCodiceCim, QString &codice, QString &descrizione);
