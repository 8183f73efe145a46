#pragma once
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <functional>
#include <memory>

// CD and DVD writing, as the backup uses it: one file written into the root
// of a new session, left open for later ones.

// A drive able to write.
struct UnitaMasterizzatore {
    QString dispositivo;  // what the backend opens: "/dev/sr0", "stdio:/tmp/disco.iso"
    QString descrizione;  // what the user sees
};

// The kind of medium in the drive: the speeds of a CD and of a DVD step
// differently.
enum class TipoSupporto { Nessuno, CD, DVD };

// Block of a disc, the unit of image sizes and free space.
inline constexpr qint64 kByteBlocco = 2048;

class Masterizzatore : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~Masterizzatore() override = default;

    // The drives able to write, looked up afresh.
    virtual QList<UnitaMasterizzatore> unitaScrivibili() = 0;
    // Makes the drive current and reads its medium (kind, write speeds, free
    // space). False, with the reason, when the drive cannot be read.
    virtual bool selezionaUnita(const QString &dispositivo, QString *errore = nullptr) = 0;
    virtual TipoSupporto tipoSupporto() const = 0;
    // The write speeds the drive offers for its medium, in kB/s (1000
    // bytes), highest first; empty when it does not say.
    virtual QList<int> velocitaScrittura() const = 0;
    // Free space of the medium, in blocks.
    virtual qint64 blocchiLiberi() const = 0;

    // Prepares a new image holding the file alone in its root, under
    // nomeSuDisco (its long Joliet name; the ISO 9660 name is its 8.3 short
    // form). Returns the image's size in blocks, -1 with the reason.
    virtual qint64 preparaImmagine(const QString &file, const QString &nomeSuDisco, QString *errore) = 0;
    // Starts writing the prepared image at the speed in kB/s (0: the
    // drive's highest) and returns at once; the events below follow.
    virtual bool avviaScrittura(int velocita, QString *errore) = 0;
    // Stops a write under way; scritturaTerminata follows.
    virtual void interrompi() = 0;
    virtual bool inScrittura() const = 0;
    virtual qint64 byteScritti() const = 0;

signals:
    // The data are written; the drive is closing the track.
    void chiusuraTraccia();
    // The write ended: errore is '' when it succeeded.
    void scritturaTerminata(const QString &errore);
};

// Drives the xorriso program, started as a separate process for each step.
// Given a device ("stdio:/path/file.iso"), it offers that one alone instead
// of looking the drives up: xorriso writes the disc image into the file as it
// would onto a medium, which is how the tests stand in for a drive.
class MasterizzatoreXorriso : public Masterizzatore
{
    Q_OBJECT
public:
    explicit MasterizzatoreXorriso(const QString &unicaUnita = QString(), QObject *parent = nullptr);
    // A write still under way is stopped.
    ~MasterizzatoreXorriso() override;

    QList<UnitaMasterizzatore> unitaScrivibili() override;
    bool selezionaUnita(const QString &dispositivo, QString *errore = nullptr) override;
    TipoSupporto tipoSupporto() const override { return m_tipo; }
    QList<int> velocitaScrittura() const override { return m_velocita; }
    qint64 blocchiLiberi() const override { return m_liberi; }
    qint64 preparaImmagine(const QString &file, const QString &nomeSuDisco, QString *errore) override;
    bool avviaScrittura(int velocita, QString *errore) override;
    void interrompi() override;
    bool inScrittura() const override;
    qint64 byteScritti() const override { return m_byteScritti; }

    // The options naming the image (Joliet, ISO level, the file's place).
    QStringList opzioniImmagine() const;

    // What xorriso's answers say: the drives of "-devices"; the medium of
    // "-list_speeds -tell_media_space".
    static QList<UnitaMasterizzatore> unitaDaElenco(const QString &uscita);
    struct Supporto {
        TipoSupporto tipo = TipoSupporto::Nessuno;
        QList<int> velocita;  // kB/s, highest first
        qint64 liberi = 0;
    };
    static Supporto supportoDaUscita(const QString &uscita);

private:
    // Runs xorriso to its end; its merged output, '' with errore on failure.
    bool esegui(const QStringList &argomenti, QString *uscita, QString *errore);
    void leggiUscita();
    void terminato(int codice, QProcess::ExitStatus stato);

    QString m_unicaUnita;
    QString m_dispositivo;
    TipoSupporto m_tipo = TipoSupporto::Nessuno;
    QList<int> m_velocita;
    qint64 m_liberi = 0;
    QString m_file;
    QString m_nomeSuDisco;
    QProcess *m_processo = nullptr;
    QByteArray m_resto;
    QString m_ultimoErrore;
    qint64 m_byteScritti = 0;
    bool m_chiusura = false;
    bool m_interrotto = false;
};

// Stands in for a drive in the tests: what it offers is set from outside,
// and so is the course of a write (bytes, closing, end).
class MasterizzatoreScriptato : public Masterizzatore
{
    Q_OBJECT
public:
    using Masterizzatore::Masterizzatore;

    QList<UnitaMasterizzatore> unita;
    TipoSupporto tipo = TipoSupporto::DVD;
    QList<int> velocita;
    qint64 liberi = 2295104;  // an empty single-layer DVD
    // The image's size; <= 0 takes the file's size in blocks, plus the
    // blocks of the file system.
    qint64 blocchiImmagine = 0;
    QString errorePreparazione;
    QString erroreAvvio;

    // What the window asked for.
    QString selezionata;
    QString filePreparato;
    QString nomePreparato;
    qint64 byteFilePreparato = -1;  // the file's size when it was added
    int velocitaRichiesta = -1;
    int avvii = 0;
    bool interrotta = false;

    QList<UnitaMasterizzatore> unitaScrivibili() override { return unita; }
    bool selezionaUnita(const QString &dispositivo, QString *errore = nullptr) override;
    TipoSupporto tipoSupporto() const override { return tipo; }
    QList<int> velocitaScrittura() const override { return velocita; }
    qint64 blocchiLiberi() const override { return liberi; }
    qint64 preparaImmagine(const QString &file, const QString &nomeSuDisco, QString *errore) override;
    bool avviaScrittura(int v, QString *errore) override;
    void interrompi() override;
    bool inScrittura() const override { return m_inScrittura; }
    qint64 byteScritti() const override { return m_byte; }

    // The course of a write.
    void scrivi(qint64 byte) { m_byte = byte; }
    void chiudiTraccia() { emit chiusuraTraccia(); }
    void termina(const QString &errore = QString());

private:
    bool m_inScrittura = false;
    qint64 m_byte = 0;
};

// The backend the backup window uses: xorriso, unless a test installs a
// maker of its own (nullptr restores xorriso).
std::unique_ptr<Masterizzatore> CreaMasterizzatore();
void ImpostaFabbricaMasterizzatore(std::function<std::unique_ptr<Masterizzatore>()> fabbrica);
