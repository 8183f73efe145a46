#include "record/esiti/FrmRichiesteAccertamenti.h"
#include "record/esiti/AperturaEsiti.h"
#include "core/archivi/DatiStile.h"
#include "core/diario/DiarioClinico.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kContestoAiutoEsami = 24;

QSqlDatabase archivio()
{
    return frmDatiStile ? frmDatiStile->cnCartellaClinica() : QSqlDatabase();
}

QString testoData(const QDate &data)
{
    return data.isValid() ? FormattaData(data) : QString();
}

} // namespace

TfrmRichiesteAccertamenti::TfrmRichiesteAccertamenti(QWidget *parent)
    : QWidget(parent), m_dati(archivio())
{
    setObjectName(QLatin1String(kFrmRichiesteAccertamenti));
    setWindowTitle(QStringLiteral("Esami"));
    setProperty("contestoAiuto", kContestoAiutoEsami);
    auto *aiuto = new QShortcut(QKeySequence::HelpContents, this);
    aiuto->setContext(Qt::WidgetWithChildrenShortcut);
    connect(aiuto, &QShortcut::activated, this, [] { ApriAiuto(kContestoAiutoEsami); });

    QString errore;
    if (!m_dati.Apri(IDPazienteCorrente(), &errore))
        MessaggioDlg(QStringLiteral("Impossibile leggere gli elenchi degli esiti:\n") + errore, mtError, mbOK, 0);

    cbCategoria = new QComboBox(this);
    cbCategoria->setObjectName(QStringLiteral("cbCategoria"));
    cbCategoria->addItems(VociFiltroCategorie());
    cbCategoria->setCurrentIndex(catTutte);

    tvEsiti = new QTreeWidget(this);
    tvEsiti->setObjectName(QStringLiteral("tvEsiti"));
    tvEsiti->setHeaderLabels({QStringLiteral("Data Visita"), QStringLiteral("Data Esecuz."),
                              QStringLiteral("Data Esito"), QStringLiteral("Esame"), QStringLiteral("Esito"),
                              QStringLiteral("Tipo"), QStringLiteral("IDEsitoGen")});
    tvEsiti->setColumnHidden(colIDEsitoGen, true);
    tvEsiti->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvEsiti->setSelectionMode(QAbstractItemView::SingleSelection);
    tvEsiti->setRootIsDecorated(true);
    tvEsiti->setAllColumnsShowFocus(true);

    auto pulsante = [this](const QString &testo, const char *nome) {
        auto *p = new QPushButton(testo, this);
        p->setObjectName(QLatin1String(nome));
        return p;
    };
    btNuovo = pulsante(QStringLiteral("Nuovo"), "sbNuovoEsito");
    btApri = pulsante(QStringLiteral("Apri"), "SBApriEsito");
    btElimina = pulsante(QStringLiteral("Elimina"), "sbEliminaEsito");
    btMonitoraggio = pulsante(QStringLiteral("Monitoraggio"), "sbMonitoraggio");
    btNuovo->setVisible(false);
    btElimina->setVisible(false);

    connect(cbCategoria, &QComboBox::currentIndexChanged, this, &TfrmRichiesteAccertamenti::ApriEsiti);
    connect(btApri, &QPushButton::clicked, this, &TfrmRichiesteAccertamenti::SBApriEsitoClick);
    connect(btMonitoraggio, &QPushButton::clicked, this, &TfrmRichiesteAccertamenti::sbMonitoraggioClick);
    connect(btNuovo, &QPushButton::clicked, this, &TfrmRichiesteAccertamenti::sbNuovoEsitoClick);
    connect(btElimina, &QPushButton::clicked, this, &TfrmRichiesteAccertamenti::sbEliminaEsitoClick);
    connect(tvEsiti, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *voce) {
        if (voce && voce->parent())
            SBApriEsitoClick();
    });

    auto *filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel(QStringLiteral("Tipo"), this));
    filtro->addWidget(cbCategoria);
    filtro->addStretch();
    auto *comandi = new QHBoxLayout;
    comandi->addWidget(btNuovo);
    comandi->addWidget(btApri);
    comandi->addWidget(btElimina);
    comandi->addWidget(btMonitoraggio);
    comandi->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filtro);
    layout->addWidget(tvEsiti, 1);
    layout->addLayout(comandi);
    resize(760, 420);

    ApriEsiti();
}

void TfrmRichiesteAccertamenti::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    if (!m_centrata) {
        m_centrata = true;
        CentraFinestra(this);
    }
}

bool TfrmRichiesteAccertamenti::leggiRighe()
{
    QString errore;
    if (LeggiEsitiGenerici(archivio(), IDPazienteCorrente(), cbCategoria->currentIndex(), m_righe, &errore))
        return true;
    // An empty list must not pass for a patient without outcomes.
    m_righe.clear();
    MessaggioDlg(QStringLiteral("Impossibile leggere gli esiti del paziente:\n") + errore, mtError, mbOK, 0);
    return false;
}

void TfrmRichiesteAccertamenti::ApriEsiti()
{
    leggiRighe();
    BuildListaEsitiGenVis();
    riempiAlbero();
}

void TfrmRichiesteAccertamenti::BuildListaEsitiGenVis()
{
    m_lista.clear();
    for (const RigaEsito &r : std::as_const(m_righe))
        m_lista.append(ImpostaEsitoVis(r, m_dati));
}

void TfrmRichiesteAccertamenti::riempiAlbero()
{
    tvEsiti->setUpdatesEnabled(false);
    tvEsiti->clear();
    // Groups by visit date, newest first; within a group the list's order.
    QList<QDate> date;
    for (const RigaEsito &r : std::as_const(m_righe))
        if (!date.contains(r.DataVisita))
            date.append(r.DataVisita);
    std::sort(date.begin(), date.end(), [](const QDate &a, const QDate &b) { return a > b; });
    QHash<QDate, QTreeWidgetItem *> gruppi;
    for (const QDate &d : std::as_const(date)) {
        auto *gruppo = new QTreeWidgetItem(tvEsiti);
        gruppo->setText(colDataVisita, testoData(d));
        gruppo->setFirstColumnSpanned(true);
        gruppo->setFlags(Qt::ItemIsEnabled);
        gruppi.insert(d, gruppo);
    }
    for (const RigaEsito &r : std::as_const(m_righe)) {
        auto *voce = new QTreeWidgetItem(gruppi.value(r.DataVisita));
        voce->setText(colDataEsecuzione, testoData(r.DataEsecuzione));
        voce->setText(colDataEsito, testoData(r.DataEsito));
        voce->setText(colEsame, r.DescrizionePrestazione);
        const int i = CercaEsitoVis(m_lista, r.IDEsitoGen);
        voce->setText(colEsito, i >= 0 ? m_lista.at(i).EsitoStr : QString());
        voce->setForeground(colEsito, i >= 0 && m_lista.at(i).FuoriNorma ? QBrush(Qt::red) : QBrush(Qt::black));
        voce->setText(colTipo, r.DescrizioneCategoria);
        voce->setText(colIDEsitoGen, QString::number(r.IDEsitoGen));
        voce->setData(colIDEsitoGen, Qt::UserRole, r.IDEsitoGen);
    }
    tvEsiti->expandAll();
    for (int c = 0; c < colIDEsitoGen; ++c)
        tvEsiti->resizeColumnToContents(c);
    if (!m_righe.isEmpty())
        SelezionaEsito(m_righe.first().IDEsitoGen);
    tvEsiti->setUpdatesEnabled(true);
}

qint64 TfrmRichiesteAccertamenti::IDEsitoCorrente() const
{
    const QTreeWidgetItem *voce = tvEsiti->currentItem();
    if (!voce || !voce->parent())
        return 0;
    return voce->data(colIDEsitoGen, Qt::UserRole).toLongLong();
}

bool TfrmRichiesteAccertamenti::SelezionaEsito(qint64 idEsitoGen)
{
    for (int g = 0; g < tvEsiti->topLevelItemCount(); ++g) {
        QTreeWidgetItem *gruppo = tvEsiti->topLevelItem(g);
        for (int i = 0; i < gruppo->childCount(); ++i) {
            QTreeWidgetItem *voce = gruppo->child(i);
            if (voce->data(colIDEsitoGen, Qt::UserRole).toLongLong() == idEsitoGen) {
                tvEsiti->setCurrentItem(voce);
                tvEsiti->scrollToItem(voce);
                return true;
            }
        }
    }
    return false;
}

void TfrmRichiesteAccertamenti::ApriEsito(qint64 idEsitoGen)
{
    if (SelezionaEsito(idEsitoGen))
        SBApriEsitoClick();
}

void TfrmRichiesteAccertamenti::SBApriEsitoClick()
{
    const qint64 id = IDEsitoCorrente();
    if (id <= 0)
        return;
    ApriEditorEsito(this, archivio(), int(id));
    // The editor may have changed dates, values or media of this outcome
    // only: the others keep their summaries.
    leggiRighe();
    QList<TEsitoGenVis> lista;
    for (const RigaEsito &r : std::as_const(m_righe)) {
        const int i = CercaEsitoVis(m_lista, r.IDEsitoGen);
        if (r.IDEsitoGen == id)
            lista.append(ImpostaEsitoVis(r, m_dati));
        else if (i >= 0)
            lista.append(m_lista.at(i));
    }
    m_lista = lista;
    riempiAlbero();
    SelezionaEsito(id);
    tvEsiti->expandAll();
}

void TfrmRichiesteAccertamenti::sbMonitoraggioClick()
{
    if (IDEsitoCorrente() <= 0)
        return;
    MessaggioDlg(QStringLiteral("La funzione non è ancora disponibile."), mtInformation, mbOK, 0);
}

void TfrmRichiesteAccertamenti::sbNuovoEsitoClick()
{
    QString errore;
    if (!AggiungiEsitiDaSelezione(this, archivio(), IDPazienteCorrente(), QVariant(), nullptr, &errore))
        MessaggioDlg(QStringLiteral("Impossibile aggiungere gli esami scelti:\n") + errore, mtError, mbOK, 0);
    ApriEsiti();
}

void TfrmRichiesteAccertamenti::sbEliminaEsitoClick()
{
    const qint64 id = IDEsitoCorrente();
    if (id <= 0)
        return;
    if (MessaggioDlg(QStringLiteral("Vuoi eliminare l'esito selezionato ?"), mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    QString errore;
    QString erroreFile;
    if (!EliminaEsito(archivio(), IDPazienteCorrente(), id, &errore, &erroreFile))
        MessaggioDlg(QStringLiteral("Impossibile eliminare l'esito:\n") + errore, mtError, mbOK, 0);
    else if (!erroreFile.isEmpty())
        MessaggioDlg(QStringLiteral("L'esito è stato eliminato, ma non è stato possibile cancellare i file:\n")
                         + erroreFile,
                     mtWarning, mbOK, 0);
    ApriEsiti();
}

void TfrmRichiesteAccertamenti::closeEvent(QCloseEvent *evento)
{
    // The diary's outcome rows follow the outcomes as this window leaves them.
    AggiornaDiarioClinico(RecordDiarioEsiti(m_righe), QStringLiteral("IDEsitoGen"), QStringLiteral("DataEsito"), false,
                          ceEsito);
    QWidget::closeEvent(evento);
}
