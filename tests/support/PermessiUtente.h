#pragma once
#include <QString>

// Makes file permissions bind the test as they bind an ordinary user. Run
// as root (as CI runs), a file without "w" can still be written and one
// without "r" read, since the administrator overrides permission bits;
// while this object lives the calling thread gives those overrides
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) up, so a chmod'ed archive, folder
// or file really refuses writes and reads, and gets them back at the end.
// As another user there is nothing to give up.
class PermessiUtente
{
public:
    PermessiUtente();
    ~PermessiUtente();
    PermessiUtente(const PermessiUtente &) = delete;
    PermessiUtente &operator=(const PermessiUtente &) = delete;

    // False when the override could not be given up: permission bits would
    // not stop this process, and motivo() says why.
    bool attivi() const { return m_attivi; }
    QString motivo() const { return m_motivo; }

private:
    bool m_attivi = true;
    bool m_ripristina = false;
    unsigned m_tolti = 0;  // the overrides given up, given back at the end
    QString m_motivo;
};

// Sets a file's or folder's permission bits (e.g. 0444, 0555).
bool ImpostaPermessi(const QString &percorso, unsigned modo);
