#pragma once
#include <QString>
#include <QVariant>

// The remote pathological history: the patient's past diseases, each coded
// with ICD-9-CM, with the age at onset, a state and an optional hospital
// stay, plus one note for the whole section. The rules the list and its
// editor apply, kept apart from the widgets.

// Help page of the list and of its editor.
constexpr int kContestoAiutoAnamnesiRemota = 11;

// The states the filter knows (ListaStatoPatologia).
constexpr int kStatoRemotaRisolto = 1;
constexpr int kStatoRemotaAttivo = 2;
constexpr int kStatoRemotaCronico = 3;

// Months beyond the completed years: a twelfth month is a year, but the
// history keeps what the physician wrote, up to 12.
constexpr int kMassimoMesiInsorgenza = 12;

// The age at onset as the list shows it: "2 Anni e 3 Mesi", "1 Anni",
// "5 Mesi"; empty when neither part is above 0. NULL counts as 0.
QString Etainsorgenza(const QVariant &anni, const QVariant &mesi);

// The months typed, as stored: above 12 they become 12.
int MesiInsorgenza(int mesi);

// "Filtro Stato": which rows of the patient the list shows. At opening no
// state is imposed, so a row whose state is none of the three is shown
// too; once the user touches a box only the ticked states are.
struct FiltroStatoRemota {
    bool risolto = true;
    bool attivo = true;
    bool cronico = true;
    bool perStato = false;

    bool Mostra(int idStato) const;
};

// What makes an entry a hospital stay: any of these filled in (blanks
// alone do not count).
struct DatiRicovero {
    QVariant dataIngresso;      // NULL: none
    QVariant dataDimissioni;
    QString citta;
    QString diagnosi;
    QString nomeMedico;
    QString cognomeMedico;
    QString telefono;
    int idReparto = 0;          // 0: none
    QString letteraDimissioni;
};
bool FlagRicovero(const DatiRicovero &dati);
