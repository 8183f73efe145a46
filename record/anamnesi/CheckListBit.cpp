/*
 * Keeps the field's bits in m_valore and treats the list as a view of them: a tick updates the
 * value, and a load or a lookup edit rebuilds the entries from it.
 */
#include "record/anamnesi/CheckListBit.h"
#include "core/routine/Common.h"
#include "core/tabelle/PersTabelle.h"

#include <QListWidget>
#include <QScopedValueRollback>

TCheckListBit::TCheckListBit(QListWidget *lista, const QSqlDatabase &db, const QString &tabella, QObject *parent)
    : QObject(parent)
    , m_lista(lista)
    , m_db(db)
    , m_tabella(tabella)
{
    connect(m_lista, &QListWidget::itemChanged, this, [this](QListWidgetItem *voce) {
        // Refilling the list can fire itemChanged too; without this guard it would pass for ticks
        // of the user.
        if (m_caricamento)
            return;
        const int id = voce->data(Qt::UserRole).toInt();
        // The entry with ID 3 governs bit 2, worth 4.
        const qint64 nuovo = ImpostaBitCampo(m_valore, id - 1, voce->checkState() == Qt::Checked);
        if (nuovo == m_valore)
            return;
        m_valore = nuovo;
        emit Cambiato();
    });
    AllaModificaTabella(this, m_tabella, [this] { riempi(); });
}

void TCheckListBit::Carica(qint64 valore)
{
    m_valore = valore;
    riempi();
}

void TCheckListBit::riempi()
{
    const QScopedValueRollback caricamento(m_caricamento, true);
    const int corrente = m_lista->currentRow();
    m_lista->clear();
    CaricaCheckListBit(m_lista, LeggiVociLookup(m_db, m_tabella), m_valore);
    if (corrente >= 0 && corrente < m_lista->count())
        m_lista->setCurrentRow(corrente);
}
