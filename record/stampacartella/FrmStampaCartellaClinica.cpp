/*
 * Modal dialog in which the user ticks the sections of a clinical record and prints, previews or
 * saves them as PDF. The choices live in the widgets and are read afresh at each click:
 * Validazione checks the start date, Sezioni gathers the ticks, DisegnaCartellaClinica draws them
 * into a new TReportWriter, and that writer goes to the chosen output. Preview and print share
 * Stampa, while the PDF has its own path because it sets no printer.
 */
#include "record/stampacartella/FrmStampaCartellaClinica.h"
#include "core/configurazione/StampantiPerTipo.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/routine/Common.h"
#include "core/stampa/ReportDatiStile.h"
#include "core/stampa/ReportWriter.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kDataImmessaNonValida = QStringLiteral("La data immessa non è valida, inserire una data valida!");

// The box starts ticked, so a new window proposes the full record. The parent matters beyond
// ownership: cbAnamnesiClick finds the history boxes as children of gbAnamnesi.
QCheckBox *casella(const QString &testo, QWidget *genitore, const char *nome)
{
    auto *c = new QCheckBox(testo, genitore);
    c->setObjectName(QLatin1String(nome));
    c->setChecked(true);
    return c;
}

// The window's own sentence, then what went wrong on a line of its own.
QString conCausa(const QString &messaggio, const QString &causa)
{
    return causa.isEmpty() ? messaggio : messaggio + QLatin1Char('\n') + causa;
}

} // namespace

TfrmStampaCartellaClinica::TfrmStampaCartellaClinica(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStampaCartellaClinica"));
    setWindowTitle(QStringLiteral("Stampa Cartella Clinica"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    CollegaAiuto(this, kContestoAiuto);

    auto *principale = new QVBoxLayout(this);
    gbSelezione = new QGroupBox(QStringLiteral("Seleziona gli elementi da stampare"), this);
    auto *griglia = new QGridLayout(gbSelezione);
    cbAnagrafica = casella(QStringLiteral("Anagrafica"), gbSelezione, "cbAnagrafica");
    cbEsenzioni = casella(QStringLiteral("Esenzioni"), gbSelezione, "cbEsenzioni");
    cbProblemi = casella(QStringLiteral("Problemi"), gbSelezione, "cbProblemi");
    cbVaccinazioni = casella(QStringLiteral("Vaccinazioni"), gbSelezione, "cbVaccinazioni");
    cbTerapie = casella(QStringLiteral("Terapie in Corso"), gbSelezione, "cbTerapie");
    cbEsiti = casella(QStringLiteral("Esiti degli Esami a partire dal"), gbSelezione, "cbEsiti");
    meDataInizio = CreaEditData(gbSelezione);
    meDataInizio->setObjectName(QStringLiteral("meDataInizio"));
    cbVisite = casella(QStringLiteral("Visite"), gbSelezione, "cbVisite");
    cbAnamnesi = casella(QStringLiteral("Anamnesi"), gbSelezione, "cbAnamnesi");

    gbAnamnesi = new QGroupBox(gbSelezione);
    gbAnamnesi->setObjectName(QStringLiteral("gbAnamnesi"));
    auto *anamnesi = new QGridLayout(gbAnamnesi);
    cbAnamnesiFisiologicaGenerale =
        casella(QStringLiteral("Anamnesi Fisiologica Generale"), gbAnamnesi, "cbAnamnesiFisiologicaGenerale");
    cbAnamnesiAbitudinidivita = casella(QStringLiteral("Anamnesi Abitudinidi vita"), gbAnamnesi, "cbAnamnesiAbitudinidivita");
    cbAnamnesiLavorativa = casella(QStringLiteral("Anamnesi Lavorativa"), gbAnamnesi, "cbAnamnesiLavorativa");
    cbAnamnesiHandicap = casella(QStringLiteral("Anamnesi Handicap"), gbAnamnesi, "cbAnamnesiHandicap");
    cbAnamnesiAllergologica = casella(QStringLiteral("Anamnesi Allergologica"), gbAnamnesi, "cbAnamnesiAllergologica");
    cbAnamnesiGinecologica =
        casella(QStringLiteral("Anamnesi Ginecologica-Ostetrica"), gbAnamnesi, "cbAnamnesiGinecologica");
    cbAnamnesiPatologica = casella(QStringLiteral("Anamnesi Patologica Remota"), gbAnamnesi, "cbAnamnesiPatologica");
    cbAnamnesiFamiliare = casella(QStringLiteral("Anamnesi Familiare"), gbAnamnesi, "cbAnamnesiFamiliare");
    cbAnamnesiSportiva = casella(QStringLiteral("Anamnesi Sportiva"), gbAnamnesi, "cbAnamnesiSportiva");
    // The order here is the order on screen, filled downwards, five to a column. Index 6,
    // cbAnamnesiPatologica, lands in row 6 % 5 = 1 and column 6 / 5 = 1; the second column holds
    // the last four.
    const QList<QCheckBox *> caselleAnamnesi{cbAnamnesiFisiologicaGenerale, cbAnamnesiAbitudinidivita,
                                             cbAnamnesiLavorativa,          cbAnamnesiHandicap,
                                             cbAnamnesiAllergologica,       cbAnamnesiGinecologica,
                                             cbAnamnesiPatologica,          cbAnamnesiFamiliare,
                                             cbAnamnesiSportiva};
    for (int i = 0; i < caselleAnamnesi.size(); ++i)
        anamnesi->addWidget(caselleAnamnesi.at(i), i % 5, i / 5);

    griglia->addWidget(cbAnagrafica, 0, 0);
    griglia->addWidget(cbEsenzioni, 1, 0);
    griglia->addWidget(cbProblemi, 2, 0);
    griglia->addWidget(cbVaccinazioni, 3, 0);
    griglia->addWidget(cbTerapie, 4, 0);
    griglia->addWidget(cbVisite, 0, 1);
    griglia->addWidget(cbEsiti, 1, 1);
    griglia->addWidget(meDataInizio, 1, 2);
    griglia->addWidget(cbAnamnesi, 5, 0);
    // Spans the three columns of the grid, the third being the one the start date takes up.
    griglia->addWidget(gbAnamnesi, 6, 0, 1, 3);
    principale->addWidget(gbSelezione);

    auto *pulsanti = new QHBoxLayout;
    btnAnteprima = new QPushButton(QStringLiteral("Anteprima"), this);
    btnStampa = new QPushButton(QStringLiteral("Stampa"), this);
    btnSalvaPDF = new QPushButton(QStringLiteral("Salva in PDF"), this);
    btnChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    btnAnteprima->setObjectName(QStringLiteral("btnAnteprima"));
    btnStampa->setObjectName(QStringLiteral("btnStampa"));
    btnSalvaPDF->setObjectName(QStringLiteral("btnSalvaPDF"));
    btnChiudi->setObjectName(QStringLiteral("btnChiudi"));
    for (QPushButton *b : {btnAnteprima, btnStampa, btnSalvaPDF, btnChiudi}) {
        // In a QDialog push buttons are auto-default, so without this Enter in the date field
        // could set off a preview.
        b->setAutoDefault(false);
        pulsanti->addWidget(b);
    }
    principale->addLayout(pulsanti);

    // clicked comes from the user's action, not from setChecked, which is why the constructor
    // calls cbAnamnesiClick itself further down.
    connect(cbAnamnesi, &QCheckBox::clicked, this, &TfrmStampaCartellaClinica::cbAnamnesiClick);
    connect(btnAnteprima, &QPushButton::clicked, this, &TfrmStampaCartellaClinica::btnAnteprimaClick);
    connect(btnStampa, &QPushButton::clicked, this, &TfrmStampaCartellaClinica::btnStampaClick);
    connect(btnSalvaPDF, &QPushButton::clicked, this, &TfrmStampaCartellaClinica::btnSalvaPDFClick);
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::reject);

    // The occupational edition keeps no allergies, exemptions or therapies.
    if (IsVarianteOccupazionale())
        for (QCheckBox *c : {cbAnamnesiAllergologica, cbEsenzioni, cbTerapie}) {
            // Hiding is not enough: Sezioni reads the tick of a hidden box as well, and the
            // section would still be asked for.
            c->setChecked(false);
            c->hide();
        }

    // A fixed 365 days, not a calendar year: on 1 March 2025 it gives 1 March 2024, but on 1 March
    // 2024, with 29 February in between, 2 March 2023.
    meDataInizio->setText(FormattaData(Oggi().addDays(-365)));
    cbAnamnesiClick();
    // After the boxes are hidden, so the window shrinks to what is left, and before centring,
    // which should work on the final size.
    adjustSize();
    CentraFinestra(this);
}

// The single boxes are disabled but keep their ticks, so switching the history off and on again
// brings back the same choice.
void TfrmStampaCartellaClinica::cbAnamnesiClick()
{
    const bool attivo = cbAnamnesi->isChecked();
    gbAnamnesi->setEnabled(attivo);
    for (QCheckBox *c : gbAnamnesi->findChildren<QCheckBox *>())
        c->setEnabled(attivo);
}

// The history flags are copied even when Anamnesi is false, so whoever reads them has to look at
// Anamnesi first. In the same way DataInizio counts only together with Esiti, as Validazione does
// not check the date otherwise.
SezioniCartella TfrmStampaCartellaClinica::Sezioni() const
{
    SezioniCartella s;
    s.Anagrafica = cbAnagrafica->isChecked();
    s.Esenzioni = cbEsenzioni->isChecked();
    s.Problemi = cbProblemi->isChecked();
    s.Vaccinazioni = cbVaccinazioni->isChecked();
    s.Terapie = cbTerapie->isChecked();
    s.Esiti = cbEsiti->isChecked();
    s.Visite = cbVisite->isChecked();
    s.Anamnesi = cbAnamnesi->isChecked();
    s.FisiologicaGenerale = cbAnamnesiFisiologicaGenerale->isChecked();
    s.AbitudiniDiVita = cbAnamnesiAbitudinidivita->isChecked();
    s.Lavorativa = cbAnamnesiLavorativa->isChecked();
    s.Handicap = cbAnamnesiHandicap->isChecked();
    s.Allergologica = cbAnamnesiAllergologica->isChecked();
    s.Ginecologica = cbAnamnesiGinecologica->isChecked();
    s.PatologicaRemota = cbAnamnesiPatologica->isChecked();
    s.Familiare = cbAnamnesiFamiliare->isChecked();
    s.Sportiva = cbAnamnesiSportiva->isChecked();
    s.DataInizio = LeggiData(meDataInizio->text());
    return s;
}

bool TfrmStampaCartellaClinica::Validazione()
{
    // The date limits only the outcomes, so with cbEsiti unticked a bad one does not stop the
    // user. When it does, the focus goes back to the field to be corrected.
    if (cbEsiti->isChecked() && !DataVuotaOValida(meDataInizio->text())) {
        MessaggioDlg(kDataImmessaNonValida, mtWarning, mbOK, 0);
        meDataInizio->setFocus();
        return false;
    }
    return true;
}

// Expects Validazione to have passed. The printer of the Certificati type is set for the preview
// as well as for the print.
void TfrmStampaCartellaClinica::Stampa(bool anteprima)
{
    ImpostaStampantePer(TipoStampante::Certificati);
    TReportWriter writer;
    writer.ImpostaTitolo(QStringLiteral("Cartella Clinica"));
    const QString messaggio = anteprima ? QStringLiteral("Impossibile effettuare l'anteprima.")
                                        : QStringLiteral("Impossibile effettuare la stampa.");
    QString errore;
    // A report that could not be drawn stops here, so an incomplete record is neither shown nor
    // printed.
    if (!DisegnaCartellaClinica(writer, Sezioni(), &errore)) {
        MostraMessaggio(conCausa(messaggio, errore));
        return;
    }
    // The preview gives no result to check here. A print that returns false with an empty errore
    // ends without a message.
    if (anteprima)
        AnteprimaReport(writer);
    else if (!StampaReport(writer, true, &errore) && !errore.isEmpty())
        MostraMessaggio(conCausa(messaggio, errore));
}

void TfrmStampaCartellaClinica::btnAnteprimaClick()
{
    if (Validazione())
        Stampa(true);
}

void TfrmStampaCartellaClinica::btnStampaClick()
{
    if (Validazione())
        Stampa(false);
}

void TfrmStampaCartellaClinica::btnSalvaPDFClick()
{
    // The start date is checked here too: an impossible one would otherwise
    // select the outcomes by a date nobody typed.
    if (!Validazione())
        return;
    // A new writer for each save, so nothing drawn for an earlier output ends up in the file.
    TReportWriter writer;
    writer.ImpostaTitolo(QStringLiteral("Cartella Clinica"));
    QString errore;
    if (!DisegnaCartellaClinica(writer, Sezioni(), &errore)) {
        MostraMessaggio(conCausa(QStringLiteral("Impossibile salvare il report in PDF"), errore));
        return;
    }
    // A file that cannot be written is told under this window's sentence;
    // a cancelled choice is no error.
    if (!SalvaReportPDF(writer, QString(), &errore) && !errore.isEmpty())
        MostraMessaggio(conCausa(QStringLiteral("Impossibile salvare il report in PDF"), errore));
}

void ApriStampaCartellaClinica()
{
    // Access is asked of the main window; if it says no, nothing opens and no message is given
    // here. With no main window the question is skipped and the dialog has no parent.
    if (frmPrincipale && !frmPrincipale->AccessoCartellaClinica())
        return;
    // Lives on the stack and exec returns when it is closed, so the choices are not kept: the next
    // opening starts from the constructor's ticks and date.
    TfrmStampaCartellaClinica finestra(frmPrincipale);
    finestra.exec();
}
