#pragma once
#include <QString>
#include <QStringList>
#include <QList>

// Starting other programs and handing documents or addresses to the
// desktop. The program never waits for what it starts.
class FornitoreProcessi
{
public:
    virtual ~FornitoreProcessi() = default;
    // Starts the program detached; false when it cannot be started.
    virtual bool avvia(const QString &programma, const QStringList &argomenti, const QString &cartella) = 0;
    // Opens a file, a web address or a "mailto:" address with the desktop's handler.
    virtual bool apriUrl(const QString &url) = 0;
};

bool AvviaProgramma(const QString &programma, const QStringList &argomenti, const QString &cartella = QString());
bool ApriConDesktop(const QString &url);
void ImpostaFornitoreProcessi(FornitoreProcessi *fornitore);  // nullptr: the real one

// Records what would have been started; answers with esito.
class ProcessiRegistrati : public FornitoreProcessi
{
public:
    struct Avvio {
        QString programma;
        QStringList argomenti;
        QString cartella;
    };
    ProcessiRegistrati();
    ~ProcessiRegistrati() override;
    bool avvia(const QString &programma, const QStringList &argomenti, const QString &cartella) override;
    bool apriUrl(const QString &url) override;

    bool esito = true;
    QList<Avvio> avvii;
    QStringList url;

private:
    FornitoreProcessi *m_precedente = nullptr;
};
