/*
 * Defines the list of a patient's handicaps and the editor for one of them. The list class only
 * supplies its base with the table, the columns, the grid and the messages, and creates the editor
 * on request. In the editor the values travel through Valori: ImpostaControlli() shows them,
 * ValidazioneGenerale() checks the input and Memorizza() puts it back. The four column names have
 * to agree in all these places.
 */
#include "record/anamnesi/FrmAnamnesiHandicap.h"
#include "core/finestre/FrmPrincipale.h"
#include "platform/Messaggi.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Each entry gives the heading, the column, its kind and, for a lookup, the table. The cause names
// the same table that fills the editor's combo box.
QList<ColonnaAnamnesi> griglia()
{
    return {{QStringLiteral("Descrizione"), QStringLiteral("Descrizione"), ColonnaAnamnesi::Testo, {}},
            {QStringLiteral("Causa"), QStringLiteral("IDCausa"), ColonnaAnamnesi::Lookup, QStringLiteral("ListaCauseHandicap")},
            {QStringLiteral("Età Ins."), QStringLiteral("EtaInsorgenza"), ColonnaAnamnesi::Testo, {}},
            {QStringLiteral("Note"), QStringLiteral("Note"), ColonnaAnamnesi::Testo, {}}};
}

} // namespace

TfrmAnamnesiHandicap::TfrmAnamnesiHandicap(QWidget *parent)
    : TFinestraListaAnamnesi(kFrmAnamnesihandicap, QStringLiteral("Anamnesi Handicap"), kContestoAiutoAnamnesiHandicap,
                             QStringLiteral("AnamnesiHandicap"),
                             {QStringLiteral("Descrizione"), QStringLiteral("IDCausa"), QStringLiteral("EtaInsorgenza"),
                              QStringLiteral("Note")},
                             griglia(),
                             {QStringLiteral("Nessuno Handicap selezionato!"),
                              QStringLiteral("Vuoi eliminare l'Handicap selezionato?")},
                             parent)
{
    Righe.ImpostaDescrizione([](const ValoriRiga &v) {
        return QStringLiteral("l'handicap «%1»").arg(v.value(QStringLiteral("Descrizione")).toString());
    });
    resize(560, 300);
}

TEditorAnamnesi *TfrmAnamnesiHandicap::CreaEditor()
{
    return new TfrmModificaAnamnesiHandicap(this);
}

// ---- "Dati Anamnesi Handicap" --------------------------------------------------

TfrmModificaAnamnesiHandicap::TfrmModificaAnamnesiHandicap(QWidget *parent)
    : TEditorAnamnesi(QStringLiteral("Dati Anamnesi Handicap"), kContestoAiutoAnamnesiHandicap, parent)
{
    setObjectName(QStringLiteral("frmModificaAnamnesiHandicap"));
    DBDescrizione = new QLineEdit(this);
    DBDescrizione->setObjectName(QStringLiteral("DBDescrizione"));
    DBDescrizione->setMaxLength(50);
    DBCausa = new QComboBox(this);
    DBCausa->setObjectName(QStringLiteral("DBCausa"));
    // Filled here because ImpostaControlli() can only select a cause that is already in the list.
    CaricaComboLookup(DBCausa, LookupsAnamnesi(), QStringLiteral("ListaCauseHandicap"));
    DBEtaInsorgenza = new QLineEdit(this);
    DBEtaInsorgenza->setObjectName(QStringLiteral("DBEtaInsorgenza"));
    DBEtaInsorgenza->setMaxLength(3);
    // Typing is limited to nothing or up to three digits: "7" and "045" pass, a sign or a letter
    // does not.
    DBEtaInsorgenza->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), DBEtaInsorgenza));
    DBNote = CreaNote();

    auto *campi = new QFormLayout;
    campi->addRow(QStringLiteral("Handicap"), DBDescrizione);
    campi->addRow(QStringLiteral("Causa"), DBCausa);
    campi->addRow(QStringLiteral("Età Insorgenza"), DBEtaInsorgenza);
    campi->addRow(QStringLiteral("Note"), DBNote);
    DisponiCampi(campi);
    // A field added to the editor has to be listed here too, besides being shown in
    // ImpostaControlli() and stored in Memorizza().
    SegnaModifiche({DBDescrizione, DBCausa, DBEtaInsorgenza, DBNote});
}

void TfrmModificaAnamnesiHandicap::ImpostaControlli()
{
    DBDescrizione->setText(Valori.value(QStringLiteral("Descrizione")).toString());
    ImpostaIDCombo(DBCausa, Valori.value(QStringLiteral("IDCausa")));
    // Null and 0 are kept apart: an unknown age leaves the field empty, while an onset at age 0
    // shows "0". A plain toInt() would show both as 0.
    const QVariant eta = Valori.value(QStringLiteral("EtaInsorgenza"));
    DBEtaInsorgenza->setText(eta.isNull() ? QString() : QString::number(eta.toInt()));
    DBNote->setPlainText(Valori.value(QStringLiteral("Note")).toString());
}

// The description is the only field required. Spaces alone count as empty; the focus then goes
// back to the field.
bool TfrmModificaAnamnesiHandicap::ValidazioneGenerale()
{
    if (DBDescrizione->text().trimmed().isEmpty()) {
        MessaggioDlg(QStringLiteral("Inserire il nome dell'handicap !"), mtWarning, mbOK, 0);
        DBDescrizione->setFocus();
        return false;
    }
    return true;
}

bool TfrmModificaAnamnesiHandicap::Memorizza()
{
    Valori.insert(QStringLiteral("Descrizione"), DBDescrizione->text());
    Valori.insert(QStringLiteral("IDCausa"), IDCombo(DBCausa));
    // The reverse of ImpostaControlli(): an empty field is stored as null, "0" as 0 and "045" as
    // 45. An empty note becomes null as well.
    const QString eta = DBEtaInsorgenza->text().trimmed();
    Valori.insert(QStringLiteral("EtaInsorgenza"), eta.isEmpty() ? QVariant() : QVariant(eta.toInt()));
    Valori.insert(QStringLiteral("Note"), DBNote->toPlainText().isEmpty() ? QVariant() : QVariant(DBNote->toPlainText()));
    // Only Valori has been changed at this point; this method itself writes nothing to the archive
    // and has no way to fail.
    return true;
}
