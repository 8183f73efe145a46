#pragma once
#include <QDialog>
#include <QString>

// The question of an editing window closed with changes not saved yet.
inline const QString kSalvareModifiche = QStringLiteral("Voui Salvare le modifiche ?");

// An editing dialog. Its edits wait for "Conferma", which checks and saves
// them (Salva) and closes the dialog accepted, or for "Annulla", which drops
// them (Scarta) and closes it rejected. Esc and the close box ask first when
// something was changed: Yes goes the way of "Conferma" (a failed check or
// save keeps the dialog open), No the way of "Annulla", Cancel leaves the
// dialog as it is.
class TDialogoModifica : public QDialog
{
    Q_OBJECT
public:
    explicit TDialogoModifica(QWidget *parent = nullptr);

    // Some control was changed since the dialog was filled or last saved.
    bool Modificato = false;
    // The dialog was closed by "Conferma" (or Yes), its edits saved.
    bool Confermato = false;

public slots:
    void btConfermaClick();
    void btAnnullaClick();
    void reject() override;

protected:
    // Checks and saves the edits; false, after its message, keeps the
    // dialog open with them.
    virtual bool Salva() = 0;
    // Drops the edits, as far as they reached the archive.
    virtual void Scarta() {}
    // There is something the closing question is about.
    virtual bool DaSalvare() const { return Modificato; }
    // Esc or the close box with nothing to ask about: as "Annulla".
    virtual void ChiudiSenzaDomanda() { btAnnullaClick(); }
    // Yes to the closing question: as "Conferma".
    virtual void RispostaSi() { Conferma(); }
    // No to the closing question: as "Annulla".
    virtual void RispostaNo() { btAnnullaClick(); }
    // "Conferma": true when the edits were saved and the dialog closed with
    // that result.
    bool Conferma(int risultato = Accepted);
    // Closes the dialog with that result, its edits settled.
    void Chiudi(int risultato);
    // Closed by its own paths since it was last shown.
    bool Chiusa() const { return m_chiusa; }

    // The closing question.
    QString DomandaChiusura = kSalvareModifiche;

public:
    void setVisible(bool visibile) override;

private:
    // Closed by its own buttons: a later reject has nothing to ask.
    bool m_chiusa = false;
};
