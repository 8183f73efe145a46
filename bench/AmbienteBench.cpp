/*
 * Gives a benchmark a running application over a temporary folder and fills the archive made there
 * with patients. The constructor sets the environment first and starts Qt second; CreaArchivio()
 * then opens the connections held by the global frmDatiStile, which the filling functions use, so
 * it must succeed before they are called. A filling runs in one transaction: rows, extra
 * statements, search keys, commit, and last the SQLite statistics. The destructor undoes the
 * set-up in reverse.
 */
#include "AmbienteBench.h"

#include "NomiItaliani.h"
#include "RumorePiattaforma.h"
#include "core/archivi/Archivio.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Avvio.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "core/routine/CodiceFiscale.h"
#include "platform/CartelleSpeciali.h"
#include "practice/CollegamentiStudio.h"
#include "record/CollegamentiCartella.h"
#include "record/pazienti/ChiaviPazienti.h"

#include <QDate>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

namespace {

// Runs before QApplication exists: the platform and the home must be set
// before Qt reads them.
void PreparaAmbiente(const QString &radice)
{
    // A platform chosen by the caller is kept, so a run can still be watched on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString home = radice + QStringLiteral("/home");
    QDir().mkpath(home);
    qputenv("HOME", home.toUtf8());
    // A value already present in the user's session would win over HOME, so changing HOME alone
    // would not be enough to redirect settings and data.
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (home + QStringLiteral("/Documenti")).toUtf8());
}

} // namespace

// Members are initialised before this body runs, so the temporary folder already exists here. They
// are destroyed in the opposite order: the application goes first, then the folder with everything
// in it.
AmbienteBench::AmbienteBench(int &argc, char **argv)
{
    PreparaAmbiente(m_radice.path());
    IgnoraRumorePiattaforma();
    m_app = std::make_unique<QApplication>(argc, argv);
    ImpostaCartellaProgramma(m_radice.path());
    ImpostaPercorsoEseguibile(m_radice.path() + QStringLiteral("/Ocupra"));
}

AmbienteBench::~AmbienteBench()
{
    // The connections and the settings go before the application, as when
    // the program closes.
    delete frmDatiStile;
    // Cleared at once, so that nothing run by FinalizzaGlobali() can find a dangling pointer.
    frmDatiStile = nullptr;
    FinalizzaGlobali();
}

bool AmbienteBench::CreaArchivio()
{
    QString errore;
    const QString cartella = archivi();
    QDir().mkpath(cartella);
    RegistraTabelleCartella();
    RegistraTabelleStudio();
    // The chain stops at the first step that fails, so the reason printed is that step's own.
    if (!InizializzaComuni(&errore) || !InizializzaGlobali(&errore) || !CreaNuovoArchivio(cartella, &errore)) {
        std::fprintf(stderr, "preparazione non riuscita: %s\n", qPrintable(errore));
        return false;
    }
    gConfig->ImpostaArchivi(cartella);
    frmDatiStile = new TfrmDatiStile;
    // On failure the object stays in frmDatiStile, and the destructor frees it.
    if (!frmDatiStile->ApriConnessioni()) {
        std::fprintf(stderr, "connessione non riuscita: %s\n", qPrintable(frmDatiStile->ultimoErrore()));
        return false;
    }
    return true;
}

// Works on its own copy, so the caller's timings keep their order. {4, 1, 3, 2} sorts to 1, 2, 3,
// 4 and gives (2 + 3) / 2 = 2.5; an empty list gives 0.
double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

bool ConcludiRiempimento(QSqlDatabase &db)
{
    if (!db.commit())
        return false;
    QSqlQuery analizza(db);
    // Limited to the main database: attached ones are not analysed. The outcome does not change
    // the result, since the rows are already committed.
    analizza.exec(QStringLiteral("ANALYZE main"));
    return true;
}

// Needs the transaction that the caller opened for the rows still to be open.
bool ConcludiRiempimentoPazienti(QSqlDatabase &db, QString *errore)
{
    if (!AggiornaChiaviPazienti(db, 0, errore)) {
        db.rollback();
        return false;
    }
    ConcludiRiempimento(db);
    return true;
}

bool RiempiPazientiConCodiceFiscale(int quanti, const QString &altreColonne, const QString &altriValori,
                                    const QStringList &poi, QString *errore)
{
    QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    QStringList codiciComuni;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT CodiceCF FROM Comuni WHERE Soppresso = 0 AND COALESCE(CodiceCF, '') <> ''"))) {
            *errore = q.lastError().text();
            return false;
        }
        while (q.next())
            codiciComuni << q.value(0).toString();
    }
    // The draw below runs from 0 to size - 1, a range that is not valid for an empty list.
    if (codiciComuni.isEmpty()) {
        *errore = QStringLiteral("nessun comune nell'archivio");
        return false;
    }

    std::mt19937 caso(20260615);
    const QDate primo(1950, 1, 1);
    // 21549 days. Both ends of the draw are included, so the first and the last day can both come
    // up.
    const int giorni = int(primo.daysTo(QDate(2008, 12, 31)));
    db.transaction();
    QSqlQuery q(db);
    // Both markers are replaced in one pass, so a percent sign inside the caller's SQL is not
    // taken for a marker.
    q.prepare(QStringLiteral("INSERT INTO Anagrafica (Cognome, Nome, Maschio, data_nascita, ASL_codice_fiscale,"
                             " IDTipoAssistenza, IDMedico, Residenza_indirizzo, Residenza_numero, TDP%1)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1%2)")
                  .arg(altreColonne, altriValori));
    for (int i = 0; i < quanti; ++i) {
        // One flag decides the list of names, the stored sex and the letter given to the tax code,
        // so the three agree.
        const bool maschio = caso() % 2 == 0;
        const QString cognome = scegli(kCognomi, caso);
        const QString nome = maschio ? scegli(kNomiMaschili, caso) : scegli(kNomiFemminili, caso);
        const QDate nascita = primo.addDays(std::uniform_int_distribution<int>(0, giorni)(caso));
        const QString comune = codiciComuni.at(std::uniform_int_distribution<int>(0, int(codiciComuni.size()) - 1)(caso));
        const QString cf = CalcolaCodiceFiscale(cognome, nome, nascita.toString(QStringLiteral("dd/MM/yyyy")),
                                                maschio ? QStringLiteral("M") : QStringLiteral("F"), comune);
        // Values are bound by position: their order must follow the column list above.
        q.addBindValue(cognome);
        q.addBindValue(nome);
        q.addBindValue(maschio ? 1 : 0);
        q.addBindValue(nascita.toString(QStringLiteral("yyyy-MM-dd")));
        q.addBindValue(cf);
        q.addBindValue(int(caso() % 2) + 1);
        q.addBindValue(int(caso() % 5) + 1);
        q.addBindValue(QStringLiteral("Via ") + scegli(kCognomi, caso));
        q.addBindValue(QString::number(caso() % 200 + 1));
        if (!q.exec()) {
            *errore = q.lastError().text();
            db.rollback();
            return false;
        }
    }
    QSqlQuery dopo(db);
    for (const QString &sql : poi)
        if (!dopo.exec(sql)) {
            *errore = dopo.lastError().text();
            db.rollback();
            return false;
        }
    return ConcludiRiempimentoPazienti(db, errore);
}
