#include "record/problemi/ProblemiPaziente.h"
#include "core/archivi/Transazione.h"
#include "core/routine/Common.h"
#include "core/archivi/DatiStile.h"

#include <QColor>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QVariant dataSql(const QDate &data)
{
    return data.isValid() ? QVariant(data.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
}

bool leggiCodice(QSqlQuery &q, CodiceCIM &codice)
{
    if (!q.exec() || !q.next())
        return false;
    codice.ID = q.value(0).toInt();
    codice.Cod_CIM = q.value(1).toString();
    codice.Descrizione = q.value(2).toString();
    return true;
}

} // namespace

// ---- ICD-9-CM codes ----------------------------------------------------------

QString CodiceCIM::Problema() const
{
    return QStringLiteral(" (") + Cod_CIM + QStringLiteral(") ") + Descrizione;
}

bool LeggiCodiceCIM(const QSqlDatabase &db, int id, CodiceCIM &codice)
{
    if (id <= 0)
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ID, Cod_CIM, Descrizione FROM PatologieCIM WHERE ID = ? AND Liv1 > 0 AND Liv2 > 0"));
    q.addBindValue(id);
    return leggiCodice(q, codice);
}

bool CercaCodiceCIM(const QSqlDatabase &db, const QString &testo, CodiceCIM &codice)
{
    const QString cercato = testo.trimmed();
    if (cercato.isEmpty())
        return false;
    QSqlQuery q(db);
    // Codes are plain ASCII ("v70.0" is "V70.0"); a code may appear once per
    // level, so the selectable one is asked for.
    q.prepare(QStringLiteral("SELECT ID, Cod_CIM, Descrizione FROM PatologieCIM"
                             " WHERE UPPER(Cod_CIM) = UPPER(?) AND Liv1 > 0 AND Liv2 > 0 ORDER BY ID LIMIT 1"));
    q.addBindValue(cercato);
    return leggiCodice(q, codice);
}

QList<StatoPatologia> LeggiStatiPatologia(const QSqlDatabase &db)
{
    QList<StatoPatologia> stati;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT ID, Descrizione FROM ListaStatoPatologia ORDER BY ID")))
        while (q.next())
            stati << StatoPatologia{q.value(0).toInt(), q.value(1).toString()};
    return stati;
}

bool EtaInsorgenza(const QDate &nascita, const QDate &insorgenza, int &anni, int &mesi)
{
    anni = 0;
    mesi = 0;
    if (!nascita.isValid() || !insorgenza.isValid() || insorgenza < nascita)
        return false;
    EtaAnniMesi(nascita, insorgenza, anni, mesi);
    return true;
}

// ---- TProblemiPaziente ----------------------------------------------------------

bool TProblemiPaziente::Apri(const QSqlDatabase &db, int idPaziente, QString *errore)
{
    m_db = db;
    m_idPaziente = idPaziente;
    return Scarta(errore);
}

bool TProblemiPaziente::Scarta(QString *errore)
{
    m_righe.clear();
    QSqlQuery q(m_db);
    // The code and its description name the problem should a save find it
    // changed elsewhere.
    q.prepare(QStringLiteral("SELECT p.IDProblemaCorrente, p.IDPaziente, p.IDCodiceCIM, p.DataInsorgenza, p.IDStato, p.Note,"
                             " c.Cod_CIM, c.Descrizione FROM \"Problemi Correnti\" p LEFT JOIN PatologieCIM c ON c.ID = p.IDCodiceCIM"
                             " WHERE p.IDPaziente = ? ORDER BY p.IDProblemaCorrente"));
    q.addBindValue(m_idPaziente);
    const bool ok = q.exec();
    while (ok && q.next()) {
        Voce v;
        v.dati.IDProblemaCorrente = q.value(0).toLongLong();
        v.dati.IDCodiceCIM = q.value(2).toInt();
        v.dati.DataInsorgenza = LeggiDataOraSql(q.value(3)).date();
        v.dati.IDStato = q.value(4).toInt();
        v.dati.Note = q.value(5).toString();
        // The values exactly as stored: a date kept with a time, a NULL note.
        v.letta.tabella = QStringLiteral("Problemi Correnti");
        v.letta.colonnaChiave = QStringLiteral("IDProblemaCorrente");
        v.letta.chiave = q.value(0);
        v.letta.valori = {{QStringLiteral("IDPaziente"), q.value(1)},
                          {QStringLiteral("IDCodiceCIM"), q.value(2)},
                          {QStringLiteral("DataInsorgenza"), q.value(3)},
                          {QStringLiteral("IDStato"), q.value(4)},
                          {QStringLiteral("Note"), q.value(5)}};
        v.letta.descrizione = q.value(6).isNull()
            ? QStringLiteral("il problema n. %1").arg(v.dati.IDProblemaCorrente)
            : QStringLiteral("il problema «%1 %2»").arg(q.value(6).toString(), q.value(7).toString());
        m_righe << v;
    }
    if (!ok && errore)
        *errore = q.lastError().text();
    aggiornaVisibili();
    return ok;
}

void TProblemiPaziente::aggiornaVisibili()
{
    m_visibili.clear();
    for (int i = 0; i < m_righe.size(); ++i)
        if (m_righe[i].modifica != Eliminata && m_righe[i].modifica != SpostataInAnamnesi)
            m_visibili << i;
}

int TProblemiPaziente::rigaDiID(qint64 idProblemaCorrente) const
{
    for (int i = 0; i < m_visibili.size(); ++i)
        if (m_righe[m_visibili[i]].dati.IDProblemaCorrente == idProblemaCorrente)
            return i;
    return -1;
}

int TProblemiPaziente::Aggiungi(const ProblemaCorrente &problema)
{
    Voce v;
    v.dati = problema;
    v.dati.IDProblemaCorrente = 0;
    v.modifica = Nuova;
    m_righe << v;
    aggiornaVisibili();
    return int(m_visibili.size()) - 1;
}

void TProblemiPaziente::Cambia(int i, const ProblemaCorrente &problema)
{
    Voce &v = m_righe[m_visibili[i]];
    if (v.dati == problema)
        return;
    const qint64 id = v.dati.IDProblemaCorrente;
    v.dati = problema;
    v.dati.IDProblemaCorrente = id;
    if (v.modifica == Invariata)
        v.modifica = Modificata;
}

void TProblemiPaziente::Elimina(int i)
{
    const int indice = m_visibili[i];
    if (m_righe[indice].modifica == Nuova)
        m_righe.removeAt(indice);  // never reached the archive
    else
        m_righe[indice].modifica = Eliminata;
    aggiornaVisibili();
}

void TProblemiPaziente::SpostaInAnamnesi(int i, const ProblemaCorrente &problema)
{
    Voce &v = m_righe[m_visibili[i]];
    const qint64 id = v.dati.IDProblemaCorrente;
    v.dati = problema;
    v.dati.IDProblemaCorrente = id;
    v.modifica = SpostataInAnamnesi;
    aggiornaVisibili();
}

bool TProblemiPaziente::Modificato() const
{
    for (const Voce &v : m_righe)
        if (v.modifica != Invariata)
            return true;
    return false;
}

bool TProblemiPaziente::Applica(QString *errore)
{
    m_modificataAltrove = false;
    m_erroreRilettura.clear();
    if (!Modificato())
        return true;
    QSqlDatabase db = m_db;
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    QString motivo;
    auto esegui = [&](QSqlQuery &q) {
        if (q.exec())
            return true;
        motivo = q.lastError().text();
        return false;
    };

    QDate nascita;
    bool ok = true;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT data_nascita FROM Anagrafica WHERE IDPaziente = ?"));
        q.addBindValue(m_idPaziente);
        ok = esegui(q);
        if (ok && q.next())
            nascita = LeggiDataOraSql(q.value(0)).date();
    }

    for (const Voce &v : std::as_const(m_righe)) {
        if (!ok)
            break;
        const ProblemaCorrente &p = v.dati;
        QSqlQuery q(db);
        switch (v.modifica) {
        case Invariata:
            break;
        case Nuova:
            q.prepare(QStringLiteral("INSERT INTO \"Problemi Correnti\" (IDPaziente, IDCodiceCIM, DataInsorgenza, IDStato, Note)"
                                     " VALUES (?, ?, ?, ?, ?)"));
            q.addBindValue(m_idPaziente);
            q.addBindValue(p.IDCodiceCIM);
            q.addBindValue(dataSql(p.DataInsorgenza));
            q.addBindValue(p.IDStato);
            q.addBindValue(p.Note);
            ok = esegui(q);
            break;
        case Modificata:
            ok = t.aggiornaRiga(v.letta,
                                {{QStringLiteral("IDCodiceCIM"), p.IDCodiceCIM},
                                 {QStringLiteral("DataInsorgenza"), dataSql(p.DataInsorgenza)},
                                 {QStringLiteral("IDStato"), p.IDStato},
                                 {QStringLiteral("Note"), p.Note}},
                                &motivo);
            break;
        case Eliminata:
            ok = t.cancellaRiga(v.letta, &motivo);
            break;
        case SpostataInAnamnesi: {
            // The disease enters the remote history and leaves the problems
            // together, or neither happens.
            int anni = 0, mesi = 0;
            const bool conEta = EtaInsorgenza(nascita, p.DataInsorgenza, anni, mesi);
            q.prepare(QStringLiteral("INSERT INTO AnamnesiRemota (IDPaziente, IDStato, Note, Codice_CIM,"
                                     " Eta_insorgenza_AA, Eta_insorgenza_MM) VALUES (?, ?, ?, ?, ?, ?)"));
            q.addBindValue(m_idPaziente);
            q.addBindValue(kStatoRisolto);
            q.addBindValue(p.Note);
            q.addBindValue(p.IDCodiceCIM);
            q.addBindValue(conEta ? QVariant(anni) : QVariant());
            q.addBindValue(conEta ? QVariant(mesi) : QVariant());
            ok = esegui(q);
            if (ok && p.IDProblemaCorrente > 0)
                ok = t.cancellaRiga(v.letta, &motivo);
            break;
        }
        }
    }
    if (!ok) {
        m_modificataAltrove = t.modificataAltrove();
        return t.fallisci(motivo, errore);
    }
    if (!t.conferma(errore))
        return false;
    // Saved: a failed reading back must not pass for a failed save, which
    // the window would offer to repeat.
    if (!Scarta(&m_erroreRilettura) && m_erroreRilettura.isEmpty())
        m_erroreRilettura = QStringLiteral("errore sconosciuto");
    return true;
}

// ---- TModelloProblemi -------------------------------------------------------------

TModelloProblemi::TModelloProblemi(TProblemiPaziente &problemi, const QSqlDatabase &db, bool soloProblema, QObject *parent)
    : QAbstractTableModel(parent)
    , m_problemi(problemi)
    , m_db(db)
    , m_soloProblema(soloProblema)
{
    if (!soloProblema)
        m_stati = LeggiStatiPatologia(db);
}

int TModelloProblemi::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_problemi.righe();
}

int TModelloProblemi::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : (m_soloProblema ? 1 : 3);
}

QString TModelloProblemi::testoProblema(int idCodiceCim) const
{
    const auto trovato = m_testiCodici.constFind(idCodiceCim);
    if (trovato != m_testiCodici.constEnd())
        return trovato.value();
    CodiceCIM codice;
    const QString testo = LeggiCodiceCIM(m_db, idCodiceCim, codice) ? codice.Problema() : QString();
    m_testiCodici.insert(idCodiceCim, testo);
    return testo;
}

QVariant TModelloProblemi::data(const QModelIndex &indice, int ruolo) const
{
    if (!indice.isValid() || indice.row() >= m_problemi.righe())
        return {};
    const ProblemaCorrente &p = m_problemi.riga(indice.row());
    QString stato;
    for (const StatoPatologia &s : m_stati)
        if (s.ID == p.IDStato)
            stato = s.Descrizione;
    if (ruolo == Qt::DisplayRole) {
        switch (indice.column()) {
        case ColProblema:
            return testoProblema(p.IDCodiceCIM);
        case ColDataInsorgenza:
            return FormattaData(p.DataInsorgenza);
        case ColStato:
            return stato;
        }
    }
    if (ruolo == Qt::ForegroundRole) {
        // What still needs attention is red, what is chronic blue.
        if (stato.trimmed().compare(QLatin1String("Attivo"), Qt::CaseInsensitive) == 0)
            return QColor(Qt::red);
        if (stato.trimmed().compare(QLatin1String("Cronico"), Qt::CaseInsensitive) == 0)
            return QColor(Qt::blue);
        return QColor(Qt::black);
    }
    return {};
}

QVariant TModelloProblemi::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const
{
    if (orientamento != Qt::Horizontal || ruolo != Qt::DisplayRole)
        return {};
    switch (sezione) {
    case ColProblema:
        return QStringLiteral("Problema");
    case ColDataInsorgenza:
        return QStringLiteral("Data Ins.");
    case ColStato:
        return QStringLiteral("Stato");
    }
    return {};
}

void TModelloProblemi::Ricarica()
{
    beginResetModel();
    m_testiCodici.clear();
    endResetModel();
}
