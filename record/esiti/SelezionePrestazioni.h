#pragma once
#include "record/prestazioni/CatalogoPrestazioni.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>

// The choice of services for one request: the services listed by branch or
// by group, the ticks of this choice and the writing of the request's rows.
// The ticks belong to the choice alone (never to the shared catalogue), so
// a choice made at another workstation never adds to or clears this one.
// The window is TfrmSelezionePrestazioni.

// The branch that stands for the whole catalogue.
inline constexpr int kBrancaTutteSelezione = 99;

// One service as the selection lists show it.
struct PrestazioneSelezionabile {
    qint64 CodicePrestazione = 0;
    QString Descrizione;
    QString Abbreviazione;
    bool Concedibile = false;
    qint64 Tariffa = 0;             // ten-thousandths of a euro
    QString CodiceNota;             // empty when the service has no note
    QString DescrizioneNota;
};

// "Si" / "No", as the "Conc." column shows it.
QString TestoConcedibile(bool concedibile);

// The services of a branch (every service for branch 99) whose description
// holds cerca anywhere (case and accents ignored, % and _ literal; blanks
// alone do not filter), in Italian order of their descriptions.
bool PrestazioniDellaBranca(const QSqlDatabase &db, int branca, const QString &cerca,
                            QList<PrestazioneSelezionabile> &righe, QString *errore);
// The members of a group, in Italian order of their descriptions.
bool PrestazioniDelGruppo(const QSqlDatabase &db, int idGruppo, QList<PrestazioneSelezionabile> &righe,
                          QString *errore);

// Which groups the list shows.
enum class FiltroGruppi { Tutti = 0, PerPatologia = 1, PerSintomo = 2 };
// The groups of that kind whose description begins with cerca (case and
// accents ignored, % and _ literal), in Italian order.
bool GruppiSelezionabili(const QSqlDatabase &db, FiltroGruppi filtro, const QString &cerca,
                         QList<GruppoPrestazioni> &gruppi, QString *errore);

// The ticks of one choice: code and description of each ticked service.
class SceltaPrestazioni
{
public:
    // The services the request holds already (those still in the catalogue).
    bool carica(const QSqlDatabase &db, int idRichiesta, QString *errore);

    bool selezionata(qint64 codice) const { return m_scelte.contains(codice); }
    void inverti(const PrestazioneSelezionabile &p);
    void seleziona(const PrestazioneSelezionabile &p);
    int quante() const { return int(m_scelte.size()); }
    // The ticked services in Italian order of their descriptions: the order
    // in which they are written into the request.
    QList<QPair<qint64, QString>> elenco() const;

private:
    QMap<qint64, QString> m_scelte;
};

// Writes the services, in their order, as the request's rows, in one
// transaction: the request's rows are reused in the order they were added
// (whatever service they held), new rows are added for the rest (without
// exemption) and the rows left over are deleted. Nothing changes on failure;
// errore then holds the sentence to show with the driver's text.
bool ScriviPrestazioniRichiesta(const QSqlDatabase &db, int idRichiesta, const QList<qint64> &codici,
                                QString *errore);

// The services of a selection list; ticked rows yellow.
class ModelloSelezionabili : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Colonna { ColSelezionato, ColDescrizione, ColAbbreviazione, ColConcedibile, ColTariffa, ColNota, NumeroColonne };
    ModelloSelezionabili(const SceltaPrestazioni &scelta, QObject *parent = nullptr);

    void imposta(QList<PrestazioneSelezionabile> righe);
    const QList<PrestazioneSelezionabile> &righe() const { return m_righe; }
    // Redraws the ticks after a change of the choice.
    void aggiornaSelezione();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const SceltaPrestazioni &m_scelta;
    QList<PrestazioneSelezionabile> m_righe;
};
