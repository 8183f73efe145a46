#pragma once
#include "TuttiIComandi.h"

#include <QList>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class TfrmPrincipale;
class QWidget;

// Runs every command of the main window and, through them, of each window
// they open: the windows of the MDI area and the modal dialogs, down to a
// given depth. Each command runs on a window reached afresh by the commands
// that lead to it (a dialog closes after each), and is found again there by
// its description (among equal ones, by its rank): the commands run before
// may have added rows, and so commands, to the window. A command not found
// again, or a window the path no longer opens (the window the path leads to
// included), is an error of the row.
class EsploratoreComandi
{
public:
    // Where a command lives: the main window, a window of the MDI area (by
    // its object name) or the modal dialog the previous command opened.
    enum Contesto { Principale, Mdi, Modale };
    struct Passo {
        Contesto contesto = Principale;
        QString finestra;
        int indice = 0;
        QString descrizione;
        // How many commands before it bear the same description.
        int rango = 0;
    };

    EsploratoreComandi(TfrmPrincipale *principale, ChiusuraModali *modali);

    // Commands that are never run, by action object name or by the text of
    // the action or button (without "&"), each with the reason.
    QHash<QString, QString> esclusi;
    // Windows deeper than this are closed, not explored (the main window's
    // commands are depth 1).
    int profonditaMassima = 3;
    // Puts a window of that class (its class name) in the state its
    // commands are run in, before they are listed or run: a row a generic
    // choice of the first row cannot reach, for instance.
    QHash<QString, std::function<void(QWidget *)>> preparaFinestra;
    // Run before every path (a current patient, for instance).
    std::function<void()> primaDiOgniPercorso;
    // Commands a window offers other than through its actions and buttons
    // (a double click on a view, what a timer of the window calls), by the
    // window's class name ("TfrmPrincipale" for the main window): listed
    // after its other commands as "<window> / <nome>", and run like them.
    struct ComandoAggiunto {
        QString nome;
        std::function<void(QWidget *finestra)> esegui;
        std::function<bool(QWidget *finestra)> abilitato;  // none: always
    };
    QHash<QString, QList<ComandoAggiunto>> comandiAggiunti;
    // Windows (by class name, or object name for those of the MDI area)
    // whose commands' windows are explored one level past profonditaMassima:
    // a window only a long path reaches, without every other path going as
    // deep.
    QSet<QString> oltreIlLimite;

    // The main window's commands, as their descriptions, in order; the
    // record-tree nodes come after the others ("nodo «text»"), and the added
    // commands last.
    QStringList comandiPrincipali();
    // Runs the main window's command of that description and explores
    // whatever it opens.
    void esploraDa(const QString &descrizione);

    QStringList errori;
    QStringList lasciati;  // commands left out, with the reason
    int eseguiti = 0;
    QStringList finestreEsplorate;

private:
    struct Voce {
        QString descrizione;
        std::function<bool()> abilitato;
        std::function<void()> esegui;
    };
    struct Osservazione {
        QString modale;  // the dialog the last command opened, '' for none
        QStringList comandiModale;
        QStringList nuoveMdi;
    };
    QList<Voce> vociDi(QWidget *finestra, Contesto contesto, const QString &nome);
    // The command of the step among voci, -1 when it is not there.
    static int ritrova(const QList<Voce> &voci, const Passo &passo);
    static QString descriviPercorso(const QList<Passo> &percorso, int fino);
    static int rangoIn(const QStringList &comandi, int indice);
    QWidget *finestraMdi(const QString &nome) const;
    QStringList nomiMdi() const;
    bool portaOltre(Contesto contesto, const QString &nome) const;
    QString motivoEsclusione(const QString &descrizione, const QString &nomeOggetto, const QString &testo) const;
    Osservazione percorri(const QList<Passo> &percorso);
    // Records an error of the path, up to the given step.
    void erroreSul(const QList<Passo> &percorso, const QString &motivo, int passo);
    void esploraFinestra(const QList<Passo> &percorso, Contesto contesto, const QString &nome,
                         const QStringList &comandiNoti, int profondita);

    TfrmPrincipale *m_principale;
    ChiusuraModali *m_modali;
    QSet<QString> m_visitate;
    QHash<QString, QString> m_esclusioniDescrizione;
};
