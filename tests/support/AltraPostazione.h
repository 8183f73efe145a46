#pragma once
#include <QSqlDatabase>
#include <QString>

#include <memory>

class TfrmDatiStile;

// Another workstation on the same archive file as one of the program's
// connections: its own connection, whose every statement is committed at
// once, as another copy of the program would write it.
class AltraPostazione
{
public:
    explicit AltraPostazione(const QSqlDatabase &archivio);
    ~AltraPostazione();
    AltraPostazione(const AltraPostazione &) = delete;
    AltraPostazione &operator=(const AltraPostazione &) = delete;

    bool aperta() const { return m_aperta; }
    QString errore() const { return m_errore; }
    // Runs one statement; false, with the driver's text in errore(), when
    // it fails (a lock held too long by the program's connection included).
    bool esegui(const QString &sql);
    // Its connection, for writing through the program's own routines.
    QSqlDatabase connessione() const;

private:
    QString m_nome;
    QString m_errore;
    bool m_aperta = false;
};

// Another copy of the program running on the same archive folder (another
// workstation, or a second start on this computer): its own data module,
// with its own connections and its own presence in "Postazioni", alive
// while this object lives. Its windows and routines run as it with
// ComeAltroProgramma.
class AltroProgramma
{
public:
    AltroProgramma();
    ~AltroProgramma();
    AltroProgramma(const AltroProgramma &) = delete;
    AltroProgramma &operator=(const AltroProgramma &) = delete;

    bool aperto() const;
    QString errore() const;
    TfrmDatiStile &dati() const { return *m_dati; }
    // The program ends as a crash ends it: its presence goes, whatever its
    // windows had open.
    void termina();

private:
    std::unique_ptr<TfrmDatiStile> m_dati;
};

// While it lives, the program's global data module is the other program's:
// what runs meanwhile (a window opened, a button pressed) runs in that copy.
class ComeAltroProgramma
{
public:
    explicit ComeAltroProgramma(AltroProgramma &altro);
    ~ComeAltroProgramma();
    ComeAltroProgramma(const ComeAltroProgramma &) = delete;
    ComeAltroProgramma &operator=(const ComeAltroProgramma &) = delete;

private:
    TfrmDatiStile *m_prima;
};
