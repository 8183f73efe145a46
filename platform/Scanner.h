#pragma once
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class QWidget;

// The image sources (scanners, document cameras) the program can acquire a
// page from. The system's backend speaks SANE; with no device attached it
// simply lists none. Tests install a scripted one.
class Scanner
{
public:
    enum Esito { Acquisita, Annullata, Errore };

    using SorgentiPronte = std::function<void(const QStringList &)>;

    virtual ~Scanner() = default;
    // The names shown to the user, in the order acquisisci() takes them.
    // Waits for them while they are being looked up.
    virtual QStringList sorgenti() = 0;
    // The same names without waiting for them: pronte runs on the GUI thread
    // with the list, at once when it is known, once the search ends when it
    // is not (looking up network devices can take seconds, and the window
    // that asked stays usable meanwhile); never once contesto is gone. By
    // default the list is always known.
    virtual void cercaSorgenti(QObject *contesto, SorgentiPronte pronte);
    // One page from the source of that index. progresso(0..100) is called as
    // the data come in, from the thread that runs acquisisci(); returning
    // false cancels the scan. errore receives the reason of an Errore.
    virtual Esito acquisisci(int indice, QImage &immagine, QString &errore,
                             const std::function<bool(int)> &progresso) = 0;
};

// What a list of sources says while the search goes on.
inline const QString kTestoRicercaSorgenti = QStringLiteral("Ricerca delle periferiche...");

// The scanner in use: the scripted one when a test installed it, the system's
// otherwise. The system's devices are looked up once a session, in a thread
// of their own (a network scanner can take seconds to answer).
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

    // The list is handed to cercaSorgenti's callers only at
    // rispondiSorgenti(), as a search on the network would hand it late.
    bool sorgentiDifferite = false;
    // Hands the list to the callers waiting for it and from then on answers
    // at once.
    void rispondiSorgenti();
    int richiesteInAttesa() const { return int(m_inAttesa.size()); }

    QStringList sorgenti() override { return elenco; }
    void cercaSorgenti(QObject *contesto, SorgentiPronte pronte) override;
    Esito acquisisci(int indice, QImage &immagine, QString &errore,
                     const std::function<bool(int)> &progresso) override;

private:
    Scanner *m_precedente = nullptr;
    QList<std::pair<QPointer<QObject>, SorgentiPronte>> m_inAttesa;
};
