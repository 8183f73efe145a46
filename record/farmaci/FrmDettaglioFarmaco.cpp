/*
 * Shows the details of one drug in a read-only tabbed dialog. The constructor builds every page
 * empty; the first show event then runs the loading methods, each of which queries the drug
 * archive for the product in CodiceProdotto, so that code has to be set before the window is
 * shown. Most values land in labels found through m_valori by page and caption. The main record is
 * read first because it leaves the active ingredient and the pharmaceutical form to the later
 * loaders. The regional, interaction, doping and monograph pages are hidden when they have nothing
 * to show, and the regional page is decoded only when it is first opened.
 */
#include "record/farmaci/FrmDettaglioFarmaco.h"
#include "record/farmaci/DescrizioneFarmaco.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/farmaci/ArchivioFarmaci.h"
#include "core/routine/Common.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/Aiuto.h"
#include "core/finestre/ElencoVuoto.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// The table comes back without rows and without a parent; the layout it is added to takes
// ownership. The number of captions fixes the number of columns, so the rows given to scriviRiga
// must list their texts in the same order.
QTableWidget *nuovaTabella(const QStringList &colonne, const QString &nome)
{
    auto *t = new QTableWidget(0, int(colonne.size()));
    MostraTestoElencoVuoto(t);
    t->setObjectName(nome);
    t->setHorizontalHeaderLabels(colonne);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Grows the table just enough to hold row n and never shrinks it, so callers can count up from 0
// without sizing it first. setItem hands each new item to the table, which deletes the one it
// replaces.
void scriviRiga(QTableWidget *t, int n, const QStringList &testi)
{
    if (t->rowCount() < n + 1)
        t->setRowCount(n + 1);
    for (int c = 0; c < testi.size(); ++c)
        t->setItem(n, c, new QTableWidgetItem(testi[c]));
}

// A quantity as Jet's "&" wrote it: no trailing zeros.
QString testoNumeroDecimale(const QVariant &v)
{
    // Twelve significant digits in the shorter notation: 2.50 gives "2,5" and 1000 gives "1000". A
    // null value would read as "0", which is why the composition grid tests for more than zero
    // before calling this.
    return QString::number(v.toDouble(), 'g', 12).replace(QLatin1Char('.'), QLatin1Char(','));
}
} // namespace

// Without frmDatiStile the connection is an invalid one: the queries fail and the pages stay
// empty. Nothing is read here, which leaves the caller room to set CodiceProdotto between
// construction and the first show.
TfrmDettaglioFarmaco::TfrmDettaglioFarmaco(QWidget *parent)
    : QDialog(parent)
    , m_db(frmDatiStile ? frmDatiStile->cnFarmaci() : QSqlDatabase())
{
    setObjectName(QStringLiteral("frmDettaglioFarmaco"));
    setWindowTitle(QStringLiteral("Dettaglio Farmaco"));
    // Only the system menu: neither minimised nor maximised.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    creaControlli();
    CollegaAiuto(this, kContestoAiuto);
}

TfrmDettaglioFarmaco::~TfrmDettaglioFarmaco() = default;

// Returns null when the page or the caption is not registered, so a caller that uses the label
// directly must be sure that creaControlli made it.
QLabel *TfrmDettaglioFarmaco::Valore(QWidget *pagina, const QString &didascalia) const
{
    return m_valori.value(pagina).value(didascalia);
}

bool TfrmDettaglioFarmaco::PaginaVisibile(QWidget *pagina) const
{
    return PageControl->isTabVisible(PageControl->indexOf(pagina));
}

// The caption is both the text shown beside the value and the lookup key. It must match the one in
// creaControlli letter for letter, accents included: an unknown caption is skipped silently and
// its label stays blank.
void TfrmDettaglioFarmaco::imposta(QWidget *pagina, const QString &didascalia, const QString &testo)
{
    if (QLabel *l = Valore(pagina, didascalia))
        l->setText(testo);
}

void TfrmDettaglioFarmaco::creaControlli()
{
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);

    // Makes one selectable, wrapping label per caption and records it under its page. Keying by
    // page first lets "Classe", "Prezzo" or "Nota AIFA" appear on more than one page without
    // clashing.
    const auto modulo = [this](QWidget *pagina, QFormLayout *form, const QStringList &didascalie) {
        for (const QString &d : didascalie) {
            auto *valore = new QLabel;
            valore->setTextInteractionFlags(Qt::TextSelectableByMouse);
            valore->setWordWrap(true);
            m_valori[pagina].insert(d, valore);
            form->addRow(d, valore);
        }
    };

    tsPrincipale = new QWidget;
    tsPrincipale->setObjectName(QStringLiteral("tsPrincipale"));
    {
        auto *v = new QVBoxLayout(tsPrincipale);
        auto *form = new QFormLayout;
        modulo(tsPrincipale, form,
               {QStringLiteral("Nome"), QStringLiteral("Codice AIC"), QStringLiteral("Principio Attivo"),
                QStringLiteral("Classe"), QStringLiteral("Prezzo"), QStringLiteral("Prezzo max di rimborso"),
                QStringLiteral("Regime SSN"), QStringLiteral("Prescrivibilità"), QStringLiteral("Obbligatorietà"),
                QStringLiteral("Ricetta"), QStringLiteral("Nota AIFA"), QStringLiteral("Tipo prodotto"),
                QStringLiteral("Forma farmaceutica")});
        v->addLayout(form);
        auto *gruppo = new QGroupBox(QStringLiteral("Classe ATC / GMP"));
        auto *g = new QVBoxLayout(gruppo);
        lbClasseATC = new QListWidget;
        lbClasseATC->setObjectName(QStringLiteral("lbClasseATC"));
        g->addWidget(lbClasseATC);
        v->addWidget(gruppo, 1);
    }
    PageControl->addTab(tsPrincipale, QStringLiteral("Caratterstiche Principali"));

    tsAltriDati = new QWidget;
    tsAltriDati->setObjectName(QStringLiteral("tsAltriDati"));
    {
        auto *v = new QVBoxLayout(tsAltriDati);
        auto *form = new QFormLayout;
        modulo(tsAltriDati, form,
               {QStringLiteral("Temperatura di conservazione"), QStringLiteral("Caratteristica"),
                QStringLiteral("In commercio"), QStringLiteral("Stupefacenti"), QStringLiteral("Particolare"),
                QStringLiteral("Data ritiro"), QStringLiteral("Motivo del ritiro"), QStringLiteral("Contenitore"),
                QStringLiteral("Ditta produttrice"), QStringLiteral("Prodotto sostituito da"),
                QStringLiteral("Sostituisce prodotto"), QStringLiteral("PAO")});
        // Another handle on a label that modulo has just made, not a second widget. It has to come
        // after that call, because before it Valore would return null.
        lbContenitore = Valore(tsAltriDati, QStringLiteral("Contenitore"));
        lbContenitore->setObjectName(QStringLiteral("lbContenitore"));
        v->addLayout(form);
        auto *nota = new QGroupBox(QStringLiteral("Nota generica"));
        auto *n = new QVBoxLayout(nota);
        memoNota = new QPlainTextEdit;
        memoNota->setObjectName(QStringLiteral("memoNota"));
        memoNota->setReadOnly(true);
        n->addWidget(memoNota);
        v->addWidget(nota, 1);
        auto *ddd = new QGroupBox(QStringLiteral("Dedined daily dose"));
        auto *d = new QVBoxLayout(ddd);
        GridDDD = nuovaTabella({QStringLiteral("U.M."), QStringLiteral("Dose"), QStringLiteral("Via di somministrazione"),
                                QStringLiteral("Note")},
                               QStringLiteral("GridDDD"));
        d->addWidget(GridDDD);
        v->addWidget(ddd, 1);
    }
    PageControl->addTab(tsAltriDati, QStringLiteral("Altri Dati"));

    tsRegionali = new QWidget;
    tsRegionali->setObjectName(QStringLiteral("tsRegionali"));
    {
        auto *h = new QHBoxLayout(tsRegionali);
        LBRegioni = new QListWidget;
        MostraTestoElencoVuoto(LBRegioni);
        LBRegioni->setObjectName(QStringLiteral("LBRegioni"));
        h->addWidget(LBRegioni, 1);
        auto *form = new QFormLayout;
        modulo(tsRegionali, form,
               {QStringLiteral("Entrata in Vigore"), QStringLiteral("Regime SSN"), QStringLiteral("Classe"),
                QStringLiteral("Prescrivibilità"), QStringLiteral("Ricetta"), QStringLiteral("Nota AIFA"),
                QStringLiteral("Prezzo"), QStringLiteral("Particolarità")});
        h->addLayout(form, 2);
    }
    PageControl->addTab(tsRegionali, QStringLiteral("Dati regionali"));

    tsInterazioni = new QWidget;
    tsInterazioni->setObjectName(QStringLiteral("tsInterazioni"));
    {
        auto *h = new QHBoxLayout(tsInterazioni);
        auto *sinistra = new QVBoxLayout;
        sinistra->addWidget(new QLabel(QStringLiteral("Principio Attivo")));
        LBInterazioni = new QListWidget;
        MostraTestoElencoVuoto(LBInterazioni);
        LBInterazioni->setObjectName(QStringLiteral("LBInterazioni"));
        sinistra->addWidget(LBInterazioni, 1);
        h->addLayout(sinistra, 1);
        auto *destra = new QVBoxLayout;
        destra->addWidget(new QLabel(QStringLiteral("Descrizione")));
        memoInterazione = new QPlainTextEdit;
        memoInterazione->setObjectName(QStringLiteral("memoInterazione"));
        memoInterazione->setReadOnly(true);
        destra->addWidget(memoInterazione, 1);
        h->addLayout(destra, 2);
    }
    PageControl->addTab(tsInterazioni, QStringLiteral("Interazioni"));

    tsMonografia = new QWidget;
    tsMonografia->setObjectName(QStringLiteral("tsMonografia"));
    {
        auto *v = new QVBoxLayout(tsMonografia);
        reMonografia = new QTextEdit;
        reMonografia->setObjectName(QStringLiteral("reMonografia"));
        reMonografia->setReadOnly(true);
        v->addWidget(reMonografia, 2);
        v->addWidget(new QLabel(QStringLiteral("Composizione")));
        GridComposizione = nuovaTabella({QStringLiteral("Principio Attivo"), QStringLiteral("Capacità"),
                                         QStringLiteral("Grammatura"), QStringLiteral("Perc."),
                                         QStringLiteral("Forma Farmaceutica")},
                                        QStringLiteral("GridComposizione"));
        v->addWidget(GridComposizione, 1);
    }
    PageControl->addTab(tsMonografia, QStringLiteral("Monografia"));

    tsDoping = new QWidget;
    tsDoping->setObjectName(QStringLiteral("tsDoping"));
    {
        auto *v = new QVBoxLayout(tsDoping);
        auto *form = new QFormLayout;
        cbProvvedimento = new QComboBox;
        cbProvvedimento->setObjectName(QStringLiteral("cbProvvedimento"));
        form->addRow(QStringLiteral("Provvedimento"), cbProvvedimento);
        modulo(tsDoping, form, {QStringLiteral("Fonte"), QStringLiteral("Rif.")});
        v->addLayout(form);
        for (int i = 1; i <= 3; ++i) {
            auto *gruppo = new QGroupBox(QStringLiteral("Classe Doping %1").arg(i));
            auto *g = new QFormLayout(gruppo);
            // Each label is registered twice: under its group box with the plain caption the user
            // sees, and under the page with a numbered one, such as "Classe 2". The numbered key
            // is the one provvedimentoScelto writes through, since the plain caption repeats in
            // all three groups.
            for (const char *d : {"Classe", "Nota"}) {
                auto *valore = new QLabel;
                valore->setWordWrap(true);
                m_valori[gruppo].insert(QLatin1String(d), valore);
                m_valori[tsDoping].insert(QStringLiteral("%1 %2").arg(QLatin1String(d)).arg(i), valore);
                g->addRow(QLatin1String(d), valore);
            }
            v->addWidget(gruppo);
        }
        v->addStretch(1);
    }
    PageControl->addTab(tsDoping, QStringLiteral("Doping"));
    resize(720, 560);

    // Both signals are needed: currentRowChanged follows the keyboard, while itemClicked also
    // answers a click on the row that is already current. A click on another row runs the slot
    // twice, which merely writes the same labels again.
    connect(LBRegioni, &QListWidget::itemClicked, this, [this] { regioneCliccata(); });
    connect(LBRegioni, &QListWidget::currentRowChanged, this, [this] { regioneCliccata(); });
    // Connected after all the tabs were added, so building the pages does not trigger it. The flag
    // lets the preselection of the region run on the first visit only; later visits keep the row
    // the user chose.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        if (PageControl->currentWidget() == tsRegionali && !m_regionaliAperti)
            entraRegionali();
    });
    // The description travels with the list item in its user role, so no query is needed on
    // selection. The item is null when nothing is current, and the text is then cleared.
    connect(LBInterazioni, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *voce) {
        memoInterazione->setPlainText(voce ? voce->data(Qt::UserRole).toString() : QString());
    });
    connect(cbProvvedimento, &QComboBox::currentIndexChanged, this, &TfrmDettaglioFarmaco::provvedimentoScelto);
}

// A window can be shown again after being hidden. The loaders append to their lists and never
// clear them, so a second run would double the ATC path, the interactions and the doping entries;
// m_mostrato prevents that.
void TfrmDettaglioFarmaco::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (m_mostrato)
        return;
    m_mostrato = true;
    CursoreAttesa attesa;
    carica();
    CentraFinestra(this);
}

// caricaScheda must stay ahead of caricaInterazioni, which reads m_principio, and of
// caricaMonografia, which reads m_forma. The main page is made current before the loaders start
// hiding tabs.
void TfrmDettaglioFarmaco::carica()
{
    PageControl->setCurrentWidget(tsPrincipale);
    caricaScheda();
    caricaRegioni();
    caricaInterazioni();
    caricaDoping();
    caricaMonografia();
    caricaPAO();
}

void TfrmDettaglioFarmaco::caricaScheda()
{
    QSqlQuery q(m_db);
    // All the joins are outer ones, so a drug without a known ingredient, manufacturer or
    // replacement still yields its row. Farmaci is joined to itself twice: Farmaci_1 gives the
    // name of the product that replaced this one, Farmaci_2 the name of the one it replaces.
    q.prepare(QStringLiteral(
        "SELECT Farmaci.CodiceProdotto, Farmaci.Descrizione, Farmaci.ATCGMP, Farmaci.PrincipioAttivo, "
        "\"Principi Attivi\".Descrizione AS PA, Farmaci.Classe, Farmaci.RegimeSSN, Farmaci.Prescrivibilita, "
        "Farmaci.ObbligatorietaProdotto, Farmaci.TipoRicetta, Farmaci.NotePrescrizione, Farmaci.TipoProdotto, "
        "Farmaci.Forma, Farmaci.Prezzo, Farmaci.PrezzodiRimborsoMax, Farmaci.TemperaturaConservazione, "
        "Farmaci.CaratteristicaProdotto, Farmaci.InCommercio, Farmaci.TabellaStupefacenti, Farmaci.Particolare, "
        "Farmaci.DataRitiroProdotto, Farmaci.MotivoRitiroProdotto, Farmaci.Contenitore, "
        "\"Ditte Produttrici\".RagioneSociale, Farmaci_1.Descrizione AS SostituitoDa, Farmaci_2.Descrizione AS Sostituisce "
        "FROM Farmaci LEFT JOIN \"Principi Attivi\" ON Farmaci.PrincipioAttivo = \"Principi Attivi\".Codice "
        "LEFT JOIN \"Ditte Produttrici\" ON Farmaci.DittaProduttrice = \"Ditte Produttrici\".CodiceDitta "
        "LEFT JOIN Farmaci AS Farmaci_1 ON Farmaci.ProdottoSostituitoDa = Farmaci_1.CodiceProdotto "
        "LEFT JOIN Farmaci AS Farmaci_2 ON Farmaci.SostituisceProdotto = Farmaci_2.CodiceProdotto "
        "WHERE Farmaci.CodiceProdotto = ?"));
    q.addBindValue(CodiceProdotto);
    // With no row for the product the method ends here, so the general note and the daily doses
    // are not read either.
    if (!q.exec() || !q.next())
        return;
    const QSqlRecord r = q.record();
    // Four ways to read a field of the record: the raw value, its text (empty for NULL), the text
    // looked up for its code in the table of the given number, and a price. A NULL price stays
    // blank instead of appearing as a price of zero. Fields are found by name, so the names must
    // match the columns or aliases of the SELECT.
    const auto v = [&](const char *campo) { return r.value(QLatin1String(campo)); };
    const auto t = [&](const char *campo) { return r.value(QLatin1String(campo)).toString(); };
    const auto info = [&](const char *campo, int tipo) { return InfoFarmacoTabella(m_db, t(campo), tipo); };
    const auto euro = [&](const char *campo) { return v(campo).isNull() ? QString() : TestoEuro(v(campo).toLongLong()); };
    // A NULL ingredient becomes 0, the value for which caricaInterazioni does not run its query.
    m_principio = v("PrincipioAttivo").toInt();
    m_forma = info("Forma", 7);

    // The whole name: cutting it at 20 characters could hide the strength.
    imposta(tsPrincipale, QStringLiteral("Nome"), FormattaDescrizioneFarmaco(t("Descrizione")));
    imposta(tsPrincipale, QStringLiteral("Codice AIC"), CodiceProdottoNove(v("CodiceProdotto").toLongLong()));
    imposta(tsPrincipale, QStringLiteral("Principio Attivo"), t("PA"));
    imposta(tsPrincipale, QStringLiteral("Classe"), t("Classe"));
    imposta(tsPrincipale, QStringLiteral("Prezzo"), euro("Prezzo"));
    imposta(tsPrincipale, QStringLiteral("Prezzo max di rimborso"), euro("PrezzodiRimborsoMax"));
    imposta(tsPrincipale, QStringLiteral("Regime SSN"), info("RegimeSSN", 0));
    imposta(tsPrincipale, QStringLiteral("Prescrivibilità"), info("Prescrivibilita", 1));
    imposta(tsPrincipale, QStringLiteral("Obbligatorietà"), info("ObbligatorietaProdotto", 6));
    imposta(tsPrincipale, QStringLiteral("Ricetta"), info("TipoRicetta", 2));
    imposta(tsPrincipale, QStringLiteral("Nota AIFA"), info("NotePrescrizione", 3));
    imposta(tsPrincipale, QStringLiteral("Tipo prodotto"), info("TipoProdotto", 4));
    imposta(tsPrincipale, QStringLiteral("Forma farmaceutica"), m_forma);

    // Trimmed once and used twice, for the class path here and for the daily doses below. In the
    // loop the two lists and the list box grow together, so one index finds the code, the
    // description and the visible row.
    const QString atc = t("ATCGMP").trimmed();
    if (!atc.isEmpty())
        for (const VoceATC &voce : PercorsoATC(m_db, atc)) {
            mClasseATC << voce.codice;
            mDescrizioneATC << voce.descrizione;
            lbClasseATC->addItem(voce.codice + QStringLiteral(" - ") + voce.descrizione);
        }

    imposta(tsAltriDati, QStringLiteral("Temperatura di conservazione"), info("TemperaturaConservazione", 10));
    imposta(tsAltriDati, QStringLiteral("Caratteristica"), info("CaratteristicaProdotto", 5));
    // Only the three codes S, N and H have a wording; any other value, NULL included, leaves the
    // label blank.
    const QString commercio = t("InCommercio");
    imposta(tsAltriDati, QStringLiteral("In commercio"),
            commercio == QLatin1String("S")   ? QStringLiteral("SI")
            : commercio == QLatin1String("N") ? QStringLiteral("NO")
            : commercio == QLatin1String("H") ? QStringLiteral("Ospedaliero")
                                              : QString());
    imposta(tsAltriDati, QStringLiteral("Stupefacenti"), info("TabellaStupefacenti", 9));
    imposta(tsAltriDati, QStringLiteral("Particolare"), info("Particolare", 11));
    const QDate ritiro = LeggiDataSql(v("DataRitiroProdotto"));
    imposta(tsAltriDati, QStringLiteral("Data ritiro"), ritiro.isValid() ? ritiro.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    imposta(tsAltriDati, QStringLiteral("Motivo del ritiro"), info("MotivoRitiroProdotto", 12));
    imposta(tsAltriDati, QStringLiteral("Contenitore"), info("Contenitore", 5));
    imposta(tsAltriDati, QStringLiteral("Ditta produttrice"), t("RagioneSociale"));
    imposta(tsAltriDati, QStringLiteral("Prodotto sostituito da"), FormattaDescrizioneFarmaco(t("SostituitoDa")));
    imposta(tsAltriDati, QStringLiteral("Sostituisce prodotto"), FormattaDescrizioneFarmaco(t("Sostituisce")));

    // General note: the lines in order, joined as they are.
    QSqlQuery nota(m_db);
    nota.prepare(QStringLiteral("SELECT Testo FROM \"Note Generiche\" WHERE TipoArchivio = 'BD' AND CodiceElemento = ? "
                                "ORDER BY NumeroRiga"));
    // The element key is matched exactly: the product code followed by four blanks. The regional
    // notes keep the region number in those same four places, as caricaRegioni shows, so the
    // blanks must be kept for the key to match.
    nota.addBindValue(CodiceProdottoNove(CodiceProdotto) + QStringLiteral("    "));
    QString testo;
    if (nota.exec())
        while (nota.next())
            testo += nota.value(0).toString();
    memoNota->setPlainText(testo);

    // Defined daily doses of the product's ATC code.
    QSqlQuery ddd(m_db);
    ddd.prepare(QStringLiteral("SELECT CodiceElemento, NumeroRiga, Testo FROM \"Note Generiche\" "
                               "WHERE TipoArchivio = 'DD' AND CodiceElemento >= ? AND CodiceElemento < ? "
                               "ORDER BY CodiceElemento, NumeroRiga"));
    // The code is cut or padded to exactly seven characters before it becomes a prefix. A
    // five-character "N02BE" turns into "N02BE" plus two blanks, so it does not also pick up the
    // doses of "N02BE01". The query takes the lower bound in and leaves the upper one out.
    const IntervalloTesto prefisso = IntervalloPrefisso(atc.left(7).leftJustified(7, QLatin1Char(' ')));
    ddd.addBindValue(prefisso.da);
    ddd.addBindValue(prefisso.a);
    QList<RigaNota> righe;
    // The test on atc matters because an empty code would have been padded to seven blanks and
    // searched as a real prefix. The rows are collected in query order and passed on together,
    // since a dose is worked out from the whole list.
    if (!atc.isEmpty() && ddd.exec())
        while (ddd.next())
            righe.append({ddd.value(0).toString(), ddd.value(1).toInt(), ddd.value(2).toString()});
    const QList<DoseGiornaliera> dosi = DosiGiornaliere(righe);
    // An empty route of administration stays blank and is not looked up in the tables.
    for (int n = 0; n < dosi.size(); ++n)
        scriviRiga(GridDDD, n,
             {InfoFarmacoTabella(m_db, dosi[n].unita, 14), dosi[n].dose,
              dosi[n].via.isEmpty() ? QString() : InfoFarmacoTabella(m_db, dosi[n].via, 13), dosi[n].note});
}

// Collects the product's regional notes in two maps: region name to region number, and region
// number to the undecoded record. regioneCliccata follows them in that order when a name is
// picked; nothing is decoded here.
void TfrmDettaglioFarmaco::caricaRegioni()
{
    m_regionaliAperti = false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT CodiceElemento, Testo FROM \"Note Generiche\" WHERE TipoArchivio = 'DR' "
                             "AND NumeroRiga = 1 AND CodiceElemento >= ? AND CodiceElemento < ?"));
    const IntervalloTesto prefisso = IntervalloPrefisso(CodiceProdottoNove(CodiceProdotto));
    q.addBindValue(prefisso.da);
    q.addBindValue(prefisso.a);
    QSqlQuery nome(m_db);
    nome.prepare(QStringLiteral("SELECT Regione FROM Regioni WHERE IDRegione = ?"));
    QStringList nomi;
    if (q.exec())
        while (q.next()) {
            // Despite its name this local holds the region number, taken from characters 9 to 12
            // of the element key, right after the product code: "12" padded with blanks gives 12.
            // It also hides the function of the same name inside this loop.
            const int testoNumeroDecimale = q.value(0).toString().mid(9, 4).trimmed().toInt();
            nome.bindValue(0, testoNumeroDecimale);
            // A region missing from the Regioni table is listed under its number, so its record
            // can still be reached. The prepared query is reused, with a new value bound on each
            // turn.
            const QString regione = nome.exec() && nome.next() ? nome.value(0).toString() : QString::number(testoNumeroDecimale);
            m_regioni.insert(regione, QString::number(testoNumeroDecimale));
            m_testiRegionali.insert(QString::number(testoNumeroDecimale), q.value(1).toString());
            nomi << regione;
        }
    nomi.sort(Qt::CaseInsensitive);
    {
        const QSignalBlocker blocco(LBRegioni);
        LBRegioni->addItems(nomi);
    }
    PageControl->setTabVisible(PageControl->indexOf(tsRegionali), !nomi.isEmpty());
}

void TfrmDettaglioFarmaco::entraRegionali()
{
    // Set before anything else because regioneCliccata returns at once while the flag is false,
    // and the call at the end of this method would then show nothing.
    m_regionaliAperti = true;
    // The physician's region under contract comes first.
    int regione = 0;
    if (frmDatiStile) {
        QSqlQuery q(frmDatiStile->cnCartellaClinica());
        q.prepare(QStringLiteral("SELECT IDRegioneConvenzionato FROM Medici WHERE IDMedico = ?"));
        q.addBindValue(IDMedicoCorrente);
        if (q.exec() && q.next())
            regione = q.value(0).toInt();
    }
    // Zero covers a missing physician row, a NULL region and the lack of a clinical archive; no
    // region is preselected then, and regioneCliccata falls back on the current or first row.
    if (regione > 0) {
        QSqlQuery nome(m_db);
        nome.prepare(QStringLiteral("SELECT Regione FROM Regioni WHERE IDRegione = ?"));
        nome.addBindValue(regione);
        if (nome.exec() && nome.next()) {
            // MatchFixedString compares the whole name without regard to case. The physician's
            // region may have no note for this product; the search then finds nothing and the
            // selection is left as it is.
            const auto trovate = LBRegioni->findItems(nome.value(0).toString(), Qt::MatchFixedString);
            if (!trovate.isEmpty()) {
                // Selecting the row would fire currentRowChanged and decode the record once here
                // and again through the call below, so the signal is held back.
                const QSignalBlocker blocco(LBRegioni);
                LBRegioni->setCurrentItem(trovate.first());
            }
        }
    }
    regioneCliccata();
}

void TfrmDettaglioFarmaco::regioneCliccata()
{
    if (!m_regionaliAperti || LBRegioni->count() == 0)
        return;
    // With no current row the first one is taken. Blocking the signal keeps setCurrentRow from
    // calling this method again from within itself.
    if (LBRegioni->currentRow() < 0) {
        const QSignalBlocker blocco(LBRegioni);
        LBRegioni->setCurrentRow(0);
    }
    // The list shows names, so the name leads to the region number and the number to the record.
    // As in caricaRegioni, the local holds a region number, not a quantity.
    const QString testoNumeroDecimale = m_regioni.value(LBRegioni->currentItem()->text());
    const RecordRegionale r = DecodificaRegionale(m_testiRegionali.value(testoNumeroDecimale));
    imposta(tsRegionali, QStringLiteral("Entrata in Vigore"), r.entrataInVigore);
    // Codes that are empty in the regional record give a blank label without a lookup. The table
    // numbers are those caricaScheda uses for the same captions (0, 1, 2, 3 and 11), so a change
    // to one place must be made in both.
    imposta(tsRegionali, QStringLiteral("Regime SSN"), r.regime.isEmpty() ? QString() : InfoFarmacoTabella(m_db, r.regime, 0));
    imposta(tsRegionali, QStringLiteral("Classe"), r.classe);
    imposta(tsRegionali, QStringLiteral("Prescrivibilità"),
            r.prescrivibilita.isEmpty() ? QString() : InfoFarmacoTabella(m_db, r.prescrivibilita, 1));
    imposta(tsRegionali, QStringLiteral("Ricetta"), r.ricetta.isEmpty() ? QString() : InfoFarmacoTabella(m_db, r.ricetta, 2));
    imposta(tsRegionali, QStringLiteral("Nota AIFA"), r.nota.isEmpty() ? QString() : InfoFarmacoTabella(m_db, r.nota, 3));
    imposta(tsRegionali, QStringLiteral("Prezzo"), r.prezzo);
    imposta(tsRegionali, QStringLiteral("Particolarità"),
            r.particolare.isEmpty() ? QString() : InfoFarmacoTabella(m_db, r.particolare, 11));
}

void TfrmDettaglioFarmaco::caricaInterazioni()
{
    QSqlQuery q(m_db);
    // A pair of ingredients may hold this drug's ingredient in either column, so each half of the
    // union looks in one column and names the partner from the other. For a stored pair 5 and 8, a
    // drug with 5 finds 8 in the second half, and a drug with 8 finds 5 in the first. The order
    // applies to the joined result, by partner name.
    q.prepare(QStringLiteral(
        "SELECT \"Principi Attivi\".Descrizione, Interazioni.Descrizione FROM Interazioni "
        "JOIN \"Principi Attivi\" ON Interazioni.CodicePrincipio1 = \"Principi Attivi\".Codice "
        "WHERE Interazioni.CodicePrincipio2 = :p "
        "UNION ALL "
        "SELECT \"Principi Attivi\".Descrizione, Interazioni.Descrizione FROM Interazioni "
        "JOIN \"Principi Attivi\" ON Interazioni.CodicePrincipio2 = \"Principi Attivi\".Codice "
        "WHERE Interazioni.CodicePrincipio1 = :p "
        "ORDER BY 1 COLLATE ITALIANO"));
    q.bindValue(QStringLiteral(":p"), m_principio);
    if (m_principio != 0 && q.exec())
        while (q.next()) {
            auto *voce = new QListWidgetItem(q.value(0).toString());
            voce->setData(Qt::UserRole, q.value(1).toString());
            LBInterazioni->addItem(voce);
        }
    PageControl->setTabVisible(PageControl->indexOf(tsInterazioni), LBInterazioni->count() > 0);
}

// Keeps the raw records in m_doping in the same order as the entries of the combo box, so the
// index of the chosen entry is also the index of its record. Anything that sorts or filters one
// must do the same to the other.
void TfrmDettaglioFarmaco::caricaDoping()
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT Testo FROM \"Note Generiche\" WHERE TipoArchivio = 'DP' "
                             "AND CodiceElemento >= ? AND CodiceElemento < ? ORDER BY NumeroRiga"));
    const IntervalloTesto prefisso = IntervalloPrefisso(CodiceProdottoNove(CodiceProdotto));
    q.addBindValue(prefisso.da);
    q.addBindValue(prefisso.a);
    {
        // Adding the first entry to an empty combo box makes it current; without the blocker
        // provvedimentoScelto would run in the middle of the filling.
        const QSignalBlocker blocco(cbProvvedimento);
        if (q.exec())
            while (q.next()) {
                m_doping << q.value(0).toString();
                cbProvvedimento->addItem(VoceProvvedimento(DecodificaDoping(m_doping.last())));
            }
    }
    PageControl->setTabVisible(PageControl->indexOf(tsDoping), !m_doping.isEmpty());
    if (!m_doping.isEmpty()) {
        cbProvvedimento->setCurrentIndex(0);
        // Called directly because index 0 is already current after the filling: setting it again
        // emits no signal, and the labels would stay empty.
        provvedimentoScelto(0);
    }
}

void TfrmDettaglioFarmaco::provvedimentoScelto(int indice)
{
    // The combo box reports -1 when it has no current entry, so the index is checked before it
    // reaches the list.
    if (indice < 0 || indice >= m_doping.size())
        return;
    const RecordDoping r = DecodificaDoping(m_doping[indice]);
    imposta(tsDoping, QStringLiteral("Fonte"),
            InfoFarmacoTabella(m_db, r.fonte, 16) + QStringLiteral(" n. ") + r.numeroFonte + QStringLiteral(" del ")
                + r.annoFonte);
    imposta(tsDoping, QStringLiteral("Rif."), r.riferimento);
    // The record counts its classes and notes from 0, the captions from 1: classi[0] goes to
    // "Classe 1", note[2] to "Nota 3".
    for (int i = 0; i < 3; ++i) {
        imposta(tsDoping, QStringLiteral("Classe %1").arg(i + 1), r.classi[i].isEmpty() ? QString() : InfoFarmacoTabella(m_db, r.classi[i], 17));
        imposta(tsDoping, QStringLiteral("Nota %1").arg(i + 1), r.note[i].isEmpty() ? QString() : InfoFarmacoTabella(m_db, r.note[i], 18));
    }
}

void TfrmDettaglioFarmaco::caricaMonografia()
{
    QSqlQuery q(m_db);
    // The order by section and then line is what the loop below relies on: it opens a section
    // whenever the code changes, so unsorted rows would repeat titles and mix up the text. A
    // section without a description keeps its text, under an empty title.
    q.prepare(QStringLiteral(
        "SELECT \"Monografie Sezioni\".Descrizione AS Sezione, \"Monografie Foglietti\".Testo, "
        "\"Monografie Foglietti\".CodiceSezione "
        "FROM \"Monografie Prodotti\" "
        "JOIN \"Monografie Foglietti\" ON \"Monografie Prodotti\".CodiceMonografia = \"Monografie Foglietti\".CodiceMonografia "
        "LEFT JOIN \"Monografie Sezioni\" ON \"Monografie Foglietti\".CodiceSezione = \"Monografie Sezioni\".CodiceSezione "
        "WHERE \"Monografie Prodotti\".CodiceProdotto = ? "
        "ORDER BY \"Monografie Prodotti\".CodiceProdotto, \"Monografie Foglietti\".CodiceSezione, "
        "\"Monografie Foglietti\".NumeroLinea"));
    q.addBindValue(CodiceProdotto);
    QTextCursor c(reMonografia->document());
    QTextCharFormat normale, grassetto;
    grassetto.setFontWeight(QFont::Bold);
    bool primo = true;
    // Starts a new paragraph before every piece except the first, so the document does not open
    // with a blank line.
    const auto aggiungi = [&](const QString &testo, const QTextCharFormat &formato) {
        if (!primo)
            c.insertBlock();
        primo = false;
        c.insertText(testo, formato);
    };
    QString raccolto;
    QVariant sezione;
    bool inizio = true;
    if (q.exec())
        while (q.next()) {
            // A change of section writes out the text gathered so far, then the new title in bold.
            // With rows of sections 1, 1, 2 the third row writes the body of 1 and the title of 2.
            // The flag inizio makes the first row open a section whatever its code is, even NULL.
            if (inizio || q.value(2) != sezione) {
                // The added newline leaves an empty paragraph between a body and the title that
                // follows it.
                if (!raccolto.isEmpty())
                    aggiungi(raccolto + QStringLiteral("\n"), normale);
                raccolto.clear();
                aggiungi(q.value(0).toString(), grassetto);
                sezione = q.value(2);
                inizio = false;
            }
            QString linea = q.value(1).toString();
            // Lines are joined with nothing in between, so a word split at the end of a line comes
            // together again once its hyphen is dropped: "medi-" and "cina" give "medicina".
            if (linea.endsWith(QLatin1Char('-')))
                linea.chop(1);
            raccolto += linea;
        }
    // The last section has no following row to trigger its writing, so it is written here, without
    // the blank paragraph after it.
    if (!raccolto.isEmpty())
        aggiungi(raccolto, normale);

    // Composition: quantities shown only when above zero.
    QSqlQuery comp(m_db);
    comp.prepare(QStringLiteral(
        "SELECT \"Principi Attivi\".Descrizione, UnitaCapacitaGrammatura.Unita, UnitaCapacitaGrammatura.QuantitaCapacita, "
        "UnitaCapacitaGrammatura.UMCapacita, UnitaCapacitaGrammatura.QuantitaGrammatura, "
        "UnitaCapacitaGrammatura.UMGrammatura, UnitaCapacitaGrammatura.Percentuale "
        "FROM UnitaCapacitaGrammatura JOIN \"Principi Attivi\" ON UnitaCapacitaGrammatura.PrincipioAttivo = \"Principi Attivi\".Codice "
        "WHERE UnitaCapacitaGrammatura.CodiceProdotto = ? ORDER BY UnitaCapacitaGrammatura.ID"));
    comp.addBindValue(CodiceProdotto);
    int n = 0;
    if (comp.exec())
        while (comp.next()) {
            // Takes the column positions of the value and its unit in the SELECT above: 2 and 3
            // for the capacity, 4 and 5 for the strength. Columns added or moved there shift these
            // numbers. A value of 2.5 with the unit "ml" reads "2,5 ml"; zero and NULL give an
            // empty cell.
            const auto quantita = [&](int valore, int unita) {
                return comp.value(valore).toDouble() > 0
                    ? testoNumeroDecimale(comp.value(valore)) + QLatin1Char(' ') + comp.value(unita).toString()
                    : QString();
            };
            const int unita = comp.value(1).toInt();
            // The last cell joins the number of units with m_forma, which caricaScheda has set, as
            // in 20 followed by the form's name. It is blank when the number is zero or NULL.
            scriviRiga(GridComposizione, n++,
                 {comp.value(0).toString(), quantita(2, 3), quantita(4, 5),
                  comp.value(6).toDouble() > 0 ? testoNumeroDecimale(comp.value(6)) : QString(),
                  unita > 0 ? QString::number(unita) + QLatin1Char(' ') + m_forma : QString()});
        }
    // The leaflet text alone decides whether the page is shown; the rows of the composition grid
    // play no part.
    PageControl->setTabVisible(PageControl->indexOf(tsMonografia), !reMonografia->document()->isEmpty());
}

// Reads the third row of the product's 'DA' note, found by prefix because the key may go on after
// the product code. Only its first two characters are the code to look up; without such a row the
// label keeps its initial empty text.
void TfrmDettaglioFarmaco::caricaPAO()
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT Testo FROM \"Note Generiche\" WHERE TipoArchivio = 'DA' AND NumeroRiga = 3 "
                             "AND CodiceElemento >= ? AND CodiceElemento < ?"));
    const IntervalloTesto prefisso = IntervalloPrefisso(CodiceProdottoNove(CodiceProdotto));
    q.addBindValue(prefisso.da);
    q.addBindValue(prefisso.a);
    if (q.exec() && q.next())
        imposta(tsAltriDati, QStringLiteral("PAO"), InfoFarmacoTabella(m_db, q.value(0).toString().left(2), 19));
}
