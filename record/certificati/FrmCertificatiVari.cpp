/*
 * Shows the templates folder as a tree and lets the user create, rename, delete, open and fill the
 * templates in it. A QFileSystemModel reads the disk; the proxy over it cuts away what lies
 * outside the folder and checks new names before they reach the disk. The window holds the
 * selection as the tree's current index: tvDocClick turns it into enabled or disabled actions, and
 * the handlers turn it into a path. After a change the model is built anew, so paths, not indexes,
 * are what survives a Refresh. Opening a template starts a timer that rereads the tree once the
 * editor is gone.
 */
#include "record/certificati/FrmCertificatiVari.h"

#include "core/configurazione/Cartelle.h"
#include "core/documenti/StampaTesti.h"
#include "core/editor/Editor.h"
#include "core/routine/Common.h"
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"
#include "platform/Aiuto.h"
#include "platform/InputBox.h"
#include "platform/Messaggi.h"
#include "record/certificati/FrmRichiestaCampiNonStandard.h"
#include "core/finestre/ElencoVuoto.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The editor is first looked for a while after it was started, then often.
constexpr int kPrimaAttesaMs = 3000;
constexpr int kAttesaMs = 500;

const QString kNomeCartellaNonValido = QStringLiteral("Il nome della cartella non è valido");
const QString kNomeModelloNonValido = QStringLiteral("Il nome del modello non è valido");

// A name is one path element: nothing that would climb out of its folder
// or reach into another.
bool NomeValido(const QString &nome)
{
    // Two dots are refused anywhere in the name, so "a..b" fails as well as "..". A single dot
    // inside is fine, as in "visita.rvf"; alone it would mean the folder itself.
    return !nome.isEmpty() && !nome.contains(QLatin1Char('/')) && !nome.contains(QLatin1Char('\\'))
        && !nome.contains(QLatin1String("..")) && nome != QLatin1String(".");
}

}  // namespace

// ---- The tree's model --------------------------------------------------------

ModelloCertificati::ModelloCertificati(const QString &radice, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_file(new QFileSystemModel(this))
    , m_radice(QDir::cleanPath(radice))
{
    // QFileSystemModel is read-only by default; without this no node would be editable and every
    // rename would fail.
    m_file->setReadOnly(false);
    // Hidden and system entries are listed too, so that what keeps a folder from being removed can
    // be seen in the tree.
    m_file->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    m_file->setRootPath(m_radice);
    setSourceModel(m_file);
}

QModelIndex ModelloCertificati::indiceRadice() const
{
    // Invalid when the folder does not exist; impostaModello then ends up with no current node and
    // the actions on a node stay disabled.
    return mapFromSource(m_file->index(m_radice));
}

QModelIndex ModelloCertificati::indice(const QString &percorso) const
{
    // The path is cleaned as m_radice was, so a trailing slash makes no difference. The slash
    // added to the prefix matters: with the root "/dati/Certificati", "/dati/Certificati2/a.rvf"
    // starts with the same letters but is outside.
    const QString pulito = QDir::cleanPath(percorso);
    if (pulito != m_radice && !pulito.startsWith(m_radice + QLatin1Char('/')))
        return {};
    return mapFromSource(m_file->index(pulito));
}

QString ModelloCertificati::percorso(const QModelIndex &indice) const
{
    return indice.isValid() ? m_file->filePath(mapToSource(indice)) : QString();
}

bool ModelloCertificati::cartella(const QModelIndex &indice) const
{
    return indice.isValid() && m_file->isDir(mapToSource(indice));
}

QVariant ModelloCertificati::data(const QModelIndex &indice, int ruolo) const
{
    // The label replaces the real folder name in the top node only. percorso() asks the source
    // model for the path, so the label never gets into a path.
    if ((ruolo == Qt::DisplayRole || ruolo == Qt::EditRole) && indice.isValid() && indice.column() == 0
        && percorso(indice) == m_radice)
        return QStringLiteral("Certificati");
    return QSortFilterProxyModel::data(indice, ruolo);
}

Qt::ItemFlags ModelloCertificati::flags(const QModelIndex &indice) const
{
    Qt::ItemFlags f = QSortFilterProxyModel::flags(indice);
    // Without the flag the view opens no inline editor on the top node, whose path every other
    // lookup depends on.
    if (percorso(indice) == m_radice)
        f &= ~Qt::ItemIsEditable;
    return f;
}

// Reached when the inline editor opened by Rinomina is committed. False means nothing was renamed
// and the user has been told; the checks run before the disk is touched.
bool ModelloCertificati::setData(const QModelIndex &indice, const QVariant &valore, int ruolo)
{
    if (ruolo != Qt::EditRole || !indice.isValid() || percorso(indice) == m_radice)
        return QSortFilterProxyModel::setData(indice, valore, ruolo);
    const QModelIndex origine = mapToSource(indice);
    const bool eCartella = m_file->isDir(origine);
    const QString vecchio = m_file->fileName(origine);
    QString nuovo = valore.toString().trimmed();
    // An unchanged name has to leave here: further down the entry would be found to exist already
    // and be reported as an error.
    if (nuovo == vecchio)
        return true;
    const QString errore = eCartella ? kNomeCartellaNonValido : kNomeModelloNonValido;
    if (!NomeValido(nuovo)) {
        MostraMessaggio(errore);
        return false;
    }
    // A template keeps its kind: a new name typed without extension gets the old one.
    const QString estensione = QFileInfo(vecchio).suffix();
    // "visita.rvf" renamed to "controllo" becomes "controllo.rvf", while "controllo.txt" stays as
    // typed. Folders get nothing added.
    if (!eCartella && QFileInfo(nuovo).suffix().isEmpty() && !estensione.isEmpty())
        nuovo += QLatin1Char('.') + estensione;
    const QString destinazione = QFileInfo(m_file->filePath(origine)).absolutePath() + QLatin1Char('/') + nuovo;
    // The existence test comes first, so the rename is tried only when the name is free in that
    // folder. A taken name and a failed rename give the same message.
    if (QFileInfo::exists(destinazione) || !m_file->setData(origine, nuovo, Qt::EditRole)) {
        MostraMessaggio(errore);
        return false;
    }
    return true;
}

bool ModelloCertificati::filterAcceptsRow(int riga, const QModelIndex &genitore) const
{
    // Beside the templates folder nothing is shown; above it, only the way down to it.
    const QString figlio = m_file->filePath(m_file->index(riga, 0, genitore));
    // The ancestors have to pass as well, because a proxy row is reachable only if all its parents
    // are accepted.
    if (figlio == m_radice || figlio.startsWith(m_radice + QLatin1Char('/')))
        return true;
    // With the root "/dati/Certificati", "/dati" passes since the root starts with "/dati/", and
    // "/dati2" does not. The file system root already ends in a slash, and a second one would make
    // the comparison fail.
    return m_radice.startsWith(figlio.endsWith(QLatin1Char('/')) ? figlio : figlio + QLatin1Char('/'));
}

bool ModelloCertificati::filterAcceptsColumn(int colonna, const QModelIndex &) const
{
    return colonna == 0;
}

// ---- The window ----------------------------------------------------------------

TfrmCertificatiVari::TfrmCertificatiVari(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCertificatiVari"));
    setWindowTitle(QStringLiteral("Certificati e Documenti Vari"));
    setModal(true);
    CollegaAiuto(this, kContestoAiuto);

    barraMenu = new QMenuBar(this);
    QMenu *categorie = barraMenu->addMenu(QStringLiteral("Categorie"));
    NuovaCat = categorie->addAction(QStringLiteral("Nuova"));
    RinominaCat = categorie->addAction(QStringLiteral("Rinomina"));
    EliminaCat = categorie->addAction(QStringLiteral("Elimina"));
    QMenu *modelli = barraMenu->addMenu(QStringLiteral("Modelli"));
    NuovoMod = modelli->addAction(QStringLiteral("Nuovo"));
    CompilaMod = modelli->addAction(QStringLiteral("Compila"));
    ApriMod = modelli->addAction(QStringLiteral("Apri"));
    EliminaMod = modelli->addAction(QStringLiteral("Elimina"));
    RinominaMod = modelli->addAction(QStringLiteral("Rinomina"));
    const QList<std::pair<QAction *, const char *>> nomi{
        {NuovaCat, "NuovaCat"}, {RinominaCat, "RinominaCat"}, {EliminaCat, "EliminaCat"},
        {NuovoMod, "NuovoMod"}, {CompilaMod, "CompilaMod"},   {ApriMod, "ApriMod"},
        {EliminaMod, "EliminaMod"}, {RinominaMod, "RinominaMod"}};
    for (const auto &[azione, nome] : nomi)
        azione->setObjectName(QString::fromLatin1(nome));

    tvDoc = new QTreeView(this);
    MostraTestoElencoVuoto(tvDoc);
    tvDoc->setObjectName(QStringLiteral("tvDoc"));
    tvDoc->setHeaderHidden(true);
    tvDoc->setRootIsDecorated(false);
    // Nothing in the view starts editing by itself: a double click compiles, and a rename begins
    // only through Rinomina.
    tvDoc->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvDoc->setSelectionMode(QAbstractItemView::SingleSelection);
    tvDoc->setContextMenuPolicy(Qt::NoContextMenu);

    btCompila = new QPushButton(QStringLiteral("Compila"), this);
    btCompila->setObjectName(QStringLiteral("btCompila"));
    btApri = new QPushButton(QStringLiteral("Apri modello"), this);
    btApri->setObjectName(QStringLiteral("btApri"));
    // In a QDialog buttons are auto-default, and Enter would press one of them while the user is
    // working in the tree.
    btCompila->setAutoDefault(false);
    btApri->setAutoDefault(false);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btCompila);
    pulsanti->addWidget(btApri);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(barraMenu);
    layout->addWidget(tvDoc);
    layout->addLayout(pulsanti);
    resize(420, 480);

    TimerRefresh = new QTimer(this);
    TimerRefresh->setObjectName(QStringLiteral("TimerRefresh"));
    TimerRefresh->setInterval(kAttesaMs);

    connect(btCompila, &QPushButton::clicked, this, [this] { Compila(); });
    connect(CompilaMod, &QAction::triggered, this, [this] { Compila(); });
    // A double click on a folder gets here too; Compila returns at once because its button is
    // disabled then.
    connect(tvDoc, &QTreeView::doubleClicked, this, [this] { Compila(); });
    connect(btApri, &QPushButton::clicked, this, [this] { btApriClick(); });
    connect(ApriMod, &QAction::triggered, this, [this] { btApriClick(); });
    connect(NuovoMod, &QAction::triggered, this, [this] { NuovoModClick(); });
    connect(NuovaCat, &QAction::triggered, this, [this] { NuovaCatClick(); });
    connect(EliminaCat, &QAction::triggered, this, [this] { EliminaCatClick(); });
    connect(EliminaMod, &QAction::triggered, this, [this] { EliminaModClick(); });
    connect(RinominaCat, &QAction::triggered, this, [this] { Rinomina(); });
    connect(RinominaMod, &QAction::triggered, this, [this] { Rinomina(); });
    connect(TimerRefresh, &QTimer::timeout, this, [this] { TimerRefreshTimer(); });

    // The folder belongs to this window: it is made on first use, next to
    // the archives (which are never created here).
    if (QDir(CartellaArchivi()).exists())
        QDir().mkpath(CartellaCertificati());
    impostaModello();
    // Needed even though selecting a node already calls it: when no node could be selected no
    // signal was sent, and the actions would keep their initial enabled state.
    tvDocClick();
}

TfrmCertificatiVari::~TfrmCertificatiVari() = default;

// Puts a fresh model under the view and restores the selection by path. It runs once from the
// constructor, with no old model, and then at each Refresh.
void TfrmCertificatiVari::impostaModello()
{
    // Taken before anything is replaced: the current index belongs to the old model and is
    // worthless once that is gone.
    const QString selezionato = GetFilename();
    auto *vecchio = m_modello;
    QItemSelectionModel *vecchiaSelezione = tvDoc->selectionModel();
    m_modello = new ModelloCertificati(CartellaCertificati(), this);
    // The view must have moved to the new model before the old one is deleted below.
    tvDoc->setModel(m_modello);
    // The view leaves its old selection model to whoever made the old model.
    delete vecchiaSelezione;
    delete vecchio;
    ++m_letture;
    const QModelIndex radice = m_modello->indiceRadice();
    // A view does not draw its root index, only the children. Rooting it one level higher makes
    // the templates folder a visible row, and the filter hides its neighbours.
    tvDoc->setRootIndex(radice.parent());
    tvDoc->expand(radice);
    // setModel gives the view a new selection model each time, so the connection has to be made
    // again; the earlier one went with the deleted object.
    connect(tvDoc->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { tvDocClick(); });
    // If the remembered entry was deleted or renamed meanwhile, the selection falls back to the
    // top node.
    if (selezionato.isEmpty() || !Seleziona(selezionato))
        tvDoc->setCurrentIndex(radice);
}

void TfrmCertificatiVari::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    tvDocClick();
    CentraFinestra(this);
}

QString TfrmCertificatiVari::GetFilename() const
{
    // The null check serves the first impostaModello, which asks for the selection before a model
    // exists.
    return m_modello ? m_modello->percorso(tvDoc->currentIndex()) : QString();
}

bool TfrmCertificatiVari::IsFolder() const
{
    return m_modello && m_modello->cartella(tvDoc->currentIndex());
}

bool TfrmCertificatiVari::Seleziona(const QString &percorso)
{
    const QModelIndex indice = m_modello->indice(percorso);
    if (!indice.isValid())
        return false;
    tvDoc->setCurrentIndex(indice);
    return true;
}

void TfrmCertificatiVari::Refresh()
{
    // The folder belongs to this window: it is made on first use, next to
    // the archives (which are never created here).
    if (QDir(CartellaArchivi()).exists())
        QDir().mkpath(CartellaCertificati());
    impostaModello();
    tvDocClick();
}

// The single place where the selection decides what is allowed. The handlers for open, fill and
// delete test these enabled states again instead of looking at the node, so a new condition
// belongs here.
void TfrmCertificatiVari::tvDocClick()
{
    const QModelIndex corrente = tvDoc->currentIndex();
    const bool modello = corrente.isValid() && !IsFolder();
    btCompila->setEnabled(modello);
    btApri->setEnabled(modello);
    CompilaMod->setEnabled(modello);
    ApriMod->setEnabled(modello);
    EliminaMod->setEnabled(modello);
    RinominaMod->setEnabled(modello);
    // IsFolder is false without a model, so the model is not touched in that case. The top node is
    // a folder but not a category: it can be neither renamed nor deleted.
    const bool categoria = IsFolder() && corrente != m_modello->indiceRadice();
    RinominaCat->setEnabled(categoria);
    EliminaCat->setEnabled(categoria);
}

QString TfrmCertificatiVari::cartellaSelezionata() const
{
    // With "Certificati/Sport/visita.rvf" selected the result is "Certificati/Sport"; with the
    // folder "Sport" selected it is the same. With no selection it is the templates folder.
    const QString percorso = GetFilename();
    if (percorso.isEmpty())
        return CartellaCertificati();
    return IsFolder() ? percorso : QFileInfo(percorso).absolutePath();
}

void TfrmCertificatiVari::avviaTimerRefresh()
{
    // start() on a running timer begins the wait again, so opening a second template gives that
    // editor the full three seconds to show its window.
    TimerRefresh->setInterval(kPrimaAttesaMs);
    TimerRefresh->start();
}

void TfrmCertificatiVari::TimerRefreshTimer()
{
    // Only the first tick comes after 3000 ms; from here on the window title is looked for every
    // 500 ms until it is no longer found.
    TimerRefresh->setInterval(kAttesaMs);
    if (CercaFinestraPerTitolo(kNomeEditor) != 0)
        return;
    TimerRefresh->stop();
    Refresh();
}

void TfrmCertificatiVari::btApriClick()
{
    if (!btApri->isEnabled())
        return;
    if (ApriNellEditor(GetFilename()))
        avviaTimerRefresh();
}

void TfrmCertificatiVari::NuovoModClick()
{
    // Only the path is handed over here; no file is created by this window. A template saved by
    // the editor appears with the Refresh that follows its closing.
    if (ApriNellEditor(cartellaSelezionata() + QStringLiteral("/Nuovo certificato.rvf")))
        avviaTimerRefresh();
}

void TfrmCertificatiVari::NuovaCatClick()
{
    QString nome;
    if (!InputQuery(QStringLiteral("Nome della categoria"), QStringLiteral("Categoria"), nome))
        return;
    nome = nome.trimmed();
    const QString cartella = cartellaSelezionata();
    // mkdir also fails when the folder already exists, so a duplicate name ends in the same
    // message.
    if (!NomeValido(nome) || !QDir(cartella).mkdir(nome)) {
        MostraMessaggio(kNomeCartellaNonValido);
        return;
    }
    Refresh();
    // Has to follow Refresh, which restores the former selection in a new model.
    Seleziona(cartella + QLatin1Char('/') + nome);
}

void TfrmCertificatiVari::EliminaCatClick()
{
    if (!EliminaCat->isEnabled())
        return;
    if (MessaggioDlg(QStringLiteral("Sei sicuro di voler eliminare la categoria selezionata ?"), mtConfirmation,
                     mbYes | mbNo, 0)
        != mrYes)
        return;
    const QString cartella = GetFilename();
    // Only an empty folder goes: the templates in it are never lost this way.
    if (!QDir(QFileInfo(cartella).absolutePath()).rmdir(QFileInfo(cartella).fileName())) {
        MostraMessaggio(QStringLiteral("Impossibile eliminare la cartella. Assicurarsi che non contenga documenti."));
        return;
    }
    // The parent is selected before the reread, so that Refresh finds a path that still exists.
    // Deleting "Certificati/Sport/Estate" thus leaves "Sport" selected; in the other order the
    // selection would jump to the top node.
    Seleziona(QFileInfo(cartella).absolutePath());
    Refresh();
}

void TfrmCertificatiVari::EliminaModClick()
{
    if (!EliminaMod->isEnabled())
        return;
    if (MessaggioDlg(QStringLiteral("Sei sicuro di voler eliminare il modello selezionato ?"), mtConfirmation,
                     mbYes | mbNo, 0)
        != mrYes)
        return;
    // The path is copied now, because the selection moves to the parent folder before the end.
    const QString file = GetFilename();
    if (!QFile::remove(file)) {
        MostraMessaggio(QStringLiteral("Impossibile eliminare il modello selezionato."));
        return;
    }
    Seleziona(QFileInfo(file).absolutePath());
    Refresh();
}

void TfrmCertificatiVari::Rinomina()
{
    const QModelIndex corrente = tvDoc->currentIndex();
    // Serves both menus, for folders and templates alike. It only opens the inline editor; the
    // checks and the rename happen in ModelloCertificati::setData.
    if (corrente.isValid() && corrente != m_modello->indiceRadice())
        tvDoc->edit(corrente);
}

// Works on a document in memory from loading to saving, so the template file is only read. Leaving
// early at any step just drops that document.
void TfrmCertificatiVari::Compila()
{
    if (!btCompila->isEnabled())
        return;
    const QString modello = GetFilename();
    QTextDocument documento;
    QString errore;
    QString avviso;
    if (!CaricaModello(&documento, modello, &errore, &avviso)) {
        MostraMessaggio(errore);
        return;
    }
    // The certificate goes out without its header, but the user learns why.
    if (!avviso.isEmpty())
        MostraMessaggio(avviso);

    QList<TCampoNonStandard> campi;
    // The first pass, with true, collects in campi the entries to ask the user for; the second,
    // with false, runs with the values typed. An empty list skips both the dialog and the second
    // pass.
    FillFields(&documento, &campi, true);
    if (!campi.isEmpty()) {
        TfrmRichiestaCampiNonStandard richiesta(this);
        // The dialog writes its answers straight into this local list. Both fields must be set
        // before InserisceControlli, which reads them.
        richiesta.Campi = &campi;
        richiesta.NomeModello = modello;
        richiesta.InserisceControlli();
        richiesta.exec();
        if (!richiesta.Confermato)
            return;
        FillFields(&documento, &campi, false);
    }

    QString copia;
    if (!SalvaCopiaTemporanea(&documento, modello, &copia, &errore)) {
        MostraMessaggio(errore);
        return;
    }
    // The refresh timer is not started: what is opened is a copy, and the templates have not
    // changed.
    ApriNellEditor(copia);
}
