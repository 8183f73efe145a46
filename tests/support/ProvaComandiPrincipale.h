#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class BancoPrincipale;
class EsploratoreComandi;

// The all-commands test of the main window: one row for each of its
// commands that scelta picks (by description: "principale / acVisite
// «Visite»", "principale / nodo «Visite (Ctrl+S)»"), each on a new main
// window, the command run and then every command of each window it opens.
// occupazionale false: the general-practice edition; ruolo: the user's role
// (the administrator by default). A crash ends the program (the last "comando:" line of the log names the
// command); an exception that escapes, a command that cannot be found
// again, a window its path no longer opens, an error or warning box the row
// does not expect, a document the word processor cannot open, or fewer
// commands run or word-processor starts than comandi_minimi.txt records for
// the row, fails the row.
int EseguiProvaComandiPrincipale(int argc, char **argv, std::function<bool(const QString &descrizione)> scelta,
                                 bool occupazionale = true, int ruolo = 0);

// One row, and what a test of the checks themselves changes around it.
struct RigaComandi {
    QString comando;
    bool occupazionale = true;
    int ruolo = 0;
    // The section of comandi_minimi.txt its floors are read from; empty:
    // the running test's own.
    QString sezione;
    // false: no box is expected of the row, whatever is declared for it.
    bool messaggiDichiarati = true;
    // Called once the fixture stands and the explorer is set up, before the
    // row's command runs.
    std::function<void(BancoPrincipale &, EsploratoreComandi &)> prepara;
};
// Runs the row on a fixture of its own; why it fails, one reason each, or
// nothing when it passes.
QStringList EseguiRigaComandi(const RigaComandi &riga);

// How the commands are shared among the test programs, so that each stays
// short: the "Pazienti", "Aziende" and "Utility" menus, with the reminders
// the main window's timer shows; the record, diary and problem trees; the
// rest ("Impostazioni", "Help", keys, headers).
bool ComandoDeiMenuPratica(const QString &descrizione);
bool ComandoDegliAlberi(const QString &descrizione);
// The clinical diary's nodes alone (their outcome leads the furthest: its
// image, its chart), for the edition whose record tree shares a program
// with the settings.
bool ComandoDelDiario(const QString &descrizione);

class ProvaComandiPrincipale : public QObject
{
    Q_OBJECT
public:
    ProvaComandiPrincipale(std::function<bool(const QString &)> scelta, bool occupazionale, int ruolo)
        : m_scelta(std::move(scelta)), m_occupazionale(occupazionale), m_ruolo(ruolo)
    {
    }

private slots:
    void comandi_data();
    void comandi();

private:
    std::function<bool(const QString &)> m_scelta;
    bool m_occupazionale;
    int m_ruolo;
};
