#pragma once
#include <QObject>
#include <QSqlDatabase>
#include <QString>

class QListWidget;

// A check list over an integer field that keeps several choices of a lookup
// list as bits: the entry with ID n is bit n-1. A tick changes the bit of
// the entry ticked (found by its ID, not by its place in the list) and
// leaves every other bit as it was, bits of entries no longer listed
// included. The list follows the lookup's edits.
class TCheckListBit : public QObject
{
    Q_OBJECT
public:
    TCheckListBit(QListWidget *lista, const QSqlDatabase &db, const QString &tabella, QObject *parent);

    // Shows the field's value.
    void Carica(qint64 valore);
    qint64 Valore() const { return m_valore; }
    QListWidget *lista() const { return m_lista; }

signals:
    // A tick of the user's.
    void Cambiato();

private:
    void riempi();

    QListWidget *m_lista;
    QSqlDatabase m_db;
    QString m_tabella;
    qint64 m_valore = 0;
    bool m_caricamento = false;
};
