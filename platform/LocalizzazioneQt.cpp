#include "platform/LocalizzazioneQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <QtDebug>

#include <cstring>

namespace {


struct Voce
{
    const char *contesto;
    const char *inglese;
    const char *italiano;
};

// Keyed by Qt's translation context and English source text; the
// disambiguation is ignored because none of these strings needs it.
constexpr Voce kVoci[] = {
    // Strings Qt 6 introduced after the Italian catalogue was last updated:
    // without these the file list calls folders "Folder" and the print
    // dialog shows its duplex and page-list controls in English.
    {"QAbstractFileIconProvider", "Folder", "Cartella"},
    {"QAbstractFileIconProvider", "Drive", "Unità"},
    {"QAbstractFileIconProvider", "Shortcut", "Collegamento"},
    {"QPrintSettingsOutput", "Pages", "Pagine"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a "
     "hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "Inserisci il num. di pagina e/o gli intervalli\nseparati da virgole. Per esempio : 1,3,5-12."},
    {"QPrintSettingsOutput", "Double Sided Printing", "Stampa fronte/retro"},
    {"QPrintSettingsOutput", "Off", "Disattivata"},
    {"QPrintSettingsOutput", "Long side binding", "Rilegatura sul lato lungo"},
    {"QPrintSettingsOutput", "Short side binding", "Rilegatura sul lato corto"},
    {"QPrintPropertiesWidget", "Advanced", "Avanzate"},
    {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
     "Alcune opzioni sono in conflitto. Correggile."},

    // Wording the practice's users already know from earlier versions of
    // the program, kept verbatim, spelling included.
    {"QPlatformTheme", "Apply", "&Applica"},
    {"QPlatformTheme", "Help", "&Aiuto"},
    {"QPlatformTheme", "Ignore", "&Ignora"},
    {"QPlatformTheme", "Reset", "&Resetta"},
    {"QPrintSettingsOutput", "Copies:", "Numbero di &Copie:"},
    {"QPrintPreviewDialog", "Fit page", "Pagina intera"},
    {"QPrintPreviewDialog", "Fit width", "Larghezza pagina"},

    // The catalogue's own renderings that read wrong: "Stampa intervallo"
    // sounds like a command, back/forward swap their "Vai" between button
    // and tooltip, "File di tipo" and "Trova cartella" are word-for-word.
    {"QPrintSettingsOutput", "Print range", "Intervallo di stampa"},
    {"QFileDialog", "Forward", "Avanti"},
    {"QFileDialog", "Go forward", "Vai avanti"},
    {"QFileDialog", "Files of type:", "Tipo di file:"},
    {"QFileDialog", "Find Directory", "Seleziona cartella"},
};

class TraduttoreComponenti final : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *contesto, const char *testo, const char *, int) const override
    {
        if (!contesto || !testo)
            return QString();
        for (const Voce &v : kVoci) {
            if (std::strcmp(v.contesto, contesto) == 0 && std::strcmp(v.inglese, testo) == 0)
                return QString::fromUtf8(v.italiano);
        }
        return QString();
    }

    // An "empty" translator is installed but Qt reports the installation as
    // failed and skips the language-change notice.
    bool isEmpty() const override { return false; }
};

// Debian's Qt looks in its own folder; a bundled Qt ships the catalogue
// beside the program.
bool caricaCatalogoQt(QTranslator &traduttore)
{
    const QString nome = QStringLiteral("qtbase_it");
    return traduttore.load(nome, QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || traduttore.load(nome, QCoreApplication::applicationDirPath() + QStringLiteral("/translations"));
}

} // namespace

void LocalizzaComponenti()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // Both translators are children of the application: if a new one is
    // created later (tests do), the pointer is cleared and they are
    // installed again for it.
    static QPointer<QTranslator> nostro;
    if (nostro)
        return;

    auto *qtbase = new QTranslator(app);
    if (caricaCatalogoQt(*qtbase)) {
        QCoreApplication::installTranslator(qtbase);
    } else {
        qWarning("Catalogo italiano di Qt (qtbase_it.qm) non trovato: i dialoghi standard resteranno in inglese");
        delete qtbase;
    }
    // Installed last, so Qt asks it first.
    nostro = new TraduttoreComponenti(app);
    QCoreApplication::installTranslator(nostro);
}

