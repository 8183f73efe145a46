/*
 * Shows the current patient's jobs in a grid and edits one of them in a dialog. The list window
 * gives its base class the stored columns and the grid layout, and supplies the dialog through
 * CreaEditor. Inside the dialog the job travels in Valori, keyed by column name: ImpostaControlli
 * copies it into the controls and Memorizza copies it back. The two dates take another way back,
 * through ValidaData in ValidazioneGenerale.
 */
#include "record/anamnesi/FrmAnamnesiLavorativa.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/routine/Common.h"
#include "platform/Messaggi.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These names are also the keys of Valori, so a name changed here has to change in the grid
// columns, in ImpostaControlli, and in Memorizza or ValidazioneGenerale as well.
const QStringList kColonne = {QStringLiteral("Professione"), QStringLiteral("Azienda"), QStringLiteral("OreSettimanali"),
                              QStringLiteral("IDTurno"),     QStringLiteral("IDImpegno"), QStringLiteral("DataInizio"),
                              QStringLiteral("DataFine"),    QStringLiteral("Note")};

// Each entry gives the heading, the column it reads, how the cell is shown and, for a Lookup, the
// table that turns the ID into text. Seven of the eight stored columns appear; the notes are left
// to the editor.
QList<ColonnaAnamnesi> colonneGrigliaLavori()
{
    return {{QStringLiteral("Professione"), QStringLiteral("Professione"), ColonnaAnamnesi::Testo, {}},
            {QStringLiteral("Ore"), QStringLiteral("OreSettimanali"), ColonnaAnamnesi::Testo, {}},
            {QStringLiteral("Turni"), QStringLiteral("IDTurno"), ColonnaAnamnesi::Lookup, QStringLiteral("ListaTurni")},
            {QStringLiteral("Data inizio"), QStringLiteral("DataInizio"), ColonnaAnamnesi::Data, {}},
            {QStringLiteral("Data fine"), QStringLiteral("DataFine"), ColonnaAnamnesi::Data, {}},
            {QStringLiteral("Azienda"), QStringLiteral("Azienda"), ColonnaAnamnesi::Testo, {}},
            {QStringLiteral("Impegno"), QStringLiteral("IDImpegno"), ColonnaAnamnesi::Lookup,
             QStringLiteral("ListaImpegnoLavorativo")}};
}

// Turns the text into a number or, when it is not one, into a null value: "38" gives 38 and "0"
// gives 0, while an empty field gives null. Unknown hours therefore stay distinct from zero hours.
QVariant intero(const QLineEdit *e)
{
    bool ok = false;
    const int n = e->text().trimmed().toInt(&ok);
    return ok ? QVariant(n) : QVariant();
}

} // namespace

TfrmAnamnesiLavorativa::TfrmAnamnesiLavorativa(QWidget *parent)
    : TFinestraListaAnamnesi(kFrmAnamnesiLavorativa, QStringLiteral("Anamnesi lavorativa"),
                             kContestoAiutoAnamnesiLavorativa, QStringLiteral("AnamnesiLavorativa"), kColonne, colonneGrigliaLavori(),
                             {QStringLiteral("Nessun dato selezionato!"),
                              QStringLiteral("Vuoi eliminare il problema selezionato?")},
                             parent)
{
    // Names a row by its profession, so a row holding "Infermiere" reads "il lavoro «Infermiere»".
    Righe.ImpostaDescrizione([](const ValoriRiga &v) {
        return QStringLiteral("il lavoro «%1»").arg(v.value(QStringLiteral("Professione")).toString());
    });
    // Wide enough for the seven columns side by side.
    resize(740, 320);
}

TEditorAnamnesi *TfrmAnamnesiLavorativa::CreaEditor()
{
    return new TfrmModificaAnamnesiLavorativa(this);
}

// ---- "Dati della professione" --------------------------------------------------

TfrmModificaAnamnesiLavorativa::TfrmModificaAnamnesiLavorativa(QWidget *parent)
    : TEditorAnamnesi(QStringLiteral("Dati della professione"), kContestoAiutoAnamnesiLavorativa, parent)
{
    setObjectName(QStringLiteral("frmModificaAnamnesiLavorativa"));
    meDataInizio = CreaEditData(this);
    meDataInizio->setObjectName(QStringLiteral("meDataInizio"));
    meDataFine = CreaEditData(this);
    meDataFine->setObjectName(QStringLiteral("meDataFine"));
    DBProfessione = new QLineEdit(this);
    DBProfessione->setObjectName(QStringLiteral("DBProfessione"));
    DBProfessione->setMaxLength(20);
    DBOreSettimanali = new QLineEdit(this);
    DBOreSettimanali->setObjectName(QStringLiteral("DBOreSettimanali"));
    // The validator restrains typing only; text set by ImpostaControlli does not pass through it.
    DBOreSettimanali->setValidator(new QIntValidator(0, 999, DBOreSettimanali));
    DBOreSettimanali->setMaxLength(3);
    DBAzienda = new QLineEdit(this);
    DBAzienda->setObjectName(QStringLiteral("DBAzienda"));
    DBAzienda->setMaxLength(50);
    DBTurni = new QComboBox(this);
    DBTurni->setObjectName(QStringLiteral("DBTurni"));
    // The combos are filled here because ImpostaControlli later picks an entry by its ID, which
    // needs the entries to be there already.
    CaricaComboLookup(DBTurni, LookupsAnamnesi(), QStringLiteral("ListaTurni"));
    DBImpegno = new QComboBox(this);
    DBImpegno->setObjectName(QStringLiteral("DBImpegno"));
    CaricaComboLookup(DBImpegno, LookupsAnamnesi(), QStringLiteral("ListaImpegnoLavorativo"));
    DBNote = CreaNote();

    auto *date = new QHBoxLayout;
    date->addWidget(meDataInizio);
    date->addSpacing(12);
    // The form gives a row a single label, so the end date brings its own inside the row it shares
    // with the start date.
    auto *fine = new QLabel(QStringLiteral("Data fine"), this);
    fine->setBuddy(meDataFine);
    date->addWidget(fine);
    date->addWidget(meDataFine);
    date->addStretch();
    auto *campi = new QFormLayout;
    campi->addRow(QStringLiteral("Data inizio"), date);
    campi->addRow(QStringLiteral("Professione"), DBProfessione);
    campi->addRow(QStringLiteral("Ore Settimanali"), DBOreSettimanali);
    campi->addRow(QStringLiteral("Azienda"), DBAzienda);
    campi->addRow(QStringLiteral("Turni"), DBTurni);
    campi->addRow(QStringLiteral("Impegno"), DBImpegno);
    campi->addRow(QStringLiteral("Note"), DBNote);
    DisponiCampi(campi);

    // A control added to this dialog has to be listed here too, besides being read in
    // ImpostaControlli and written back in Memorizza.
    SegnaModifiche({meDataInizio, meDataFine, DBProfessione, DBOreSettimanali, DBAzienda, DBTurni, DBImpegno, DBNote});
    ValidaAllUscita({meDataInizio, meDataFine, DBOreSettimanali, DBAzienda, DBTurni, DBImpegno, DBProfessione});
}

void TfrmModificaAnamnesiLavorativa::ImpostaControlli()
{
    MostraDataInEdit(meDataInizio, Valori.value(QStringLiteral("DataInizio")));
    MostraDataInEdit(meDataFine, Valori.value(QStringLiteral("DataFine")));
    DBProfessione->setText(Valori.value(QStringLiteral("Professione")).toString());
    const QVariant ore = Valori.value(QStringLiteral("OreSettimanali"));
    // A null must not go through toInt, which would show it as 0; the field stays empty instead,
    // and intero turns that back into null.
    DBOreSettimanali->setText(ore.isNull() ? QString() : QString::number(ore.toInt()));
    DBAzienda->setText(Valori.value(QStringLiteral("Azienda")).toString());
    ImpostaIDCombo(DBTurni, Valori.value(QStringLiteral("IDTurno")));
    ImpostaIDCombo(DBImpegno, Valori.value(QStringLiteral("IDImpegno")));
    DBNote->setPlainText(Valori.value(QStringLiteral("Note")).toString());
}

bool TfrmModificaAnamnesiLavorativa::ValidazioneGenerale()
{
    // The start date comes first, and when it is refused the end date is not examined in that
    // pass. Each call also names the column its field belongs to.
    return ValidaData(meDataInizio, QStringLiteral("DataInizio")) && ValidaData(meDataFine, QStringLiteral("DataFine"));
}

bool TfrmModificaAnamnesiLavorativa::Memorizza()
{
    // The check comes before the first insert, so a refusal leaves Valori as it was. The focus
    // moves first, so that the missing field is the one to fill in after the message.
    if (DBProfessione->text().isEmpty()) {
        DBProfessione->setFocus();
        MessaggioDlg(QStringLiteral("Specificare la professione!"), mtWarning, mbOK, 0);
        return false;
    }
    Valori.insert(QStringLiteral("Professione"), DBProfessione->text());
    Valori.insert(QStringLiteral("OreSettimanali"), intero(DBOreSettimanali));
    // An empty company is kept as null rather than as empty text, and the notes below follow the
    // same rule.
    Valori.insert(QStringLiteral("Azienda"), DBAzienda->text().isEmpty() ? QVariant() : QVariant(DBAzienda->text()));
    Valori.insert(QStringLiteral("IDTurno"), IDCombo(DBTurni));
    Valori.insert(QStringLiteral("IDImpegno"), IDCombo(DBImpegno));
    Valori.insert(QStringLiteral("Note"), DBNote->toPlainText().isEmpty() ? QVariant() : QVariant(DBNote->toPlainText()));
    return true;
}
