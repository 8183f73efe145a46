#pragma once
#include "core/archivi/RigaLetta.h"
#include "record/esiti/MultimediaEsito.h"
#include "record/esiti/FormattaEsito.h"
#include "record/prestazioni/Prestazioni.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// One outcome as the outcome editor holds it: the row of "Esiti Generici",
// its laboratory values with what each exam says about them, and the
// patient they are judged for. Nothing is written until SalvaEsito.

enum class CategoriaEsito { Laboratorio, Strumentale, Altro };
// 1 laboratory, 2 instrumental, anything else (3 and above) the others.
CategoriaEsito CategoriaDaID(int idCategoria);

// One row of "Esiti Laboratorio". A composite exam lists one per component,
// in the order stored; a component listed twice has two rows, told apart
// by IDEsitoLab.
struct RigaValore {
    QVariant IDEsitoLab;            // invalid for a row not stored yet
    Prestazione Esame;              // the exam (or component) the value is of
    QString Unita;                  // of a numeric exam, empty otherwise
    QVariant ValoreNumerico;
    QVariant IDValoreEnumerativo;
    QVariant ValoreAltro;
    // The ranges for the patient's sex, in stored order.
    QList<ValoreRiferimento> Riferimenti;
};

struct SchedaEsito {
    qint64 IDEsitoGen = 0;
    qint64 IDPaziente = 0;
    Prestazione Esame;
    CategoriaEsito Categoria = CategoriaEsito::Altro;
    QDate DataEsito;
    QDate DataEsecuzione;
    bool EsitoNormale = false;
    PazienteEsito Paziente;
    QList<RigaValore> Valori;
    ListeValori Liste;
    // As read, for the save to refuse what another workstation changed.
    RigaLetta RigaGenerale;
    QList<RigaLetta> RigheValori;   // parallel to Valori; empty key for a new row
    // The media as the editor holds them, and the ids of the stored ones it
    // removed; written only when ScriviMultimedia is set.
    QList<ElementoMM> Multimedia;
    QList<ElementoMM> MultimediaEliminati;
    bool ScriviMultimedia = false;

    // A laboratory exam whose service is composite ("C"), even with a
    // single component: its values are shown one row each.
    bool Composto() const;
    // The enumerated values of a group, by id.
    QList<QPair<int, QString>> ValoriEnumerativi(const QVariant &idGruppo) const;
};

// What the editor shows for an outcome.
struct AspettoEditor {
    bool PaginaSingola = false;     // one laboratory value
    bool PaginaComposta = false;    // one row per component
    bool PaginaMultimedia = false;
    QString TitoloMultimedia;       // "Altri Elementi Multimediali" / "Esiti Multimediali"
    bool DateSottoReferto = false;  // the dates go under the report
    bool DataEsecuzione = false;    // "Data Esecuz." and "Esito Normale"
    int AltezzaReferto = 150;
    int RigheVisibili = 0;          // of the composite page, at most 15
};
inline constexpr int kMaxRigheSottoesami = 15;
AspettoEditor AspettoPerEsito(const SchedaEsito &esito, bool occupazionale);

// Reads the outcome, its values, its exam and the patient. *trovato false
// when the outcome is gone.
bool CaricaEsito(const QSqlDatabase &db, qint64 idEsitoGen, SchedaEsito &esito, bool *trovato, QString *errore);

// The date an outcome opens with: the stored one, today when it has none.
QDate DataEsitoIniziale(const QDate &salvata, const QDate &oggi);

// A typed measurement: "," and "." both separate the decimals, blanks are
// ignored. An empty text is no value.
enum class LetturaNumero { Vuoto, Valido, NonValido };
LetturaNumero LeggiNumeroEsito(const QString &testo, double *valore);
// A stored number as the editor shows it for typing: "5,5".
QString TestoNumeroEsito(const QVariant &valore);
inline const QString kNumeroNonValido = QStringLiteral("Il valore immesso non è un numero valido!");

// Completed years at the outcome date, -1 without a date or birth date.
int EtaAllEsito(const PazienteEsito &paziente, const QDate &dataEsito);

// Writes the dates (and, in the occupational edition, the execution date
// and the normal mark) and every value in one transaction. A row read and
// changed elsewhere since, or any error, writes nothing. On success the
// rows read become those written.
EsitoSalvataggio SalvaEsito(const QSqlDatabase &db, SchedaEsito &esito, bool occupazionale);
