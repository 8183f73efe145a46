/*
 * Edits one narcotic entry through four fields: type, start date, end date and number of attempts
 * to quit. ImpostaControlli fills them from Valori, ValidazioneGenerale demands a type and passes
 * the dates to ValidaData, and Memorizza puts the type and the attempts back into Valori.
 */
#include "record/anamnesi/FrmModificaAnamnesiAbitudiniDiVita.h"
#include "platform/Messaggi.h"
#include "record/anamnesi/CampiAnamnesiVita.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace CampiAnamnesiVita;

namespace {
} // namespace

TfrmModificaAnamnesiAbitudiniDiVita::TfrmModificaAnamnesiAbitudiniDiVita(QWidget *parent)
    : TEditorAnamnesi(QStringLiteral("Dati Stupefacente"), kContestoAiuto, parent)
{
    setObjectName(QStringLiteral("frmModificaAnamnesiAbitudiniDiVita"));
    cbTipo = creaCombo(this, "cbTipo", QStringLiteral("ListaStupefacenti"));
    edDataInizio = creaData(this, "edDataInizio");
    edDataFine = creaData(this, "edDataFine");
    edTentativi = creaNumero(this, "edTentativi");

    auto *campi = new QFormLayout;
    campi->addRow(QStringLiteral("&Tipo"), cbTipo);
    campi->addRow(QStringLiteral("Data &inizio"), edDataInizio);
    campi->addRow(QStringLiteral("Data &fine"), edDataFine);
    campi->addRow(QStringLiteral("Tentativi di &smettere"), edTentativi);
    DisponiCampi(campi);

    // One list serves both registrations, so a control added to it is tracked for changes and
    // checked on leaving alike.
    const QList<QWidget *> controlli{cbTipo, edDataInizio, edDataFine, edTentativi};
    SegnaModifiche(controlli);
    ValidaAllUscita(controlli);
}

void TfrmModificaAnamnesiAbitudiniDiVita::ImpostaControlli()
{
    ImpostaIDCombo(cbTipo, Valori.value(QStringLiteral("IDStupefacente")));
    mostraData(edDataInizio, Valori.value(QStringLiteral("DataInizio")));
    mostraData(edDataFine, Valori.value(QStringLiteral("DataFine")));
    mostraNumero(edTentativi, Valori.value(QStringLiteral("NumeroTentatividiSmettere")));
    cbTipo->setFocus();
}

// A missing type is reported first and takes the focus; the dates are then checked in order, the
// second only if the first passes.
bool TfrmModificaAnamnesiAbitudiniDiVita::ValidazioneGenerale()
{
    if (IDCombo(cbTipo).isNull()) {
        MessaggioDlg(QStringLiteral("Selezionare uno stupefacente!"), mtWarning, mbOK, 0);
        cbTipo->setFocus();
        return false;
    }
    return ValidaData(edDataInizio, QStringLiteral("DataInizio")) && ValidaData(edDataFine, QStringLiteral("DataFine"));
}

// Only the type and the attempts are written here; the dates reach ValidaData with their column
// names instead. The type is not null by now, provided ValidazioneGenerale has passed.
bool TfrmModificaAnamnesiAbitudiniDiVita::Memorizza()
{
    Valori.insert(QStringLiteral("IDStupefacente"), IDCombo(cbTipo));
    Valori.insert(QStringLiteral("NumeroTentatividiSmettere"), numero(edTentativi));
    return true;
}
