/*
 * Supplies the sports list of the anamnesis and the editor for one of its rows. The list window
 * only configures its base class with columns, messages and a row description, and CreaEditor
 * gives it the editor to open. The editor works on Valori: ImpostaControlli copies the row into
 * the controls, ValidazioneGenerale checks them and Memorizza writes the combos and the note back.
 * The five column names link the grid, the base class's field list and the editor, so a renamed
 * column has to change in all three.
 */
#include "record/anamnesi/FrmAnamnesiSport.h"
#include "core/archivi/DatiStile.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/routine/Common.h"
#include "platform/Messaggi.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Lookup columns hold an id and name the table that gives its text. The editor fills its combos
// from the same two tables, so grid and editor draw on the same entries.
QList<ColonnaAnamnesi> colonneGrigliaSport()
{
    return {{QStringLiteral("Sport"), QStringLiteral("IDSport"), ColonnaAnamnesi::Lookup, QStringLiteral("ListaSport")},
            {QStringLiteral("Livello"), QStringLiteral("IDLivello"), ColonnaAnamnesi::Lookup,
             QStringLiteral("ListaLivelloSport")},
            {QStringLiteral("Data inizio"), QStringLiteral("DataInizio"), ColonnaAnamnesi::Data, {}},
            {QStringLiteral("Data fine"), QStringLiteral("DataFine"), ColonnaAnamnesi::Data, {}},
            {QStringLiteral("Note"), QStringLiteral("Note"), ColonnaAnamnesi::Testo, {}}};
}

} // namespace

TfrmAnamnesiSport::TfrmAnamnesiSport(QWidget *parent)
    : TFinestraListaAnamnesi(kFrmAnamnesiSport, QStringLiteral("Anamnesi fisiologica sportiva"),
                             kContestoAiutoAnamnesiSport, QStringLiteral("AnamnesiSportiva"),
                             {QStringLiteral("IDSport"), QStringLiteral("IDLivello"), QStringLiteral("DataInizio"),
                              QStringLiteral("DataFine"), QStringLiteral("Note")},
                             colonneGrigliaSport(),
                             {QStringLiteral("Nessuno Sport selezionato!"),
                              QStringLiteral("Vuoi eliminare lo sport selezionato?")},
                             parent)
{
    // The row is described by its start date; when that formats to an empty text, the generic
    // wording is used, so that the sentence does not end in "iniziato il" with nothing after it.
    Righe.ImpostaDescrizione([](const ValoriRiga &v) {
        const QString inizio = FormattaData(LeggiDataSql(v.value(QStringLiteral("DataInizio"))));
        return inizio.isEmpty() ? QStringLiteral("uno sport") : QStringLiteral("lo sport iniziato il %1").arg(inizio);
    });
    resize(600, 300);
}

TEditorAnamnesi *TfrmAnamnesiSport::CreaEditor()
{
    return new TfrmModificaAnamnesiSport(this);
}

// ---- "Dati Anamnesi sportiva" --------------------------------------------------

TfrmModificaAnamnesiSport::TfrmModificaAnamnesiSport(QWidget *parent)
    : TEditorAnamnesi(QStringLiteral("Dati Anamnesi sportiva"), kContestoAiutoAnamnesiSport, parent)
{
    setObjectName(QStringLiteral("frmModificaAnamnesiSport"));
    DBSport = new QComboBox(this);
    DBSport->setObjectName(QStringLiteral("DBSport"));
    CaricaComboLookup(DBSport, LookupsAnamnesi(), QStringLiteral("ListaSport"));
    DBLivello = new QComboBox(this);
    DBLivello->setObjectName(QStringLiteral("DBLivello"));
    CaricaComboLookup(DBLivello, LookupsAnamnesi(), QStringLiteral("ListaLivelloSport"));
    meDataInizio = CreaEditData(this);
    meDataInizio->setObjectName(QStringLiteral("meDataInizio"));
    meDataFine = CreaEditData(this);
    meDataFine->setObjectName(QStringLiteral("meDataFine"));
    DBNote = CreaNote();

    auto *campi = new QFormLayout;
    campi->addRow(QStringLiteral("Sport"), DBSport);
    campi->addRow(QStringLiteral("Livello"), DBLivello);
    campi->addRow(QStringLiteral("Data inizio"), meDataInizio);
    campi->addRow(QStringLiteral("Data fine"), meDataFine);
    campi->addRow(QStringLiteral("Note"), DBNote);
    DisponiCampi(campi);
    // All five inputs are registered for change tracking; a control added to the form has to be
    // added here too.
    SegnaModifiche({DBSport, DBLivello, meDataInizio, meDataFine, DBNote});
    ValidaAllUscita({meDataInizio, meDataFine});
}

void TfrmModificaAnamnesiSport::ImpostaControlli()
{
    ImpostaIDCombo(DBSport, Valori.value(QStringLiteral("IDSport")));
    ImpostaIDCombo(DBLivello, Valori.value(QStringLiteral("IDLivello")));
    MostraDataInEdit(meDataInizio, Valori.value(QStringLiteral("DataInizio")));
    MostraDataInEdit(meDataFine, Valori.value(QStringLiteral("DataFine")));
    DBNote->setPlainText(Valori.value(QStringLiteral("Note")).toString());
}

// The sport is the only mandatory choice: a null level passes and is stored as null. The && stops
// at the first date refused, so the end date is not looked at until the start date passes.
bool TfrmModificaAnamnesiSport::ValidazioneGenerale()
{
    if (IDCombo(DBSport).isNull()) {
        MessaggioDlg(QStringLiteral("Selezionare uno sport dalla lista!"), mtWarning, mbOK, 0);
        DBSport->setFocus();
        return false;
    }
    return ValidaData(meDataInizio, QStringLiteral("DataInizio")) && ValidaData(meDataFine, QStringLiteral("DataFine"));
}

// Writes the combos and the note into Valori and cannot fail. The dates are absent here: it is
// ValidaData that receives each date field together with its column name.
bool TfrmModificaAnamnesiSport::Memorizza()
{
    Valori.insert(QStringLiteral("IDSport"), IDCombo(DBSport));
    Valori.insert(QStringLiteral("IDLivello"), IDCombo(DBLivello));
    // An emptied note becomes a null value, not an empty string; a note of blanks alone is not
    // empty and is kept as typed.
    Valori.insert(QStringLiteral("Note"), DBNote->toPlainText().isEmpty() ? QVariant() : QVariant(DBNote->toPlainText()));
    return true;
}
