#pragma once
#include <QObject>
#include <functional>

class QLabel;
class QLineEdit;
class QStringListModel;

// The municipality boxes of one editor window: each text box offers the
// shared sorted list of names (ElencoComuni) and shows beside it, in a
// label, the province of what is typed; before saving, a box the user has
// changed is checked against the standard tables (an unknown name may be
// added through the new-municipality dialog).
//
// The window keeps, per box, the id it stands for and whether the user
// changed the text; caricamento is the window's own flag for text it writes
// itself, which is no change of the user's.
class TCaselleComune : public QObject
{
public:
    TCaselleComune(bool *caricamento, QObject *parent);

    // The list of names offered, the province shown as the user types, and
    // *cambiato set on every change of the user's.
    void Aggiungi(QLineEdit *comune, QLabel *provincia, bool *cambiato);

    // Offers ElencoComuni as it is now.
    void AggiornaElenco();

    // The box for a changed name checked against the tables. On success
    // *idComune takes the municipality's id (0 for an empty box), *cambiato
    // is cleared and the label shows its province; a municipality added just
    // now is offered from now on. On refusal the box gets the focus, after
    // primaDelFuoco (e.g. to bring its page to the front).
    bool Controlla(QLineEdit *comune, QLabel *provincia, int *idComune, bool *cambiato,
                   const std::function<void()> &primaDelFuoco = {});

    enum class Nome { DaMostrare, Descrizione };
    // The municipality with that id in the box and its province in the
    // label; both empty for none. DaMostrare tells apart namesakes by their
    // province, Descrizione is the bare name.
    static void Mostra(int idComune, QLineEdit *comune, QLabel *provincia, Nome nome = Nome::DaMostrare);

private:
    bool *m_caricamento;
    QStringListModel *m_elenco;
};
