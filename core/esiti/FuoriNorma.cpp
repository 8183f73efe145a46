#include "core/esiti/FuoriNorma.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QVarLengthArray>
#include <optional>
#include <sqlite3.h>

namespace {

// Age classes of the reference values (ListaClassiDiEtaValoriNormali).
constexpr int kTutteLeEta = 1;
constexpr int kMenoDi2Anni = 2;
constexpr int kMenoDi18Anni = 3;
constexpr int kDa18a64Anni = 4;
constexpr int kOltre64Anni = 5;
constexpr int kIntervalloEsplicito = 6;

std::optional<double> numero(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    double d = 0;
    if (v.typeId() == QMetaType::QString) {
        const QString testo = v.toString().trimmed();
        d = QLocale::c().toDouble(testo, &ok);
        if (!ok) {
            // Typed as the user writes it: "5,5".
            QLocale italiano(QLocale::Italian, QLocale::Italy);
            d = italiano.toDouble(testo, &ok);
        }
    } else {
        d = v.toDouble(&ok);
    }
    if (!ok)
        return std::nullopt;
    return d;
}

} // namespace

// Named, not anonymous: the checker's kept ranges hold them.
namespace fuorinorma {

// One row of "Valori di Riferimento", its numbers read once.
struct Riferimento {
    int classeEta = 0;
    bool etaEsplicita = false;  // both ages of an explicit range given
    int etaMin = 0;
    int etaMax = 0;
    QString tipoIntervallo;
    std::optional<double> valoreMin;
    std::optional<double> valoreMax;
    std::optional<double> valoreEnumerativo;
};

using Riferimenti = QVarLengthArray<Riferimento, 8>;

// The rows of one exam that apply to each sex, in the order they were
// entered.
struct RiferimentiEsame {
    Riferimenti uomini;
    Riferimenti donne;
};

} // namespace fuorinorma

namespace {

using fuorinorma::Riferimento;
using fuorinorma::Riferimenti;
using fuorinorma::RiferimentiEsame;

bool classeDellEta(int classe, int eta)
{
    // An outcome without a date has no age: it belongs to no age band.
    if (eta < 0)
        return false;
    switch (classe) {
    case kMenoDi2Anni:
        return eta < 2;
    case kMenoDi18Anni:
        return eta < 18;
    case kDa18a64Anni:
        return eta >= 18 && eta <= 64;
    case kOltre64Anni:
        return eta > 64;
    default:
        return false;
    }
}

// The row that applies: a first row for every age, else the first explicit
// range holding the age, else the first band holding it.
const Riferimento *rigaScelta(const Riferimenti &righe, int eta)
{
    if (righe.isEmpty())
        return nullptr;
    if (righe.front().classeEta == kTutteLeEta)
        return &righe.front();
    if (eta >= 0) {
        for (const Riferimento &r : righe) {
            if (r.classeEta != kIntervalloEsplicito || !r.etaEsplicita)
                continue;
            if (r.etaMin <= eta && eta <= r.etaMax)
                return &r;
        }
    }
    for (const Riferimento &r : righe)
        if (classeDellEta(r.classeEta, eta))
            return &r;
    return nullptr;
}

bool fuori(const Riferimento &r, const QString &tipoValore, double valore)
{
    if (tipoValore == QLatin1String("E"))
        return r.valoreEnumerativo && valore != *r.valoreEnumerativo;
    // The bounds themselves are in range; a bound left empty limits nothing.
    const bool sotto = r.valoreMin && valore < *r.valoreMin;
    const bool sopra = r.valoreMax && valore > *r.valoreMax;
    if (r.tipoIntervallo == QLatin1String("M"))
        return sotto || sopra;
    if (r.tipoIntervallo == QLatin1String("S"))  // "Superiore a"
        return sotto;
    return sopra;                                 // "Inferiore a"
}

// No value: null, or text of blanks only. A number is never blank, and is
// not turned into text to find out.
bool vuoto(const QVariant &v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return false;
    default:
        return v.toString().trimmed().isEmpty();
    }
}

// The SQLite connection under an open Qt one; nullptr when there is none.
sqlite3 *connessioneSqlite(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.data());
}

} // namespace

struct ControlloFuoriNorma::Memoria {
    QHash<qint64, RiferimentiEsame> esami;
    // What the ranges were read on: the connection, and how many rows it
    // had written by then.
    sqlite3 *connessione = nullptr;
    qint64 modifiche = -1;
    bool svuotamentoPrenotato = false;
};

ControlloFuoriNorma::ControlloFuoriNorma(const QSqlDatabase &db)
    : m_db(db), m_query(db), m_memoria(std::make_shared<Memoria>())
{
    // The ranges of one exam for both sexes, in the order they were entered
    // (IDValore is the row id, which the exam's index already holds in that
    // order). The sexes are told apart by SQLite's own comparison, as a
    // question for one sex would select them.
    m_query.setForwardOnly(true);
    m_preparata = m_query.prepare(
        QStringLiteral("SELECT IDClasseEta, EtaMin, EtaMax, TipoIntervallo, ValoreMin, ValoreMax, IDValoreEnumerativo,"
                       " Sesso = 'M' OR Sesso = 'E', Sesso = 'F' OR Sesso = 'E'"
                       " FROM \"Valori di Riferimento\""
                       " WHERE CodicePrestazione = ? AND (Sesso = 'M' OR Sesso = 'F' OR Sesso = 'E')"
                       " ORDER BY IDValore"));
}

ControlloFuoriNorma::~ControlloFuoriNorma() = default;

void ControlloFuoriNorma::Dimentica()
{
    m_memoria->esami.clear();
}

bool ControlloFuoriNorma::ValoreFuoriNorma(const QVariant &valore, const QString &tipoValore, bool maschio,
                                           qint64 codicePrestazione, int eta)
{
    if (vuoto(valore))
        return false;
    if (tipoValore != QLatin1String("N") && tipoValore != QLatin1String("E"))
        return false;
    const std::optional<double> v = numero(valore);
    if (!v || !m_preparata)
        return false;

    // Kept only where the event loop will empty them, and never inside a
    // transaction, which may yet be rolled back.
    Memoria &m = *m_memoria;
    sqlite3 *connessione = connessioneSqlite(m_db);
    const bool daTenere = connessione && sqlite3_get_autocommit(connessione) && QCoreApplication::instance()
                       && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (daTenere) {
        const qint64 modifiche = sqlite3_total_changes64(connessione);
        if (connessione != m.connessione || modifiche != m.modifiche) {
            m.esami.clear();
            m.connessione = connessione;
            m.modifiche = modifiche;
        }
        const auto trovato = m.esami.constFind(codicePrestazione);
        if (trovato != m.esami.cend()) {
            const Riferimento *r = rigaScelta(maschio ? trovato->uomini : trovato->donne, eta);
            return r && fuori(*r, tipoValore, *v);
        }
    }

    m_query.bindValue(0, codicePrestazione);
    if (!m_query.exec())
        return false;
    RiferimentiEsame esame;
    while (m_query.next()) {
        Riferimento r;
        r.classeEta = m_query.value(0).toInt();
        const QVariant etaMin = m_query.value(1);
        const QVariant etaMax = m_query.value(2);
        r.etaEsplicita = !etaMin.isNull() && !etaMax.isNull();
        r.etaMin = etaMin.toInt();
        r.etaMax = etaMax.toInt();
        r.tipoIntervallo = m_query.value(3).toString();
        r.valoreMin = numero(m_query.value(4));
        r.valoreMax = numero(m_query.value(5));
        r.valoreEnumerativo = numero(m_query.value(6));
        if (m_query.value(7).toInt() != 0)
            esame.uomini.append(r);
        if (m_query.value(8).toInt() != 0)
            esame.donne.append(r);
    }
    // A read cut short by an error is not kept: the next question tries again.
    const bool completa = !m_query.lastError().isValid();
    // Ends the statement: a reader left open would hold the archive's lock.
    m_query.finish();

    if (daTenere && completa) {
        m.esami.insert(codicePrestazione, esame);
        if (!m.svuotamentoPrenotato) {
            m.svuotamentoPrenotato = true;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [debole = std::weak_ptr<Memoria>(m_memoria)] {
                    if (const std::shared_ptr<Memoria> memoria = debole.lock()) {
                        memoria->esami.clear();
                        memoria->svuotamentoPrenotato = false;
                    }
                },
                Qt::QueuedConnection);
        }
    }
    const Riferimento *r = rigaScelta(maschio ? esame.uomini : esame.donne, eta);
    return r && fuori(*r, tipoValore, *v);
}

bool ValoreFuoriNorma(const QSqlDatabase &db, const QVariant &valore, const QString &tipoValore, bool maschio,
                      qint64 codicePrestazione, int eta)
{
    ControlloFuoriNorma controllo(db);
    return controllo.ValoreFuoriNorma(valore, tipoValore, maschio, codicePrestazione, eta);
}
