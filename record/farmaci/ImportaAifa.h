#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// Loading the catalogue from AIFA's open-data lists of class A and class H
// medicines: ";"-separated text, UTF-8 or Windows-1252, whose columns are
// found by their headers ("Codice AIC", "Denominazione e Confezione",
// "Principio Attivo", "Titolare AIC", "Prezzo al pubblico €", and an ATC
// column when there is one); lines before the header row are titles.
// Data by AIFA, Agenzia Italiana del Farmaco, under CC BY 4.0 (see
// AttribuzioneAifa()).

struct FarmacoAifa {
    int riga = 0;             // line of the file
    qint64 codiceAic = 0;
    QString descrizione;
    QString principioAttivo;
    QString titolare;
    qint64 prezzo = -1;       // ten-thousandths; -1 when the list gives none
    QString atc;              // upper case; '' when none
    QString classe;           // "A", "H": the list it came from
};

// Reads one list. False, with an Italian message naming the file and the
// missing column or the line and column at fault, when the text is not such
// a list.
bool LeggiListaAifa(const QByteArray &dati, const QString &nomeFile, const QString &classe,
                    QList<FarmacoAifa> &farmaci, QString *errore);

struct EsitoImportazione {
    int farmaci = 0, principi = 0, ditte = 0, codiciAtc = 0;
};

// Writes a complete new catalogue at percorso (which must not exist) with
// the drugs of the lists: Farmaci (TipoFarmaco "1", InCommercio "S", the
// class of the list), "Principi Attivi" and "Ditte Produttrici" with ids of
// their own, and a node of "ATC GMP" for each code met and the levels above
// it. A code listed twice keeps its last row.
bool ScriviProntuarioAifa(const QString &percorso, const QList<FarmacoAifa> &farmaci, EsitoImportazione *esito,
                          QString *errore);

struct ListaAifa {
    QString percorso;
    QString classe;
};
// Reads every list, writes the new catalogue beside "Farmaci.mdb" of the
// folder and swaps it in whole. On any failure nothing changes and errore
// tells why. The caller then reopens the catalogue.
bool ImportaListeAifa(const QString &cartella, const QList<ListaAifa> &liste, EsitoImportazione *esito,
                      QString *errore);
