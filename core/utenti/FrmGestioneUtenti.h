#pragma once
#include "core/utenti/Utenti.h"
#include <QAbstractTableModel>
#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class TfrmDatiStile;

// The users as the users window shows them, additions and deletions
// included, until they are written to the archive or discarded.
class TModelloUtenti : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Colonna { colUserName, colTipo, NumeroColonne };

    explicit TModelloUtenti(QObject *parent = nullptr);

    // Reads the users from the archive; pending changes are dropped.
    bool Carica(const QSqlDatabase &db, QString *errore = nullptr);

    int rowCount(const QModelIndex &genitore = QModelIndex()) const override;
    int columnCount(const QModelIndex &genitore = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo = Qt::DisplayRole) const override;

    const Utente &utente(int riga) const { return m_righe.at(riga); }
    // Appends a user not written yet; returns its row.
    int Aggiungi(const Utente &utente);
    void Elimina(int riga);
    // A user named like that, blanks at the ends and case aside, among the
    // rows shown (added ones included, deleted ones not).
    bool EsisteNome(const QString &nome) const;

    // Writes every pending change in one transaction. On failure nothing is
    // written and the pending changes stay as they were.
    bool Applica(const QSqlDatabase &db, QString *errore = nullptr);
    // Back to the rows as last read or written.
    void Scarta();

private:
    QList<Utente> m_righe;
    QList<Utente> m_salvate;
    QList<int> m_eliminati;
};

// The administrator's list of the users: new ones are added through
// TfrmNuovoUtente, non-administrators deleted; nothing reaches the archive
// before "Conferma" (or a Yes to the closing question).
class TfrmGestioneUtenti : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGestioneUtenti(TfrmDatiStile &dati, QWidget *parent = nullptr);

    TModelloUtenti *modello() const { return m_modello; }
    bool Modificato() const { return m_modificato; }

    int contestoAiuto = 29;

    QTableView *grUtenti = nullptr;
    QPushButton *btNuovo = nullptr;
    QPushButton *btElimina = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

public slots:
    void btNuovoClick();
    void btEliminaClick();
    void btConfermaClick();
    void btAnnullaClick();
    // Esc and the close box come here: pending changes are asked about.
    void reject() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    // Applies (true) or discards (false) the pending changes; false when
    // applying failed, after telling the user why.
    bool AggiornaDati(bool applica);
    TfrmDatiStile &m_dati;
    TModelloUtenti *m_modello = nullptr;
    bool m_modificato = false;
};

// The new-user dialog. On "Conferma" with valid data it appends the user,
// password hashed, to the pending rows of the users window and sets
// Confermato.
class TfrmNuovoUtente : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNuovoUtente(TModelloUtenti &utenti, QWidget *parent = nullptr);

    bool Confermato = false;

    QLineEdit *edNomeUtente = nullptr;
    QLineEdit *edPassword = nullptr;
    QLineEdit *edRipetiPassword = nullptr;
    QComboBox *cbTipoUtente = nullptr;   // "Medico", "Segretaria": role = position + 1
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

public slots:
    void btConfermaClick();
    void btAnnullaClick();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    bool ValidazioneGenerale();
    TModelloUtenti &m_utenti;
};

// The main window's "Gestione Utenti": the users window for the
// administrator, a message for anyone else.
void ApriGestioneUtenti(TfrmDatiStile &dati, QWidget *parent = nullptr);
