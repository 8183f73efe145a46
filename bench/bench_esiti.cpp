// How fast an outcome value becomes the text of a list: FormattaValoreEsito
// with its reference-range test, as the outcome lists and printouts call it
// for every value they show.
//
// Builds a temporary archive whose 3,000 exams have 2 to 4 reference rows
// each (both sexes, age bands, an explicit range of ages), then formats
// 20,000 numeric and enumerated values of random exams, sexes and ages with
// one range checker, as a list keeps it. The figure is the median, over
// several runs, of the time per value.
//
// Usage: bench_esiti

#include "AmbienteBench.h"
#include "Riepilogo.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/esiti/FuoriNorma.h"
#include "record/esiti/FormattaEsito.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

const double kObiettivoUs = 20.0;
const int kRipetizioni = 7;
const int kEsami = 3000;
const int kValori = 20000;

bool riempiArchivio(QString *errore)
{
    QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    std::mt19937 caso(20240612);
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO \"Valori di Riferimento\" (CodicePrestazione, Sesso, IDClasseEta, EtaMin,"
                             " EtaMax, TipoIntervallo, ValoreMin, ValoreMax, IDValoreEnumerativo)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const auto inserisci = [&](int esame, const char *sesso, int classe, QVariant etaMin, QVariant etaMax,
                               const char *tipo, double minimo, double massimo) {
        q.addBindValue(esame);
        q.addBindValue(QString::fromLatin1(sesso));
        q.addBindValue(classe);
        q.addBindValue(etaMin);
        q.addBindValue(etaMax);
        q.addBindValue(QString::fromLatin1(tipo));
        q.addBindValue(minimo);
        q.addBindValue(massimo);
        q.addBindValue(1);
        if (q.exec())
            return true;
        *errore = q.lastError().text();
        return false;
    };
    for (int esame = 1; esame <= kEsami; ++esame) {
        const int righe = 2 + esame % 3;
        const double base = std::uniform_real_distribution<double>(1, 200)(caso);
        bool ok = inserisci(esame, "M", 4, {}, {}, "M", base, base * 1.5)
               && inserisci(esame, "F", 4, {}, {}, "M", base * 0.9, base * 1.4);
        if (righe >= 3)
            ok = ok && inserisci(esame, "E", 3, {}, {}, "I", 0, base * 1.2);
        if (righe >= 4)
            ok = ok && inserisci(esame, "E", 6, 50, 70, "S", base * 1.1, 0);
        if (!ok)
            return false;
    }
    if (!db.commit()) {
        *errore = db.lastError().text();
        return false;
    }
    return true;
}

double mediana(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    AmbienteBench ambiente(argc, argv);
    QString errore;
    if (!ambiente.CreaArchivio())
        return 2;
    if (!riempiArchivio(&errore)) {
        std::fprintf(stderr, "archivio non riempito: %s\n", qPrintable(errore));
        return 2;
    }
    double us = 0;
    {
        QSqlDatabase db = frmDatiStile->cnCartellaClinica();
        ListeValori liste;
        if (!LeggiListeValori(db, liste, &errore)) {
            std::fprintf(stderr, "liste non lette: %s\n", qPrintable(errore));
            return 2;
        }
        std::printf("Archivio: %d esami con 2-4 valori di riferimento ciascuno\n", kEsami);

        // The values a long list would show: numbers of random exams, one in
        // five enumerated, patients of both sexes and all ages, some outcomes
        // without a date.
        std::mt19937 caso(7);
        struct Caso {
            ValoreEsito valore;
            PazienteEsito paziente;
            QDate dataEsito;
        };
        QList<Caso> casi;
        casi.reserve(kValori);
        for (int i = 0; i < kValori; ++i) {
            Caso c;
            c.valore.CodicePrestazione = std::uniform_int_distribution<int>(1, kEsami)(caso);
            if (i % 5 == 0) {
                c.valore.TipoValore = QStringLiteral("E");
                c.valore.IDValoreEnumerativo = std::uniform_int_distribution<int>(1, 2)(caso);
                c.valore.IDGruppoEnumerativo = 1;
            } else {
                c.valore.TipoValore = QStringLiteral("N");
                c.valore.ValoreNumerico = std::uniform_real_distribution<double>(0, 300)(caso);
                c.valore.IDUDM = std::uniform_int_distribution<int>(1, 4)(caso);
            }
            c.paziente.Maschio = i % 2 == 0;
            c.paziente.DataNascita = QDate(1940 + std::uniform_int_distribution<int>(0, 65)(caso), 3, 15);
            if (i % 10 != 0)
                c.dataEsito = QDate(2020, 6, 1);
            casi << c;
    }

    QList<double> tempi;
    int fuori = 0;
    for (int r = 0; r < kRipetizioni; ++r) {
        ControlloFuoriNorma controllo(db);
        fuori = 0;
        QElapsedTimer t;
        t.start();
        for (const Caso &c : casi)
            fuori += FormattaValoreEsito(c.valore, liste, true, &controllo, c.paziente, c.dataEsito).FuoriNorma;
        tempi << t.nsecsElapsed() / 1e3 / kValori;
    }
    us = mediana(tempi);
    std::printf("Valore formattato con controllo dei limiti (%d valori, %d fuori norma): %6.2f µs a valore"
                "  (obiettivo < %.0f µs)%s\n",
                kValori, fuori, us, kObiettivoUs, us < kObiettivoUs ? "" : "  NON RAGGIUNTO");
    RegistraMisura("valore formattato con controllo dei limiti (mediana)", Formatta("%.2f µs", us),
                   Formatta("< %.0f µs", kObiettivoUs), us < kObiettivoUs);
    }

    return us < kObiettivoUs ? 0 : 1;
}
