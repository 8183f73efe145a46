#pragma once
// The offscreen platform warns, window after window, about what it leaves
// out ("This plugin does not support propagateSizeHints()"), and Qt about
// the runtime folder a session without a desktop lacks: neither says
// anything about the program, and the first buries the figures. Those
// warnings are dropped; every other message goes to the handler that was in
// place.
//
// Header-only, like Riepilogo.h: the benchmarks that start their own
// application install it too.

#include <QString>
#include <QtGlobal>

inline QtMessageHandler &GestoreMessaggiPrecedente()
{
    static QtMessageHandler gestore = nullptr;
    return gestore;
}

// To be called before the application starts, so that no window escapes it.
inline void IgnoraRumorePiattaforma()
{
    GestoreMessaggiPrecedente() =
        qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext &contesto, const QString &testo) {
            // The first is the stub every QPlatformWindow function a plugin
            // does not implement falls back on.
            if (tipo == QtWarningMsg
                && (testo.startsWith(QLatin1String("This plugin does not support"))
                    || testo.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))))
                return;
            if (QtMessageHandler precedente = GestoreMessaggiPrecedente())
                precedente(tipo, contesto, testo);
        });
}
