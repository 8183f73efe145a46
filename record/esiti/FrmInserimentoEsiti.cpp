/*
 * Edits one outcome: its dates, the value of a single exam or those of a composite one, its media
 * and its text report. The constructor reads the outcome into Esito, derives from it the layout in
 * Aspetto, builds the pages that layout asks for and fills them through ImpostaControlli.
 * ControlliValore and Esito.Valori run in parallel: entry i of one edits entry i of the other.
 * Media changes go into Esito at once, in memory, while dates and values stay in the controls
 * until ValidazioneGenerale copies them. Salva then writes the archive, the report and last
 * removes discarded files; Scarta removes the files acquired in the session.
 */
#include "record/esiti/FrmInserimentoEsiti.h"
#include "record/immagini/Annotazioni.h"
#include "core/archivi/DatiStile.h"
#include "core/configurazione/Cartelle.h"
#include "core/esiti/RefertoTestuale.h"
#include "platform/InputBox.h"
#include "record/esiti/AperturaMultimedia.h"
#include "record/esiti/EditorReferto.h"
#include "record/esiti/GrigliaMM.h"
#include "core/avvio/Globali.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "core/finestre/ElencoVuoto.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
constexpr int kAltezzaRiga = 20;

QPushButton *pulsante(const QString &testo, const char *nome, QWidget *genitore)
{
    auto *b = new QPushButton(testo, genitore);
    b->setObjectName(QLatin1String(nome));
    // Push buttons in a dialog are auto-default on their own, so Enter in a field would press one
    // of them.
    b->setAutoDefault(false);
    return b;
}

QLabel *cella(const QString &testo, int larghezza, QWidget *genitore)
{
    auto *l = new QLabel(testo, genitore);
    l->setFixedSize(larghezza, kAltezzaRiga);
    // A label does not paint its own background by default, and the white set below would not
    // show.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    l->setPalette(p);
    l->setFrameShape(QFrame::Box);
    return l;
}
} // namespace

TfrmInserimentoEsiti::TfrmInserimentoEsiti(const QSqlDatabase &db, int idEsitoGen, QWidget *parent)
    : TDialogoModifica(parent)
    , m_db(db)
    , m_controllo(std::make_unique<ControlloFuoriNorma>(db))
{
    setObjectName(QStringLiteral("frmInserimentoEsiti"));
    setWindowTitle(QStringLiteral("Inserimento esiti"));
    CollegaAiuto(this, kContestoAiuto);

    // A failed read and an outcome that is not there are kept apart: ErroreMostrato records that a
    // message was already given, EsitoLetto that there is something to edit. In both cases the
    // window is still built in full, with Conferma disabled at the end, so the members used below
    // must stay valid for an empty Esito.
    bool trovato = false;
    QString errore;
    if (!CaricaEsito(db, idEsitoGen, Esito, &trovato, &errore)) {
        MessaggioDlg(errore, mtError, mbOK, 0);
        ErroreMostrato = true;
    } else {
        EsitoLetto = trovato;
    }
    Aspetto = AspettoPerEsito(Esito, IsVarianteOccupazionale());

    MEDataEsito = CreaEditData(this);
    MEDataEsito->setObjectName(QStringLiteral("MEDataEsito"));
    MEDataEsito->setFixedWidth(100);
    MEDataEsecuzione = CreaEditData(this);
    MEDataEsecuzione->setObjectName(QStringLiteral("MEDataEsecuzione"));
    MEDataEsecuzione->setFixedWidth(100);
    lblDataEsecuzione = new QLabel(QStringLiteral("Data Esecuz."), this);
    DBEsitoNormale = new QCheckBox(QStringLiteral("Esito Normale"), this);
    DBEsitoNormale->setObjectName(QStringLiteral("DBEsitoNormale"));

    // The row of dates is built loose because its place depends on Aspetto: at the top of the
    // single or composite page, or below the report.
    auto *date = new QHBoxLayout;
    date->addWidget(new QLabel(QStringLiteral("Data Esito"), this));
    date->addWidget(MEDataEsito);
    date->addSpacing(10);
    date->addWidget(lblDataEsecuzione);
    date->addWidget(MEDataEsecuzione);
    date->addSpacing(50);
    date->addWidget(DBEsitoNormale);
    date->addStretch();

    pcEsitiNonTestuali = new QTabWidget(this);
    pcEsitiNonTestuali->setObjectName(QStringLiteral("pcEsitiNonTestuali"));
    // The three pages start without a parent. addTab takes ownership of those in use and the
    // others are deleted below, otherwise they would stay allocated.
    tsEsitoSingolo = new QWidget;
    tsSottoesami = new QWidget;
    tsMultimedia = new QWidget;
    creaPaginaMultimedia();

    RichViewReferto = new TEditorReferto(this);
    RichViewReferto->setMinimumHeight(Aspetto.AltezzaReferto);
    BarraReferto = new TBarraReferto(RichViewReferto, this);
    btConferma = pulsante(QStringLiteral("Conferma"), "btConferma", this);
    btAnnulla = pulsante(QStringLiteral("Annulla"), "btAnnulla", this);

    auto *layout = new QVBoxLayout(this);
    if (Aspetto.PaginaSingola) {
        creaPaginaSingola();
        auto *v = static_cast<QVBoxLayout *>(tsEsitoSingolo->layout());
        v->insertLayout(0, date);
        pcEsitiNonTestuali->addTab(tsEsitoSingolo, QStringLiteral("Esito Esame"));
    } else if (Aspetto.PaginaComposta) {
        creaRigheSottoesami();
        auto *v = static_cast<QVBoxLayout *>(tsSottoesami->layout());
        v->insertLayout(0, date);
        pcEsitiNonTestuali->addTab(tsSottoesami, QStringLiteral("Esito Esame Composto"));
    }
    if (Aspetto.PaginaMultimedia)
        pcEsitiNonTestuali->addTab(tsMultimedia, Aspetto.TitoloMultimedia);
    else
    {
        // Deleting the page also deletes the grid and the buttons on it, so the pointers to them
        // are cleared. A null DrawGridMM is how the other methods know that there is no media
        // page.
        delete tsMultimedia;
        tsMultimedia = nullptr;
        DrawGridMM = nullptr;
        btNuovoMM = btApriMM = btEliminaMM = btRinominaMM = nullptr;
    }
    if (!Aspetto.PaginaSingola) {
        delete tsEsitoSingolo;
        tsEsitoSingolo = nullptr;
    }
    if (!Aspetto.PaginaComposta) {
        delete tsSottoesami;
        tsSottoesami = nullptr;
    }
    // Without pages the tab widget would leave an empty frame above the report.
    pcEsitiNonTestuali->setVisible(pcEsitiNonTestuali->count() > 0);
    layout->addWidget(pcEsitiNonTestuali);
    layout->addWidget(BarraReferto);
    layout->addWidget(RichViewReferto, 1);
    if (Aspetto.DateSottoReferto)
        layout->addLayout(date);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);
    layout->addLayout(pulsanti);

    lblDataEsecuzione->setVisible(Aspetto.DataEsecuzione);
    MEDataEsecuzione->setVisible(Aspetto.DataEsecuzione);
    DBEsitoNormale->setVisible(Aspetto.DataEsecuzione);

    ImpostaControlli();
    // Without a media page the media are not read here, so an empty list would not mean an outcome
    // without media. The flag travels with Esito to SalvaEsito.
    Esito.ScriviMultimedia = DrawGridMM != nullptr;
    if (DrawGridMM && trovato) {
        if (!CaricaMultimedia(db, idEsitoGen, Esito.Multimedia, &errore))
            MessaggioDlg(errore, mtError, mbOK, 0);
        BuildMMList();
    }
    // Connected after ImpostaControlli on purpose: loading the report emits contentsChanged and
    // ticking the box emits toggled, so an untouched window would already count as modified.
    connect(RichViewReferto->document(), &QTextDocument::contentsChanged, this, [this] { Modificato = true; });

    // The outcome date fixes the patient's age and with it the reference range, so a change of
    // date colours all the values again.
    connect(MEDataEsito, &QLineEdit::textEdited, this, [this] {
        Modificato = true;
        AggiornaValoriFuoriNorma();
    });
    connect(MEDataEsecuzione, &QLineEdit::textEdited, this, [this] { Modificato = true; });
    connect(DBEsitoNormale, &QCheckBox::toggled, this, [this] { Modificato = true; });
    connect(btConferma, &QPushButton::clicked, this, &TfrmInserimentoEsiti::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmInserimentoEsiti::btAnnullaClick);
    MEDataEsito->installEventFilter(this);
    MEDataEsecuzione->installEventFilter(this);
    if (!trovato)
        btConferma->setEnabled(false);
}

TfrmInserimentoEsiti::~TfrmInserimentoEsiti() = default;

void TfrmInserimentoEsiti::creaPaginaMultimedia()
{
    auto *mm = new QHBoxLayout(tsMultimedia);
    DrawGridMM = new TGrigliaMM(tsMultimedia);
    DrawGridMM->setMinimumHeight(2 * 163 + 4);
    mm->addWidget(DrawGridMM);
    auto *comandi = new QVBoxLayout;
    btNuovoMM = pulsante(QStringLiteral("Nuovo"), "btNuovoMM", tsMultimedia);
    btApriMM = pulsante(QStringLiteral("Apri"), "btApriMM", tsMultimedia);
    btEliminaMM = pulsante(QStringLiteral("Elimina"), "btEliminaMM", tsMultimedia);
    btRinominaMM = pulsante(QStringLiteral("Rinomina"), "btRinominaMM", tsMultimedia);
    for (QPushButton *b : {btNuovoMM, btApriMM, btEliminaMM, btRinominaMM})
        comandi->addWidget(b);
    comandi->addStretch();
    mm->addLayout(comandi);
    connect(btNuovoMM, &QPushButton::clicked, this, &TfrmInserimentoEsiti::NuovoMM);
    connect(btApriMM, &QPushButton::clicked, this, &TfrmInserimentoEsiti::ApriMM);
    connect(btEliminaMM, &QPushButton::clicked, this, &TfrmInserimentoEsiti::EliminaMM);
    connect(btRinominaMM, &QPushButton::clicked, this, &TfrmInserimentoEsiti::RinominaMM);
    connect(DrawGridMM, &TGrigliaMM::elementoAttivato, this, &TfrmInserimentoEsiti::ApriMM);
}

void TfrmInserimentoEsiti::caricaReferto()
{
    QString errore;
    // Switching undo off empties its history and keeps the loading out of it; otherwise the first
    // undo could take the user back to a blank report.
    RichViewReferto->document()->setUndoRedoEnabled(false);
    if (CaricaRefertoTestuale(RichViewReferto->document(), int(Esito.IDEsitoGen), &errore) == LetturaReferto::Illeggibile) {
        // What cannot be read is not overwritten: the file stays as it is for whoever can mend it.
        RefertoIlleggibile = true;
        RichViewReferto->setReadOnly(true);
        BarraReferto->setEnabled(false);
        MessaggioDlg(errore, mtWarning, mbOK, 0);
    }
    RichViewReferto->document()->setUndoRedoEnabled(true);
    RichViewReferto->document()->setModified(false);
}

// Rebuilds thumbnails and grid from Esito.Multimedia, in the same order, so that the grid's
// current element can be used as an index in that list. Call it after each change to the list, or
// the buttons would act on the wrong element.
void TfrmInserimentoEsiti::BuildMMList()
{
    if (!DrawGridMM)
        return;
    Miniature = MiniatureElementiMM(Esito.Multimedia);
    DrawGridMM->Imposta(Esito.Multimedia, Miniature);
    DrawGridMM->viewport()->update();
}

// Zero or less means that no id could be reserved; the message is shown here, so callers only have
// to drop the element.
qint64 TfrmInserimentoEsiti::ProssimoIDEsitoMM()
{
    QString errore;
    const qint64 id = RiservaIDEsitoMM(m_db, &errore);
    if (id <= 0)
        MessaggioDlg(errore, mtError, mbOK, 0);
    return id;
}

void TfrmInserimentoEsiti::NuovoMM()
{
    QList<NuovoElementoMM> nuovi;
    // The id is drawn by a callback during the acquisition rather than passed in, since one
    // acquisition may bring several elements and each carries its own id.
    AcquisisciMM(this, [this] { return ProssimoIDEsitoMM(); }, nuovi);
    Modificato = true;
    for (const NuovoElementoMM &n : std::as_const(nuovi)) {
        if (n.IDEsitoMM <= 0) {
            // No id could be reserved (already said): the element cannot be kept.
            if (!n.File.isEmpty())
                QFile::remove(n.File);
            continue;
        }
        ElementoMM e;
        e.IDEsitoMM = n.IDEsitoMM;
        e.TipoMM = QString(n.TipoMM);
        e.Descrizione = n.Descrizione;
        // Nuovo separates what this session acquired from what the archive already holds:
        // EliminaMM and the renaming treat the two differently.
        e.Nuovo = true;
        Esito.Multimedia.append(e);
        if (!n.File.isEmpty()) {
            // Listed so that Scarta can delete it; Salva empties the list once the outcome has
            // been saved.
            m_fileAcquisiti.append(n.File);
            // An image brings its drawings, which go with it if it is discarded.
            if (n.TipoMM == QLatin1Char('I'))
                m_fileAcquisiti.append(FileAnnotazioni(n.File));
        }
    }
    BuildMMList();
    if (!nuovi.isEmpty()) {
        // Selects the last element, the grid having four to a row: with six elements k is 5, hence
        // row 1, column 1.
        const int k = int(Esito.Multimedia.size()) - 1;
        DrawGridMM->setCurrentCell(k / 4, k % 4);
    }
}

void TfrmInserimentoEsiti::ApriMM()
{
    const int k = DrawGridMM ? DrawGridMM->ElementoCorrente() : -1;
    if (k < 0)
        return;
    const ElementoMM e = Esito.Multimedia.at(k);
    if (e.TipoMM == QLatin1String("I")) {
        // An image is looked for on disk first; the name built from id and type serves only when
        // the search finds nothing.
        QString file = CercaImmagineEsito(int(e.IDEsitoMM));
        if (file.isEmpty())
            file = NomeFileElementoMM(int(e.IDEsitoMM), e.TipoMM);
        QString descrizione = e.Descrizione;
        const bool salvato = ModificaImmagineMM(this, file, &descrizione);
        if (salvato && descrizione != e.Descrizione) {
            ElementoMM &elemento = Esito.Multimedia[k];
            elemento.Descrizione = descrizione;
            // A new element is not marked as renamed: it is not in the archive yet, and Nuovo
            // already tells that all of it, description included, has to be written.
            elemento.Rinominato = !elemento.Nuovo;
        }
        Modificato = Modificato || salvato;
        if (salvato)
            BuildMMList();
        return;
    }
    // Media other than images are only played, so nothing changes in Esito and Modificato is left
    // alone.
    RiproduciMM(this, NomeFileElementoMM(int(e.IDEsitoMM), e.TipoMM.left(1)));
}

void TfrmInserimentoEsiti::EliminaMM()
{
    const int k = DrawGridMM ? DrawGridMM->ElementoCorrente() : -1;
    if (k < 0)
        return;
    if (MessaggioDlg(QStringLiteral("Vuoi eliminare l'elemento selezionato ?"), mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    // Taken out by value, because after takeAt the list no longer holds the element and its id and
    // type are still needed below.
    const ElementoMM e = Esito.Multimedia.takeAt(k);
    // A stored element's file stays on disk; one acquired in this session
    // never reached the archive, so its file goes when the outcome is saved.
    if (e.Nuovo) {
        const QString file = e.TipoMM == QLatin1String("I") ? CercaImmagineEsito(int(e.IDEsitoMM))
                                                             : NomeFileElementoMM(int(e.IDEsitoMM), e.TipoMM);
        if (!file.isEmpty()) {
            // Only queued here, so that closing without saving has not yet cost anything. Salva
            // deletes the queued files after archive and report are written.
            m_fileScartati.append(file);
            if (e.TipoMM == QLatin1String("I"))
                m_fileScartati.append(FileAnnotazioni(file));
        }
    } else {
        // Stored elements are handed to SalvaEsito in a list of their own, as they are no longer
        // in Multimedia.
        Esito.MultimediaEliminati.append(e);
    }
    BuildMMList();
    Modificato = true;
}

void TfrmInserimentoEsiti::RinominaMM()
{
    const int k = DrawGridMM ? DrawGridMM->ElementoCorrente() : -1;
    if (k < 0)
        return;
    ElementoMM &e = Esito.Multimedia[k];
    QString descrizione = e.Descrizione;
    InputQuery(QStringLiteral("Elemento multimediale"), QStringLiteral("Nuova descrizione"), descrizione);
    // The text itself is compared, not the answer of the input box: the same description confirmed
    // again does not count as a renaming.
    if (descrizione != e.Descrizione) {
        e.Descrizione = descrizione;
        e.Rinominato = !e.Nuovo;
    }
    BuildMMList();
    Modificato = true;
}

void TfrmInserimentoEsiti::creaPaginaSingola()
{
    auto *v = new QVBoxLayout(tsEsitoSingolo);
    auto *riga = new QHBoxLayout;
    riga->addWidget(new QLabel(QStringLiteral("Valore"), tsEsitoSingolo));
    DBValoreNumerico = new QLineEdit(tsEsitoSingolo);
    DBValoreNumerico->setObjectName(QStringLiteral("DBValoreNumerico"));
    DBValoreEnumerativo = new QComboBox(tsEsitoSingolo);
    DBValoreEnumerativo->setObjectName(QStringLiteral("DBValoreEnumerativo"));
    DBValorealtro = new QLineEdit(tsEsitoSingolo);
    DBValorealtro->setObjectName(QStringLiteral("DBValorealtro"));
    DBValorealtro->setMaxLength(kLunghezzaValoreAltro);
    DBUdm = new QLabel(tsEsitoSingolo);
    DBUdm->setObjectName(QStringLiteral("DBUdm"));
    riga->addWidget(DBValoreNumerico);
    riga->addWidget(DBValoreEnumerativo);
    riga->addWidget(DBValorealtro);
    riga->addWidget(DBUdm);
    riga->addStretch();
    v->addLayout(riga);
    v->addWidget(new QLabel(QStringLiteral("Valori di Riferimento"), tsEsitoSingolo));
    grValoriDiRif = new QTableWidget(0, 3, tsEsitoSingolo);
    MostraTestoElencoVuoto(grValoriDiRif);
    grValoriDiRif->setObjectName(QStringLiteral("grValoriDiRif"));
    grValoriDiRif->setHorizontalHeaderLabels(
        {QStringLiteral("Sesso"), QStringLiteral("Età"), QStringLiteral("Valori di Riferimento")});
    grValoriDiRif->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grValoriDiRif->verticalHeader()->hide();
    grValoriDiRif->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(grValoriDiRif);

    const QString tipo = Esito.Esame.TipoValore;
    // All three editors exist and the exam's type shows one of them. A type other than "N" and "E"
    // is treated as free text, here as in leggiValore and ValidazioneGenerale.
    DBValoreNumerico->setVisible(tipo == QLatin1String("N"));
    DBUdm->setVisible(tipo == QLatin1String("N"));
    DBValoreEnumerativo->setVisible(tipo == QLatin1String("E"));
    DBValorealtro->setVisible(tipo != QLatin1String("N") && tipo != QLatin1String("E"));
    // With no value row nothing is added to ControlliValore, which keeps it as long as
    // Esito.Valori; the methods that loop over it then have nothing to do.
    if (Esito.Valori.isEmpty())
        return;
    const RigaValore &rv = Esito.Valori.first();
    DBUdm->setText(rv.Unita);
    grValoriDiRif->setRowCount(rv.Riferimenti.size());
    for (int i = 0; i < rv.Riferimenti.size(); ++i) {
        const ValoreRiferimento &r = rv.Riferimenti.at(i);
        grValoriDiRif->setItem(i, 0, new QTableWidgetItem(SessoStr(r)));
        grValoriDiRif->setItem(i, 1, new QTableWidgetItem(EtaStr(r, Esito.Liste)));
        grValoriDiRif->setItem(i, 2, new QTableWidgetItem(ValoriDiRifStr(r, rv.Esame, Esito.Liste)));
    }
    // The casts give the three branches a common type, which the conditional operator needs. The
    // editor is filled later, in ImpostaControlli.
    QWidget *controllo = tipo == QLatin1String("N")   ? static_cast<QWidget *>(DBValoreNumerico)
                         : tipo == QLatin1String("E") ? static_cast<QWidget *>(DBValoreEnumerativo)
                                                      : static_cast<QWidget *>(DBValorealtro);
    ControlliValore.append(controllo);
}

// Creates the editor of one sub-exam and fills it straight away, unlike the single exam's editors.
// The caller must append it to ControlliValore in row order.
QWidget *TfrmInserimentoEsiti::creaControlloValore(int riga, QWidget *genitore)
{
    const RigaValore &rv = Esito.Valori.at(riga);
    const QString tipo = rv.Esame.TipoValore;
    if (tipo == QLatin1String("E")) {
        auto *c = new QComboBox(genitore);
        // The blank entry carries a null value: choosing it is how an enumerated value is emptied,
        // since leggiValore returns the entry's data.
        c->addItem(QString(), QVariant());
        for (const auto &voce : Esito.ValoriEnumerativi(rv.Esame.IDGruppoEnumerativo))
            c->addItem(voce.second, voce.first);
        // findData gives -1 for a value that is not in the exam's group; max turns that into 0,
        // the blank entry, instead of a combo with no selection.
        c->setCurrentIndex(rv.IDValoreEnumerativo.isNull() ? 0 : std::max(0, c->findData(rv.IDValoreEnumerativo.toInt())));
        return c;
    }
    auto *e = new QLineEdit(genitore);
    if (tipo == QLatin1String("N")) {
        e->setText(TestoNumeroEsito(rv.ValoreNumerico));
    } else {
        e->setMaxLength(kLunghezzaValoreAltro);
        e->setText(rv.ValoreAltro.toString());
    }
    return e;
}

void TfrmInserimentoEsiti::creaRigheSottoesami()
{
    auto *v = new QVBoxLayout(tsSottoesami);
    auto *intestazione = new QHBoxLayout;
    intestazione->setSpacing(0);
    const QStringList titoli{QStringLiteral("Sottoesame"), QStringLiteral("Valore"), QStringLiteral("udm"),
                             QStringLiteral("Valori di Riferimento")};
    // The widths add up to 201 + 69 + 37 + 184 = 491, the width given to ScrollBox below: change
    // them together or the headings drift from their columns.
    const int larghezze[] = {201, 69, 37, 184};
    for (int i = 0; i < 4; ++i) {
        auto *l = new QLabel(titoli.at(i), tsSottoesami);
        l->setFixedWidth(larghezze[i]);
        intestazione->addWidget(l);
    }
    intestazione->addStretch();
    v->addLayout(intestazione);
    ScrollBox = new QScrollArea(tsSottoesami);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    // The cells of a row take 200 + 70 + 38 + 185 = 493 pixels against the 491 of the area; those
    // two pixels would bring up a horizontal bar, and it would cover part of the rows.
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *contenuto = new QWidget;
    auto *griglia = new QGridLayout(contenuto);
    griglia->setContentsMargins(0, 1, 0, 0);
    griglia->setSpacing(0);
    // The grid row, the index in Esito.Valori and the index in ControlliValore are the same i.
    // Skipping a row here would make leggiValore read one exam's text with another exam's type.
    for (int i = 0; i < Esito.Valori.size(); ++i) {
        const RigaValore &rv = Esito.Valori.at(i);
        griglia->addWidget(cella(rv.Esame.Descrizione, 200, contenuto), i, 0);
        QWidget *c = creaControlloValore(i, contenuto);
        // The name is made from the value row's id, so with id 12 the editor is "cmp12" and its
        // combo of ranges, if any, "rif12".
        c->setObjectName(QStringLiteral("cmp%1").arg(rv.IDEsitoLab.toLongLong()));
        c->setFixedSize(70, kAltezzaRiga);
        griglia->addWidget(c, i, 1);
        ControlliValore.append(c);
        griglia->addWidget(cella(rv.Unita, 38, contenuto), i, 2);
        // No range gives an empty cell and a single one plain text. From two on they go into a
        // combo box, each with its age in front; it is there to be read, and what is chosen in it
        // is not stored.
        if (rv.Riferimenti.size() < 2) {
            const QString testo = rv.Riferimenti.isEmpty()
                                      ? QString()
                                      : ValoriDiRifStr(rv.Riferimenti.first(), rv.Esame, Esito.Liste);
            griglia->addWidget(cella(testo, 185, contenuto), i, 3);
        } else {
            auto *combo = new QComboBox(contenuto);
            combo->setObjectName(QStringLiteral("rif%1").arg(rv.IDEsitoLab.toLongLong()));
            combo->setFixedSize(185, kAltezzaRiga);
            for (const ValoreRiferimento &r : rv.Riferimenti)
                combo->addItem(EtaStr(r, Esito.Liste) + QStringLiteral(": ") + ValoriDiRifStr(r, rv.Esame, Esito.Liste));
            griglia->addWidget(combo, i, 3);
        }
    }
    // Handed over once filled: the area is not set to resize its widget, which therefore gets the
    // size its layout asks for at this moment.
    ScrollBox->setWidget(contenuto);
    // At least one row's height even without sub-exams: 1 * 20 + 2 = 22 pixels, against 302 for
    // fifteen rows.
    const int righe = std::max(1, Aspetto.RigheVisibili);
    // At most 15 rows in view; the rest scroll, the bar beside them.
    ScrollBox->setFixedHeight(righe * kAltezzaRiga + 2);
    // Room for the vertical bar is added only when there are rows to scroll: 491 + 17 = 508, so
    // that the bar does not cover the last column.
    ScrollBox->setFixedWidth(491 + (Esito.Valori.size() > kMaxRigheSottoesami ? 17 : 0));
    v->addWidget(ScrollBox);
    v->addStretch();
}

void TfrmInserimentoEsiti::ImpostaControlli()
{
    // While this is false coloraValore and eventFilter do nothing, so half-filled controls are
    // neither tested against the ranges nor validated.
    Caricato = false;
    caricaReferto();
    // The proposed date goes into the field alone; Esito.DataEsito changes only when
    // ValidazioneGenerale accepts it.
    MostraDataInEdit(MEDataEsito, DataEsitoIniziale(Esito.DataEsito, Oggi()));
    if (Aspetto.DataEsecuzione) {
        MostraDataInEdit(MEDataEsecuzione, Esito.DataEsecuzione);
        DBEsitoNormale->setChecked(Esito.EsitoNormale);
    }
    if (Aspetto.PaginaSingola && !Esito.Valori.isEmpty()) {
        const RigaValore &rv = Esito.Valori.first();
        // Needed for the single page only: the editors of a composite exam were filled as they
        // were created.
        DBValoreNumerico->setText(TestoNumeroEsito(rv.ValoreNumerico));
        DBValoreEnumerativo->addItem(QString(), QVariant());
        for (const auto &voce : Esito.ValoriEnumerativi(rv.Esame.IDGruppoEnumerativo))
            DBValoreEnumerativo->addItem(voce.second, voce.first);
        DBValoreEnumerativo->setCurrentIndex(
            rv.IDValoreEnumerativo.isNull() ? 0 : std::max(0, DBValoreEnumerativo->findData(rv.IDValoreEnumerativo.toInt())));
        DBValorealtro->setText(rv.ValoreAltro.toString());
    }
    // The index is captured by value and stays tied to the control, so ControlliValore must not be
    // reordered or shortened from here on.
    for (int i = 0; i < ControlliValore.size(); ++i) {
        QWidget *c = ControlliValore.at(i);
        c->installEventFilter(this);
        // textEdited and, for a combo box, activated come from the user and not from setText or
        // setCurrentIndex, so filling the controls from code does not mark the outcome as
        // modified.
        if (auto *e = qobject_cast<QLineEdit *>(c))
            connect(e, &QLineEdit::textEdited, this, [this, i] {
                Modificato = true;
                coloraValore(i);
            });
        else if (auto *cb = qobject_cast<QComboBox *>(c))
            connect(cb, &QComboBox::activated, this, [this, i] {
                Modificato = true;
                coloraValore(i);
            });
    }
    // Has to precede the colouring, which returns at once while the flag is down; the values would
    // open all black.
    Caricato = true;
    AggiornaValoriFuoriNorma();
}

// Reads control riga in the form its exam's type calls for. True with a value, or with a null one
// when the field is empty; false, again with a null value, when a number does not parse, as with
// "-". avvisa adds the message and brings the focus back, for the callers that check rather than
// colour.
bool TfrmInserimentoEsiti::leggiValore(int riga, QVariant *valore, bool avvisa)
{
    QWidget *c = ControlliValore.at(riga);
    const QString tipo = Esito.Valori.at(riga).Esame.TipoValore;
    if (auto *cb = qobject_cast<QComboBox *>(c)) {
        *valore = cb->currentData();
        return true;
    }
    auto *e = qobject_cast<QLineEdit *>(c);
    if (tipo != QLatin1String("N")) {
        *valore = e->text().isEmpty() ? QVariant() : QVariant(e->text());
        // An empty text becomes a null value, not an empty string, so that an unfilled value reads
        // the same for all types.
        return true;
    }
    double d = 0;
    switch (LeggiNumeroEsito(e->text(), &d)) {
    case LetturaNumero::Vuoto:
        *valore = QVariant();
        return true;
    case LetturaNumero::Valido:
        *valore = d;
        return true;
    case LetturaNumero::NonValido:
        break;
    }
    *valore = QVariant();
    if (avvisa) {
        // The focus is asked for before the message and again after it, because closing the
        // message box may leave it elsewhere.
        e->setFocus();
        MessaggioDlg(kNumeroNonValido, mtWarning, mbOK, 0);
        e->setFocus();
    }
    return false;
}

void TfrmInserimentoEsiti::coloraValore(int riga)
{
    if (!Caricato)
        return;
    QWidget *c = ControlliValore.at(riga);
    const RigaValore &rv = Esito.Valori.at(riga);
    QVariant valore;
    // What does not parse yet ("-", "5,") is left as typed and uncoloured.
    leggiValore(riga, &valore, false);
    // The age comes from the date as typed, not from Esito.DataEsito, which still holds the former
    // one until the save; the colours thus follow the field while it is edited.
    const int eta = EtaAllEsito(Esito.Paziente, LeggiData(MEDataEsito->text()));
    const bool fuori = m_controllo->ValoreFuoriNorma(valore, rv.Esame.TipoValore, Esito.Paziente.Maschio,
                                                     rv.Esame.CodicePrestazione, eta);
    QPalette p = c->palette();
    const QColor colore = fuori ? QColor(Qt::red) : QColor(Qt::black);
    // Both roles are set because a line edit draws its content with Text, while a combo box that
    // is not editable may use ButtonText, depending on the style.
    p.setColor(QPalette::Text, colore);
    p.setColor(QPalette::ButtonText, colore);
    c->setPalette(p);
}

void TfrmInserimentoEsiti::AggiornaValoriFuoriNorma()
{
    for (int i = 0; i < ControlliValore.size(); ++i)
        coloraValore(i);
}

bool TfrmInserimentoEsiti::eventFilter(QObject *oggetto, QEvent *evento)
{
    auto *campo = qobject_cast<QWidget *>(oggetto);
    if (campo && Caricato && evento->type() == QEvent::FocusIn)
        EvidenziaCampo(campo);
    // m_inValidazione stops a loop: the warning box takes the focus, which can send another
    // FocusOut to a field and would validate it, and warn, again.
    if (campo && Caricato && evento->type() == QEvent::FocusOut && !m_inValidazione) {
        const auto motivo = static_cast<QFocusEvent *>(evento)->reason();
        // When FocusOut arrives Qt has already recorded the new focus widget, so this is where the
        // user is going; it may be null.
        QWidget *destinazione = QApplication::focusWidget();
        // Going to "Annulla" needs no check, "Conferma" checks everything
        // anyway, and the window losing the focus is not leaving the field.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && destinazione != btAnnulla
            && destinazione != btConferma) {
            m_inValidazione = true;
            bool ok = true;
            if (campo == MEDataEsito || campo == MEDataEsecuzione) {
                // The setter is empty because leaving a field only checks it. The date is stored
                // by ValidazioneGenerale, so an abandoned edit leaves Esito as it was.
                ok = ValidaEMemorizzaData(qobject_cast<QLineEdit *>(campo), [](const QVariant &) {});
            } else {
                // Not found gives -1, and such a control passes as valid.
                const int riga = ControlliValore.indexOf(campo);
                QVariant v;
                if (riga >= 0)
                    ok = leggiValore(riga, &v, true);
            }
            m_inValidazione = false;
            // A refused field keeps its highlight, which shows the user what has to be corrected.
            if (ok)
                RipristinaCampo(campo);
        } else {
            RipristinaCampo(campo);
        }
    }
    // The filter only observes: the event goes on, so the field still does its own focus handling.
    return QDialog::eventFilter(oggetto, evento);
}

bool TfrmInserimentoEsiti::ValidazioneGenerale()
{
    // The checks sit in a lambda so that each early return still passes through the line that
    // lowers the flag. Left up, it would switch off the check on leaving a field for as long as
    // the window is open.
    m_inValidazione = true;
    const bool ok = [this] {
        QDate dataEsito;
        if (!ValidaEMemorizzaData(MEDataEsito, [&dataEsito](const QVariant &v) { dataEsito = v.toDate(); }))
            return false;
        // The editor opens on today for an outcome without a date: an
        // outcome emptied by hand would drop out of the diary, the charts
        // and the reference ranges by age.
        if (!dataEsito.isValid()) {
            MessaggioDlg(QStringLiteral("Inserire la data dell'esito!"), mtWarning, mbOK, 0);
            MEDataEsito->setFocus();
            return false;
        }
        // Esito is written as the checks go on. If the third value is refused, the dates and the
        // first two are already in it, but only in memory: the archive is untouched and the next
        // attempt writes them again from the controls.
        Esito.DataEsito = dataEsito;
        if (Aspetto.DataEsecuzione) {
            if (!ValidaEMemorizzaData(MEDataEsecuzione, [this](const QVariant &v) { Esito.DataEsecuzione = v.toDate(); }))
                return false;
            Esito.EsitoNormale = DBEsitoNormale->isChecked();
        }
        for (int i = 0; i < ControlliValore.size(); ++i) {
            QVariant v;
            if (!leggiValore(i, &v, true))
                return false;
            RigaValore &rv = Esito.Valori[i];
            const QString tipo = rv.Esame.TipoValore;
            // Only the field that matches the exam's type is replaced; the other two keep what was
            // read from the archive.
            if (tipo == QLatin1String("N"))
                rv.ValoreNumerico = v;
            else if (tipo == QLatin1String("E"))
                rv.IDValoreEnumerativo = v;
            else
                rv.ValoreAltro = v;
        }
        return true;
    }();
    m_inValidazione = false;
    return ok;
}

bool TfrmInserimentoEsiti::Salva()
{
    if (!ValidazioneGenerale())
        return false;
    const EsitoSalvataggio r = SalvaEsito(m_db, Esito, IsVarianteOccupazionale());
    if (!r.riuscito()) {
        MessaggioDlg(r.messaggio, mtError, mbOK, 0);
        return false;
    }
    // After the archive: when the archive refuses the save ("Nulla è stato
    // salvato") the report must not have changed either. A report that then
    // fails to be written leaves the window open; saving again rewrites the
    // same rows harmlessly.
    QString errore;
    // A report that could not be read is skipped: the editor does not hold its content, and saving
    // it would overwrite the file.
    if (!RefertoIlleggibile && !SalvaRefertoTestuale(RichViewReferto->document(), int(Esito.IDEsitoGen), &errore)) {
        MessaggioDlg(errore, mtError, mbOK, 0);
        return false;
    }
    // Reached only when archive and report are both written. The earlier returns leave the two
    // lists as they are, so a second attempt still finds the files to remove.
    for (const QString &file : std::as_const(m_fileScartati))
        QFile::remove(file);
    m_fileScartati.clear();
    // Files acquired so far now belong to a saved outcome; left in the list, a later Scarta would
    // delete them.
    m_fileAcquisiti.clear();
    return true;
}

void TfrmInserimentoEsiti::Scarta()
{
    // The acquisitions of this session are discarded with their files; the
    // ids they drew stay reserved, never to be handed out again.
    for (const QString &file : std::as_const(m_fileAcquisiti))
        QFile::remove(file);
    m_fileAcquisiti.clear();
    // Only emptied: these names come from elements acquired in this session and then removed, and
    // their acquisition had been entered in the list just gone through.
    m_fileScartati.clear();
}

// Opens the editor on one outcome and waits for it. True only when the dialog was accepted, so a
// caller can take false as no reason to reload; that covers cancelling, an outcome that is not
// there and a failed read.
bool ModificaEsito(QWidget *genitore, const QSqlDatabase &db, int idEsitoGen)
{
    TfrmInserimentoEsiti finestra(db, idEsitoGen, genitore);
    // An outcome that is gone is said so, not shown as an empty form.
    if (!finestra.EsitoLetto) {
        // After a failed read the constructor has already shown the error, and a second message
        // would blame a deletion that may not have happened.
        if (!finestra.ErroreMostrato)
            MessaggioDlg(QStringLiteral("L'esito non è più presente nell'archivio: forse è stato eliminato da un'altra "
                                        "postazione."),
                         mtWarning, mbOK, 0);
        return false;
    }
    return finestra.exec() == QDialog::Accepted;
}
