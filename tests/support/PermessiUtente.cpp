/*
 * Drops the override capabilities from the calling thread's effective set in the constructor and
 * raises them again in the destructor, which must therefore run on the same thread.
 */
#include "PermessiUtente.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
constexpr unsigned kOverride = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);  // in the first 32 bits

bool leggi(__user_cap_header_struct &intestazione, __user_cap_data_struct (&dati)[2])
{
    // Version 3 passes 64-bit sets as two 32-bit halves, hence the two elements of dati; pid 0
    // means the calling thread.
    intestazione = {_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &intestazione, dati) == 0;
}
}

PermessiUtente::PermessiUtente()
{
    if (geteuid() != 0)
        return;
    __user_cap_header_struct intestazione{};
    __user_cap_data_struct dati[2]{};
    if (!leggi(intestazione, dati)) {
        m_attivi = false;
        m_motivo = QStringLiteral("capget: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // Keeps just the bits that were really set: with CAP_DAC_OVERRIDE (bit 1) alone, m_tolti is 2
    // and the other is not raised later.
    m_tolti = dati[0].effective & kOverride;
    if (!m_tolti)
        return;  // permission bits already apply
    // The permitted set stays as it is; without it the kernel would refuse to raise these bits
    // again.
    dati[0].effective &= ~kOverride;
    if (syscall(SYS_capset, &intestazione, dati) != 0) {
        m_attivi = false;
        m_motivo = QStringLiteral("capset: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_ripristina = true;
}

PermessiUtente::~PermessiUtente()
{
    if (!m_ripristina)
        return;
    __user_cap_header_struct intestazione{};
    __user_cap_data_struct dati[2]{};
    // Reads the sets afresh, so other capability changes made meanwhile survive.
    if (leggi(intestazione, dati)) {
        dati[0].effective |= m_tolti;
        syscall(SYS_capset, &intestazione, dati);
    }
}

bool ImpostaPermessi(const QString &percorso, unsigned modo)
{
    return ::chmod(QFile::encodeName(percorso).constData(), mode_t(modo)) == 0;
}
