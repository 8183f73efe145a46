#pragma once
#include <QString>
#include <QStringList>
#include <QList>
#include <QHash>

// Starting other programs and handing documents or addresses to the
// desktop. The program never waits for what it starts.
class FornitoreProcessi
{
public:
    virtual ~FornitoreProcessi() = default;
    // Starts the program detached; false when it cannot be started. pid,
    // when given, receives the started process's id.
    virtual bool avvia(const QString &programma, const QStringList &argomenti, const QString &cartella,
                       qint64 *pid) = 0;
    // Whether the process pid still runs the program (a pid the system has
    // handed to another program since does not count).
    virtual bool inEsecuzione(qint64 pid, const QString &programma) = 0;
    // Opens a file, a web address or a "mailto:" address with the desktop's handler.
    virtual bool apriUrl(const QString &url) = 0;
};

bool AvviaProgramma(const QString &programma, const QStringList &argomenti, const QString &cartella = QString(),
                    qint64 *pid = nullptr);
bool ProcessoInEsecuzione(qint64 pid, const QString &programma);
bool ApriConDesktop(const QString &url);
void ImpostaFornitoreProcessi(FornitoreProcessi *fornitore);  // nullptr: the real one

// Records what would have been started; answers with esito. Every start
// that succeeds gets a new pid and counts as running its program until the
// test says otherwise through vivi (pid -> program it runs).
class ProcessiRegistrati : public FornitoreProcessi
{
public:
    struct Avvio {
        QString programma;
        QStringList argomenti;
        QString cartella;
        qint64 pid = 0;
    };
    ProcessiRegistrati();
    ~ProcessiRegistrati() override;
    bool avvia(const QString &programma, const QStringList &argomenti, const QString &cartella,
               qint64 *pid) override;
    bool inEsecuzione(qint64 pid, const QString &programma) override;
    bool apriUrl(const QString &url) override;

    bool esito = true;
    QList<Avvio> avvii;
    QStringList url;
    QHash<qint64, QString> vivi;
    qint64 prossimoPid = 4100;

private:
    FornitoreProcessi *m_precedente = nullptr;
};
