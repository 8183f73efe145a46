#pragma once

#include "AmbienteTest.h"
#include "platform/Messaggi.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>

class TfrmPrincipale;

// The common ground of the history windows' tests: a real archive in a
// temporary home, the record's tables connected, the modal dialogs answered
// by script and an MDI area to host the windows. Owned by the test from
// init() to cleanup(), so that every case starts from the same archive.
class AmbienteAnamnesi
{
public:
    // Opens the archive and connects the record; false (with the reason)
    // when the archive does not open.
    bool apri(QString *errore);
    // Puts everything back as a test found it: windows, hooks and selectors, archive.
    void chiudi();

    QSqlDatabase db() const;
    MessaggiScriptati *messaggi() const { return m_msg.get(); }
    // Both stop the test program on a failed statement: a fixture that does
    // not hold is no result worth reading.
    void esegui(const QString &sql) const;
    QVariant valore(const QString &sql) const;
    // The first value, or null when the query finds nothing.
    QVariant valoreSeEsiste(const QString &sql) const;

    // Mario Rossi (1, male) and Anna Bianchi (2, female).
    void inserisciDuePazienti() const;

    QMdiArea *mdi(int larghezza = 900, int altezza = 600);
    // Hosts the window in the MDI area, closed with its frame.
    template<class Finestra> Finestra *ospita(Finestra *f)
    {
        QMdiSubWindow *sub = mdi()->addSubWindow(f);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        return f;
    }

    // The main window, shown large enough for the whole record tree, and
    // registered as the program's own; closed by chiudi().
    TfrmPrincipale *apriPrincipale();
    TfrmPrincipale *principale() const { return m_principale.get(); }

    // Clicks the only node of the record tree with this text, opening its
    // parents first, as the physician would.
    static void cliccaNodo(TfrmPrincipale *principale, const QString &testo);
    // How many visible windows of this name the main window's area holds.
    static int finestreDiNome(TfrmPrincipale *principale, const QString &nome);

private:
    std::unique_ptr<TfrmPrincipale> m_principale;
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    std::unique_ptr<QMdiArea> m_mdi;
};

// What an anamnesis window asks when it closes with changes.
inline const QString kSalvare = QStringLiteral("Voui Salvare le modifiche ?");
