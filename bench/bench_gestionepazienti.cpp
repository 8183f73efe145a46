// How fast the patient list answers a typed prefix on a large archive, and
// how much memory it takes with the list open.
//
// Builds a temporary archive of realistic patients (common Italian names,
// birth dates 1950-2008, tax codes computed with real municipality codes),
// opens the real patient list offscreen and times, for prefixes of one, two
// and three letters searched by name and by tax code, the time from typing
// the prefix to the list holding its first rows.
//
// Usage: bench_gestionepazienti [number of patients]   (default 100000)

#include "NomiItaliani.h"
#include "core/archivi/Archivio.h"
#include "core/avvio/Avvio.h"
#include "core/routine/CodiceFiscale.h"
#include "core/configurazione/Config.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "platform/CartelleSpeciali.h"
#include "practice/CollegamentiStudio.h"
#include "record/CollegamentiCartella.h"
#include "record/pazienti/ChiaviPazienti.h"
#include "record/pazienti/FrmGestionePazienti.h"
#include "record/pazienti/Pazienti.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

const double kObiettivoMs = 20.0;
const double kObiettivoMB = 100.0;
const int kRipetizioni = 7;

template <size_t N>
QString scegli(const char *const (&elenco)[N], std::mt19937 &caso)
{
    return QString::fromUtf8(elenco[std::uniform_int_distribution<size_t>(0, N - 1)(caso)]);
}

double memoriaResidenteMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &riga : f.readAll().split('\n'))
        if (riga.startsWith("VmRSS:"))
            return riga.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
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
        " Residenza_indirizzo, Residenza_numero, TDP) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"));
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
    if (!AggiornaChiaviPazienti(db, 0, errore)) {
        db.rollback();
        return false;
    }
    db.commit();
    QSqlQuery analizza(db);
    analizza.exec(QStringLiteral("ANALYZE"));
    return true;
}

struct Misura {
    QString campo;
    int lettere;
    double medianaMs;
    int righe;
};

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
    const double memoriaPrima = memoriaResidenteMB();

    t.restart();
    auto *lista = new TfrmGestionePazienti;
    lista->show();
    QCoreApplication::processEvents();
    std::printf("Apertura dell'elenco (tutti i pazienti): %.1f ms, %d righe lette\n", t.nsecsElapsed() / 1e6,
                lista->modello()->rowCount());

    // Prefixes as users type them: the start of common surnames and of
    // their tax codes.
    const QStringList prefissiNome{QStringLiteral("Rossi"), QStringLiteral("Marino"), QStringLiteral("Bianchi"),
                                   QStringLiteral("Colombo"), QStringLiteral("Ferrari")};
    const QStringList prefissiCF{QStringLiteral("RSS"), QStringLiteral("MRN"), QStringLiteral("BNC"),
                                 QStringLiteral("CLM"), QStringLiteral("FRR")};
    QList<Misura> misure;
    bool entroObiettivo = true;
    for (int campo = 0; campo < 2; ++campo) {
        lista->cbCerca->setCurrentIndex(campo);
        const QStringList &prefissi = campo == 0 ? prefissiNome : prefissiCF;
        for (int lettere = 1; lettere <= 3; ++lettere) {
            std::vector<double> tempi;
            int righe = 0;
            for (int r = 0; r < kRipetizioni; ++r) {
                for (const QString &p : prefissi) {
                    lista->txtCerca->clear();
                    QElapsedTimer c;
                    c.start();
                    lista->txtCerca->setText(p.left(lettere));
                    const int n = lista->modello()->rowCount();
                    tempi.push_back(c.nsecsElapsed() / 1e6);
                    if (n == 0) {
                        std::fprintf(stderr, "nessuna riga per \"%s\"\n", qPrintable(p.left(lettere)));
                        return 2;
                    }
                    righe = n;
                }
            }
            const Misura m{campo == 0 ? QStringLiteral("Nominativo") : QStringLiteral("Codice fiscale"), lettere,
                           mediana(tempi), righe};
            entroObiettivo = entroObiettivo && m.medianaMs < kObiettivoMs;
            misure << m;
        }
    }
    QCoreApplication::processEvents();
    const double memoria = memoriaResidenteMB();

    std::printf("\nRicerca per prefisso (mediana di %d battute per lunghezza, %d prefissi x %d ripetizioni)\n",
                kRipetizioni * int(prefissiNome.size()), int(prefissiNome.size()), kRipetizioni);
    std::printf("%-16s %8s %14s\n", "campo", "lettere", "mediana (ms)");
    for (const Misura &m : std::as_const(misure))
        std::printf("%-16s %8d %14.2f\n", qPrintable(m.campo), m.lettere, m.medianaMs);
    std::printf("\nMemoria residente (VmRSS) con l'elenco aperto: %.1f MB (prima dell'apertura %.1f MB)\n", memoria,
                memoriaPrima);
    const bool memoriaOk = memoria > 0 && memoria < kObiettivoMB;
    std::printf("Obiettivi: ricerca < %.0f ms %s, memoria < %.0f MB %s\n", kObiettivoMs,
                entroObiettivo ? "rispettato" : "NON rispettato", kObiettivoMB,
                memoriaOk ? "rispettato" : "NON rispettato");

    delete lista;
    delete frmDatiStile;
    frmDatiStile = nullptr;
    FinalizzaGlobali();
    return entroObiettivo && memoriaOk ? 0 : 1;
}
