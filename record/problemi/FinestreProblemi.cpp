/*
 * Supplies the problem windows with the patient's name, the patient database connection, grids and
 * buttons. The two global objects are read at each call, and a null one gives an empty string or a
 * default QSqlDatabase. A grid leaves creaGriglia without a model: the caller sets one and then
 * calls adattaColonneAlleRighe, which needs it to follow its resets.
 */
#include "record/problemi/FinestreProblemi.h"
#include "core/archivi/DatiStile.h"
#include "core/finestre/Larghezze.h"
#include "core/pazienti/InfoPaziente.h"
#include "platform/Aiuto.h"
#include "record/problemi/ProblemiPaziente.h"
#include "core/finestre/ElencoVuoto.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

namespace FinestreProblemi {

QString nominativoCorrente()
{
    return gInfoPaziente ? gInfoPaziente->Nominativo : QString();
}

QSqlDatabase archivioPazienti()
{
    return frmDatiStile ? frmDatiStile->cnCartellaClinica() : QSqlDatabase();
}

QTableView *creaGriglia(QWidget *genitore, const char *nome)
{
    auto *g = new QTableView(genitore);
    g->setObjectName(QString::fromLatin1(nome));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    MostraTestoElencoVuoto(g);
    return g;
}

namespace {
void adattaColonne(QTableView *griglia)
{
    // The problem (code and description) stretches and shows the start of a
    // long description; date and state take what they show.
    ColonnaAdattata problema;
    problema.colonna = TModelloProblemi::ColProblema;
    problema.elastica = true;
    problema.caratteriMassimi = 40;
    AdattaColonne(griglia, {problema});
}
} // namespace

void adattaColonneAlleRighe(QTableView *griglia)
{
    adattaColonne(griglia);
    // The grid is the context object, so the connection ends with it. It follows the model set at
    // this moment; one set later would need another call.
    QObject::connect(griglia->model(), &QAbstractItemModel::modelReset, griglia, [griglia] { adattaColonne(griglia); });
}

QPushButton *pulsante(const QString &testo, const char *nome, QWidget *genitore)
{
    auto *b = new QPushButton(testo, genitore);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

} // namespace FinestreProblemi
