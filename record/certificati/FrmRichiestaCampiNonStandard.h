#pragma once
#include "core/documenti/StampaTesti.h"

#include <QDialog>

class QGroupBox;
class QPushButton;
class QScrollArea;

// Asks the user for the values of the placeholders of a template that no
// data source fills: one labelled editor per entry of the list. "Conferma"
// writes the typed texts back into the list; "Annulla" or closing leaves it
// as it was.
class TfrmRichiestaCampiNonStandard : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRichiestaCampiNonStandard(QWidget *parent = nullptr);

    // Set by the caller before InserisceControlli; the list stays the caller's.
    QList<TCampoNonStandard> *Campi = nullptr;
    QString NomeModello;  // full path of the template
    bool Confermato = false;

    // Builds the caption and one label and editor ("Campo0", "Campo1"...) per entry.
    void InserisceControlli();

    QGroupBox *gbVoci = nullptr;
    QScrollArea *ScrollBox = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void btConfermaClick();
    QWidget *m_contenuto = nullptr;
};
