#pragma once
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QFileSystemModel;
class QPushButton;
class QTreeView;

// The folder browser: a tree of the folders from "/" (the user's home among
// them), "Conferma" and "Annulla". Used where a setting names a folder.
class TfrmCercaCartella : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCercaCartella(QWidget *parent = nullptr);

    // Selects the folder in the tree and scrolls to it; false when the tree
    // does not show it (missing, or hidden).
    bool selezionaCartella(const QString &cartella);
    // The folder selected in the tree; '' when none is.
    QString cartellaSelezionata() const;

    // Set when the dialog closes: the confirmed folder, '' when cancelled.
    QString cartella;

    QTreeView *STVCercaCartella = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

public slots:
    void btConfermaClick();
    void btAnnullaClick();
    void reject() override;

private:
    QFileSystemModel *m_modello = nullptr;
};

// Shows the folder browser and returns the folder the user confirms. The
// browser opens on cartellaIniziale when it exists, else on cartellaRiserva
// (the caller passes the maker's documents folder). Cancelling, or
// confirming without a usable folder, returns cartellaIniziale unchanged:
// never ''.
QString SfogliaCartella(const QString &cartellaIniziale, const QString &cartellaRiserva = QString());

// Whatever shows the browser. The program uses the real dialog; tests
// install a scripted one.
class FornitoreCartelle
{
public:
    virtual ~FornitoreCartelle() = default;
    // cartellaAperta: the folder the browser opens on. Returns the folder
    // confirmed, '' when cancelled.
    virtual QString scegli(const QString &cartellaAperta) = 0;
};

// nullptr restores the real dialog. The caller keeps ownership.
void ImpostaFornitoreCartelle(FornitoreCartelle *fornitore);

// Answers from a queue ('' stands for "Annulla") and records the folder
// each browser opened on. With an empty queue it cancels.
class CartelleScriptate : public FornitoreCartelle
{
public:
    CartelleScriptate();
    ~CartelleScriptate() override;

    void accoda(const QString &risposta) { m_risposte.append(risposta); }
    int rimaste() const { return int(m_risposte.size()); }
    const QStringList &aperte() const { return m_aperte; }

    QString scegli(const QString &cartellaAperta) override;

private:
    QStringList m_risposte;
    QStringList m_aperte;
    FornitoreCartelle *m_precedente = nullptr;
};
