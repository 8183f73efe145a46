#include "core/utenti/FrmGestioneUtenti.h"
#include "core/routine/Common.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/utenti/Password.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace {
constexpr int kLunghezzaMinima = 6;
constexpr int kLunghezzaMassima = 50;   // UserName and Password columns as older archives define them
}

// ---- TModelloUtenti --------------------------------------------------------

TModelloUtenti::TModelloUtenti(QObject *parent)
    : QAbstractTableModel(parent)
{
}

bool TModelloUtenti::Carica(const QSqlDatabase &db, QString *errore)
{
    QList<Utente> lette;
    if (!LeggiUtenti(db, lette, errore))
        return false;
    beginResetModel();
    m_righe = lette;
    m_salvate = lette;
    m_eliminati.clear();
    endResetModel();
    return true;
}

int TModelloUtenti::rowCount(const QModelIndex &genitore) const
{
    return genitore.isValid() ? 0 : int(m_righe.size());
}

int TModelloUtenti::columnCount(const QModelIndex &genitore) const
{
    return genitore.isValid() ? 0 : NumeroColonne;
}

QVariant TModelloUtenti::data(const QModelIndex &indice, int ruolo) const
{
    if (!indice.isValid() || indice.row() >= m_righe.size() || ruolo != Qt::DisplayRole)
        return QVariant();
    const Utente &u = m_righe.at(indice.row());
    switch (indice.column()) {
    case colUserName: return u.UserName;
    case colTipo: return DescrizioneTipoUtente(u.TipoUtente);
    }
    return QVariant();
}

QVariant TModelloUtenti::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const
{
    if (orientamento != Qt::Horizontal || ruolo != Qt::DisplayRole)
        return QAbstractTableModel::headerData(sezione, orientamento, ruolo);
    switch (sezione) {
    case colUserName: return QStringLiteral("Nome Utente");
    case colTipo: return QStringLiteral("Tipo");
    }
    return QVariant();
}

int TModelloUtenti::Aggiungi(const Utente &utente)
{
    const int riga = int(m_righe.size());
    beginInsertRows(QModelIndex(), riga, riga);
    m_righe << utente;
    m_righe.last().IDMedico = 0;
    endInsertRows();
    return riga;
}

void TModelloUtenti::Elimina(int riga)
{
    if (riga < 0 || riga >= m_righe.size())
        return;
    beginRemoveRows(QModelIndex(), riga, riga);
    // A user added in this session simply disappears; one already in the
    // archive is deleted from it when the changes are applied.
    if (const int id = m_righe.at(riga).IDMedico; id > 0)
        m_eliminati << id;
    m_righe.removeAt(riga);
    endRemoveRows();
}

bool TModelloUtenti::EsisteNome(const QString &nome) const
{
    const QString cercato = nome.trimmed();
    for (const Utente &u : m_righe)
        if (u.UserName.trimmed().compare(cercato, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TModelloUtenti::Applica(const QSqlDatabase &db, QString *errore)
{
    QList<Utente> aggiunti;
    for (const Utente &u : m_righe)
        if (u.IDMedico == 0)
            aggiunti << u;
    if (!ScriviModificheUtenti(db, m_eliminati, aggiunti, errore))
        return false;
    int prossimo = 0;
    for (int r = 0; r < m_righe.size(); ++r)
        if (m_righe[r].IDMedico == 0)
            m_righe[r].IDMedico = aggiunti.at(prossimo++).IDMedico;
    m_salvate = m_righe;
    m_eliminati.clear();
    return true;
}

void TModelloUtenti::Scarta()
{
    beginResetModel();
    m_righe = m_salvate;
    m_eliminati.clear();
    endResetModel();
}

// ---- TfrmGestioneUtenti ----------------------------------------------------

TfrmGestioneUtenti::TfrmGestioneUtenti(TfrmDatiStile &dati, QWidget *parent)
    : QDialog(parent)
    , m_dati(dati)
{
    setObjectName(QStringLiteral("frmGestioneUtenti"));
    setWindowTitle(QStringLiteral("Gestione Utenti"));

    m_modello = new TModelloUtenti(this);
    grUtenti = new QTableView(this);
    grUtenti->setObjectName(QStringLiteral("grUtenti"));
    grUtenti->setModel(m_modello);
    grUtenti->setSelectionBehavior(QAbstractItemView::SelectRows);
    grUtenti->setSelectionMode(QAbstractItemView::SingleSelection);
    grUtenti->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grUtenti->verticalHeader()->hide();
    grUtenti->horizontalHeader()->setStretchLastSection(true);

    btNuovo = new QPushButton(QStringLiteral("Nuovo"), this);
    btNuovo->setObjectName(QStringLiteral("btNuovo"));
    btElimina = new QPushButton(QStringLiteral("Elimina"), this);
    btElimina->setObjectName(QStringLiteral("btElimina"));
    btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    // Enter in the grid must not confirm the whole list by accident.
    for (QPushButton *b : {btNuovo, btElimina, btConferma, btAnnulla})
        b->setAutoDefault(false);
    connect(btNuovo, &QPushButton::clicked, this, &TfrmGestioneUtenti::btNuovoClick);
    connect(btElimina, &QPushButton::clicked, this, &TfrmGestioneUtenti::btEliminaClick);
    connect(btConferma, &QPushButton::clicked, this, &TfrmGestioneUtenti::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmGestioneUtenti::btAnnullaClick);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            [this] { ApriAiuto(contestoAiuto); });

    auto *lista = new QHBoxLayout;
    lista->addWidget(btNuovo);
    lista->addWidget(btElimina);
    lista->addStretch();
    auto *chiusura = new QHBoxLayout;
    chiusura->addStretch();
    chiusura->addWidget(btConferma);
    chiusura->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lista);
    layout->addWidget(grUtenti);
    layout->addLayout(chiusura);
    resize(420, 360);

    QString errore;
    if (!m_modello->Carica(m_dati.cnCartellaClinica(), &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere gli utenti dall'archivio:\n") + errore, mtError, mbOK, 0);
    if (m_modello->rowCount() > 0)
        grUtenti->setCurrentIndex(m_modello->index(0, 0));
}

void TfrmGestioneUtenti::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    CentraFinestra(this);
}

void TfrmGestioneUtenti::btNuovoClick()
{
    TfrmNuovoUtente dialogo(*m_modello, this);
    dialogo.exec();
    if (dialogo.Confermato) {
        m_modificato = true;
        grUtenti->setCurrentIndex(m_modello->index(m_modello->rowCount() - 1, 0));
    }
}

void TfrmGestioneUtenti::btEliminaClick()
{
    const int riga = grUtenti->currentIndex().row();
    if (riga < 0 || riga >= m_modello->rowCount())
        return;
    if (m_modello->utente(riga).TipoUtente == tuAmministratore) {
        MessaggioDlg(QStringLiteral("L'Amministratore non può essere cancellato"), mtConfirmation, mbOK, 0);
        return;
    }
    if (MessaggioDlg(QStringLiteral("Vuoi eliminare l'Utente selezionato?"), mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    m_modello->Elimina(riga);
    m_modificato = true;
}

bool TfrmGestioneUtenti::AggiornaDati(bool applica)
{
    if (!applica) {
        m_modello->Scarta();
        m_modificato = false;
        return true;
    }
    QString errore;
    if (!m_modello->Applica(m_dati.cnCartellaClinica(), &errore)) {
        MessaggioDlg(QStringLiteral("Impossibile salvare le modifiche agli utenti:\n") + errore, mtError, mbOK, 0);
        return false;
    }
    m_modificato = false;
    return true;
}

void TfrmGestioneUtenti::btConfermaClick()
{
    if (AggiornaDati(true))
        done(Accepted);
}

void TfrmGestioneUtenti::btAnnullaClick()
{
    AggiornaDati(false);
    done(Rejected);
}

void TfrmGestioneUtenti::reject()
{
    if (m_modificato) {
        switch (MessaggioDlg(QStringLiteral("Voui Salvare le modifiche ?"), mtConfirmation, mbYes | mbNo | mbCancel, 0)) {
        case mrYes:
            if (AggiornaDati(true))
                done(Accepted);
            return;
        case mrNo:
            AggiornaDati(false);
            break;
        default:
            return;
        }
    }
    done(Rejected);
}

// ---- TfrmNuovoUtente -------------------------------------------------------

TfrmNuovoUtente::TfrmNuovoUtente(TModelloUtenti &utenti, QWidget *parent)
    : QDialog(parent)
    , m_utenti(utenti)
{
    setObjectName(QStringLiteral("frmNuovoUtente"));
    setWindowTitle(QStringLiteral("Nuovo Utente"));

    edNomeUtente = new QLineEdit(this);
    edNomeUtente->setObjectName(QStringLiteral("edNomeUtente"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edRipetiPassword = new QLineEdit(this);
    edRipetiPassword->setObjectName(QStringLiteral("edRipetiPassword"));
    for (QLineEdit *e : {edNomeUtente, edPassword, edRipetiPassword})
        e->setMaxLength(kLunghezzaMassima);
    edPassword->setEchoMode(QLineEdit::Password);
    edRipetiPassword->setEchoMode(QLineEdit::Password);
    cbTipoUtente = new QComboBox(this);
    cbTipoUtente->setObjectName(QStringLiteral("cbTipoUtente"));
    cbTipoUtente->addItems({DescrizioneTipoUtente(tuMedico), DescrizioneTipoUtente(tuSegretaria)});

    btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    btConferma->setDefault(true);
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    connect(btConferma, &QPushButton::clicked, this, &TfrmNuovoUtente::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmNuovoUtente::btAnnullaClick);

    auto *campi = new QFormLayout;
    campi->addRow(QStringLiteral("Nome Utente"), edNomeUtente);
    campi->addRow(QStringLiteral("Password"), edPassword);
    campi->addRow(QStringLiteral("Ripeti Password"), edRipetiPassword);
    campi->addRow(QStringLiteral("Tipo Utente"), cbTipoUtente);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addLayout(pulsanti);
    setMinimumWidth(320);
    edNomeUtente->setFocus();
}

void TfrmNuovoUtente::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    cbTipoUtente->setCurrentIndex(0);
    CentraFinestra(this);
}

bool TfrmNuovoUtente::ValidazioneGenerale()
{
    auto rifiuta = [](const QString &testo, QWidget *campo) {
        MessaggioDlg(testo, mtWarning, mbOK, 0);
        campo->setFocus();
        return false;
    };
    const QString nome = edNomeUtente->text();
    if (nome.trimmed().isEmpty())
        return rifiuta(QStringLiteral("Inserire il Nome Utente!"), edNomeUtente);
    if (edPassword->text() != edRipetiPassword->text())
        return rifiuta(QStringLiteral("Le Password inserite sono diverse!"), edRipetiPassword);
    if (nome.length() < kLunghezzaMinima)
        return rifiuta(QStringLiteral("Il Nome Utente deve essere almeno di 6 caratteri!"), edNomeUtente);
    if (edPassword->text().length() < kLunghezzaMinima)
        return rifiuta(QStringLiteral("La Password deve essere almeno di 6 caratteri!"), edPassword);
    if (m_utenti.EsisteNome(nome))
        return rifiuta(QStringLiteral("Il Nome Utente inserito esiste già nell'archivio!"), edNomeUtente);
    return true;
}

void TfrmNuovoUtente::btConfermaClick()
{
    if (!ValidazioneGenerale())
        return;
    Utente nuovo;
    nuovo.UserName = edNomeUtente->text();
    nuovo.Password = HashPassword(edPassword->text());
    nuovo.TipoUtente = cbTipoUtente->currentIndex() + 1;
    m_utenti.Aggiungi(nuovo);
    Confermato = true;
    accept();
}

void TfrmNuovoUtente::btAnnullaClick()
{
    Confermato = false;
    reject();
}

void ApriGestioneUtenti(TfrmDatiStile &dati, QWidget *parent)
{
    if (TipoUtenteCorrente != tuAmministratore) {
        MostraMessaggio(QStringLiteral("La gestione degli utenti è riservata all'Amministratore."));
        return;
    }
    TfrmGestioneUtenti finestra(dati, parent);
    finestra.exec();
}
