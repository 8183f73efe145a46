#pragma once
// What every benchmark on a real archive sets up before it measures, kept in
// one place so that they all run in the same conditions: the offscreen
// platform (without its warnings about what it leaves out), a throw-away
// home (settings and documents never touch the user's), the program folder
// inside it and a new, empty archive.

#include <QApplication>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <random>
#include <vector>

class AmbienteBench
{
public:
    // Sets the environment and starts the application; `argc` must outlive
    // the object, as QApplication requires.
    AmbienteBench(int &argc, char **argv);
    // Closes the archive's connections and drops the settings.
    ~AmbienteBench();

    AmbienteBench(const AmbienteBench &) = delete;
    AmbienteBench &operator=(const AmbienteBench &) = delete;

    QString radice() const { return m_radice.path(); }
    // Where the archives live; created by CreaArchivio().
    QString archivi() const { return m_radice.path() + QStringLiteral("/Archivi"); }

    // Creates a new archive in archivi() and opens the program's connections
    // on it (frmDatiStile). On failure says why on stderr and returns false.
    bool CreaArchivio();

private:
    QTemporaryDir m_radice;
    std::unique_ptr<QApplication> m_app;
};

// A random entry of one of the name lists (NomiItaliani.h and the like).
template <size_t N>
QString scegli(const char *const (&elenco)[N], std::mt19937 &caso)
{
    return QString::fromUtf8(elenco[std::uniform_int_distribution<size_t>(0, N - 1)(caso)]);
}

// The median of the timings (the mean of the two middle ones for an even
// count).
double mediana(std::vector<double> v);

// Ends a filling: commits it and has SQLite gather its statistics, so that
// the queries measured afterwards are planned as on a long-used archive.
// Returns false, with nothing analysed, if the commit failed.
bool ConcludiRiempimento(QSqlDatabase &db);

// The same for a filling that wrote patients: their search keys are written
// first, in the same transaction, as whoever writes a patient's names must.
// On failure rolls the transaction back and returns false with the reason in
// `errore`.
bool ConcludiRiempimentoPazienti(QSqlDatabase &db, QString *errore);

// Fills the archive with `quanti` realistic patients: common Italian names,
// birth dates 1950-2008, tax codes computed on real municipality codes, with
// a fixed seed so that every run builds the same archive. `altreColonne` and
// `altriValori` (each starting with ", ") add constant or SQL-computed
// columns to every row; `poi` are statements run afterwards in the same
// transaction, before the search keys are brought up to date.
bool RiempiPazientiConCodiceFiscale(int quanti, const QString &altreColonne, const QString &altriValori,
                                    const QStringList &poi, QString *errore);
