#pragma once
#include <QString>

// The tip of the day: which tip to show and what the ini file remembers
// between starts. The tips are "TipNNN.htm" files of one folder, numbered
// from 1; the ini section "Tips Manager" keeps the next tip to show
// ("Tip Corrente") and whether tips are shown at start-up ("Visualizza").

// The highest number among the folder's "TipNNN.htm" files (any case); 0
// when it holds none. A gap in the numbering leaves a tip without its file,
// which the window reports when it comes to it.
int ContaSuggerimenti(const QString &cartella);

// The file of tip numero: "Tip" and the number on three digits, ".htm". A
// file written in another case on disk is found all the same.
QString FileSuggerimento(const QString &cartella, int numero);

class TSuggerimenti
{
public:
    // Reads the ini section and counts the tips of the folder.
    TSuggerimenti(const QString &fileIni, const QString &cartella);

    int corrente() const { return m_corrente; }
    int conteggio() const { return m_conteggio; }
    // "Visualizza" as it was read: tips are shown at start-up.
    bool visualizza() const { return m_visualizza; }
    // There is something to show now.
    bool daMostrare() const { return m_visualizza && m_conteggio > 0; }
    QString fileCorrente() const { return FileSuggerimento(m_cartella, m_corrente); }

    bool precedente();
    bool successivo();

    // Writes back the tip to show next time (the one after the last shown,
    // the first after the last one) and the user's choice. When tips were
    // already off nothing is written, so they stay off until the ini file
    // says otherwise. False, with the reason in errore, when the file could
    // not be written.
    bool salva(bool visualizzaProssimo, QString *errore = nullptr);

private:
    QString m_fileIni;
    QString m_cartella;
    int m_corrente = 1;
    int m_conteggio = 0;
    bool m_visualizza = true;
};
