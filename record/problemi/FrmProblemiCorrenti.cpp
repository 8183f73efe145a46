#include "record/problemi/FrmProblemiCorrenti.h"
#include "core/archivi/Transazione.h"
#include "core/finestre/Apertura.h"
#include "core/routine/Common.h"
#include "core/archivi/DatiStile.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/InfoPaziente.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kNessunProblema = QStringLiteral("Nessun problema selezionato!");
const QString kEliminaProblema = QStringLiteral("Vuoi eliminare il problema selezionato ?");
const QString kConfermaRisolto = QStringLiteral(
    "L'impostazione dello stato a \"Risolto\" implicherà lo spostamento del problema nell'anamnesi remota. Continuare ?");
const QString kSalvareModifiche = QStringLiteral("Voui Salvare le modifiche ?");
const QString kCodiceNonValido = QStringLiteral("Il codice CIM inserito non è valido!");

QString nominativoCorrente()
{
    return gInfoPaziente ? gInfoPaziente->Nominativo : QString();
}

QSqlDatabase archivioPazienti()
{
    return frmDatiStile ? frmDatiStile->cnCartellaClinica() : QSqlDatabase();
}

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

QTableView *creaGriglia(QWidget *genitore, const char *nome)
{
    auto *g = new QTableView(genitore);
    g->setObjectName(QString::fromLatin1(nome));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// F1 opens the window's own help page, the list's and the problem window's
// being the same.
void impostaAiuto(QWidget *finestra, int contesto)
{
    finestra->setProperty("contestoAiuto", contesto);
    auto *aiuto = new QShortcut(QKeySequence::HelpContents, finestra);
    aiuto->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(aiuto, &QShortcut::activated, finestra, [contesto] { ApriAiuto(contesto); });
}

QPushButton *pulsante(const QString &testo, const char *nome, QWidget *genitore)
{
    auto *b = new QPushButton(testo, genitore);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

} // namespace

// ---- ICD-9-CM codes ----------------------------------------------------------

QString CodiceCIM::Problema() const
{
    return QStringLiteral(" (") + Cod_CIM + QStringLiteral(") ") + Descrizione;
}

QString CodiceCIM::TestoEditor() const
{
    return QLatin1Char('(') + Cod_CIM + QStringLiteral(") ") + Descrizione;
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
    q.prepare(QStringLiteral("SELECT IDProblemaCorrente, IDCodiceCIM, DataInsorgenza, IDStato, Note"
                             " FROM \"Problemi Correnti\" WHERE IDPaziente = ? ORDER BY IDProblemaCorrente"));
    q.addBindValue(m_idPaziente);
    const bool ok = q.exec();
    while (ok && q.next()) {
        Voce v;
        v.dati.IDProblemaCorrente = q.value(0).toLongLong();
        v.dati.IDCodiceCIM = q.value(1).toInt();
        v.dati.DataInsorgenza = LeggiDataOraSql(q.value(2)).date();
        v.dati.IDStato = q.value(3).toInt();
        v.dati.Note = q.value(4).toString();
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
            q.prepare(QStringLiteral("UPDATE \"Problemi Correnti\" SET IDCodiceCIM = ?, DataInsorgenza = ?, IDStato = ?,"
                                     " Note = ? WHERE IDProblemaCorrente = ? AND IDPaziente = ?"));
            q.addBindValue(p.IDCodiceCIM);
            q.addBindValue(dataSql(p.DataInsorgenza));
            q.addBindValue(p.IDStato);
            q.addBindValue(p.Note);
            q.addBindValue(p.IDProblemaCorrente);
            q.addBindValue(m_idPaziente);
            ok = esegui(q);
            break;
        case Eliminata:
            q.prepare(QStringLiteral("DELETE FROM \"Problemi Correnti\" WHERE IDProblemaCorrente = ? AND IDPaziente = ?"));
            q.addBindValue(p.IDProblemaCorrente);
            q.addBindValue(m_idPaziente);
            ok = esegui(q);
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
            if (ok && p.IDProblemaCorrente > 0) {
                QSqlQuery d(db);
                d.prepare(QStringLiteral("DELETE FROM \"Problemi Correnti\" WHERE IDProblemaCorrente = ? AND IDPaziente = ?"));
                d.addBindValue(p.IDProblemaCorrente);
                d.addBindValue(m_idPaziente);
                ok = esegui(d);
            }
            break;
        }
        }
    }
    if (!ok)
        return t.fallisci(motivo, errore);
    if (!t.conferma(errore))
        return false;
    return Scarta(errore);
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

// ---- TfrmModificaProblemaCorrente ------------------------------------------------------

TfrmModificaProblemaCorrente::TfrmModificaProblemaCorrente(const QSqlDatabase &db, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("frmModificaProblemaCorrente"));
    setWindowTitle(QStringLiteral("Dati del problema"));
    impostaAiuto(this, kContestoAiutoProblemi);

    BECodiceCIM = new QLineEdit(this);
    BECodiceCIM->setObjectName(QStringLiteral("BECodiceCIM"));
    btCodiceCIM = new QToolButton(this);
    btCodiceCIM->setObjectName(QStringLiteral("btCodiceCIM"));
    btCodiceCIM->setText(QStringLiteral("..."));
    edDataInsorgenza = CreaEditData(this);
    edDataInsorgenza->setObjectName(QStringLiteral("edDataInsorgenza"));
    edDataInsorgenza->setFixedWidth(100);
    lblStato = new QLabel(QStringLiteral("Stato"), this);
    lblStato->setObjectName(QStringLiteral("lblStato"));
    cbStato = new QComboBox(this);
    cbStato->setObjectName(QStringLiteral("cbStato"));
    for (const StatoPatologia &s : LeggiStatiPatologia(db))
        cbStato->addItem(s.Descrizione, s.ID);
    lblStato->setBuddy(cbStato);
    mmNote = new QPlainTextEdit(this);
    mmNote->setObjectName(QStringLiteral("mmNote"));
    btConferma = pulsante(QStringLiteral("Conferma"), "btConferma", this);
    btAnnulla = pulsante(QStringLiteral("Annulla"), "btAnnulla", this);
    btConferma->setDefault(true);

    auto *riga = new QHBoxLayout;
    riga->addWidget(BECodiceCIM, 1);
    riga->addWidget(btCodiceCIM);
    auto *campi = new QFormLayout;
    campi->addRow(QStringLiteral("Problema ICD IX-CM"), riga);
    campi->addRow(QStringLiteral("Data insorgenza"), edDataInsorgenza);
    campi->addRow(lblStato, cbStato);
    campi->addRow(QStringLiteral("Note"), mmNote);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addLayout(pulsanti);
    resize(520, 300);

    connect(BECodiceCIM, &QLineEdit::textEdited, this, [this](const QString &testo) {
        CodiceModificato = true;
        Modificato = true;
        CodiceDaCercare = testo;
    });
    connect(btCodiceCIM, &QToolButton::clicked, this, &TfrmModificaProblemaCorrente::BECodiceCIMEllipsisClick);
    connect(edDataInsorgenza, &QLineEdit::textEdited, this, [this] { Modificato = true; });
    connect(cbStato, &QComboBox::activated, this, [this] { Modificato = true; });
    connect(mmNote, &QPlainTextEdit::textChanged, this, [this] {
        if (m_impostato)
            Modificato = true;
    });
    connect(btConferma, &QPushButton::clicked, this, &TfrmModificaProblemaCorrente::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmModificaProblemaCorrente::btAnnullaClick);
    BECodiceCIM->installEventFilter(this);
}

void TfrmModificaProblemaCorrente::ImpostaControlli()
{
    lblStato->setVisible(!NascondiStato);
    cbStato->setVisible(!NascondiStato);
    if (!ProblemaEsistente)
        Problema = ProblemaCorrente();  // state 2, no code, no date
    CodiceCIM codice;
    if (LeggiCodiceCIM(m_db, Problema.IDCodiceCIM, codice)) {
        BECodiceCIM->setText(codice.TestoEditor());
        CodiceDaCercare = codice.Cod_CIM;
    } else {
        BECodiceCIM->clear();
        CodiceDaCercare.clear();
    }
    MostraDataInEdit(edDataInsorgenza, Problema.DataInsorgenza);
    cbStato->setCurrentIndex(cbStato->findData(Problema.IDStato));
    mmNote->setPlainText(Problema.Note);
    // The code of a new problem is always looked up.
    CodiceModificato = !ProblemaEsistente;
    BECodiceCIM->setFocus();
}

void TfrmModificaProblemaCorrente::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (m_impostato)
        return;
    ImpostaControlli();
    m_impostato = true;
    Modificato = !ProblemaEsistente;
    CentraFinestra(this);
}

bool TfrmModificaProblemaCorrente::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == BECodiceCIM && evento->type() == QEvent::FocusOut && m_impostato && !m_inValidazione && isVisible()) {
        // Leaving the code editor checks what was typed, unless the user is
        // on the way to "Annulla", or to "Conferma" which checks it anyway,
        // or the window itself lost the focus. Only the code is checked
        // here: the question on "Risolto" belongs to the confirmation.
        const auto motivo = static_cast<QFocusEvent *>(evento)->reason();
        QWidget *destinazione = QApplication::focusWidget();
        if (CodiceModificato && motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason
            && destinazione != btAnnulla && destinazione != btConferma) {
            m_inValidazione = true;
            controllaCodice();
            m_inValidazione = false;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

void TfrmModificaProblemaCorrente::BECodiceCIMEllipsisClick()
{
    int id = Problema.IDCodiceCIM;
    QString codice, descrizione;
    if (!SelezionaPatologiaCIM(id, codice, descrizione))
        return;
    Modificato = true;
    Problema.IDCodiceCIM = id;
    BECodiceCIM->setText(CodiceCIM{id, codice, descrizione}.TestoEditor());
    CodiceDaCercare = codice;
}

bool TfrmModificaProblemaCorrente::controllaCodice()
{
    if (!CodiceModificato)
        return true;
    CodiceCIM codice;
    if (!CercaCodiceCIM(m_db, CodiceDaCercare, codice)) {
        BECodiceCIM->clear();
        CodiceDaCercare.clear();
        BECodiceCIM->setFocus();
        MessaggioDlg(kCodiceNonValido, mtWarning, mbOK, 0);
        return false;
    }
    BECodiceCIM->setText(codice.TestoEditor());
    Problema.IDCodiceCIM = codice.ID;
    CodiceDaCercare = codice.Cod_CIM;
    CodiceModificato = false;
    return true;
}

bool TfrmModificaProblemaCorrente::ValidazioneGenerale()
{
    m_inValidazione = true;
    const bool ok = [this] {
        if (!controllaCodice())
            return false;
        if (!ValidaEMemorizzaData(edDataInsorgenza, [this](const QVariant &v) { Problema.DataInsorgenza = v.toDate(); }))
            return false;
        if (!NascondiStato && cbStato->currentIndex() >= 0)
            Problema.IDStato = cbStato->currentData().toInt();
        Problema.Note = mmNote->toPlainText();
        SpostaInAnamnesi = false;
        if (Problema.IDStato != kStatoRisolto)
            return true;
        if (MessaggioDlg(kConfermaRisolto, mtConfirmation, mbYes | mbNo, 0) != mrYes)
            return false;
        // The move itself is made by whoever saves the problem, together
        // with the removal from the list.
        SpostaInAnamnesi = true;
        return true;
    }();
    m_inValidazione = false;
    return ok;
}

bool TfrmModificaProblemaCorrente::salva()
{
    if (!ValidazioneGenerale())
        return false;
    Confermato = true;
    Modificato = false;
    QDialog::accept();
    return true;
}

void TfrmModificaProblemaCorrente::btConfermaClick()
{
    salva();
}

void TfrmModificaProblemaCorrente::btAnnullaClick()
{
    Confermato = false;
    Modificato = false;
    QDialog::reject();
}

void TfrmModificaProblemaCorrente::reject()
{
    // Esc and the close box ask before dropping what was changed.
    if (Modificato) {
        switch (MessaggioDlg(kSalvareModifiche, mtConfirmation, mbYes | mbNo | mbCancel, 0)) {
        case mrYes:
            salva();
            return;
        case mrNo:
            break;
        default:
            return;
        }
    }
    btAnnullaClick();
}

// ---- TfrmProblemiCorrenti ------------------------------------------------------------

TfrmProblemiCorrenti::TfrmProblemiCorrenti(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QLatin1String(kFrmProblemiCorrenti));
    setWindowTitle(QStringLiteral("Problema del paziente ") + nominativoCorrente());
    impostaAiuto(this, kContestoAiutoProblemi);
    QString errore;
    if (!Problemi.Apri(archivioPazienti(), IDPazienteCorrente(), &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere i problemi del paziente:\n") + errore, mtError, mbOK, 0);

    grProblemi = creaGriglia(this, "grProblemi");
    m_modello = new TModelloProblemi(Problemi, archivioPazienti(), false, this);
    grProblemi->setModel(m_modello);
    grProblemi->setColumnWidth(TModelloProblemi::ColProblema, 380);
    grProblemi->setColumnWidth(TModelloProblemi::ColDataInsorgenza, 80);
    if (m_modello->rowCount() > 0)
        grProblemi->selectRow(0);

    btNuovo = pulsante(QStringLiteral("Nuovo"), "SBNew", this);
    btApri = pulsante(QStringLiteral("Apri"), "SBEdit", this);
    btElimina = pulsante(QStringLiteral("Elimina"), "SBDelete", this);
    btConferma = pulsante(QStringLiteral("Conferma"), "btConferma", this);
    btAnnulla = pulsante(QStringLiteral("Annulla"), "btAnnulla", this);
    connect(btNuovo, &QPushButton::clicked, this, &TfrmProblemiCorrenti::SBNewClick);
    connect(btApri, &QPushButton::clicked, this, &TfrmProblemiCorrenti::SBEditClick);
    connect(btElimina, &QPushButton::clicked, this, &TfrmProblemiCorrenti::SBDeleteClick);
    connect(btConferma, &QPushButton::clicked, this, &TfrmProblemiCorrenti::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmProblemiCorrenti::btAnnullaClick);
    connect(grProblemi, &QTableView::doubleClicked, this, &TfrmProblemiCorrenti::SBEditClick);

    auto *comandi = new QHBoxLayout;
    comandi->addWidget(btNuovo);
    comandi->addWidget(btApri);
    comandi->addWidget(btElimina);
    comandi->addStretch();
    comandi->addWidget(btConferma);
    comandi->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grProblemi, 1);
    layout->addLayout(comandi);
    resize(620, 360);
}

void TfrmProblemiCorrenti::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    if (!m_centrata) {
        m_centrata = true;
        CentraFinestra(this);
    }
}

void TfrmProblemiCorrenti::ApriProblema(qint64 idProblemaCorrente)
{
    const int riga = Problemi.rigaDiID(idProblemaCorrente);
    if (riga < 0)
        return;
    grProblemi->selectRow(riga);
    SBEditClick();
}

void TfrmProblemiCorrenti::apriProblema(bool esistente)
{
    const int corrente = grProblemi->currentIndex().isValid() ? grProblemi->currentIndex().row() : -1;
    TfrmModificaProblemaCorrente dialogo(archivioPazienti(), this);
    dialogo.ProblemaEsistente = esistente;
    if (esistente)
        dialogo.Problema = Problemi.riga(corrente);
    dialogo.exec();
    if (!dialogo.Confermato)
        return;
    int riga = -1;
    if (esistente) {
        if (dialogo.SpostaInAnamnesi) {
            Problemi.SpostaInAnamnesi(corrente, dialogo.Problema);
            riga = qMin(corrente, Problemi.righe() - 1);
        } else {
            Problemi.Cambia(corrente, dialogo.Problema);
            riga = corrente;
        }
    } else {
        riga = Problemi.Aggiungi(dialogo.Problema);
        if (dialogo.SpostaInAnamnesi) {
            Problemi.SpostaInAnamnesi(riga, dialogo.Problema);
            riga = Problemi.righe() - 1;
        }
    }
    m_modello->Ricarica();
    if (riga >= 0)
        grProblemi->selectRow(riga);
}

void TfrmProblemiCorrenti::SBNewClick()
{
    apriProblema(false);
}

void TfrmProblemiCorrenti::SBEditClick()
{
    if (Problemi.righe() == 0 || !grProblemi->currentIndex().isValid()) {
        MessaggioDlg(kNessunProblema, mtInformation, mbOK, 0);
        return;
    }
    apriProblema(true);
}

void TfrmProblemiCorrenti::SBDeleteClick()
{
    if (Problemi.righe() == 0 || !grProblemi->currentIndex().isValid())
        return;
    if (MessaggioDlg(kEliminaProblema, mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    const int riga = grProblemi->currentIndex().row();
    Problemi.Elimina(riga);
    m_modello->Ricarica();
    if (Problemi.righe() > 0)
        grProblemi->selectRow(qMin(riga, Problemi.righe() - 1));
}

bool TfrmProblemiCorrenti::AggiornaDati(bool applica)
{
    QString errore;
    bool ok = true;
    if (applica) {
        ok = Problemi.Applica(&errore);
        if (!ok)
            MessaggioDlg(QStringLiteral("Impossibile salvare i problemi del paziente:\n") + errore, mtError, mbOK, 0);
        else if (frmPrincipale)
            frmPrincipale->CaricaProblemi();
    } else if (!Problemi.Scarta(&errore)) {
        // The edits are gone either way; an empty list must not pass for a
        // patient without problems.
        MessaggioDlg(QStringLiteral("Impossibile leggere i problemi del paziente:\n") + errore, mtError, mbOK, 0);
    }
    const int corrente = grProblemi->currentIndex().row();
    m_modello->Ricarica();
    if (Problemi.righe() > 0)
        grProblemi->selectRow(qBound(0, corrente, Problemi.righe() - 1));
    return ok;
}

void TfrmProblemiCorrenti::chiudi()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void TfrmProblemiCorrenti::btConfermaClick()
{
    if (AggiornaDati(true))
        chiudi();
}

void TfrmProblemiCorrenti::btAnnullaClick()
{
    AggiornaDati(false);
    chiudi();
}

void TfrmProblemiCorrenti::closeEvent(QCloseEvent *evento)
{
    if (Problemi.Modificato()) {
        // The program closing the windows for a change of patient saves
        // without asking.
        const int risposta = ChiusuraFinestreInCorso
            ? int(mrYes)
            : MessaggioDlg(kSalvareModifiche, mtConfirmation, mbYes | mbNo | mbCancel, 0);
        if (risposta == mrYes) {
            if (!AggiornaDati(true)) {
                evento->ignore();
                return;
            }
        } else if (risposta == mrNo) {
            AggiornaDati(false);
        } else {
            evento->ignore();
            return;
        }
    }
    evento->accept();
}

// ---- TfrmSelezionaProblemi ------------------------------------------------------------

TfrmSelezionaProblemi::TfrmSelezionaProblemi(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelezionaProblemi"));
    setWindowTitle(QStringLiteral("Seleziona un problema del paziente ") + nominativoCorrente());
    impostaAiuto(this, kContestoAiutoSelezione);
    QString errore;
    if (!Problemi.Apri(archivioPazienti(), IDPazienteCorrente(), &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere i problemi del paziente:\n") + errore, mtError, mbOK, 0);

    grProblemi = creaGriglia(this, "grProblemi");
    m_modello = new TModelloProblemi(Problemi, archivioPazienti(), true, this);
    grProblemi->setModel(m_modello);
    btSeleziona = pulsante(QStringLiteral("Seleziona"), "btSeleziona", this);
    btSeleziona->setDefault(true);
    btNuovo = pulsante(QStringLiteral("Nuovo"), "btNuovo", this);
    btAnnulla = pulsante(QStringLiteral("Annulla"), "btAnnulla", this);
    connect(btSeleziona, &QPushButton::clicked, this, &TfrmSelezionaProblemi::btSelezionaClick);
    connect(btNuovo, &QPushButton::clicked, this, &TfrmSelezionaProblemi::btNuovoClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmSelezionaProblemi::btAnnullaClick);
    connect(grProblemi, &QTableView::doubleClicked, this, &TfrmSelezionaProblemi::btSelezionaClick);

    auto *comandi = new QHBoxLayout;
    comandi->addWidget(btNuovo);
    comandi->addStretch();
    comandi->addWidget(btSeleziona);
    comandi->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grProblemi, 1);
    layout->addLayout(comandi);
    resize(480, 320);
}

void TfrmSelezionaProblemi::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (evento->spontaneous())
        return;
    int riga = Problemi.righe() > 0 ? 0 : -1;
    for (int i = 0; i < Problemi.righe(); ++i)
        if (Problemi.riga(i).IDCodiceCIM == CodiceProblema) {
            riga = i;
            break;
        }
    if (riga >= 0)
        grProblemi->selectRow(riga);
    CentraFinestra(this);
}

void TfrmSelezionaProblemi::btSelezionaClick()
{
    const QModelIndex corrente = grProblemi->currentIndex();
    if (!corrente.isValid() || corrente.row() >= Problemi.righe())
        return;
    CodiceCIM codice;
    if (!LeggiCodiceCIM(archivioPazienti(), Problemi.riga(corrente.row()).IDCodiceCIM, codice))
        return;
    CodiceProblema = codice.ID;
    Cod_CIM = codice.Cod_CIM;
    Descrizione = codice.Descrizione;
    Confermato = true;
    accept();
}

void TfrmSelezionaProblemi::btNuovoClick()
{
    TfrmModificaProblemaCorrente dialogo(archivioPazienti(), this);
    dialogo.ProblemaEsistente = false;
    dialogo.NascondiStato = true;
    dialogo.exec();
    if (!dialogo.Confermato)
        return;
    // Stored at once: the problem exists even if the picker is cancelled.
    Problemi.Aggiungi(dialogo.Problema);
    QString errore;
    if (!Problemi.Applica(&errore)) {
        MessaggioDlg(QStringLiteral("Impossibile salvare il problema:\n") + errore, mtError, mbOK, 0);
        Problemi.Scarta();
    } else if (frmPrincipale) {
        frmPrincipale->CaricaProblemi();
    }
    m_modello->Ricarica();
    // Rows are read back in key order: the new one is the last.
    if (Problemi.righe() > 0)
        grProblemi->selectRow(Problemi.righe() - 1);
}

void TfrmSelezionaProblemi::btAnnullaClick()
{
    Confermato = false;
    reject();
}

bool SelezionaProblemaCorrente(int &idCodiceCim, QString &codice, QString &descrizione)
{
    TfrmSelezionaProblemi picker(QApplication::activeWindow());
    picker.CodiceProblema = idCodiceCim;
    picker.exec();
    if (!picker.Confermato)
        return false;
    idCodiceCim = picker.CodiceProblema;
    codice = picker.Cod_CIM;
    descrizione = picker.Descrizione;
    return true;
}
