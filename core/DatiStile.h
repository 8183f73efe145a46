#pragma once
#include "core/Archivio.h"
#include <QObject>
#include <QSqlDatabase>
#include <QString>

// Owner of the program's database connections, for the whole run: the
// patient archive (with the standard tables and lookup lists attached to
// it, so one query can join them), the lookup lists and the standard
// tables. Also the geography look-ups shared by every window.
class TfrmDatiStile : public QObject
{
    Q_OBJECT
public:
    explicit TfrmDatiStile(QObject *parent = nullptr);
    ~TfrmDatiStile() override;

    // Opens the three archives of the archive folder and brings their
    // structure up to date. False when a file is missing, is not one of our
    // archives, is locked beyond the wait, or the upgrade fails: nothing is
    // created and nothing is left half-open. The reason is in ultimoErrore().
    bool ApriConnessioni();
    void ChiudiConnessioni();
    bool Connesso() const;
    QString ultimoErrore() const { return m_errore; }

    QSqlDatabase cnCartellaClinica() const;
    QSqlDatabase cnLookups() const;
    QSqlDatabase cnStandards() const;

    // Geography. A municipality without a province is found all the same,
    // with an empty abbreviation and region.
    bool InfoComune(int idComune, QString &descrizione, QString &regione, QString &siglaProvincia);
    QString InfoRegione(int idRegione);
    int Provincia2Regione(int idProvincia);
    QString IDProvincia2Sigla(int idProvincia);
    QString NomeComune2SiglaProvincia(const QString &nome);
    // Id of the municipality with that name (blanks at the ends ignored,
    // case and accents too), 0 when there is none. Among homonyms the
    // current Italian municipality wins over suppressed ones and states.
    int IDComuneDaNome(const QString &nome);
    // Cadastral code of a municipality or state ('' when it has none).
    QString CodiceCatastale(int idComune);
    // Names of every municipality, for the completion lists.
    QStringList NomiComuni();

    // Milliseconds a locked archive is waited for before giving up.
    static void ImpostaAttesaBlocco(int millisecondi);

private:
    bool apri(const QString &nome, const QString &percorso, TipoArchivio tipo);
    QString m_prefisso;
    QString m_errore;
    bool m_connesso = false;
};

extern TfrmDatiStile *frmDatiStile;
