#include "core/pazienti/EliminazionePaziente.h"
#include "core/archivi/RigheDaConfermare.h"
#include "core/archivi/Transazione.h"
#include "core/diario/TabelleDiario.h"
#include "platform/SqliteItaliano.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace {
QList<TabellaPaziente> &registroEliminazionePaziente()
{
    static QList<TabellaPaziente> r;
    return r;
}

void registraEliminazionePaziente(const TabellaPaziente &voce)
{
    auto &r = registroEliminazionePaziente();
    // Registering again (a second start-up in the same process, the tests)
    // replaces the declaration.
    for (auto &v : r)
        if (v.tabella == voce.tabella) {
            v = voce;
            return;
        }
    r.append(voce);
}

// The core's own areas declare their tables whoever asks first, as their
// table definitions are registered by themselves.
void registraNucleoEliminazionePaziente()
{
    static const bool fatto = [] {
        RegistraRighePazienteDiario();
        return true;
    }();
    Q_UNUSED(fatto);
}

const TabellaPaziente *cerca(const QList<TabellaPaziente> &tabelle, const QString &nome)
{
    for (const auto &t : tabelle)
        if (t.tabella == nome)
            return &t;
    return nullptr;
}

// Hops from a dependent table to one keyed by the patient; -1 when the chain
// is broken or loops (a declaration naming a table nobody declared).
int profondita(const QList<TabellaPaziente> &tabelle, const TabellaPaziente &t)
{
    int n = 0;
    const TabellaPaziente *v = &t;
    while (!v->tabellaMadre.isEmpty()) {
        v = cerca(tabelle, v->tabellaMadre);
        if (!v || ++n > tabelle.size())
            return -1;
    }
    return n;
}

// The condition that picks the patient's rows of a table: by his key, or by
// the rows of the table it hangs off, themselves picked the same way.
QString condizione(const QList<TabellaPaziente> &tabelle, const TabellaPaziente &t)
{
    if (t.tabellaMadre.isEmpty())
        return IdentificatoreSql(t.colonna) + QStringLiteral(" = :id");
    const TabellaPaziente *madre = cerca(tabelle, t.tabellaMadre);
    return IdentificatoreSql(t.colonna) + QStringLiteral(" IN (SELECT ") + IdentificatoreSql(t.colonnaMadre)
        + QStringLiteral(" FROM ") + IdentificatoreSql(madre->tabella) + QStringLiteral(" WHERE ")
        + condizione(tabelle, *madre) + QLatin1Char(')');
}
} // namespace

void RegistraTabellaPaziente(const QString &tabella, const QString &colonna)
{
    registraEliminazionePaziente({tabella, colonna, {}, {}, false});
}

void RegistraTabellaDipendente(const QString &tabella, const QString &colonna, const QString &tabellaMadre,
                               const QString &colonnaMadre)
{
    registraEliminazionePaziente({tabella, colonna, tabellaMadre, colonnaMadre, false});
}

void RegistraAnagraficaPazienti(const QString &tabella, const QString &colonna)
{
    registraEliminazionePaziente({tabella, colonna, {}, {}, true});
}

QList<TabellaPaziente> TabellePaziente()
{
    registraNucleoEliminazionePaziente();
    const QList<TabellaPaziente> &tutte = registroEliminazionePaziente();
    QList<TabellaPaziente> ordinate = tutte;
    const auto rango = [&](const TabellaPaziente &t) {
        if (t.anagrafica)
            return -1;
        const int p = profondita(tutte, t);
        // A broken chain cannot be followed: it sorts first and the deletion
        // refuses it rather than leave its rows behind.
        return p < 0 ? std::numeric_limits<int>::max() : p;
    };
    std::stable_sort(ordinate.begin(), ordinate.end(),
                     [&](const TabellaPaziente &a, const TabellaPaziente &b) { return rango(a) > rango(b); });
    return ordinate;
}

bool RighePazientePresenti(const QSqlDatabase &db, int idPaziente, bool *presenti, QString *errore)
{
    *presenti = false;
    const QList<TabellaPaziente> tabelle = TabellePaziente();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    for (const TabellaPaziente &tab : tabelle) {
        if (tab.anagrafica)
            continue;
        // A chain nobody can follow may hide rows of the patient: they
        // cannot be told absent.
        if (profondita(tabelle, tab) < 0) {
            if (errore)
                *errore = QStringLiteral("La tabella \"%1\" dipende da \"%2\", che non contiene dati del paziente.")
                              .arg(tab.tabella, tab.tabellaMadre);
            return false;
        }
        if (!q.prepare(QStringLiteral("SELECT 1 FROM ") + IdentificatoreSql(tab.tabella) + QStringLiteral(" WHERE ")
                       + condizione(tabelle, tab) + QStringLiteral(" LIMIT 1"))) {
            if (errore)
                *errore = q.lastError().text();
            return false;
        }
        q.bindValue(QStringLiteral(":id"), idPaziente);
        if (!q.exec()) {
            if (errore)
                *errore = q.lastError().text();
            return false;
        }
        if (q.next()) {
            *presenti = true;
            return true;
        }
    }
    return true;
}

QString MessaggioPazienteTrattenuto(const Postazione &chi)
{
    return QStringLiteral("Impossibile eliminare il paziente: la sua scheda anagrafica è aperta in questo momento %1. "
                          "Nulla è stato eliminato: la scheda va prima confermata o annullata %2.")
        .arg(DoveTrattenuta(chi), LaDoveTrattenuta(chi));
}

bool EliminaRighePaziente(QSqlDatabase &db, int idPaziente, Transazione &t, QString *errore,
                          const RigaLetta *anagrafica, bool *trattenuto)
{
    if (trattenuto)
        *trattenuto = false;
    const QList<TabellaPaziente> tabelle = TabellePaziente();
    // Checked inside the deletion's transaction, whatever list or window
    // asked for it: a registry another program has open on a new patient
    // would lose everything typed into it.
    for (const TabellaPaziente &tab : tabelle) {
        if (!tab.anagrafica)
            continue;
        bool trattenuta = false;
        Postazione chi;
        QString motivo;
        if (!RigaTrattenutaAltrove(db, tab.tabella, tab.colonna, idPaziente, &trattenuta, &chi, &motivo))
            return t.fallisci(motivo, errore);
        if (trattenuta) {
            if (trattenuto)
                *trattenuto = true;
            t.fallisci(QString(), nullptr);
            if (errore)
                *errore = MessaggioPazienteTrattenuto(chi);
            return false;
        }
    }
    QSqlQuery q(db);
    for (const TabellaPaziente &tab : tabelle) {
        if (profondita(tabelle, tab) < 0)
            return t.fallisci(QStringLiteral("La tabella \"%1\" dipende da \"%2\", che non contiene dati del paziente.")
                                  .arg(tab.tabella, tab.tabellaMadre),
                              errore);
        if (tab.anagrafica && anagrafica) {
            // Still as the caller read it: nothing written in between is lost.
            if (!t.cancellaRiga(*anagrafica, errore))
                return false;
            continue;
        }
        if (!q.prepare(QStringLiteral("DELETE FROM ") + IdentificatoreSql(tab.tabella) + QStringLiteral(" WHERE ")
                       + condizione(tabelle, tab)))
            return t.fallisci(q.lastError().text(), errore);
        q.bindValue(QStringLiteral(":id"), idPaziente);
        if (!q.exec())
            return t.fallisci(q.lastError().text(), errore);
    }
    return true;
}
