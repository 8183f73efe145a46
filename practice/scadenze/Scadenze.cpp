#include "practice/scadenze/Scadenze.h"
#include "core/archivi/Transazione.h"
#include "core/routine/Common.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {

const QString kColonne = QStringLiteral("s.IDScadenza, s.IDPaziente, s.Data, s.Descrizione, s.Rispettata, s.Segnala,"
                                        " a.Nome, a.Cognome");
const QStringList kColonneLette{QStringLiteral("IDPaziente"), QStringLiteral("Data"), QStringLiteral("Descrizione"),
                                QStringLiteral("Rispettata"), QStringLiteral("Segnala")};

QString testoData(const QDate &data)
{
    return data.toString(QStringLiteral("yyyy-MM-dd"));
}

QVariant valoreData(const QDate &data)
{
    return data.isValid() ? QVariant(testoData(data)) : QVariant(QMetaType(QMetaType::QString));
}

QList<QPair<QString, QVariant>> valoriColonne(const Scadenza &s)
{
    return {{QStringLiteral("IDPaziente"), s.IDPaziente},
            {QStringLiteral("Data"), valoreData(s.Data)},
            {QStringLiteral("Descrizione"), TestoONullo(s.Descrizione)},
            {QStringLiteral("Rispettata"), s.Rispettata ? 1 : 0},
            {QStringLiteral("Segnala"), s.Segnala ? 1 : 0}};
}

QString descrizioneRiga(const Scadenza &s)
{
    const QString testo = s.Descrizione.simplified();
    return testo.isEmpty() ? QStringLiteral("la scadenza") : QStringLiteral("la scadenza \"%1\"").arg(testo.left(40));
}

QString nomeCompleto(const QVariant &nome, const QVariant &cognome)
{
    return (nome.toString() + QLatin1Char(' ') + cognome.toString()).trimmed();
}

// List order: by date, undated ones first (as SQLite sorts NULL), then by
// id; the ones not written yet at the end in the order entered.
bool prima(const Scadenza &a, const Scadenza &b)
{
    if (a.IDScadenza == 0 || b.IDScadenza == 0)
        return a.IDScadenza != 0 && b.IDScadenza == 0;
    if (a.Data != b.Data)
        return !a.Data.isValid() || (b.Data.isValid() && a.Data < b.Data);
    return a.IDScadenza < b.IDScadenza;
}

QDate dataDa(const QVariant &v)
{
    return v.isNull() ? QDate() : QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// ---- ElencoScadenze -----------------------------------------------------------

bool ElencoScadenze::leggi(const QSqlDatabase &db, const QString &condizione, int idPaziente, QList<Scadenza> &righe,
                           QString *errore) const
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Undated deadlines first, then by date: SQLite sorts NULL first.
    q.prepare(QStringLiteral("SELECT %1 FROM Scadenze s LEFT JOIN Anagrafica a ON a.IDPaziente = s.IDPaziente"
                             " WHERE %2 ORDER BY s.Data, s.IDScadenza")
                  .arg(kColonne, condizione));
    q.addBindValue(idPaziente);
    if (!q.exec()) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    // Surname and name repeat for every deadline of a patient: one shared copy.
    QHash<int, QString> nomi;
    while (q.next()) {
        Scadenza s;
        s.IDScadenza = q.value(0).toLongLong();
        s.IDPaziente = q.value(1).toInt();
        const QVariant data = q.value(2);
        const QVariant descrizione = q.value(3);
        const QVariant rispettata = q.value(4);
        const QVariant segnala = q.value(5);
        s.Data = dataDa(data);
        s.Descrizione = descrizione.toString();
        s.Rispettata = rispettata.toInt() != 0;
        s.Segnala = segnala.toInt() != 0;
        auto nome = nomi.find(s.IDPaziente);
        if (nome == nomi.end())
            nome = nomi.insert(s.IDPaziente, nomeCompleto(q.value(6), q.value(7)));
        s.Nominativo = nome.value();
        s.letta.tabella = QStringLiteral("Scadenze");
        s.letta.colonnaChiave = QStringLiteral("IDScadenza");
        s.letta.chiave = s.IDScadenza;
        s.letta.valori = {{kColonneLette.at(0), s.IDPaziente},
                          {kColonneLette.at(1), data},
                          {kColonneLette.at(2), descrizione},
                          {kColonneLette.at(3), rispettata},
                          {kColonneLette.at(4), segnala}};
        s.letta.descrizione = descrizioneRiga(s);
        righe.append(std::move(s));
    }
    return true;
}

bool ElencoScadenze::carica(const QSqlDatabase &db, int idPaziente, QString *errore)
{
    m_db = db;
    m_idPaziente = idPaziente;
    m_tutti = false;
    m_eliminate.clear();
    QList<Scadenza> righe;
    const bool ok = idPaziente <= 0 || leggi(db, QStringLiteral("s.IDPaziente = ?"), idPaziente, righe, errore);
    m_righe = righe;
    m_originali.clear();
    return ok;
}

bool ElencoScadenze::caricaTutti(const QSqlDatabase &db, QString *errore)
{
    if (m_tutti)
        return true;
    QList<Scadenza> altri;
    if (!leggi(db, QStringLiteral("s.IDPaziente <> ?"), m_idPaziente, altri, errore))
        return false;
    m_tutti = true;
    // The patient's own rows (edited or not) and the new ones stay as they
    // are; the others are merged in list order around them.
    std::stable_sort(m_righe.begin(), m_righe.end(), prima);
    QList<Scadenza> unite;
    unite.reserve(m_righe.size() + altri.size());
    std::merge(std::make_move_iterator(m_righe.begin()), std::make_move_iterator(m_righe.end()),
               std::make_move_iterator(altri.begin()), std::make_move_iterator(altri.end()),
               std::back_inserter(unite), prima);
    m_righe = std::move(unite);
    return true;
}

int ElencoScadenze::indiceDi(qint64 idScadenza) const
{
    for (int i = 0; i < m_righe.size(); ++i)
        if (m_righe.at(i).IDScadenza == idScadenza)
            return i;
    return -1;
}

QList<int> ElencoScadenze::filtra(bool tuttiIPazienti, bool nascondiRispettate, int idPazienteCorrente) const
{
    QList<int> indici;
    indici.reserve(m_righe.size());
    for (int i = 0; i < m_righe.size(); ++i) {
        const Scadenza &s = m_righe.at(i);
        if (!tuttiIPazienti && (idPazienteCorrente <= 0 || s.IDPaziente != idPazienteCorrente))
            continue;
        if (nascondiRispettate && s.Rispettata)
            continue;
        indici.append(i);
    }
    return indici;
}

QString ElencoScadenze::nominativo(int idPaziente) const
{
    for (const Scadenza &s : m_righe)
        if (s.IDPaziente == idPaziente)
            return s.Nominativo;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT Nome, Cognome FROM Anagrafica WHERE IDPaziente = ?"));
    q.addBindValue(idPaziente);
    if (q.exec() && q.next())
        return nomeCompleto(q.value(0), q.value(1));
    return QString();
}

int ElencoScadenze::aggiungi(Scadenza nuova)
{
    nuova.IDScadenza = 0;
    nuova.letta = RigaLetta();
    nuova.modificata = true;
    if (nuova.Nominativo.isEmpty())
        nuova.Nominativo = nominativo(nuova.IDPaziente);
    m_righe.append(nuova);
    return int(m_righe.size()) - 1;
}

void ElencoScadenze::aggiorna(int i, const Scadenza &valori)
{
    Scadenza &s = m_righe[i];
    if (s.IDScadenza > 0 && !m_originali.contains(s.IDScadenza))
        m_originali.insert(s.IDScadenza, s);
    s.Data = valori.Data;
    s.Descrizione = valori.Descrizione;
    s.Rispettata = valori.Rispettata;
    s.Segnala = valori.Segnala;
    s.modificata = true;
}

void ElencoScadenze::elimina(int i)
{
    const Scadenza s = m_righe.takeAt(i);
    if (s.IDScadenza > 0)
        m_eliminate.append(s);
}

bool ElencoScadenze::inSospeso() const
{
    if (!m_eliminate.isEmpty())
        return true;
    return std::any_of(m_righe.cbegin(), m_righe.cend(), [](const Scadenza &s) { return s.modificata; });
}

bool ElencoScadenze::salva(const QSqlDatabase &db, QString *errore, bool *altrove)
{
    if (altrove)
        *altrove = false;
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    for (const Scadenza &s : std::as_const(m_eliminate))
        if (!t.cancellaRiga(s.letta, errore)) {
            if (altrove)
                *altrove = t.modificataAltrove();
            return false;
        }
    QList<QPair<int, qint64>> nuoviId;
    for (int i = 0; i < m_righe.size(); ++i) {
        const Scadenza &s = m_righe.at(i);
        if (!s.modificata)
            continue;
        const auto valori = valoriColonne(s);
        if (s.IDScadenza > 0) {
            // Only the columns the user changed: what another workstation
            // wrote into the others is left alone (and not a conflict).
            QList<QPair<QString, QVariant>> cambiati;
            for (const auto &coppia : valori)
                if (!s.letta.contieneGia({coppia}))
                    cambiati.append(coppia);
            if (cambiati.isEmpty())
                continue;
            if (!t.aggiornaRiga(s.letta, cambiati, errore)) {
                if (altrove)
                    *altrove = t.modificataAltrove();
                return false;
            }
            continue;
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO Scadenze (IDPaziente, Data, Descrizione, Rispettata, Segnala)"
                                 " VALUES (?, ?, ?, ?, ?)"));
        for (const auto &coppia : valori)
            q.addBindValue(coppia.second);
        if (!q.exec())
            return t.fallisci(q.lastError().text(), errore);
        nuoviId.append({i, q.lastInsertId().toLongLong()});
    }
    if (!t.conferma(errore))
        return false;

    // The archive now holds what the window shows.
    for (const auto &[i, id] : std::as_const(nuoviId))
        m_righe[i].IDScadenza = id;
    for (Scadenza &s : m_righe) {
        if (!s.modificata)
            continue;
        s.modificata = false;
        s.letta.tabella = QStringLiteral("Scadenze");
        s.letta.colonnaChiave = QStringLiteral("IDScadenza");
        s.letta.chiave = s.IDScadenza;
        s.letta.valori = valoriColonne(s);
        s.letta.descrizione = descrizioneRiga(s);
    }
    m_eliminate.clear();
    m_originali.clear();
    return true;
}

void ElencoScadenze::annulla()
{
    QList<Scadenza> righe;
    righe.reserve(m_righe.size() + m_eliminate.size());
    for (Scadenza &s : m_righe) {
        if (s.IDScadenza == 0)
            continue;
        if (s.modificata) {
            const auto originale = m_originali.constFind(s.IDScadenza);
            if (originale != m_originali.constEnd())
                s = originale.value();
            s.modificata = false;
        }
        righe.append(std::move(s));
    }
    for (Scadenza &s : m_eliminate) {
        const auto originale = m_originali.constFind(s.IDScadenza);
        if (originale != m_originali.constEnd())
            s = originale.value();
        s.modificata = false;
        righe.append(std::move(s));
    }
    std::stable_sort(righe.begin(), righe.end(), prima);
    m_righe = std::move(righe);
    m_eliminate.clear();
    m_originali.clear();
}

// ---- ModelloScadenze ----------------------------------------------------------

ModelloScadenze::ModelloScadenze(ElencoScadenze *elenco, QObject *parent)
    : QAbstractTableModel(parent), m_elenco(elenco)
{
}

void ModelloScadenze::impostaVisibili(const QList<int> &indici)
{
    beginResetModel();
    m_visibili = indici;
    endResetModel();
}

int ModelloScadenze::indiceElenco(int riga) const
{
    return riga >= 0 && riga < m_visibili.size() ? m_visibili.at(riga) : -1;
}

int ModelloScadenze::rigaDi(int indiceElenco) const
{
    return int(m_visibili.indexOf(indiceElenco));
}

int ModelloScadenze::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_visibili.size());
}

int ModelloScadenze::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : numeroColonne;
}

QVariant ModelloScadenze::data(const QModelIndex &index, int role) const
{
    const int i = indiceElenco(index.row());
    if (i < 0)
        return QVariant();
    const Scadenza &s = m_elenco->riga(i);
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case colPaziente:
            return s.Nominativo;
        case colData:
            return FormattaData(s.Data);
        case colDescrizione: {
            // A memo: its first line stands for it in the grid.
            const qsizetype a = s.Descrizione.indexOf(QLatin1Char('\n'));
            return a < 0 ? s.Descrizione : s.Descrizione.left(a).trimmed() + QStringLiteral("...");
        }
        default:
            return QVariant();
        }
    }
    if (role == Qt::CheckStateRole) {
        if (index.column() == colRispettata)
            return s.Rispettata ? Qt::Checked : Qt::Unchecked;
        if (index.column() == colSegnala)
            return s.Segnala ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::ToolTipRole && index.column() == colDescrizione)
        return s.Descrizione;
    return QVariant();
}

QVariant ModelloScadenze::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case colPaziente:
        return QStringLiteral("Paziente");
    case colData:
        return QStringLiteral("Data");
    case colDescrizione:
        return QStringLiteral("Descrizione");
    case colRispettata:
        return QStringLiteral("Risp.");
    case colSegnala:
        return QStringLiteral("Segn.");
    default:
        return QVariant();
    }
}

// ---- Warning and panel ----------------------------------------------------------

qint64 ScadenzaDaSegnalare(const QSqlDatabase &db, int idPaziente, const QDate &limite, QString *errore)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT IDScadenza FROM Scadenze WHERE IDPaziente = ? AND Rispettata = 0 AND Segnala <> 0"
                             " AND Data IS NOT NULL AND Data <= ? ORDER BY Data, IDScadenza"));
    q.addBindValue(idPaziente);
    q.addBindValue(testoData(limite));
    if (!q.exec()) {
        if (errore)
            *errore = q.lastError().text();
        return 0;
    }
    return q.next() ? q.value(0).toLongLong() : 0;
}

ProssimaScadenza LeggiProssimaScadenza(const QSqlDatabase &db, int idPaziente, const QDate &dal, QString *errore)
{
    ProssimaScadenza p;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Descrizione, Data FROM Scadenze WHERE IDPaziente = ? AND Rispettata = 0"
                             " AND Data >= ? ORDER BY Data, IDScadenza"));
    q.addBindValue(idPaziente);
    q.addBindValue(testoData(dal));
    if (!q.exec()) {
        if (errore)
            *errore = q.lastError().text();
        return p;
    }
    if (q.next()) {
        p.trovata = true;
        p.Descrizione = q.value(0).toString();
        p.Data = dataDa(q.value(1));
    }
    return p;
}

QString TestoPannelloScadenza(const ProssimaScadenza &prossima)
{
    if (!prossima.trovata)
        return QStringLiteral(" Nessuna scadenza");
    QString testo = QStringLiteral(" Prossima scadenza : ") + prossima.Descrizione;
    // The cut counts the heading too, so that the panel keeps its width.
    if (testo.size() > 40)
        testo = testo.left(40) + QStringLiteral("...");
    return testo + QStringLiteral(" (") + FormattaData(prossima.Data) + QLatin1Char(')');
}

QColor ColorePannelloScadenza(const ProssimaScadenza &prossima)
{
    return prossima.trovata ? QColor(0, 255, 0) : QColor(0xC6, 0xDB, 0xFF);
}
