#pragma once
#include <QDialog>
#include <QSortFilterProxyModel>

class QAction;
class QFileSystemModel;
class QMenuBar;
class QPushButton;
class QTimer;
class QTreeView;

// The templates folder as the window shows it: the folder itself as the
// only top node, named "Certificati", every folder and file below it, the
// names only. Renaming goes through here so that a name that would leave
// its folder is refused.
class ModelloCertificati : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    ModelloCertificati(const QString &radice, QObject *parent = nullptr);

    QString radice() const { return m_radice; }
    QModelIndex indiceRadice() const;
    QModelIndex indice(const QString &percorso) const;
    QString percorso(const QModelIndex &indice) const;
    bool cartella(const QModelIndex &indice) const;

    QVariant data(const QModelIndex &indice, int ruolo) const override;
    Qt::ItemFlags flags(const QModelIndex &indice) const override;
    bool setData(const QModelIndex &indice, const QVariant &valore, int ruolo) override;

protected:
    bool filterAcceptsRow(int riga, const QModelIndex &genitore) const override;
    bool filterAcceptsColumn(int colonna, const QModelIndex &genitore) const override;

private:
    QFileSystemModel *m_file;
    QString m_radice;
};

// Manages the document templates (categories are the folders below the
// templates folder) and fills a template for the current patient.
class TfrmCertificatiVari : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 54;

    explicit TfrmCertificatiVari(QWidget *parent = nullptr);
    ~TfrmCertificatiVari() override;

    // Full path of the selected node ('' when none) and whether it is a folder.
    QString GetFilename() const;
    bool IsFolder() const;
    // Rereads the whole tree, keeping the selection where it still exists.
    void Refresh();
    // Selects the node of a path below the templates folder; false when the
    // tree has no such node.
    bool Seleziona(const QString &percorso);
    ModelloCertificati *modello() const { return m_modello; }
    // How many times the tree has been read (the first time included).
    int Letture() const { return m_letture; }

    // Fills the selected template and opens the result in the editor.
    void Compila();
    // One tick of the refresh timer: once no editor we started is open,
    // stops and rereads the tree.
    void TimerRefreshTimer();

    QTreeView *tvDoc = nullptr;
    QPushButton *btCompila = nullptr;
    QPushButton *btApri = nullptr;
    QMenuBar *barraMenu = nullptr;
    QAction *NuovaCat = nullptr;
    QAction *RinominaCat = nullptr;
    QAction *EliminaCat = nullptr;
    QAction *NuovoMod = nullptr;
    QAction *CompilaMod = nullptr;
    QAction *ApriMod = nullptr;
    QAction *EliminaMod = nullptr;
    QAction *RinominaMod = nullptr;
    QTimer *TimerRefresh = nullptr;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void impostaModello();
    void tvDocClick();
    void btApriClick();
    void NuovoModClick();
    void NuovaCatClick();
    void EliminaCatClick();
    void EliminaModClick();
    void Rinomina();
    void avviaTimerRefresh();
    // The folder new things go into: the selected folder, or the folder of the selected template.
    QString cartellaSelezionata() const;

    ModelloCertificati *m_modello = nullptr;
    int m_letture = 0;
};
