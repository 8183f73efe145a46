#pragma once
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The image sources (scanners, document cameras) the program can acquire a
// page from. The system's backend speaks SANE; with no device attached it
// simply lists none. Tests install a scripted one.
class Scanner
{
public:
    enum Esito { Acquisita, Annullata, Errore };

    virtual ~Scanner() = default;
    // The names shown to the user, in the order acquisisci() takes them.
    virtual QStringList sorgenti() = 0;
    // One page from the source of that index. progresso(0..100) is called as
    // the data come in, from the thread that runs acquisisci(); returning
    // false cancels the scan. errore receives the reason of an Errore.
    virtual Esito acquisisci(int indice, QImage &immagine, QString &errore,
                             const std::function<bool(int)> &progresso) = 0;
};

// The scanner in use: the scripted one when a test installed it, the system's
// otherwise. The system's devices are looked up once a session, off the UI
// thread (a network scanner can take seconds to answer).
Scanner &ScannerCorrente();
// nullptr restores the system's backend. The caller keeps ownership.
void ImpostaScanner(Scanner *scanner);

// Scans from the source with a progress window and its "Annulla"; the UI
// stays responsive while the device works.
Scanner::Esito AcquisisciDaScanner(QWidget *genitore, int indice, QImage &immagine, QString &errore);

// A scanner with a fixed list of sources that hands out a given image (or
// fails, or is cancelled) and counts its scans.
class ScannerScriptato : public Scanner
{
public:
    ScannerScriptato();
    ~ScannerScriptato() override;

    QStringList elenco;
    QImage immagine;
    Esito esito = Acquisita;
    QString messaggioErrore;
    // Keeps scanning until the user cancels (progress reported meanwhile).
    bool finoAdAnnullamento = false;
    int acquisizioni = 0;
    int ultimaSorgente = -1;

    QStringList sorgenti() override { return elenco; }
    Esito acquisisci(int indice, QImage &immagine, QString &errore,
                     const std::function<bool(int)> &progresso) override;

private:
    Scanner *m_precedente = nullptr;
};
