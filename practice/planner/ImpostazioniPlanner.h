#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>

// The planner's view and settings as "VelmoraPlanner.ini" keeps them. A
// missing or unreadable file, or a value that does not read, gives the
// defaults below. The view state (days, shown resources, first day) is the
// planner's to write when it closes; the rest is the settings window's.
struct ImpostazioniPlanner {
    // Visualizzazione
    int numeroGiorni = 5;                 // 1 to 7
    quint32 risorseAttive = 1;            // bit i = i-th resource in table order; never 0
    QDate primoGiorno;                    // invalid until read: today
    bool nascondiGiorniLiberi = false;
    bool raggruppaPerGiorno = true;
    bool barraCompletamento = true;
    // Giorni Liberi, Monday (0) to Sunday (6)
    std::array<bool, 7> giorniLiberi{false, false, false, false, false, true, true};
    // Orario
    QTime inizio{9, 0};
    QTime fine{19, 0};
    QString intervalli = QStringLiteral("30 min");

    static QString nomeFile();            // "VelmoraPlanner.ini"
    static QString percorso();            // in CartellaDatiVariante()
    static const QStringList &elencoIntervalli();

    // The slot length in minutes: the text without its last 4 characters
    // (" min"); 30 when it does not read.
    int minutiIntervallo() const;
    // True when the weekday (Qt's 1 = Monday ... 7 = Sunday) is shown as
    // inactive: only when free days are hidden and the day is free.
    bool giornoInattivo(int giornoSettimana) const;

    static ImpostazioniPlanner leggi(const QString &percorso, const QDate &oggi);
    // The view state, as the planner writes it when it closes.
    bool scriviStato(const QString &percorso, QString *errore = nullptr) const;
    // The settings, as the settings window writes them on "Conferma".
    bool scriviImpostazioni(const QString &percorso, QString *errore = nullptr) const;
};

// "9:30", "09:30:00", "09.30" or "9.30.00" -> 09:30; invalid for any other text.
QTime LeggiOraIni(const QString &testo);
QString TestoOraIni(const QTime &ora);   // "HH:mm:ss"
