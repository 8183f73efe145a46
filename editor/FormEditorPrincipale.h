#pragma once
#include "editor/Campi.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTextCharFormat>
#include <functional>

class QAction;
class QComboBox;
class QMdiArea;
class QMenu;
class QTextEdit;
class QToolBar;
class DialogoTrova;
class TFormChildEditor;

// Where the main window goes on a screen of this size: 95% of its width but
// at most 850 pixels, 90% of its height, 10 pixels from the top, centred.
QRect GeometriaPrincipale(const QSize &schermo);

// The editor's main window: the document windows, the menus and toolbars,
// the field menu of "Campi.txt".
class TFormEditorPrincipale : public QMainWindow
{
    Q_OBJECT
public:
    // cartellaProgramma: where "Campi.txt" is looked for.
    explicit TFormEditorPrincipale(const QString &cartellaProgramma, QWidget *parent = nullptr);

    QMdiArea *area() const { return m_area; }
    QList<TFormChildEditor *> finestre() const;
    TFormChildEditor *finestraAttiva() const;
    // The text area of the active document window (nullptr when none is open).
    QTextEdit *ActiveEditor() const;

    // Opens the command-line document, or a new one without arguments.
    void FormShow(const QStringList &argomenti);
    // The action with that object name ("ActionNuovo", "ActionSalva"...).
    QAction *azione(const QString &nome) const;
    // The field menu ("Inserisci Campo") and the bar that repeats it.
    QMenu *menuCampi() const { return m_menuCampi; }
    QToolBar *barraCampi() const { return m_barraCampi; }
    DialogoTrova *dialogoTrova() const { return m_trova; }

    QComboBox *cbFontName = nullptr;
    QComboBox *cbFontSize = nullptr;

public slots:
    void ActionNuovoExecute();
    void ActionApriExecute();
    void ActionChiudiExecute();
    void ActionPageBreakExecute();
    void ActionInsertDateExecute();
    void ActionFontNameChangeExecute();
    // Inserts the field picked from the field menu (the entry's own text).
    void InserisciCampoScelto(const QString &voce);
    TFormChildEditor *NewChildWindow(const QString &titolo);

protected:
    void closeEvent(QCloseEvent *evento) override;

private:
    void CaricaCampi(const QString &percorso);
    void creaAzioni();
    void creaMenu();
    void creaBarre();
    QAction *nuovaAzione(const QString &nome, const QString &testo, const QString &suggerimento,
                         std::function<void()> esegui, bool soloConDocumento = true);
    void aggiornaStato();
    void aggiornaCombo();
    void attivata(TFormChildEditor *finestra);
    // Runs f on the active text area and cursor, writing the cursor back.
    void conCursore(const std::function<void(QTextCursor &)> &f);
    void apriTrova(bool sostituisci);
    void elenco(int stile);
    void rientro(int passo);
    void dimensione(int passo);
    void colore(bool sfondo);

    QMdiArea *m_area = nullptr;
    QPointer<TFormChildEditor> m_attiva;
    QHash<QString, QAction *> m_azioni;
    // Bold, italic, underline: whether the caret's format has them.
    QHash<QAction *, std::function<bool(const QTextCharFormat &)>> m_statoStile;
    QList<QAction *> m_conDocumento;
    QMenu *m_menuCampi = nullptr;
    QToolBar *m_barraCampi = nullptr;
    QAction *m_azioneCampi = nullptr;
    bool UpdatingCombos = false;
    DialogoTrova *m_trova = nullptr;
};
