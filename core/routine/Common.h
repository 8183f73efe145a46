#pragma once
#include <QDate>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <stdexcept>

class QComboBox;
class QFontMetrics;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPainter;
class QWidget;
class QSqlDatabase;

// ---- Dates and ages --------------------------------------------------------

// The Access date literal "#m/d/yyyy#" (no leading zeros).
QString DataSQL(const QDate &data);
// A date as the program shows it: "dd/mm/yyyy"; '' for an invalid date.
QString FormattaData(const QDate &data);
// Parses "d/m/yyyy" (blanks ignored; a two-digit year falls in the 50
// years before or after today's). Invalid QDate when the text is not a date.
QDate LeggiData(const QString &testo);
bool IsData(const QString &testo);
// True for an empty masked date ("  /  /    ") or a valid date.
bool DataVuotaOValida(const QString &testo);

int DifferenzaAnni(const QDate &a, const QDate &b);
int DifferenzaAnniCompiuti(const QDate &dal, const QDate &al);
int DifferenzaMesi(const QDate &dal, const QDate &al);
int EtaAnni(const QDate &nascita);
// Completed years and the completed months after them.
void EtaAnniMesi(const QDate &dal, const QDate &al, int &anni, int &mesi);
QString TestoEta(const QDate &dal, const QDate &al);

// ---- Text and numbers ------------------------------------------------------

QString TogliSpazi(const QString &testo);
// An editor's text as a column value: an empty text is a (text-typed) NULL.
QVariant TestoONullo(const QString &testo);
bool SoloNumeri(const QString &testo);
// Two decimals, "." for thousands and "," for decimals, whatever the machine's locale.
QString FormattaNumero(double numero);
QString IntToStrZeri(qint64 numero, int larghezza);
QString NomeFileSenzaEstensione(const QString &percorso);
QString NomeFileDaURL(const QString &url);
QString VersioneDaNomeFile(const QString &nomeFile);
// Replaces every occurrence of vecchio by nuovo without regard to case.
void SostituisciTesto(const QString &vecchio, const QString &nuovo, QString &testo);
QString DescrizioneTipoUtente(int tipo, const QString &attuale = QString());

// ---- Files and programs ----------------------------------------------------

// Appends the names (no folder) of the entries matching the mask ("dir/a*.txt").
void ElencaFile(const QString &maschera, QStringList &elenco);
// Deletes the files matching the mask; failures are ignored.
void CancellaFile(const QString &maschera);
bool ApriURL(const QString &url);

class ErroreEsecuzione : public std::runtime_error
{
public:
    explicit ErroreEsecuzione(const QString &testo) : std::runtime_error(testo.toStdString()), m_testo(testo) {}
    QString testo() const { return m_testo; }
private:
    QString m_testo;
};
// Starts a program (or opens a document with its desktop handler) without
// waiting. Throws ErroreEsecuzione when that fails.
void EseguiFile(const QString &file, const QString &parametri, const QString &cartella);
bool EsisteForm(const QWidget *form);

// ---- Printers --------------------------------------------------------------

void CaricaStampanti(QComboBox *combo, const QString &nomeStampante);
// Makes the printer of that name (compared without regard to case and
// blanks) the one the program prints on; when it is not installed the
// current one stays, or, with no default printer either, the next direct
// print asks (platform/Stampanti.h, RichiediStampante).
void ImpostaStampante(const QString &nomeStampante);

// ---- Drawing ---------------------------------------------------------------

QSize LarghezzaMediaCaratteri(const QFontMetrics &metriche);
void DisegnaRettangolo(QPainter &p, int sinistra, int alto, int destra, int basso);

// ---- Bit-set check lists ---------------------------------------------------

// A lookup row with ID n is bit n-1 of the integer field.
bool LeggiBitCampo(qint64 valore, int id);
// The field's value after the item at position indice changed its state.
qint64 ImpostaBitCampo(qint64 valore, int indice, bool spuntato);
struct VoceLookup {
    int id;
    QString descrizione;
};
// Fills the list with the lookup rows, checking the ones whose bit is set.
void CaricaCheckListBit(QListWidget *lista, const QList<VoceLookup> &voci, qint64 valore);
// Reads the lookup rows (ID, Descrizione) of a table ordered by ID.
QList<VoceLookup> LeggiVociLookup(const QSqlDatabase &db, const QString &tabella);

// ---- Tables ----------------------------------------------------------------

// The text of campoRisultato in the row of tabella whose campoChiave equals
// valoreChiave. False and '' for a null key, a missing row or a null value.
bool CercaValoreTabella(const QString &tabella, const QSqlDatabase &db, const QString &campoChiave,
                        QString &testo, const QVariant &valoreChiave, const QString &campoRisultato);

// ---- Typed dates -----------------------------------------------------------

// Checks the masked date editor; when valid hands the date (or a null
// QVariant for an empty editor) to memorizza. An invalid date gives, unless
// silent, "La data immessa non è valida, inserire una data valida!" and the
// focus goes back to the editor; nothing is stored.
bool ValidaEMemorizzaData(QLineEdit *edit, const std::function<void(const QVariant &)> &memorizza, bool silenzioso = false);
// A line editor with the program's date mask "99/99/9999".
QLineEdit *CreaEditData(QWidget *genitore = nullptr);
void MostraDataInEdit(QLineEdit *edit, const QVariant &data);

// ---- Suggestion lists ------------------------------------------------------

class QCompleter;
// A suggestion list open under an editor closes on a click elsewhere and
// hands that click on to the control under the pointer, instead of eating
// it: the user who clicks the next field or a button gets it at once.
void LasciaPassareIClic(QCompleter *completamento);

// ---- Window placement ------------------------------------------------------

// What the placement needs to know of the main window and of the screen.
struct MetricheCentratura {
    int larghezzaClient = 0;   // main window client area
    int altezzaClient = 0;
    int altezzaFinestra = 0;   // main window including its frame and caption
    int altezzaBarraStato = 0;
    int larghezzaBarraNavigazione = 0;
    int sinistraSplitter = 0;
    int larghezzaSchermo = 0;
    int altezzaSchermo = 0;
};
// Position of a window of the given size: MDI children beside the navigation
// bar, dialogs relative to the main window and kept on the screen.
QPoint PosizioneCentrata(const MetricheCentratura &m, const QSize &dimensione, bool figlioMdi);
// The main window registers how to read its metrics; until it does,
// CentraFinestra centres on the screen.
void ImpostaMetricheCentratura(std::function<MetricheCentratura()> fornitore);
void CentraFinestra(QWidget *finestra);

// ---- Small window helpers ----------------------------------------------------

// The hourglass for as long as the object lives.
class CursoreAttesa
{
public:
    CursoreAttesa();
    ~CursoreAttesa();
    CursoreAttesa(const CursoreAttesa &) = delete;
    CursoreAttesa &operator=(const CursoreAttesa &) = delete;
};

class QEvent;
// For the event filter of a search box: the arrow and page keys move
// through the list below it while the user keeps typing. True when the key
// went to the list.
bool InoltraTastiAllaLista(QEvent *evento, QWidget *lista);
