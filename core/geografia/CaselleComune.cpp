/*
 * Ties an editor's municipality boxes to the shared name list and the standard tables: typing
 * raises the caller's changed flag and previews the province, and Controlla later turns the text
 * into an id. The flags and ids stay in the caller's hands and are reached through plain pointers,
 * so they must outlive the boxes' connections. Mostra writes into a box without raising the
 * loading flag itself; a caller that does not want this counted as a user's change has to raise it
 * first.
 */
#include "core/geografia/CaselleComune.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/geografia/FrmNuovoComune.h"

#include "core/routine/Common.h"
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStringListModel>

TCaselleComune::TCaselleComune(bool *caricamento, QObject *parent)
    : QObject(parent)
    , m_caricamento(caricamento)
    , m_elenco(new QStringListModel(this))
{
}

void TCaselleComune::Aggiungi(QLineEdit *comune, QLabel *provincia, bool *cambiato)
{
    // The completers share this one model, so a single update in AggiornaElenco reaches each box.
    auto *completamento = new QCompleter(m_elenco, comune);
    completamento->setCaseSensitivity(Qt::CaseInsensitive);
    completamento->setCompletionMode(QCompleter::PopupCompletion);
    comune->setCompleter(completamento);
    LasciaPassareIClic(completamento);
    connect(comune, &QLineEdit::textChanged, this, [this, comune, provincia, cambiato] {
        if (*m_caricamento)
            return;
        *cambiato = true;
        // Only a preview of the province: the id is left alone until Controlla.
        provincia->setText(frmDatiStile ? frmDatiStile->NomeComune2SiglaProvincia(comune->text()) : QString());
    });
}

void TCaselleComune::AggiornaElenco()
{
    m_elenco->setStringList(ElencoComuni);
}

bool TCaselleComune::Controlla(QLineEdit *comune, QLabel *provincia, int *idComune, bool *cambiato,
                               const std::function<void()> &primaDelFuoco)
{
    if (!*cambiato)
        return true;
    // A copy, so a refused check leaves the caller's id as it was.
    int id = *idComune;
    const qsizetype comuniNoti = ElencoComuni.size();
    bool accettato = false;
    {
        // The check writes the stored name into the box: no change of the
        // user's.
        const QScopedValueRollback caricamento(*m_caricamento, true);
        accettato = CheckComune(*frmDatiStile, comune, nullptr, id);
    }
    if (!accettato) {
        if (primaDelFuoco)
            primaDelFuoco();
        comune->setFocus();
        return false;
    }
    *idComune = id;
    *cambiato = false;
    QString descrizione, regione, sigla;
    if (id <= 0 || !frmDatiStile->InfoComune(id, descrizione, regione, sigla))
        sigla.clear();
    provincia->setText(sigla);
    // A municipality added just now is offered from now on here too.
    if (ElencoComuni.size() != comuniNoti)
        AggiornaElenco();
    return true;
}

void TCaselleComune::Mostra(int idComune, QLineEdit *comune, QLabel *provincia, Nome nome)
{
    QString descrizione, regione, sigla;
    if (idComune > 0 && frmDatiStile->InfoComune(idComune, descrizione, regione, sigla)) {
        comune->setText(nome == Nome::DaMostrare ? frmDatiStile->NomeComuneDaMostrare(idComune) : descrizione);
        provincia->setText(sigla);
    } else {
        comune->clear();
        provincia->clear();
    }
}
