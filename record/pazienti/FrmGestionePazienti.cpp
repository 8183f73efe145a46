#include "record/pazienti/FrmGestionePazienti.h"
#include "core/archivi/Transazione.h"
#include "core/configurazione/Cartelle.h"
#include "core/routine/Common.h"
#include "core/archivi/DatiStile.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/stampa/ReportDatiStile.h"
#include "core/stampa/ReportWriter.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "platform/SqliteItaliano.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kTitolo = QStringLiteral("Gestione Pazienti");
const QString kDomandaElimina = QStringLiteral("Vuoi eliminare il paziente selezionato?");
const QString kSelezionarePaziente = QStringLiteral("E' necessario selezionare un paziente !");

// Kinds of assistance of a patient.
const int kTipoSSN = 1;
const int kTipoLiberaProfessione = 2;

const QString kNominativo = QStringLiteral("COALESCE(Cognome, '') || ' ' || COALESCE(Nome, '')");

const QString kBase = QStringLiteral(
    "SELECT IDPaziente, %1 AS Nominativo, data_nascita AS eta, ASL_codice_fiscale, IDTipoAssistenza, IDMedico,"
    " deceduto, ASL_Revoca,"
    " TRIM(COALESCE(Residenza_indirizzo, '') || ' ' || COALESCE(Residenza_numero, '')) AS Indirizzo"
    " FROM Anagrafica").arg(kNominativo);

// By surname, then first name, in Italian order (the columns' collation);
// the id keeps homonyms in a stable order. This is the order of the index on
// surname and name, so the first rows come without sorting the archive.
const QString kOrdine = QStringLiteral(" ORDER BY Cognome, Nome, IDPaziente");
// The same order for a search by tax code. Written as expressions it cannot
// be read off the name index, so the archive takes the few rows of the tax
// code's index and sorts them, rather than walking every patient by name.
const QString kOrdineCalcolato =
    QStringLiteral(" ORDER BY COALESCE(Cognome, '') COLLATE ITALIANO, COALESCE(Nome, '') COLLATE ITALIANO, IDPaziente");

// The birth date as compared: the day only, whatever time may follow it.
const QString kNascita = QStringLiteral("substr(data_nascita, 1, 10)");

// The first text after every text that begins with inizio (a comparison
// key: folded, without accents), in Italian order. The last letter moved on
// by one keeps the bound plain ASCII, which the collation compares fastest;
// otherwise the bound is followed by a character that sorts after all.
QString finePrefisso(const QString &inizio)
{
    const QChar ultimo = inizio.back();
    const ushort successivo = ultimo.unicode() + 1;
    const bool maiuscola = successivo >= 'A' && successivo <= 'Z';
    if (ultimo.unicode() < 0x7E && !maiuscola)
        return inizio.chopped(1) + QChar(successivo);
    return inizio + QChar(0xFFFF);
}

QDate leggiNascita(const QVariant &valore)
{
    const QString testo = valore.toString().left(10);
    return QDate::fromString(testo, QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// ---- Rules ---------------------------------------------------------------------

int LimiteEta(const QString &testo)
{
    const QString t = TogliSpazi(testo);
    if (t.isEmpty() || !SoloNumeri(t))
        return -1;
    bool ok = false;
    const int anni = t.toInt(&ok);
    return ok && anni >= 0 ? anni : -1;
}

QueryPazienti CostruisciQueryPazienti(const FiltroPazienti &filtro, int idMedico, const QDate &oggi)
{
    QueryPazienti q;
    QStringList condizioni;
    const auto valore = [&q](const QString &nome, const QVariant &v) { q.valori.append({nome, v}); };

    if (filtro.seleziona) {
        QStringList caratteristiche;
        if (filtro.liberaProfessione) {
            caratteristiche << QStringLiteral("IDTipoAssistenza = :tipoLibera");
            valore(QStringLiteral(":tipoLibera"), kTipoLiberaProfessione);
        }
        if (filtro.assistitiSSN) {
            caratteristiche << QStringLiteral("IDTipoAssistenza = :tipoSSN");
            valore(QStringLiteral(":tipoSSN"), kTipoSSN);
        }
        if (filtro.cessataAssistenza)
            caratteristiche << QStringLiteral("ASL_Revoca <> 0");
        if (filtro.deceduti)
            caratteristiche << QStringLiteral("deceduto <> 0");
        if (filtro.propriaCompetenza) {
            caratteristiche << QStringLiteral("IDMedico = :idMedico");
            valore(QStringLiteral(":idMedico"), idMedico);
        }
        if (filtro.eta) {
            // Completed years: a patient is at least A once born on or before
            // today A years ago, at most B while born after today B+1 years ago.
            const int da = LimiteEta(filtro.etaDa);
            const int a = LimiteEta(filtro.etaA);
            if (da >= 0 || a >= 0)
                caratteristiche << QStringLiteral("COALESCE(data_nascita, '') <> ''");
            if (da >= 0) {
                caratteristiche << kNascita + QStringLiteral(" <= :nascitaFino");
                valore(QStringLiteral(":nascitaFino"), oggi.addYears(-da).toString(QStringLiteral("yyyy-MM-dd")));
            }
            if (a >= 0) {
                caratteristiche << kNascita + QStringLiteral(" > :nascitaDopo");
                valore(QStringLiteral(":nascitaDopo"), oggi.addYears(-(a + 1)).toString(QStringLiteral("yyyy-MM-dd")));
            }
        }
        // Characteristics chosen but none given: nobody has them, whatever
        // is searched.
        if (caratteristiche.isEmpty()) {
            q.vuota = true;
            q.valori.clear();
            q.sql = kBase + QStringLiteral(" WHERE 1 = 0") + kOrdine;
            return q;
        }
        condizioni << caratteristiche;
    }

    if (!filtro.testo.trimmed().isEmpty()) {
        const bool perCodice = filtro.campo == FiltroPazienti::CodiceFiscale;
        // The rows are found as a range of the indexed column, in Italian
        // order, so that the archive reads only them: the texts that begin
        // with "ros" lie from "ros" to "ros" followed by the last character.
        // A name with a blank ("Rossi M") spans surname and first name: the
        // range of the surname ("Rossi") narrows, the pattern decides.
        const QString chiave = ChiaveConfrontoItaliana(filtro.testo);
        const QString inizio = perCodice ? chiave : chiave.section(QLatin1Char(' '), 0, 0);
        const QString colonna = perCodice ? QStringLiteral("ASL_codice_fiscale") : QStringLiteral("Cognome");
        const bool iniziale = perCodice && chiave.size() == 1 && chiave.at(0).unicode() < 0x80 && chiave.at(0).isLetterOrNumber();
        if (iniziale) {
            // One letter of a tax code matches a twentieth of the archive:
            // its own index gives those patients already in name order, so
            // the first rows come without reading and sorting them all.
            condizioni << QStringLiteral("upper(substr(ASL_codice_fiscale, 1, 1)) = :iniziale");
            valore(QStringLiteral(":iniziale"), chiave.toUpper());
        } else if (!inizio.isEmpty()) {
            condizioni << colonna + QStringLiteral(" >= :cercaDa AND ") + colonna + QStringLiteral(" < :cercaA");
            valore(QStringLiteral(":cercaDa"), inizio);
            valore(QStringLiteral(":cercaA"), finePrefisso(inizio));
        }
        if (inizio.isEmpty() || inizio != chiave) {
            const QString campo = perCodice ? colonna : QStringLiteral("(%1)").arg(kNominativo);
            condizioni << campo + QStringLiteral(" LIKE :cerca ESCAPE '\\'");
            valore(QStringLiteral(":cerca"), EscapeLike(filtro.testo) + QLatin1Char('%'));
        }
    }

    q.sql = kBase;
    if (!condizioni.isEmpty())
        q.sql += QStringLiteral(" WHERE ") + condizioni.join(QStringLiteral(" AND "));
    const QString chiave = ChiaveConfrontoItaliana(filtro.testo);
    const bool perCodice = filtro.campo == FiltroPazienti::CodiceFiscale && !filtro.testo.trimmed().isEmpty()
        && !(chiave.size() == 1 && chiave.at(0).unicode() < 0x80 && chiave.at(0).isLetterOrNumber());
    q.sql += perCodice ? kOrdineCalcolato : kOrdine;
    return q;
}

bool QueryPazienti::esegui(QSqlQuery &query) const
{
    query.setForwardOnly(false);
    if (!query.prepare(sql))
        return false;
    for (const auto &[nome, v] : valori)
        query.bindValue(nome, v);
    return query.exec();
}

bool EliminaPaziente(QSqlDatabase db, int idPaziente, QString *errore)
{
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    const auto fallito = [&](const QSqlError &e) { return t.fallisci(e.text(), errore); };
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM Appuntamenti WHERE IDPaziente = :id"));
    q.bindValue(QStringLiteral(":id"), idPaziente);
    if (!q.exec())
        return fallito(q.lastError());
    q.prepare(QStringLiteral("DELETE FROM Anagrafica WHERE IDPaziente = :id"));
    q.bindValue(QStringLiteral(":id"), idPaziente);
    if (!q.exec())
        return fallito(q.lastError());
    return t.conferma(errore);
}

QString ModelloPazienti::TestoEta(const QVariant &nascita, const QDate &oggi)
{
    const QDate data = leggiNascita(nascita);
    return data.isValid() ? QString::number(DifferenzaAnniCompiuti(data, oggi)) : QString();
}

QVariant ModelloPazienti::data(const QModelIndex &indice, int ruolo) const
{
    if (indice.column() == colEta && (ruolo == Qt::DisplayRole || ruolo == Qt::EditRole))
        return TestoEta(QSqlQueryModel::data(indice, Qt::DisplayRole), Oggi());
    if (indice.column() == colEta && ruolo == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return QSqlQueryModel::data(indice, ruolo);
}

// ---- Printed list --------------------------------------------------------------

namespace {
struct ColonnaStampa {
    const char *titolo;
    qreal x;         // left edge (right edge when aDestra)
    qreal larghezza;
    bool aDestra;
    int colonna;
};
const ColonnaStampa kColonneStampa[] = {
    {"Nominativo", 1.5, 6.8, false, ModelloPazienti::colNominativo},
    {"Età", 9.3, 0.9, true, ModelloPazienti::colEta},
    {"Codice fiscale", 9.8, 3.9, false, ModelloPazienti::colCodiceFiscale},
    {"Indirizzo", 13.9, 5.6, false, ModelloPazienti::colIndirizzo},
};

QString adatta(const TReportWriter &w, QString testo, qreal larghezza)
{
    testo = testo.simplified();
    if (w.LarghezzaTesto(testo) <= larghezza)
        return testo;
    const QString puntini = QStringLiteral("...");
    while (!testo.isEmpty() && w.LarghezzaTesto(testo + puntini) > larghezza)
        testo.chop(1);
    return testo + puntini;
}
} // namespace

void DisegnaElencoPazienti(QSqlQueryModel &modello, TReportWriter &writer)
{
    while (modello.canFetchMore())
        modello.fetchMore();
    const int righe = modello.rowCount();

    writer.ImpostaTitolo(QStringLiteral("Elenco Pazienti"));
    writer.ImpostaMargini(1.5, 1.5, 1.5, 1.5);
    writer.Inizia();

    const CarattereReport titolo{QStringLiteral("Arial"), 14, true};
    const CarattereReport intestazione{QStringLiteral("Arial"), 10, true};
    const CarattereReport corpo{QStringLiteral("Arial"), 10};
    const CarattereReport piede{QStringLiteral("Arial"), 8};

    // Every page has the same frame, so the number of pages is known before
    // the first one is drawn.
    writer.ImpostaCarattere(titolo);
    const qreal altezzaTitolo = writer.AltezzaRiga();
    writer.ImpostaCarattere(corpo);
    const qreal altezzaRiga = writer.AltezzaRiga();
    const qreal inizioRighe = writer.MargineAlto() + altezzaTitolo + 0.4 + altezzaRiga + 0.3;
    const qreal fineRighe = writer.Fondo() - 1.0;
    const int perPagina = qMax(1, int((fineRighe - inizioRighe) / altezzaRiga));
    const int pagine = qMax(1, (righe + perPagina - 1) / perPagina);
    const QDate oggi = Oggi();

    for (int pagina = 1; pagina <= pagine; ++pagina) {
        if (pagina > 1)
            writer.NuovaPagina();
        writer.ImpostaCarattere(titolo);
        qreal y = writer.MargineAlto() + writer.Ascendente();
        writer.Testo(writer.MargineSinistro(), y, QStringLiteral("Elenco Pazienti"));
        writer.ImpostaCarattere(piede);
        writer.Testo(writer.BordoDestro(), y, oggi.toString(QStringLiteral("dd/MM/yyyy")), AllineamentoTesto::Destra);

        writer.ImpostaCarattere(intestazione);
        y = writer.MargineAlto() + altezzaTitolo + 0.4 + writer.Ascendente();
        for (const ColonnaStampa &c : kColonneStampa)
            writer.Testo(c.x, y, QString::fromUtf8(c.titolo), c.aDestra ? AllineamentoTesto::Destra : AllineamentoTesto::Sinistra);
        writer.ImpostaPenna(Qt::black, 0);
        writer.Linea(writer.MargineSinistro(), y + writer.Discendente() + 0.1, writer.BordoDestro(),
                     y + writer.Discendente() + 0.1);

        writer.ImpostaCarattere(corpo);
        const int prima = (pagina - 1) * perPagina;
        const int ultima = qMin(righe, prima + perPagina);
        y = inizioRighe + writer.Ascendente();
        for (int r = prima; r < ultima; ++r) {
            for (const ColonnaStampa &c : kColonneStampa) {
                const QString testo = adatta(writer, modello.data(modello.index(r, c.colonna)).toString(), c.larghezza);
                writer.Testo(c.x, y, testo, c.aDestra ? AllineamentoTesto::Destra : AllineamentoTesto::Sinistra);
            }
            y += altezzaRiga;
        }

        writer.ImpostaCarattere(piede);
        writer.Testo(writer.LarghezzaPagina() / 2, writer.Fondo(),
                     QStringLiteral("Pagina %1 di %2").arg(pagina).arg(pagine), AllineamentoTesto::Centro);
    }
    writer.Termina();
}

// ---- Window ---------------------------------------------------------------------

TfrmGestionePazienti::TfrmGestionePazienti(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QLatin1String(kFrmGestionePazienti));
    setWindowTitle(kTitolo);
    setWindowFlag(Qt::Tool);
    setProperty("contestoAiuto", kContestoAiuto);
    auto *aiuto = new QShortcut(QKeySequence::HelpContents, this);
    aiuto->setContext(Qt::WidgetWithChildrenShortcut);
    connect(aiuto, &QShortcut::activated, this, [] { ApriAiuto(kContestoAiuto); });
    InstallaEvidenziazioneCampi();
    creaControlli();
    // In the occupational edition the search box is the only filter.
    gbCaratteristiche->setVisible(!IsVarianteOccupazionale());
    ImpostaControlli();
}

TfrmGestionePazienti::~TfrmGestionePazienti() = default;

void TfrmGestionePazienti::creaControlli()
{
    lblCerca = new QLabel(QStringLiteral("Cerca"));
    txtCerca = new QLineEdit;
    txtCerca->setObjectName(QStringLiteral("txtCerca"));
    lblCerca->setBuddy(txtCerca);
    lblCampo = new QLabel(QStringLiteral("nel campo"));
    cbCerca = new QComboBox;
    cbCerca->setObjectName(QStringLiteral("cbCerca"));
    lblCampo->setBuddy(cbCerca);

    auto *ricerca = new QHBoxLayout;
    ricerca->addWidget(lblCerca);
    ricerca->addWidget(txtCerca, 1);
    ricerca->addWidget(lblCampo);
    ricerca->addWidget(cbCerca);

    gbCaratteristiche = new QGroupBox(QStringLiteral("Visualizza pazienti"));
    gbCaratteristiche->setObjectName(QStringLiteral("gbCaratteristiche"));
    RBTutti = new QRadioButton(QStringLiteral("Tutti"));
    RBSeleziona = new QRadioButton(QStringLiteral("Seleziona caratteristiche"));
    DBLiberaProfessione = new QCheckBox(QStringLiteral("Libera professione"));
    DBAssisititiSSN = new QCheckBox(QStringLiteral("Assistiti SSN"));
    DBCessataAssistenza = new QCheckBox(QStringLiteral("Cessata Assistenza"));
    DBPropriaCompetenza = new QCheckBox(QStringLiteral("Propria Competenza"));
    DBDeceduto = new QCheckBox(QStringLiteral("Deceduti"));
    DBEta = new QCheckBox(QStringLiteral("Età da"));
    const auto etaEdit = [] {
        auto *e = new QLineEdit;
        e->setInputMask(QStringLiteral("999; "));
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(45);
        return e;
    };
    txtEtaDa = etaEdit();
    txtEtaA = etaEdit();
    lbEtaA = new QLabel(QStringLiteral("a"));
    auto *eta = new QHBoxLayout;
    eta->addWidget(DBEta);
    eta->addWidget(txtEtaDa);
    eta->addWidget(lbEtaA);
    eta->addWidget(txtEtaA);
    eta->addStretch(1);

    auto *gruppo = new QGridLayout(gbCaratteristiche);
    gruppo->addWidget(RBTutti, 0, 0);
    gruppo->addWidget(RBSeleziona, 0, 1, 1, 2);
    gruppo->addWidget(DBLiberaProfessione, 1, 0);
    gruppo->addWidget(DBAssisititiSSN, 1, 1);
    gruppo->addWidget(DBCessataAssistenza, 1, 2);
    gruppo->addWidget(DBPropriaCompetenza, 2, 0);
    gruppo->addWidget(DBDeceduto, 2, 1);
    gruppo->addLayout(eta, 2, 2);

    m_modello = new ModelloPazienti(this);
    GridPazienti = new QTableView;
    GridPazienti->setObjectName(QStringLiteral("GridPazienti"));
    GridPazienti->setModel(m_modello);
    GridPazienti->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridPazienti->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridPazienti->setSelectionMode(QAbstractItemView::SingleSelection);
    GridPazienti->setSortingEnabled(false);
    GridPazienti->verticalHeader()->hide();
    GridPazienti->verticalHeader()->setDefaultSectionSize(GridPazienti->fontMetrics().height() + 6);
    GridPazienti->horizontalHeader()->setSectionsMovable(false);
    GridPazienti->setWordWrap(false);
    GridPazienti->installEventFilter(this);
    connect(GridPazienti, &QTableView::doubleClicked, this, [this] { SBEditClick(); });

    SBEdit = new QPushButton(QStringLiteral("Seleziona"));
    SBNew = new QPushButton(QStringLiteral("Nuovo"));
    SBDel = new QPushButton(QStringLiteral("Elimina"));
    SBPrint = new QPushButton(QStringLiteral("Stampa"));
    SBEdit->setObjectName(QStringLiteral("SBEdit"));
    SBNew->setObjectName(QStringLiteral("SBNew"));
    SBDel->setObjectName(QStringLiteral("SBDel"));
    SBPrint->setObjectName(QStringLiteral("SBPrint"));
    for (QPushButton *b : {SBEdit, SBNew, SBDel, SBPrint})
        b->setAutoDefault(false);
    connect(SBEdit, &QPushButton::clicked, this, &TfrmGestionePazienti::SBEditClick);
    connect(SBNew, &QPushButton::clicked, this, &TfrmGestionePazienti::SBNewClick);
    connect(SBDel, &QPushButton::clicked, this, &TfrmGestionePazienti::SBDelClick);
    connect(SBPrint, &QPushButton::clicked, this, &TfrmGestionePazienti::SBPrintClick);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(SBEdit);
    pulsanti->addWidget(SBNew);
    pulsanti->addWidget(SBDel);
    pulsanti->addStretch(1);
    pulsanti->addWidget(SBPrint);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(ricerca);
    layout->addWidget(gbCaratteristiche);
    layout->addWidget(GridPazienti, 1);
    layout->addLayout(pulsanti);
    resize(560, 520);

    // Every change of the controls filters again at once.
    connect(txtCerca, &QLineEdit::textChanged, this, [this] { txtCercaPropertiesChange(); });
    connect(cbCerca, &QComboBox::currentIndexChanged, this, [this] { txtCercaPropertiesChange(); });
    connect(RBSeleziona, &QRadioButton::toggled, this, [this] { txtCercaPropertiesChange(); });
    for (QCheckBox *c : {DBLiberaProfessione, DBAssisititiSSN, DBCessataAssistenza, DBPropriaCompetenza, DBDeceduto, DBEta})
        connect(c, &QCheckBox::toggled, this, [this] { txtCercaPropertiesChange(); });
    for (QLineEdit *e : {txtEtaDa, txtEtaA})
        connect(e, &QLineEdit::textChanged, this, [this] { txtCercaPropertiesChange(); });
}

void TfrmGestionePazienti::ImpostaControlli()
{
    m_impostazione = true;
    RBTutti->setChecked(true);
    DBAssisititiSSN->setChecked(true);
    DBPropriaCompetenza->setChecked(true);
    cbCerca->clear();
    cbCerca->addItems({QStringLiteral("Nominativo"), QStringLiteral("Codice fiscale")});
    m_impostazione = false;
    cbCerca->setCurrentIndex(0);
    txtCercaPropertiesChange();

    m_modello->setHeaderData(ModelloPazienti::colNominativo, Qt::Horizontal, QStringLiteral("Nominativo"));
    m_modello->setHeaderData(ModelloPazienti::colEta, Qt::Horizontal, QStringLiteral("Età"));
    m_modello->setHeaderData(ModelloPazienti::colCodiceFiscale, Qt::Horizontal, QStringLiteral("Codice fiscale"));
    for (int c = 0; c < m_modello->columnCount(); ++c) {
        const bool visibile = c == ModelloPazienti::colNominativo || c == ModelloPazienti::colEta
                              || c == ModelloPazienti::colCodiceFiscale;
        GridPazienti->setColumnHidden(c, !visibile);
    }
    QHeaderView *h = GridPazienti->horizontalHeader();
    h->setSectionResizeMode(ModelloPazienti::colNominativo, QHeaderView::Stretch);
    h->setSectionResizeMode(ModelloPazienti::colEta, QHeaderView::ResizeToContents);
    h->setSectionResizeMode(ModelloPazienti::colCodiceFiscale, QHeaderView::ResizeToContents);
}

void TfrmGestionePazienti::txtCercaPropertiesChange()
{
    if (m_impostazione)
        return;
    const bool caratteristiche = !RBTutti->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{DBLiberaProfessione, DBAssisititiSSN, DBCessataAssistenza,
                                                       DBPropriaCompetenza, DBDeceduto, DBEta, txtEtaDa, txtEtaA, lbEtaA})
        w->setEnabled(caratteristiche);
    ImpostaFiltro();
}

FiltroPazienti TfrmGestionePazienti::Filtro() const
{
    FiltroPazienti f;
    f.testo = txtCerca->text();
    f.campo = cbCerca->currentIndex() == 1 ? FiltroPazienti::CodiceFiscale : FiltroPazienti::Nominativo;
    f.seleziona = !IsVarianteOccupazionale() && RBSeleziona->isChecked();
    f.liberaProfessione = DBLiberaProfessione->isChecked();
    f.assistitiSSN = DBAssisititiSSN->isChecked();
    f.cessataAssistenza = DBCessataAssistenza->isChecked();
    f.propriaCompetenza = DBPropriaCompetenza->isChecked();
    f.deceduti = DBDeceduto->isChecked();
    f.eta = DBEta->isChecked();
    f.etaDa = txtEtaDa->text();
    f.etaA = txtEtaA->text();
    return f;
}

void TfrmGestionePazienti::ImpostaFiltro()
{
    m_errore.clear();
    if (!frmDatiStile || !frmDatiStile->Connesso()) {
        m_modello->clear();
        return;
    }
    const QueryPazienti q = CostruisciQueryPazienti(Filtro(), IDMedicoCorrente, Oggi());
    QSqlQuery query(frmDatiStile->cnCartellaClinica());
    if (!q.esegui(query)) {
        m_errore = query.lastError().text();
        m_modello->clear();
        MessaggioDlg(QStringLiteral("Impossibile leggere l'elenco dei pazienti:\n%1").arg(m_errore), mtError, mbOK, 0);
        return;
    }
    m_modello->setQuery(std::move(query));
    selezionaPrima();
}

void TfrmGestionePazienti::selezionaPrima()
{
    if (m_modello->rowCount() > 0)
        GridPazienti->setCurrentIndex(m_modello->index(0, ModelloPazienti::colNominativo));
}

int TfrmGestionePazienti::IDPazienteSelezionato() const
{
    if (m_modello->rowCount() == 0)
        return 0;
    int riga = GridPazienti->currentIndex().row();
    if (riga < 0)
        riga = 0;
    return m_modello->data(m_modello->index(riga, ModelloPazienti::colIDPaziente)).toInt();
}

void TfrmGestionePazienti::chiudi()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void TfrmGestionePazienti::SBEditClick()
{
    const int id = IDPazienteSelezionato();
    if (id <= 0)
        return;
    if (id != IDPazienteCorrente()) {
        // A window that keeps its edits keeps its patient too.
        if (!ChiudiFinestreSecondarie())
            return;
        ImpostaPazienteCorrente(id);
    }
    chiudi();
}

void TfrmGestionePazienti::SBNewClick()
{
    if (!ChiudiFinestreSecondarie())
        return;
    ApriNuovoPaziente();
    const int riga = GridPazienti->currentIndex().row();
    ImpostaFiltro();
    // The new patient, made current by the registry, is shown when the
    // filter lets it in; otherwise the cursor stays where it was.
    const int corrente = IDPazienteCorrente();
    for (int r = 0; r < m_modello->rowCount(); ++r) {
        if (corrente > 0 && m_modello->data(m_modello->index(r, ModelloPazienti::colIDPaziente)).toInt() == corrente) {
            GridPazienti->setCurrentIndex(m_modello->index(r, ModelloPazienti::colNominativo));
            return;
        }
    }
    if (riga > 0 && riga < m_modello->rowCount())
        GridPazienti->setCurrentIndex(m_modello->index(riga, ModelloPazienti::colNominativo));
}

void TfrmGestionePazienti::SBDelClick()
{
    const int id = IDPazienteSelezionato();
    if (id <= 0)
        return;
    if (MessaggioDlg(kDomandaElimina, mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    if (!ChiudiFinestreSecondarie())
        return;
    const int riga = qMax(0, GridPazienti->currentIndex().row());
    QString errore;
    if (!EliminaPaziente(frmDatiStile->cnCartellaClinica(), id, &errore)) {
        MessaggioDlg(QStringLiteral("Impossibile eliminare il paziente:\n%1").arg(errore), mtError, mbOK, 0);
        return;
    }
    // The files go once the rows are gone for good: a failed deletion
    // leaves the patient whole.
    CancellaFileMultimedialiPaziente(id);
    if (id == IDPazienteCorrente())
        ImpostaPazienteCorrente(0);
    ImpostaFiltro();
    while (riga >= m_modello->rowCount() && m_modello->canFetchMore())
        m_modello->fetchMore();
    if (m_modello->rowCount() > 0)
        GridPazienti->setCurrentIndex(
            m_modello->index(qMin(riga, m_modello->rowCount() - 1), ModelloPazienti::colNominativo));
}

void TfrmGestionePazienti::SBPrintClick()
{
    TReportWriter writer;
    {
        CursoreAttesa attesa;
        DisegnaElencoPazienti(*m_modello, writer);
    }
    StampaReport(writer, true);
}

void TfrmGestionePazienti::closeEvent(QCloseEvent *evento)
{
    // At start-up the user must choose or create a patient before leaving
    // the list; only the end of the program closes it regardless.
    if (IDPazienteCorrente() <= 0 && !UscitaProgrammaInCorso()) {
        MostraMessaggio(kSelezionarePaziente);
        evento->ignore();
        return;
    }
    QWidget::closeEvent(evento);
}

void TfrmGestionePazienti::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    if (!evento->spontaneous())
        CentraFinestra(this);
}

bool TfrmGestionePazienti::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == GridPazienti && evento->type() == QEvent::KeyPress) {
        const auto *tasto = static_cast<QKeyEvent *>(evento);
        if (tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter) {
            SBEditClick();
            return true;
        }
    }
    return QWidget::eventFilter(oggetto, evento);
}
