#pragma once
#include <QObject>
#include <QString>
#include <functional>

// The all-commands test of the main window: one row for each of its
// commands that scelta picks (by description: "principale / acVisite
// «Visite»", "principale / nodo «Visite (Ctrl+S)»"), each on a new main
// window, the command run and then every command of each window it opens.
// A crash ends the program (the last "comando:" line of the log names the
// command); an exception that escapes, or a command that cannot be found
// again, fails the row.
int EseguiProvaComandiPrincipale(int argc, char **argv, std::function<bool(const QString &descrizione)> scelta);

class ProvaComandiPrincipale : public QObject
{
    Q_OBJECT
public:
    explicit ProvaComandiPrincipale(std::function<bool(const QString &)> scelta) : m_scelta(std::move(scelta)) {}

private slots:
    void comandi_data();
    void comandi();

private:
    std::function<bool(const QString &)> m_scelta;
};
