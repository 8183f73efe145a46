#include "core/tabelle/FrmPersTabelle.h"
#include "core/routine/Common.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QShowEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kNessunDato = QStringLiteral("Nessun dato selezionato!");
const QString kConfermaElimina = QStringLiteral(
    "Attenzione. L'eliminazione di una voce può causare una perdita di dati in altre sezioni del programma che fanno "
    "riferimento a questa tabella. Eliminare la voce selezionata ?");
const QString kSalvareModifiche = QStringLiteral("Voui Salvare le modifiche ?");
const QString kEliminaBitRifiutata = QStringLiteral(
    "La voce non può essere eliminata: la lista è usata come elenco di caselle e i valori già registrati "
    "cambierebbero significato.");
const QString kTroppeVociBit = QStringLiteral("La lista può contenere al massimo %1 voci.");

QString senzaParentesi(const QString &nome)
{
    QString n = nome.trimmed();
    if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')))
        n = n.mid(1, n.size() - 2);
    return n;
}

QString identificatore(const QString &nome)
{
    QString n = senzaParentesi(nome);
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// "IDCategoria=5": the field and the value a new row takes. The filters are
// the program's own, but the value still travels as a parameter.
bool parteFiltro(const QString &filtro, QString &campo, QVariant &valore)
{
    const int uguale = filtro.indexOf(QLatin1Char('='));
    if (uguale <= 0)
        return false;
    campo = filtro.left(uguale).trimmed();
    QString testo = filtro.mid(uguale + 1).trimmed();
    if (testo.size() >= 2 && testo.startsWith(QLatin1Char('\'')) && testo.endsWith(QLatin1Char('\'')))
        testo = testo.mid(1, testo.size() - 2);
    bool numero = false;
    const qlonglong n = testo.toLongLong(&numero);
    valore = numero ? QVariant(n) : QVariant(testo);
    return !campo.isEmpty();
}

EsitoTabella rifiuto(const QString &messaggio)
{
    return EsitoTabella{EsitoTabella::Rifiutato, messaggio, {}};
}

EsitoTabella erroreDb(const QString &azione, const QString &dettaglio)
{
    return EsitoTabella{EsitoTabella::ErroreDatabase, azione + QStringLiteral(":\n") + dettaglio, {}};
}

// Shows the outcome of a refused or failed operation the way the user
// should read it: a rule as a warning, a database failure as an error.
void mostraEsito(const EsitoTabella &esito)
{
    if (esito.riuscito())
        return;
    MessaggioDlg(esito.messaggio, esito.tipo == EsitoTabella::ErroreDatabase ? mtError : mtWarning, mbOK, 0);
}

TInfoTabella lista(const char *tabella, const char *descrizione, const char *titolo)
{
    TInfoTabella t;
    t.Tabella = QString::fromUtf8(tabella);
    t.Descrizione = QString::fromUtf8(descrizione);
    t.Campi[0].NomeCampo = QStringLiteral("Descrizione");
    t.Campi[0].Titolo = QString::fromUtf8(titolo);
    return t;
}

TInfoTabella listaFiltrata(const char *tabella, const char *descrizione, const char *titolo, const char *filtro)
{
    TInfoTabella t = lista(tabella, descrizione, titolo);
    t.Filtro = QString::fromUtf8(filtro);
    return t;
}

TInfoCampo campo(const char *nome, const char *titolo, int minima, int massima, int larghezza = 0)
{
    TInfoCampo c;
    c.NomeCampo = QString::fromUtf8(nome);
    c.Titolo = QString::fromUtf8(titolo);
    c.LunghezzaMinima = minima;
    c.LunghezzaMassima = massima;
    c.LarghezzaMinima = larghezza;
    return c;
}

} // namespace

// ---- Descriptors -------------------------------------------------------------

QString TInfoTabella::NomeTabella() const
{
    return senzaParentesi(Tabella);
}

QList<TInfoTabella> CreaElencoTabelle(bool occupazionale)
{
    QList<TInfoTabella> elenco;
    elenco << lista("ListaAlimentazione", "Alimentazione", "Alimentazione")
           << listaFiltrata("ListaAllergeni", "Allergeni (Alimenti)", "Allergeni", "IDCategoria=4")
           << listaFiltrata("ListaAllergeni", "Allergeni (Contatto)", "Allergeni", "IDCategoria=5")
           << listaFiltrata("ListaAllergeni", "Allergeni (Inalazione)", "Allergeni", "IDCategoria=6")
           << lista("ListaStatiAlvo", "Alvo", "Alvo")
           << lista("ListaCauseHandicap", "Cause di Handicap", "Causa")
           << lista("ListaCicloMestruale", "Ciclo Mestruale", "Tipo Ciclo")
           << lista("ListaConsumoSostanzeNocive", "Consumo di Sostanze Nocive", "Consumo")
           << lista("ListaContraccettivi", "Contraccettivi", "Contraccettivo");
    TInfoTabella telefoni = lista("ListaDescrizioniTelefono", "Descrizioni Telefoni", "Tipo di telefono");
    telefoni.CampoChiave = QStringLiteral("IdTipo");
    elenco << telefoni << lista("ListaDigestione", "Digestione", "Digestione") << lista("ListaDiuresi", "Diuresi", "Diuresi");
    if (!occupazionale) {
        TInfoTabella esenzioni;
        esenzioni.Tabella = QStringLiteral("ListaEsenzioni");
        esenzioni.Descrizione = QStringLiteral("Esenzioni");
        esenzioni.Lookups = false;
        esenzioni.CampoChiave = QStringLiteral("IDEsenzione");
        esenzioni.NumeroCampi = 2;
        esenzioni.Campi[0] = campo("Codice", "Codice", 3, 10, 60);
        esenzioni.Campi[1] = campo("Descrizione", "Nome Esenzione", 1, 255);
        elenco << esenzioni << lista("ListaGradoIstruzione", "Grado di Istruzione", "Grado");
    }
    TInfoTabella patologie = lista("ListaPatologieAnamnesiFamiliare", "Patologie Anamnesi Familiare", "Patologia");
    patologie.Campi[0].LunghezzaMassima = 255;
    elenco << lista("ListaImpegnoLavorativo", "Impegno Lavorativo", "Impegno")
           << lista("ListaIncontinenzaFecale", "Incontinenza Fecale", "Incontinenza")
           << lista("ListaIncontinenzaUrinaria", "Incontinenza Urinaria", "Incontinenza")
           << lista("ListaLivelloSport", "Livelli Sport", "Livello")
           << lista("ListaMenopausa", "Menopausa", "Menopausa")
           << lista("ListaPasti", "Pasti", "Tipo di pasto")
           << patologie
           << lista("ListaPosologia", "Posologie", "Posologie")
           << lista("ListaQuantitativoPasti", "Quantitativi Pasti", "Quantitativo")
           << lista("ListaReazioniAllergie", "Reazioni Allergiche", "Reazione")
           << lista("ListaReparti", "Reparti", "Reparti")
           << lista("ListaRitmoCardiaco", "Ritmo Cardiaco", "Ritmo")
           << lista("ListaSonno", "Sonno", "Tipo di sonno")
           << lista("ListaSport", "Sport", "Sport")
           << lista("ListaStupefacenti", "Stupefacenti", "Stupefacente");

    TInfoTabella udm;
    udm.Tabella = QStringLiteral("ListaUDMLaboratorio");
    udm.Descrizione = QStringLiteral("Unità di Misura");
    udm.CampoChiave = QStringLiteral("IDUDM");
    udm.Campi[0] = campo("Unita", "Unità", 1, 50);
    elenco << udm;

    TInfoTabella vaccini;
    vaccini.Tabella = QStringLiteral("ListaVaccini");
    vaccini.Descrizione = QStringLiteral("Vaccini");
    vaccini.CampoChiave = QStringLiteral("IDVaccino");
    vaccini.NumeroCampi = 2;
    vaccini.Campi[0] = campo("Nome", "Nome", 1, 250);
    vaccini.Campi[1] = campo("Obbligatorio", "Obb.", 0, 0);
    vaccini.Campi[1].CheckBox = true;
    vaccini.Campi[1].Controlla = false;
    elenco << vaccini;

    TInfoTabella voci;
    voci.Tabella = QStringLiteral("[Voci Personali]");
    voci.Descrizione = QStringLiteral("Voci personali in fattura");
    voci.Lookups = false;
    voci.CampoChiave = QStringLiteral("IDVocePersonale");
    voci.NumeroCampi = 2;
    voci.Campi[0] = campo("Descrizione", "Descrizione Voce", 3, 10, 60);
    voci.Campi[1] = campo("Tariffa", "Tariffa €", 0, 10);
    voci.Campi[1].Controlla = false;
    voci.Campi[1].Importo = true;
    elenco << voci;
    return elenco;
}

QList<TInfoTabella> CreaElencoTabelle()
{
    return CreaElencoTabelle(IsVarianteOccupazionale());
}

const QStringList &TabelleLetteComeBit()
{
    // The lists behind the check lists of the general physiological and
    // gynaecological anamnesis.
    static const QStringList tabelle{
        QStringLiteral("ListaStatiAlvo"),          QStringLiteral("ListaIncontinenzaFecale"),
        QStringLiteral("ListaDiuresi"),            QStringLiteral("ListaIncontinenzaUrinaria"),
        QStringLiteral("ListaDigestione"),         QStringLiteral("ListaSonno"),
        QStringLiteral("ListaCicloMestruale"),
    };
    return tabelle;
}

bool TabellaLettaComeBit(const QString &tabella)
{
    return TabelleLetteComeBit().contains(senzaParentesi(tabella), Qt::CaseInsensitive);
}

// ---- Notification ------------------------------------------------------------

NotificatoreTabelle *NotificatoreTabelle::istanza()
{
    static NotificatoreTabelle notificatore;
    return &notificatore;
}

void NotificaTabellaModificata(const QString &tabella)
{
    emit NotificatoreTabelle::istanza()->TabellaModificata(senzaParentesi(tabella));
}

QMetaObject::Connection AllaModificaTabella(QObject *contesto, const QString &tabella, std::function<void()> aggiorna)
{
    const QString nome = senzaParentesi(tabella);
    return QObject::connect(NotificatoreTabelle::istanza(), &NotificatoreTabelle::TabellaModificata, contesto,
                            [nome, aggiorna = std::move(aggiorna)](const QString &modificata) {
                                if (modificata.compare(nome, Qt::CaseInsensitive) == 0)
                                    aggiorna();
                            });
}

// ---- Values --------------------------------------------------------------------

QString TestoImporto(qint64 decimillesimi)
{
    const bool negativo = decimillesimi < 0;
    const qint64 v = negativo ? -decimillesimi : decimillesimi;
    const qint64 resto = v % 10000;
    QString testo = QString::number(v / 10000) + QLatin1Char(',');
    testo += resto % 100 == 0 ? QStringLiteral("%1").arg(resto / 100, 2, 10, QLatin1Char('0'))
                              : QStringLiteral("%1").arg(resto, 4, 10, QLatin1Char('0'));
    return negativo ? QLatin1Char('-') + testo : testo;
}

bool LeggiImporto(const QString &testo, qint64 &decimillesimi)
{
    QString t = testo;
    t.remove(QChar(0x20AC));
    t.remove(QLatin1Char(' '));
    if (t.isEmpty()) {
        decimillesimi = 0;
        return true;
    }
    // Italian form with "." for thousands and "," for decimals, or a plain
    // "45.50" as a number pad types it.
    static const QRegularExpression italiano(QStringLiteral("^(\\d{1,3}(?:\\.\\d{3})+|\\d{1,9})(?:,(\\d{1,4}))?$"));
    static const QRegularExpression punto(QStringLiteral("^(\\d{1,9})\\.(\\d{1,2})$"));
    QRegularExpressionMatch m = punto.match(t);
    if (!m.hasMatch())
        m = italiano.match(t);
    if (!m.hasMatch())
        return false;
    QString interi = m.captured(1);
    interi.remove(QLatin1Char('.'));
    if (interi.size() > 9)
        return false;
    const QString decimali = (m.captured(2) + QStringLiteral("0000")).left(4);
    decimillesimi = interi.toLongLong() * 10000 + decimali.toLongLong();
    return true;
}

EsitoTabella ControllaCampi(const TInfoTabella &info, const QVariantList &immessi, QVariantList &valori)
{
    valori.clear();
    for (int i = 0; i < info.NumeroCampi; ++i) {
        const TInfoCampo &c = info.Campi[i];
        const QVariant immesso = immessi.value(i);
        if (c.CheckBox) {
            valori << (immesso.toBool() ? 1 : 0);
            continue;
        }
        if (c.Importo) {
            qint64 importo = 0;
            if (!LeggiImporto(immesso.toString(), importo))
                return rifiuto(QStringLiteral("Il campo \"%1\" deve contenere un importo valido, ad esempio 45,00")
                                   .arg(c.Titolo));
            valori << importo;
            continue;
        }
        const QString testo = immesso.toString().trimmed();
        if (c.Controlla && testo.size() < c.LunghezzaMinima)
            return rifiuto(QStringLiteral("Il campo \"%1\" deve contenere almeno %2 caratteri").arg(c.Titolo).arg(c.LunghezzaMinima));
        if (c.Controlla && testo.size() > c.LunghezzaMassima)
            return rifiuto(QStringLiteral("Il campo \"%1\" può contenere al massimo %2 caratteri").arg(c.Titolo).arg(c.LunghezzaMassima));
        valori << testo;
    }
    return {};
}

// ---- TTabValori --------------------------------------------------------------

void TTabValori::Imposta(const TInfoTabella &info, const QSqlDatabase &db)
{
    m_info = info;
    m_db = db;
    m_righe.clear();
}

bool TTabValori::Apri(QString *errore)
{
    m_righe.clear();
    QStringList colonne{identificatore(m_info.CampoChiave)};
    for (int i = 0; i < m_info.NumeroCampi; ++i)
        colonne << identificatore(m_info.Campi[i].NomeCampo);
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(colonne.join(QStringLiteral(", ")), identificatore(m_info.Tabella));
    QString campoFiltro;
    QVariant valoreFiltro;
    const bool filtrata = parteFiltro(m_info.Filtro, campoFiltro, valoreFiltro);
    if (filtrata)
        sql += QStringLiteral(" WHERE %1 = ?").arg(identificatore(campoFiltro));
    sql += QStringLiteral(" ORDER BY %1").arg(identificatore(m_info.CampoChiave));
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    if (ok) {
        if (filtrata)
            q.addBindValue(valoreFiltro);
        ok = q.exec();
    }
    if (!ok) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    while (q.next()) {
        QVariantList riga;
        for (int c = 0; c <= m_info.NumeroCampi; ++c)
            riga << q.value(c);
        m_righe << riga;
    }
    return true;
}

QVariant TTabValori::chiave(int riga) const
{
    return riga >= 0 && riga < m_righe.size() ? m_righe[riga].value(0) : QVariant();
}

QVariant TTabValori::valore(int riga, int campo) const
{
    return riga >= 0 && riga < m_righe.size() ? m_righe[riga].value(campo + 1) : QVariant();
}

int TTabValori::rigaDiChiave(const QVariant &chiave) const
{
    if (!chiave.isValid())
        return -1;
    for (int r = 0; r < m_righe.size(); ++r)
        if (m_righe[r].value(0) == chiave)
            return r;
    return -1;
}

EsitoTabella TTabValori::PuoEliminare() const
{
    if (TabellaLettaComeBit(m_info.Tabella))
        return rifiuto(kEliminaBitRifiutata);
    return {};
}

EsitoTabella TTabValori::PuoAggiungere() const
{
    if (!TabellaLettaComeBit(m_info.Tabella))
        return {};
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*), COALESCE(MAX(%1), 0) FROM %2")
                    .arg(identificatore(m_info.CampoChiave), identificatore(m_info.Tabella)))
        || !q.next())
        return erroreDb(QStringLiteral("Impossibile leggere la tabella"), q.lastError().text());
    // The highest id counts too: bit 31 is the last one an integer field holds.
    if (q.value(0).toInt() >= kMassimoVociBit || q.value(1).toInt() >= kMassimoVociBit)
        return rifiuto(kTroppeVociBit.arg(kMassimoVociBit));
    return {};
}

EsitoTabella TTabValori::Aggiungi(const QVariantList &valori)
{
    const QString azione = QStringLiteral("Impossibile salvare la voce");
    if (!m_db.transaction())
        return erroreDb(azione, m_db.lastError().text());
    const auto annulla = [this](EsitoTabella esito) {
        m_db.rollback();
        return esito;
    };
    // Checked again inside the transaction: another workstation may have
    // added entries since the window read the list.
    EsitoTabella ammesso = PuoAggiungere();
    if (!ammesso.riuscito())
        return annulla(ammesso);

    QStringList colonne;
    QVariantList parametri;
    const bool bit = TabellaLettaComeBit(m_info.Tabella);
    QVariant nuovaChiave;
    if (bit) {
        // The next bit, never a gap: the check lists map an entry's position
        // to its bit.
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2")
                        .arg(identificatore(m_info.CampoChiave), identificatore(m_info.Tabella)))
            || !q.next())
            return annulla(erroreDb(azione, q.lastError().text()));
        nuovaChiave = q.value(0).toLongLong();
        colonne << identificatore(m_info.CampoChiave);
        parametri << nuovaChiave;
    }
    for (int i = 0; i < m_info.NumeroCampi; ++i) {
        colonne << identificatore(m_info.Campi[i].NomeCampo);
        parametri << valori.value(i);
    }
    QString campoFiltro;
    QVariant valoreFiltro;
    if (parteFiltro(m_info.Filtro, campoFiltro, valoreFiltro)) {
        colonne << identificatore(campoFiltro);
        parametri << valoreFiltro;
    }
    QStringList segnaposto;
    for (int i = 0; i < colonne.size(); ++i)
        segnaposto << QStringLiteral("?");
    QSqlQuery q(m_db);
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(identificatore(m_info.Tabella), colonne.join(QStringLiteral(", ")), segnaposto.join(QStringLiteral(", ")))))
        return annulla(erroreDb(azione, q.lastError().text()));
    for (const QVariant &p : std::as_const(parametri))
        q.addBindValue(p);
    if (!q.exec())
        return annulla(erroreDb(azione, q.lastError().text()));
    if (!nuovaChiave.isValid())
        nuovaChiave = q.lastInsertId();
    if (!m_db.commit())
        return annulla(erroreDb(azione, m_db.lastError().text()));
    NotificaTabellaModificata(m_info.Tabella);
    EsitoTabella esito;
    esito.chiave = nuovaChiave;
    return esito;
}

EsitoTabella TTabValori::Modifica(const QVariant &chiave, const QVariantList &valori)
{
    const QString azione = QStringLiteral("Impossibile salvare la voce");
    QStringList assegnazioni;
    for (int i = 0; i < m_info.NumeroCampi; ++i)
        assegnazioni << identificatore(m_info.Campi[i].NomeCampo) + QStringLiteral(" = ?");
    QSqlQuery q(m_db);
    if (!q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                       .arg(identificatore(m_info.Tabella), assegnazioni.join(QStringLiteral(", ")),
                            identificatore(m_info.CampoChiave))))
        return erroreDb(azione, q.lastError().text());
    for (int i = 0; i < m_info.NumeroCampi; ++i)
        q.addBindValue(valori.value(i));
    q.addBindValue(chiave);
    if (!q.exec())
        return erroreDb(azione, q.lastError().text());
    if (q.numRowsAffected() == 0)
        return rifiuto(QStringLiteral("La voce non è più presente nell'archivio: forse è stata eliminata da un'altra postazione."));
    NotificaTabellaModificata(m_info.Tabella);
    EsitoTabella esito;
    esito.chiave = chiave;
    return esito;
}

EsitoTabella TTabValori::Elimina(const QVariant &chiave)
{
    EsitoTabella ammesso = PuoEliminare();
    if (!ammesso.riuscito())
        return ammesso;
    QSqlQuery q(m_db);
    if (!q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                       .arg(identificatore(m_info.Tabella), identificatore(m_info.CampoChiave))))
        return erroreDb(QStringLiteral("Impossibile eliminare la voce"), q.lastError().text());
    q.addBindValue(chiave);
    if (!q.exec())
        return erroreDb(QStringLiteral("Impossibile eliminare la voce"), q.lastError().text());
    NotificaTabellaModificata(m_info.Tabella);
    return {};
}

// ---- TfrmPersTabelle -----------------------------------------------------------

TfrmPersTabelle::TfrmPersTabelle(TfrmDatiStile &dati, QWidget *parent)
    : QDialog(parent)
    , m_dati(dati)
{
    costruisci(IsVarianteOccupazionale());
}

TfrmPersTabelle::TfrmPersTabelle(TfrmDatiStile &dati, bool occupazionale, QWidget *parent)
    : QDialog(parent)
    , m_dati(dati)
{
    costruisci(occupazionale);
}

TfrmPersTabelle::~TfrmPersTabelle() = default;

void TfrmPersTabelle::costruisci(bool occupazionale)
{
    setObjectName(QStringLiteral("frmPersTabelle"));
    setWindowTitle(QStringLiteral("Personalizzazione Tabelle"));

    lbTabelle = new QListWidget(this);
    lbTabelle->setObjectName(QStringLiteral("lbTabelle"));
    m_modello = new QStandardItemModel(0, 3, this);
    Griglia = new QTableView(this);
    Griglia->setObjectName(QStringLiteral("Griglia"));
    Griglia->setModel(m_modello);
    Griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    Griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    Griglia->setTabKeyNavigation(false);
    Griglia->setWordWrap(false);
    Griglia->verticalHeader()->hide();
    Griglia->horizontalHeader()->setSectionsClickable(false);
    connect(Griglia, &QTableView::doubleClicked, this, [this](const QModelIndex &indice) {
        if (indice.isValid())
            btModificaClick();
    });

    btNuovo = new QPushButton(QStringLiteral("Nuovo"), this);
    btNuovo->setObjectName(QStringLiteral("btNuovo"));
    btNuovo->setToolTip(QStringLiteral("Nuova voce"));
    btModifica = new QPushButton(QStringLiteral("Modifica"), this);
    btModifica->setObjectName(QStringLiteral("btModifica"));
    btModifica->setToolTip(QStringLiteral("Modifica la voce"));
    btElimina = new QPushButton(QStringLiteral("Elimina"), this);
    btElimina->setObjectName(QStringLiteral("btElimina"));
    btElimina->setToolTip(QStringLiteral("Elimina la voce"));
    btChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    btChiudi->setObjectName(QStringLiteral("btChiudi"));
    for (QPushButton *b : {btNuovo, btModifica, btElimina, btChiudi})
        b->setAutoDefault(false);
    connect(btNuovo, &QPushButton::clicked, this, &TfrmPersTabelle::btNuovoClick);
    connect(btModifica, &QPushButton::clicked, this, &TfrmPersTabelle::btModificaClick);
    connect(btElimina, &QPushButton::clicked, this, &TfrmPersTabelle::btEliminaClick);
    connect(btChiudi, &QPushButton::clicked, this, &QDialog::accept);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(btNuovo);
    pulsanti->addWidget(btModifica);
    pulsanti->addWidget(btElimina);
    pulsanti->addStretch();
    pulsanti->addWidget(btChiudi);
    auto *destra = new QVBoxLayout;
    destra->addWidget(Griglia, 1);
    destra->addLayout(pulsanti);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(lbTabelle);
    layout->addLayout(destra, 1);
    lbTabelle->setFixedWidth(210);

    auto *aiuto = new QShortcut(QKeySequence::HelpContents, this);
    connect(aiuto, &QShortcut::activated, this, [] { ApriAiuto(kContestoAiuto); });

    ElencoTabelle = CreaElencoTabelle(occupazionale);
    for (const TInfoTabella &t : std::as_const(ElencoTabelle))
        lbTabelle->addItem(t.Descrizione);
    lbTabelle->setCurrentRow(0);
    ImpostaTabellaCorrente();
    connect(lbTabelle, &QListWidget::currentRowChanged, this, &TfrmPersTabelle::ImpostaTabellaCorrente);
    resize(760, 480);
}

const TInfoTabella &TfrmPersTabelle::TabellaCorrente() const
{
    return TabValori.info();
}

void TfrmPersTabelle::ImpostaTabellaCorrente()
{
    const int indice = lbTabelle->currentRow();
    if (indice < 0 || indice >= ElencoTabelle.size())
        return;
    const TInfoTabella &info = ElencoTabelle[indice];
    TabValori.Imposta(info, info.Lookups ? m_dati.cnLookups() : m_dati.cnCartellaClinica());
    QStringList titoli;
    for (int c = 0; c < 3; ++c) {
        titoli << (c < info.NumeroCampi ? info.Campi[c].Titolo : QString());
        Griglia->setColumnHidden(c, c >= info.NumeroCampi);
    }
    m_modello->setHorizontalHeaderLabels(titoli);
    QString errore;
    if (!TabValori.Apri(&errore)) {
        riempiGriglia();
        MessaggioDlg(QStringLiteral("Impossibile leggere la tabella \"%1\":\n%2").arg(info.Descrizione, errore), mtError, mbOK, 0);
        return;
    }
    riempiGriglia();
    // Columns with a set width keep it, check boxes take what they need and
    // the texts share the rest.
    QHeaderView *intestazione = Griglia->horizontalHeader();
    for (int c = 0; c < info.NumeroCampi; ++c) {
        const TInfoCampo &campo = info.Campi[c];
        if (campo.LarghezzaMinima > 0) {
            intestazione->setSectionResizeMode(c, QHeaderView::Interactive);
            Griglia->setColumnWidth(c, campo.LarghezzaMinima);
        } else if (campo.CheckBox || campo.Importo) {
            intestazione->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        } else {
            intestazione->setSectionResizeMode(c, QHeaderView::Stretch);
        }
    }
    SelezionaChiave(TabValori.chiave(0));
}

void TfrmPersTabelle::riempiGriglia()
{
    m_modello->removeRows(0, m_modello->rowCount());
    const TInfoTabella &info = TabValori.info();
    for (int r = 0; r < TabValori.righe(); ++r) {
        QList<QStandardItem *> riga;
        for (int c = 0; c < 3; ++c) {
            auto *cella = new QStandardItem;
            cella->setEditable(false);
            if (c < info.NumeroCampi) {
                const TInfoCampo &campo = info.Campi[c];
                if (campo.CheckBox) {
                    cella->setCheckState(TabValori.valore(r, c).toBool() ? Qt::Checked : Qt::Unchecked);
                    cella->setFlags(cella->flags() & ~Qt::ItemIsUserCheckable);
                } else {
                    cella->setText(TestoCella(r, c));
                    if (campo.Importo)
                        cella->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                }
            }
            riga << cella;
        }
        m_modello->appendRow(riga);
    }
}

QString TfrmPersTabelle::TestoCella(int riga, int colonna) const
{
    const TInfoTabella &info = TabValori.info();
    if (colonna < 0 || colonna >= info.NumeroCampi)
        return QString();
    const TInfoCampo &campo = info.Campi[colonna];
    const QVariant v = TabValori.valore(riga, colonna);
    if (campo.CheckBox)
        return v.toBool() ? QStringLiteral("Sì") : QStringLiteral("No");
    if (campo.Importo)
        return FormattaNumero(v.toLongLong() / 10000.0);
    return v.toString();
}

QVariant TfrmPersTabelle::ChiaveCorrente() const
{
    const QModelIndex indice = Griglia->currentIndex();
    return indice.isValid() ? TabValori.chiave(indice.row()) : QVariant();
}

void TfrmPersTabelle::SelezionaChiave(const QVariant &chiave)
{
    const int riga = TabValori.rigaDiChiave(chiave);
    if (riga < 0)
        return;
    const QModelIndex indice = m_modello->index(riga, 0);
    Griglia->setCurrentIndex(indice);
    Griglia->scrollTo(indice);
}

void TfrmPersTabelle::apriDialogo(bool modifica)
{
    TfrmModificaPersTabelle dialogo(*this, modifica, this);
    dialogo.exec();
    if (!dialogo.Chiave.isValid())
        return;
    const QVariant chiave = dialogo.Chiave;
    QString errore;
    if (!TabValori.Apri(&errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere la tabella \"%1\":\n%2").arg(TabValori.info().Descrizione, errore),
                     mtError, mbOK, 0);
    riempiGriglia();
    SelezionaChiave(chiave);
}

void TfrmPersTabelle::btNuovoClick()
{
    // A list that cannot take another entry says so before anything is typed.
    const EsitoTabella ammesso = TabValori.PuoAggiungere();
    if (!ammesso.riuscito()) {
        mostraEsito(ammesso);
        return;
    }
    apriDialogo(false);
}

void TfrmPersTabelle::btModificaClick()
{
    if (!ChiaveCorrente().isValid()) {
        MessaggioDlg(kNessunDato, mtInformation, mbOK, 0);
        return;
    }
    apriDialogo(true);
}

void TfrmPersTabelle::btEliminaClick()
{
    const QVariant chiave = ChiaveCorrente();
    if (!chiave.isValid())
        return;
    const EsitoTabella ammesso = TabValori.PuoEliminare();
    if (!ammesso.riuscito()) {
        mostraEsito(ammesso);
        return;
    }
    if (MessaggioDlg(kConfermaElimina, mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    const int riga = Griglia->currentIndex().row();
    const EsitoTabella esito = TabValori.Elimina(chiave);
    if (!esito.riuscito()) {
        mostraEsito(esito);
        return;
    }
    QString errore;
    if (!TabValori.Apri(&errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere la tabella \"%1\":\n%2").arg(TabValori.info().Descrizione, errore),
                     mtError, mbOK, 0);
    riempiGriglia();
    // The row that took the deleted one's place, or the new last one.
    SelezionaChiave(TabValori.chiave(qMin(riga, TabValori.righe() - 1)));
}

// ---- TfrmModificaPersTabelle ---------------------------------------------------

TfrmModificaPersTabelle::TfrmModificaPersTabelle(TfrmPersTabelle &lista, bool modalitaModifica, QWidget *parent)
    : QDialog(parent)
    , ModalitaModifica(modalitaModifica)
    , m_lista(lista)
{
    setObjectName(QStringLiteral("frmModificaPersTabelle"));
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < 3; ++i) {
        auto *blocco = new QWidget(this);
        blocco->setObjectName(QStringLiteral("bloccoCampo%1").arg(i + 1));
        blocco->setFixedHeight(kAltezzaCampo);
        auto *colonna = new QVBoxLayout(blocco);
        colonna->setContentsMargins(0, 0, 0, 0);
        colonna->setSpacing(2);
        lblCampo[i] = new QLabel(blocco);
        txtCampo[i] = new QLineEdit(blocco);
        txtCampo[i]->setObjectName(QStringLiteral("txtCampo%1").arg(i + 1));
        chkCampo[i] = new QCheckBox(blocco);
        chkCampo[i]->setObjectName(QStringLiteral("chkCampo%1").arg(i + 1));
        lblCampo[i]->setBuddy(txtCampo[i]);
        colonna->addWidget(lblCampo[i]);
        colonna->addWidget(txtCampo[i], 0, Qt::AlignLeft);
        colonna->addWidget(chkCampo[i], 0, Qt::AlignLeft);
        colonna->addStretch();
        layout->addWidget(blocco);
        connect(txtCampo[i], &QLineEdit::textEdited, this, [this] { Modificato = true; });
        connect(chkCampo[i], &QCheckBox::clicked, this, [this] { Modificato = true; });
    }
    btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    btConferma->setDefault(true);
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    btAnnulla->setAutoDefault(false);
    connect(btConferma, &QPushButton::clicked, this, &TfrmModificaPersTabelle::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmModificaPersTabelle::btAnnullaClick);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);
    layout->addLayout(pulsanti);

    auto *aiuto = new QShortcut(QKeySequence::HelpContents, this);
    connect(aiuto, &QShortcut::activated, this, [] { ApriAiuto(TfrmPersTabelle::kContestoAiuto); });
    ImpostaControlli();
}

void TfrmModificaPersTabelle::ImpostaControlli()
{
    const TTabValori &tab = m_lista.TabValori;
    const TInfoTabella &info = tab.info();
    setWindowTitle(info.Descrizione);
    const int riga = ModalitaModifica ? tab.rigaDiChiave(m_lista.ChiaveCorrente()) : -1;
    m_chiaveModificata = ModalitaModifica ? tab.chiave(riga) : QVariant();
    for (int i = 0; i < 3; ++i) {
        QWidget *blocco = lblCampo[i]->parentWidget();
        if (i >= info.NumeroCampi) {
            blocco->hide();
            continue;
        }
        const TInfoCampo &campo = info.Campi[i];
        lblCampo[i]->setText(campo.Titolo);
        chkCampo[i]->setVisible(campo.CheckBox);
        txtCampo[i]->setVisible(!campo.CheckBox);
        const QVariant valore = tab.valore(riga, i);
        if (campo.CheckBox) {
            lblCampo[i]->setBuddy(chkCampo[i]);
            chkCampo[i]->setChecked(valore.toBool());
            continue;
        }
        txtCampo[i]->setFixedWidth(campo.LunghezzaMassima > 10 ? kLarghezzaLunga : kLarghezzaCorta);
        const QString testo = campo.Importo ? (riga >= 0 ? TestoImporto(valore.toLongLong()) : QString()) : valore.toString();
        // An entry already longer than the limit is shown whole rather than
        // cut by the editor: saving it as it stands is refused with the
        // length message instead of shortening it silently.
        if (campo.Controlla)
            txtCampo[i]->setMaxLength(qMax(campo.LunghezzaMassima, int(testo.size())));
        txtCampo[i]->setText(testo);
    }
    Modificato = !ModalitaModifica;
    adjustSize();
}

void TfrmModificaPersTabelle::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    CentraFinestra(this);
    const TInfoTabella &info = m_lista.TabValori.info();
    for (int i = 0; i < info.NumeroCampi; ++i) {
        QWidget *editor = info.Campi[i].CheckBox ? static_cast<QWidget *>(chkCampo[i]) : txtCampo[i];
        editor->setFocus();
        break;
    }
}

bool TfrmModificaPersTabelle::salva()
{
    TTabValori &tab = m_lista.TabValori;
    const TInfoTabella &info = tab.info();
    QVariantList immessi;
    for (int i = 0; i < info.NumeroCampi; ++i)
        immessi << (info.Campi[i].CheckBox ? QVariant(chkCampo[i]->isChecked()) : QVariant(txtCampo[i]->text()));
    QVariantList valori;
    const EsitoTabella controllo = ControllaCampi(info, immessi, valori);
    if (!controllo.riuscito()) {
        MostraMessaggio(controllo.messaggio);
        return false;
    }
    const EsitoTabella esito = ModalitaModifica ? tab.Modifica(m_chiaveModificata, valori) : tab.Aggiungi(valori);
    if (!esito.riuscito()) {
        mostraEsito(esito);
        return false;
    }
    Chiave = esito.chiave;
    Modificato = false;
    return true;
}

void TfrmModificaPersTabelle::btConfermaClick()
{
    if (salva())
        accept();
}

void TfrmModificaPersTabelle::btAnnullaClick()
{
    // Annulla discards without asking: nothing reaches the archive before
    // Conferma.
    Modificato = false;
    QDialog::reject();
}

void TfrmModificaPersTabelle::reject()
{
    // Esc and the close box: ask before dropping what was typed.
    if (Modificato) {
        switch (MessaggioDlg(kSalvareModifiche, mtConfirmation, mbYes | mbNo | mbCancel, 0)) {
        case mrYes:
            if (salva())
                accept();
            return;
        case mrNo:
            break;
        default:
            return;
        }
    }
    Modificato = false;
    QDialog::reject();
}

// ---- Opening -------------------------------------------------------------------

void ApriPersTabelle()
{
    if (!frmDatiStile || !frmDatiStile->Connesso())
        return;
    TfrmPersTabelle finestra(*frmDatiStile, QApplication::activeWindow());
    finestra.exec();
}
