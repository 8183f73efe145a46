/*
 * Lists the scanners and reads an image from one, through SANE or through a scripted scanner
 * installed in its place. ScannerSane searches for devices once, in a worker thread, and both the
 * blocking and the callback form of the request share that result. AcquisisciDaScanner runs
 * acquisisci in another thread while the GUI thread shows progress; the two talk through atomics
 * during the scan, and the image and error are read only after the thread has ended.
 */
#include "platform/Scanner.h"

#include <QApplication>
#include <QEventLoop>
#include <QMutex>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <sane/sane.h>

namespace {

QString testoSane(SANE_Status stato)
{
    return QString::fromLocal8Bit(sane_strstatus(stato));
}

// The SANE library, opened on first use and left open for the session.
// Its devices are looked up once, in a thread of their own; the windows
// that asked meanwhile get the list when the search ends.
class ScannerSane : public Scanner
{
public:
    ~ScannerSane() override
    {
        // A search still running at the end of the session is let finish.
        if (m_ricerca) {
            // The thread works on this object's members, so they must not go away before it ends.
            m_ricerca->wait();
            delete m_ricerca;
        }
    }

    QStringList sorgenti() override
    {
        // A worker thread may block, so it searches itself or waits on the mutex; the GUI thread
        // goes through the event loop below instead.
        if (QThread::currentThread() != qApp->thread()) {
            elenca();
            return nomi();
        }
        if (!elencato()) {
            // Whoever needs the list now waits for it, input held back.
            avviaRicerca();
            QEventLoop ciclo;
            QObject::connect(m_ricerca, &QThread::finished, &ciclo, &QEventLoop::quit);
            // Checked again after connecting: a search that ended earlier would never send quit to
            // this loop. If the list is still not ready here, finished is yet to come and the
            // connection will catch it.
            if (!elencato())
                ciclo.exec(QEventLoop::ExcludeUserInputEvents);
        }
        return nomi();
    }

    void cercaSorgenti(QObject *contesto, SorgentiPronte pronte) override
    {
        // When the list is known pronte runs before this call returns; otherwise it runs later
        // from consegna(), and not at all if contesto has been destroyed by then.
        if (elencato()) {
            pronte(nomi());
            return;
        }
        m_inAttesa.append({QPointer<QObject>(contesto), std::move(pronte)});
        avviaRicerca();
    }

    Esito acquisisci(int indice, QImage &immagine, QString &errore,
                     const std::function<bool(int)> &progresso) override
    {
        // Waits for a search under way. After it the device list no longer changes, so it is read
        // without the mutex.
        elenca();
        if (indice < 0 || indice >= m_dispositivi.size()) {
            errore = QStringLiteral("La periferica di acquisizione non è disponibile.");
            return Errore;
        }
        SANE_Handle h = nullptr;
        SANE_Status st = sane_open(m_dispositivi.at(indice).constData(), &h);
        if (st != SANE_STATUS_GOOD) {
            errore = testoSane(st);
            return Errore;
        }
        const Esito e = leggi(h, immagine, errore, progresso);
        // leggi returns from many points, some with the scan still going; stopping and closing
        // here covers them all.
        sane_cancel(h);
        sane_close(h);
        return e;
    }

private:
    // Never waits: the search holds the mutex for as long as it runs.
    bool elencato() const { return m_pronto.load(std::memory_order_acquire); }

    // Once the search is over the names no longer change.
    QStringList nomi() const { return elencato() ? m_nomi : QStringList(); }

    // On the GUI thread: the search starts once a session.
    void avviaRicerca()
    {
        if (m_ricerca)
            return;
        m_ricerca = QThread::create([this] { elenca(); });
        // Delivered on the GUI thread, where the QThread object lives.
        QObject::connect(m_ricerca, &QThread::finished, m_ricerca, [this] { consegna(); });
        m_ricerca->start();
    }

    // On the GUI thread, the search over: every window still there that
    // asked gets the list.
    void consegna()
    {
        const QStringList trovate = nomi();
        // The list is emptied before the callbacks run, so nothing they do can change the one
        // being walked.
        const auto inAttesa = std::exchange(m_inAttesa, {});
        for (const auto &[contesto, pronte] : inAttesa)
            if (contesto)
                pronte(trovate);
    }

    // Never on the GUI thread: looking for network devices can block for a
    // while. A second caller waits for the first's result.
    void elenca()
    {
        QMutexLocker blocco(&m_mutex);
        if (m_elencato)
            return;
        // Set before the search, so one that fails is not tried again and the list stays empty.
        // m_pronto is set only after the lists are filled: its release pairs with the acquire in
        // elencato(), which lets other threads read the names without the mutex.
        m_elencato = true;
        cercaDispositivi();
        m_pronto.store(true, std::memory_order_release);
    }

    void cercaDispositivi()
    {
        SANE_Int versione = 0;
        if (sane_init(&versione, nullptr) != SANE_STATUS_GOOD)
            return;
        m_inizializzato = true;
        const SANE_Device **elenco = nullptr;
        // SANE_FALSE asks for network devices too, not just local ones.
        if (sane_get_devices(&elenco, SANE_FALSE) != SANE_STATUS_GOOD || !elenco)
            return;
        // The array ends with a null pointer. Names and devices are appended together, so a
        // position in the list shown is also the index acquisisci expects.
        for (int i = 0; elenco[i]; ++i) {
            const SANE_Device *d = elenco[i];
            m_dispositivi.append(QByteArray(d->name));
            QString nome = QStringLiteral("%1 %2").arg(QString::fromLocal8Bit(d->vendor),
                                                       QString::fromLocal8Bit(d->model)).trimmed();
            if (nome.isEmpty())
                nome = QString::fromLocal8Bit(d->name);
            m_nomi.append(nome);
        }
    }

    static Esito leggi(SANE_Handle h, QImage &immagine, QString &errore, const std::function<bool(int)> &progresso)
    {
        SANE_Status st = sane_start(h);
        if (st != SANE_STATUS_GOOD) {
            errore = testoSane(st);
            return st == SANE_STATUS_CANCELLED ? Annullata : Errore;
        }
        SANE_Parameters p{};
        st = sane_get_parameters(h, &p);
        if (st != SANE_STATUS_GOOD) {
            errore = testoSane(st);
            return Errore;
        }
        const bool grigio = p.format == SANE_FRAME_GRAY;
        const bool colori = p.format == SANE_FRAME_RGB;
        // Accepts 8-bit grey, 1-bit grey and 8-bit RGB in one frame; separate colour frames are
        // refused. A positive bytes_per_line is needed for the division further down.
        if ((!grigio && !colori) || (p.depth != 8 && !(grigio && p.depth == 1)) || p.bytes_per_line <= 0) {
            errore = QStringLiteral("Formato dell'immagine non supportato.");
            return Errore;
        }
        // A device that does not know the length in advance reports no positive line count; attesi
        // is then 0 and the progress stays at 0. With 1000 lines of 2000 bytes, 500,000 bytes
        // received give 25 per cent.
        const qint64 attesi = p.lines > 0 ? qint64(p.lines) * p.bytes_per_line : 0;
        QByteArray dati;
        if (attesi > 0)
            dati.reserve(attesi);
        QByteArray blocco(64 * 1024, Qt::Uninitialized);
        for (;;) {
            SANE_Int letti = 0;
            st = sane_read(h, reinterpret_cast<SANE_Byte *>(blocco.data()), SANE_Int(blocco.size()), &letti);
            // The end of the frame arrives as a status of its own and is the normal way out of the
            // loop.
            if (st == SANE_STATUS_EOF)
                break;
            if (st != SANE_STATUS_GOOD) {
                errore = testoSane(st);
                return st == SANE_STATUS_CANCELLED ? Annullata : Errore;
            }
            dati.append(blocco.constData(), letti);
            const int percento = attesi > 0 ? int(qMin<qint64>(100, dati.size() * 100 / attesi)) : 0;
            if (progresso && !progresso(percento))
                return Annullata;
        }
        // Rows are counted from the bytes received, not from the announced lines: 10,500 bytes at
        // 1000 a line make 10 rows and the incomplete last one is dropped.
        const int righe = int(dati.size() / p.bytes_per_line);
        if (righe <= 0) {
            errore = QStringLiteral("La periferica non ha inviato alcuna immagine.");
            return Errore;
        }
        QImage::Format formato = colori ? QImage::Format_RGB888
                                        : (p.depth == 1 ? QImage::Format_Mono : QImage::Format_Grayscale8);
        QImage img(p.pixels_per_line, righe, formato);
        // Copied row by row because QImage pads its lines to 4 bytes: 101 RGB pixels take 303
        // bytes, but 304 in the image. The shorter of the two lengths keeps the copy inside both
        // rows.
        for (int y = 0; y < righe; ++y)
            memcpy(img.scanLine(y), dati.constData() + qint64(y) * p.bytes_per_line,
                   qMin<qsizetype>(img.bytesPerLine(), p.bytes_per_line));
        if (formato == QImage::Format_Mono) {
            // SANE's line art has 1 for black.
            img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        }
        immagine = img;
        return Acquisita;
    }

    QMutex m_mutex;
    bool m_elencato = false;
    std::atomic<bool> m_pronto{false};
    bool m_inizializzato = false;
    QList<QByteArray> m_dispositivi;
    QStringList m_nomi;
    // GUI thread only.
    QThread *m_ricerca = nullptr;
    QList<std::pair<QPointer<QObject>, SorgentiPronte>> m_inAttesa;
};

// Returns a reference to the pointer, so the same function serves to read it and to replace it.
Scanner *&installato()
{
    static Scanner *s = nullptr;
    return s;
}

} // namespace

void Scanner::cercaSorgenti(QObject *, SorgentiPronte pronte)
{
    // The default answers before returning and takes as long as sorgenti() does; a scanner with a
    // slow search overrides it.
    pronte(sorgenti());
}

Scanner &ScannerCorrente()
{
    if (installato())
        return *installato();
    // Built the first time it is needed with no other scanner installed, and destroyed at program
    // exit, where its destructor waits for the search.
    static ScannerSane sane;
    return sane;
}

void ImpostaScanner(Scanner *scanner)
{
    installato() = scanner;
}

Scanner::Esito AcquisisciDaScanner(QWidget *genitore, int indice, QImage &immagine, QString &errore)
{
    Scanner &scanner = ScannerCorrente();
    std::atomic<int> percento{0};
    std::atomic<bool> annullato{false};
    Scanner::Esito esito = Scanner::Errore;
    QImage letta;
    QString motivo;

    // The thread holds references to the locals above, so this function must not return before
    // wait(). esito, letta and motivo are plain variables: the worker writes them and this thread
    // reads them only after that wait.
    QThread *t = QThread::create([&] {
        esito = scanner.acquisisci(indice, letta, motivo, [&](int p) {
            percento = p;
            return !annullato.load();
        });
    });
    QProgressDialog avanzamento(QStringLiteral("Acquisizione in corso..."), QStringLiteral("Annulla"), 0, 100, genitore);
    avanzamento.setWindowTitle(QStringLiteral("Acquisizione"));
    avanzamento.setWindowModality(Qt::WindowModal);
    // A scan takes seconds: the window and its "Annulla" show at once.
    avanzamento.setMinimumDuration(0);
    // Reading can go on after the value reaches 100, and the dialog would otherwise reset and hide
    // itself then.
    avanzamento.setAutoReset(false);
    avanzamento.setAutoClose(false);
    QObject::connect(&avanzamento, &QProgressDialog::canceled, [&] { annullato = true; });
    QTimer aggiorna;
    // The worker only stores a number; the dialog is updated here, on the GUI thread, about ten
    // times a second.
    QObject::connect(&aggiorna, &QTimer::timeout, [&] { avanzamento.setValue(percento.load()); });
    QEventLoop ciclo;
    QObject::connect(t, &QThread::finished, &ciclo, &QEventLoop::quit);
    avanzamento.setValue(0);
    t->start();
    aggiorna.start(100);
    if (!t->isFinished())
        ciclo.exec();
    t->wait();
    delete t;
    aggiorna.stop();
    avanzamento.reset();

    // Pressing "Annulla" also discards a scan that completed before the worker noticed; a real
    // error is still reported as one.
    if (annullato && esito != Scanner::Errore)
        esito = Scanner::Annullata;
    // The caller's image is left as it was unless the scan succeeded, while errore is overwritten
    // in every case.
    if (esito == Scanner::Acquisita)
        immagine = letta;
    errore = motivo;
    return esito;
}

ScannerScriptato::ScannerScriptato()
    : m_precedente(installato())
{
    ImpostaScanner(this);
}

ScannerScriptato::~ScannerScriptato()
{
    // Restores without checking who is installed, so nested scripted scanners must be destroyed in
    // reverse order of creation.
    ImpostaScanner(m_precedente);
}

void ScannerScriptato::cercaSorgenti(QObject *contesto, SorgentiPronte pronte)
{
    if (!sorgentiDifferite) {
        pronte(elenco);
        return;
    }
    m_inAttesa.append({QPointer<QObject>(contesto), std::move(pronte)});
}

void ScannerScriptato::rispondiSorgenti()
{
    // Cleared before the callbacks, so one that asks again is answered at once from elenco instead
    // of being queued.
    sorgentiDifferite = false;
    const auto inAttesa = std::exchange(m_inAttesa, {});
    for (const auto &[contesto, pronte] : inAttesa)
        if (contesto)
            pronte(elenco);
}

Scanner::Esito ScannerScriptato::acquisisci(int indice, QImage &img, QString &errore,
                                            const std::function<bool(int)> &progresso)
{
    ++acquisizioni;
    ultimaSorgente = indice;
    // Reports 0 to 99 over and over until progresso returns false, standing for a scan that ends
    // only when cancelled. Without a progresso it returns at once.
    if (finoAdAnnullamento) {
        for (int p = 0; progresso && progresso(p % 100); ++p)
            QThread::yieldCurrentThread();
        return Annullata;
    }
    // A single report at 50 gives the caller one chance to cancel before the prepared outcome is
    // returned.
    if (progresso && !progresso(50))
        return Annullata;
    if (esito == Errore)
        errore = messaggioErrore;
    if (esito == Acquisita)
        img = immagine;
    return esito;
}
