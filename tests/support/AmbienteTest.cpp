/*
 * Gives a test its own home, program folder and archive, and restores the process-wide settings
 * afterwards. The constructor redirects the environment variables before any start-up code runs;
 * avvia() then initialises the globals, preparaArchivio() copies in a ready archive, and
 * apriArchivio() does both and opens the data module. The archive template is shared by all the
 * environments of one test program.
 */
#include "AmbienteTest.h"

#include "core/aiuto/FrmIntro.h"
#include "core/archivi/Archivio.h"
#include "core/avvio/Avvio.h"
#include "core/archivi/DatiStile.h"
#include "core/configurazione/Config.h"
#include "core/avvio/Globali.h"
#include "platform/Aiuto.h"
#include "platform/CartelleSpeciali.h"
#include "platform/Stampanti.h"
#include "practice/CollegamentiStudio.h"
#include "record/CollegamentiCartella.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const char *const kVariabili[4] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"};
}

AmbienteTest::AmbienteTest(bool occupazionale)
{
    // The old values are saved before the first qputenv(), for the destructor to restore.
    for (int i = 0; i < 4; ++i)
        m_vecchi[i] = qgetenv(kVariabili[i]);
    QDir().mkpath(home());
    QDir().mkpath(cartellaProgramma());
    qputenv("HOME", home().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (home() + QStringLiteral("/Documenti")).toUtf8());
    ImpostaCartellaProgramma(cartellaProgramma());
    impostaVariante(occupazionale);
    SimulaStampanti({QStringLiteral("Stampante Ufficio"), QStringLiteral("PDF")});
    RegistraTabelleCartella();
    RegistraTabelleStudio();
    // The splash of start-up closes on its next turn of the event loop
    // instead of keeping every start-up test waiting on it.
    ImpostaDurataSplash(0);
}

AmbienteTest::~AmbienteTest()
{
    FinalizzaGlobali();
    // A splash shown in one test chose its edition's help book for the next.
    ImpostaFileAiutoProgramma(QString());
    for (int i = 0; i < 4; ++i) {
        // A null value stands for a variable that was not set, so it is removed rather than set to
        // an empty text.
        if (m_vecchi[i].isNull())
            qunsetenv(kVariabili[i]);
        else
            qputenv(kVariabili[i], m_vecchi[i]);
    }
    ImpostaPercorsoEseguibile(QString());
    RipristinaStampantiDiSistema();
}

void AmbienteTest::impostaVariante(bool occupazionale)
{
    ImpostaPercorsoEseguibile(cartellaProgramma() + (occupazionale ? QStringLiteral("/Ocupra") : QStringLiteral("/Clinora")));
}

bool AmbienteTest::avvia(QString *errore)
{
    QString e;
    // The second step runs only if the first succeeds, so e holds the reason of the step that
    // failed.
    const bool ok = InizializzaComuni(&e) && InizializzaGlobali(&e);
    if (errore)
        *errore = e;
    return ok;
}

bool AmbienteTest::preparaArchivio(QString *errore)
{
    static QTemporaryDir modello;
    static bool pronto = false;
    QString e;
    // pronto becomes true only on success, so a failed build is tried again by the next caller.
    if (!pronto && !(pronto = CreaNuovoArchivio(modello.path(), &e))) {
        if (errore)
            *errore = e;
        return false;
    }
    const QString archivi = radice() + QStringLiteral("/Archivi");
    QDir().mkpath(archivi);
    for (TipoArchivio t : TipiArchivio())
        if (!QFile::copy(PercorsoArchivio(modello.path(), t), PercorsoArchivio(archivi, t))) {
            if (errore)
                *errore = QStringLiteral("copia di %1 non riuscita").arg(NomeFileArchivio(t));
            return false;
        }
    // Without avvia() there is no configuration yet, and the files are only put in place.
    if (gConfig)
        gConfig->ImpostaArchivi(archivi);
    return true;
}

bool ScriviFile(const QString &percorso, const QByteArray &contenuto)
{
    QDir().mkpath(QFileInfo(percorso).path());
    QFile f(percorso);
    // A short write counts as a failure, not only a file that cannot be opened.
    return f.open(QIODevice::WriteOnly) && f.write(contenuto) == contenuto.size();
}

QByteArray LeggiFile(const QString &percorso)
{
    QFile f(percorso);
    // A file that cannot be opened and an empty one both give an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool AmbienteTest::apriArchivio(QString *errore)
{
    if (!avvia(errore) || !preparaArchivio(errore))
        return false;
    frmDatiStile = new TfrmDatiStile;
    // The global stays set even when opening fails, so the caller has it to delete in either case.
    if (frmDatiStile->ApriConnessioni())
        return true;
    if (errore)
        *errore = frmDatiStile->ultimoErrore();
    return false;
}
