// How long the patient registry takes to open on a patient of a large
// archive: from creating the window to its controls filled, phones,
// company, departments and job roles included.
//
// Builds a temporary archive of realistic patients (as the patient-list
// benchmark does) with companies, departments, job roles and two phones a
// patient, then opens the real registry offscreen on patients spread over
// the archive and prints the median beside its target.
//
// Usage: bench_anagrafica [number of patients]   (default 100000)

#include "NomiItaliani.h"
#include "core/archivi/Archivio.h"
#include "core/avvio/Avvio.h"
#include "core/routine/CodiceFiscale.h"
#include "core/configurazione/Config.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/CartelleSpeciali.h"
#include "practice/CollegamentiStudio.h"
#include "record/CollegamentiCartella.h"
#include "record/pazienti/ChiaviPazienti.h"
#include "record/pazienti/FrmAnagrafica.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

const double kObiettivoMs = 300.0;
const int kAperture = 21;

template <size_t N>
QString scegli(const char *const (&elenco)[N], std::mt19937 &caso)
{
    return QString::fromUtf8(elenco[std::uniform_int_distribution<size_t>(0, N - 1)(caso)]);
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

bool riempiArchivio(int quanti, QString *errore)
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
    if (codiciComuni.isEmpty()) {
        *errore = QStringLiteral("nessun comune nell'archivio");
        return false;
    }

    std::mt19937 caso(20260615);
    const QDate primo(1950, 1, 1);
    const int giorni = int(primo.daysTo(QDate(2008, 12, 31)));
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO Anagrafica (Cognome, Nome, Maschio, data_nascita, ASL_codice_fiscale, IDTipoAssistenza, IDMedico,"
        " Residenza_indirizzo, Residenza_numero, TDP, ID_Citta_Nascita, Residenza_ID_Citta, IDAzienda, IDReparto, IDMansione)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 3493, 3493, 1 + ABS(RANDOM()) % 200, 0, 0)"));
    for (int i = 0; i < quanti; ++i) {
        const bool maschio = caso() % 2 == 0;
        const QString cognome = scegli(kCognomi, caso);
        const QString nome = maschio ? scegli(kNomiMaschili, caso) : scegli(kNomiFemminili, caso);
        const QDate nascita = primo.addDays(std::uniform_int_distribution<int>(0, giorni)(caso));
        const QString comune = codiciComuni.at(std::uniform_int_distribution<int>(0, int(codiciComuni.size()) - 1)(caso));
        const QString cf = CalcolaCodiceFiscale(cognome, nome, nascita.toString(QStringLiteral("dd/MM/yyyy")),
                                                maschio ? QStringLiteral("M") : QStringLiteral("F"), comune);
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
    // Companies with departments and job roles, and two phones a patient.
    QSqlQuery extra(db);
    const QStringList righe{
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
                       " INSERT INTO Aziende (RagioneSociale, ChiaveRagioneSociale) SELECT 'Azienda ' || i, 'azienda ' || i FROM n"),
        QStringLiteral("INSERT INTO Reparti (IDAzienda, Descrizione) SELECT IDAzienda, 'Reparto ' || r.i FROM Aziende,"
                       " (SELECT 1 AS i UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5) r"),
        QStringLiteral("INSERT INTO MansioniReparti (IDReparto, Descrizione) SELECT IDReparto, 'Mansione ' || m.i FROM Reparti,"
                       " (SELECT 1 AS i UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4) m"),
        QStringLiteral("UPDATE Anagrafica SET IDReparto = (SELECT MIN(IDReparto) FROM Reparti WHERE Reparti.IDAzienda = Anagrafica.IDAzienda)"),
        QStringLiteral("UPDATE Anagrafica SET IDMansione = (SELECT MIN(IDMansione) FROM MansioniReparti"
                       " WHERE MansioniReparti.IDReparto = Anagrafica.IDReparto)"),
        QStringLiteral("INSERT INTO AnagraficaTelefono (IDPaziente, IDTipo, Numero, Reperibile)"
                       " SELECT IDPaziente, 1, '0543 ' || IDPaziente, 'sera' FROM Anagrafica"),
        QStringLiteral("INSERT INTO AnagraficaTelefono (IDPaziente, IDTipo, Numero, Reperibile)"
                       " SELECT IDPaziente, 2, '333 ' || IDPaziente, NULL FROM Anagrafica"),
    };
    for (const QString &sql : righe)
        if (!extra.exec(sql)) {
            *errore = extra.lastError().text();
            db.rollback();
            return false;
        }
    if (!AggiornaChiaviPazienti(db, 0, errore)) {
        db.rollback();
        return false;
    }
    db.commit();
    QSqlQuery analizza(db);
    analizza.exec(QStringLiteral("ANALYZE"));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir radice;
    const QString home = radice.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (home + QStringLiteral("/Documenti")).toUtf8());

    QApplication app(argc, argv);
    const int quanti = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    ImpostaCartellaProgramma(radice.path());
    ImpostaPercorsoEseguibile(radice.path() + QStringLiteral("/Ocupra"));

    QString errore;
    const QString archivi = radice.path() + QStringLiteral("/Archivi");
    QDir().mkpath(archivi);
    RegistraTabelleCartella();
    RegistraTabelleStudio();
    if (!InizializzaComuni(&errore) || !InizializzaGlobali(&errore) || !CreaNuovoArchivio(archivi, &errore)) {
        std::fprintf(stderr, "preparazione non riuscita: %s\n", qPrintable(errore));
        return 2;
    }
    gConfig->ImpostaArchivi(archivi);
    frmDatiStile = new TfrmDatiStile;
    if (!frmDatiStile->ApriConnessioni()) {
        std::fprintf(stderr, "connessione non riuscita: %s\n", qPrintable(frmDatiStile->ultimoErrore()));
        return 2;
    }

    QElapsedTimer t;
    t.start();
    if (!riempiArchivio(quanti, &errore)) {
        std::fprintf(stderr, "archivio non riempito: %s\n", qPrintable(errore));
        return 2;
    }
    std::printf("Archivio: %d pazienti creati in %.1f s\n", quanti, t.elapsed() / 1000.0);
    // As after the login: the municipality names are loaded once.
    CaricaElencoComuni();

    std::vector<double> tempi;
    QString nome;
    for (int i = 0; i < kAperture; ++i) {
        const int id = 1 + int((qint64(quanti - 1) * i) / (kAperture - 1));
        ImpostaPazienteCorrente(id);
        t.restart();
        auto *finestra = new TfrmAnagrafica;
        finestra->InModifica = true;
        finestra->show();
        QApplication::processEvents();
        tempi.push_back(t.nsecsElapsed() / 1e6);
        nome = finestra->DBCognome->text();
        if (nome.isEmpty()) {
            std::fprintf(stderr, "il paziente %d non si è aperto\n", id);
            return 2;
        }
        finestra->btAnnullaClick();
        delete finestra;
    }
    const double m = mediana(tempi);
    std::printf("\nApertura della scheda anagrafica (mediana di %d aperture su %d pazienti): %.1f ms (obiettivo < %.0f ms) %s\n",
                kAperture, quanti, m, kObiettivoMs, m < kObiettivoMs ? "OK" : "NON RAGGIUNTO");
    delete frmDatiStile;
    frmDatiStile = nullptr;
    return m < kObiettivoMs ? 0 : 1;
}
