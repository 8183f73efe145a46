/*
 * Helper functions for dates and ages, text, files, printers, lookup tables and window placement,
 * most of which work on their arguments alone. A typed date starts in the masked editor from
 * CreaEditData. ValidaEMemorizzaData checks it through DataVuotaOValida and LeggiData and passes
 * it to the caller's storing function, while MostraDataInEdit goes the other way through
 * FormattaData. Check lists are filled from LeggiVociLookup by CaricaCheckListBit, one bit of an
 * integer for each row. CentraFinestra depends on a metrics provider that
 * ImpostaMetricheCentratura must have registered first; PosizioneCentrata does the arithmetic
 * without touching a window.
 */
#include "core/routine/Common.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "platform/Processi.h"
#include "platform/Stampanti.h"

#include "platform/SqliteItaliano.h"
#include <QApplication>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <cmath>
#include <cstring>

// ---- Dates and ages --------------------------------------------------------

QString DataSQL(const QDate &d)
{
    // Month first: 5 March 2024 gives "#3/5/2024#". An invalid QDate reports 0 for its three parts
    // and would come out as "#0/0/0#", so the caller checks the date beforehand.
    return QStringLiteral("#%1/%2/%3#").arg(d.month()).arg(d.day()).arg(d.year());
}

QString FormattaData(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QDate LeggiData(const QString &testo)
{
    // Dropping the blanks lets a half-filled mask through: "01/02/25  " is read as "01/02/25".
    const QString t = TogliSpazi(testo).trimmed();
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{1,4})$"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return QDate();
    const int g = m.captured(1).toInt();
    const int me = m.captured(2).toInt();
    int a = m.captured(3).toInt();
    if (m.captured(3).size() <= 2) {
        // Two-digit years: the century that puts the date nearest to today.
        const int oggi = Oggi().year();
        // With 2025 as the current year, "80" first becomes 2080, which is past 2075, and so ends
        // as 1980; "75" stays 2075. One-digit years take the same path, so "5" gives 2005.
        int candidato = (oggi / 100) * 100 + a;
        if (candidato > oggi + 50)
            candidato -= 100;
        else if (candidato <= oggi - 50)
            candidato += 100;
        a = candidato;
    } else if (m.captured(3).size() == 3) {
        // Three digits fit neither the short nor the full form of a year, so the text is refused
        // rather than read as a date in antiquity.
        return QDate();
    }
    return QDate(a, me, g);  // invalid for 31/02 and the like
}

bool IsData(const QString &testo)
{
    return LeggiData(testo).isValid();
}

bool DataVuotaOValida(const QString &testo)
{
    // Without its blanks an untouched mask is just its two slashes; a wholly empty text counts as
    // empty too, for editors without a mask.
    return TogliSpazi(testo) == QLatin1String("//") || TogliSpazi(testo).isEmpty() || IsData(testo);
}

// Subtracts the calendar years only, so 31/12/2023 and 01/01/2024 are one year apart. The later
// date goes first here, while the functions below take the earlier one first.
int DifferenzaAnni(const QDate &a, const QDate &b)
{
    return a.year() - b.year();
}

int DifferenzaAnniCompiuti(const QDate &dal, const QDate &al)
{
    int anni = al.year() - dal.year();
    // The last year is taken back until the anniversary is reached: from 29/02/2000 to 28/02/2018
    // the result is 17, and it becomes 18 on 1 March.
    if (al.month() < dal.month() || (al.month() == dal.month() && al.day() < dal.day()))
        --anni;
    return anni;
}

// Compares the month numbers alone, without days or years, so the result lies between 0 and 11:
// from November to February 2 - 11 = -9, plus 12, gives 3.
int DifferenzaMesi(const QDate &dal, const QDate &al)
{
    int m = al.month() - dal.month();
    if (m < 0)
        m += 12;
    return m;
}

int EtaAnni(const QDate &nascita)
{
    return DifferenzaAnniCompiuti(nascita, Oggi());
}

void EtaAnniMesi(const QDate &dal, const QDate &al, int &anni, int &mesi)
{
    // A month counts once its day of the month is reached, as a year does
    // once the birthday is reached.
    int totale = (al.year() - dal.year()) * 12 + (al.month() - dal.month());
    // From 31/01/2020 to 28/02/2021 the months are 12 + 1 = 13; day 28 comes before day 31, so 12
    // remain, which is 1 year and 0 months.
    if (al.day() < dal.day())
        --totale;
    // Division and remainder split the total as meant only when it is not negative, so dal must
    // not come after al.
    anni = totale / 12;
    mesi = totale % 12;
}

QString TestoEta(const QDate &dal, const QDate &al)
{
    int anni = 0, mesi = 0;
    EtaAnniMesi(dal, al, anni, mesi);
    return QStringLiteral("%1 anni e %2 mesi").arg(anni).arg(mesi);
}

// ---- Text and numbers ------------------------------------------------------

QVariant TestoONullo(const QString &testo)
{
    // The null keeps the QString type, so a bound parameter still tells the driver what kind of
    // column it is for. A text of blanks only is not empty and is kept as text.
    return testo.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(testo);
}

QString TogliSpazi(const QString &testo)
{
    QString t = testo;
    t.remove(QLatin1Char(' '));
    return t;
}

// Accepts digits and dots in any number and order, so an empty text passes, while a sign or a
// comma does not. It doesn't prove that the text converts to a number.
bool SoloNumeri(const QString &testo)
{
    for (const QChar c : testo)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('.'))
            return false;
    return true;
}

QString FormattaNumero(double numero)
{
    return QLocale(QLocale::Italian, QLocale::Italy).toString(numero, 'f', 2);
}

QString IntToStrZeri(qint64 numero, int larghezza)
{
    // The width is a minimum: 7 on 3 places gives "007", but 1234 on 3 places stays "1234".
    return QStringLiteral("%1").arg(numero, larghezza, 10, QLatin1Char('0'));
}

QString NomeFileSenzaEstensione(const QString &percorso)
{
    QString nome = NomeFileDaURL(percorso);
    // Only the last dot counts: "ref.01.txt" gives "ref.01". The folder has already been removed,
    // so a dot in a folder name cannot be taken for the extension.
    const int punto = nome.lastIndexOf(QLatin1Char('.'));
    return punto >= 0 ? nome.left(punto) : nome;
}

QString NomeFileDaURL(const QString &url)
{
    // Both kinds of slash are searched and the one further right wins, so web addresses and
    // Windows paths work alike. With neither, both searches give -1 and the text comes back whole.
    const int pos = std::max(url.lastIndexOf(QLatin1Char('/')), url.lastIndexOf(QLatin1Char('\\')));
    return pos >= 0 ? url.mid(pos + 1) : url;
}

// Takes the three characters before the first dot as a version: "prog123.exe" gives "123" and then
// "1.23". With fewer than three characters before the dot, or no dot, the result is empty.
QString VersioneDaNomeFile(const QString &nomeFile)
{
    const int punto = nomeFile.indexOf(QLatin1Char('.'));
    if (punto < 3)
        return QString();
    QString v = nomeFile.mid(punto - 3, 3);
    v.insert(1, QLatin1Char('.'));
    // A version ending in two zeros loses the last one: "200" becomes "2.00" and then "2.0".
    if (v.contains(QLatin1String("00")))
        v.remove(3, 1);
    return v;
}

void SostituisciTesto(const QString &vecchio, const QString &nuovo, QString &testo)
{
    // An empty search text would be found at every position, without end. Texts that differ only
    // in case count as equal, so this function cannot be used to change capitals.
    if (vecchio.isEmpty() || vecchio.compare(nuovo, Qt::CaseInsensitive) == 0)
        return;
    int pos = testo.indexOf(vecchio, 0, Qt::CaseInsensitive);
    while (pos >= 0) {
        testo.replace(pos, vecchio.size(), nuovo);
        // The search resumes after the inserted text. Otherwise replacing "a" by "aa" would find
        // its own result again and never stop.
        pos = testo.indexOf(vecchio, pos + nuovo.size(), Qt::CaseInsensitive);
    }
}

QString DescrizioneTipoUtente(int tipo, const QString &attuale)
{
    switch (tipo) {
    case 0: return QStringLiteral("Amministratore");
    case 1: return QStringLiteral("Medico");
    case 2: return QStringLiteral("Segretaria");
    // An unknown type leaves the description the caller passed in, which is empty by default.
    default: return attuale;
    }
}

// ---- Files and programs ----------------------------------------------------

void ElencaFile(const QString &maschera, QStringList &elenco)
{
    // The mask is split into folder and name pattern; with no folder in it the path is ".", the
    // current folder.
    const QFileInfo info(maschera);
    const QDir dir(info.path());
    elenco << dir.entryList(QStringList{info.fileName()},
                            QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                            QDir::Name);
}

void CancellaFile(const QString &maschera)
{
    const QFileInfo info(maschera);
    QDir dir(info.path());
    QString filtro = info.fileName();
    // "*.*" on Windows also matches names without a dot.
    if (filtro.endsWith(QLatin1String(".*")))
        filtro.chop(2);
    // Folders are not among the filters, so a matching one is left alone, although ElencaFile
    // would list it.
    const auto nomi = dir.entryList(QStringList{filtro}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &n : nomi)
        dir.remove(n);
}

bool ApriURL(const QString &url)
{
    return ApriConDesktop(url);
}

void EseguiFile(const QString &file, const QString &parametri, const QString &cartella)
{
    // A missing file is reported before anything is started, with an error of its own. A relative
    // name is looked up from the program's current folder, not from cartella.
    const QFileInfo info(file);
    if (!info.exists())
        throw ErroreEsecuzione(QStringLiteral("ShellExecute error #2: File \"%1\" not found").arg(file));
    bool ok;
    // Folders can carry the executable flag on Unix systems, so they are excluded and go to the
    // desktop handler. On that second path parametri and cartella are not used.
    if (info.isExecutable() && !info.isDir())
        ok = AvviaProgramma(info.absoluteFilePath(), QProcess::splitCommand(parametri), cartella);
    else
        ok = ApriConDesktop(info.absoluteFilePath());
    if (!ok)
        throw ErroreEsecuzione(QStringLiteral("ShellExecute error #31: Filename association invalid"));
}

// Looks for the address among the living widgets and never follows the pointer, so the question
// can be asked of a form that may already have been destroyed.
bool EsisteForm(const QWidget *form)
{
    if (!form)
        return false;
    const auto tutte = QApplication::allWidgets();
    for (const QWidget *w : tutte)
        if (w == form)
            return true;
    return false;
}

// ---- Printers --------------------------------------------------------------

void CaricaStampanti(QComboBox *combo, const QString &nomeStampante)
{
    combo->clear();
    const QStringList elenco = ElencoStampanti();
    combo->addItems(elenco);
    // The first printer is the choice when the name is not found; -1 leaves nothing selected when
    // there are no printers.
    int indice = elenco.isEmpty() ? -1 : 0;
    for (int i = 0; i < elenco.size(); ++i)
        if (elenco[i].trimmed().compare(nomeStampante.trimmed(), Qt::CaseInsensitive) == 0) {
            indice = i;
            break;
        }
    combo->setCurrentIndex(indice);
}

void ImpostaStampante(const QString &nomeStampante)
{
    RichiediStampante(nomeStampante);
}

// ---- Drawing ---------------------------------------------------------------

QSize LarghezzaMediaCaratteri(const QFontMetrics &fm)
{
    const QString lettere = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The width is that of the 52 letters divided by 52, rounded down; the height is the font's
    // own.
    return QSize(fm.horizontalAdvance(lettere) / 52, fm.height());
}

// Draws the four sides with the painter's current pen and leaves the inside untouched. The
// arguments are edges, not a width and a height.
void DisegnaRettangolo(QPainter &p, int sinistra, int alto, int destra, int basso)
{
    p.drawLine(sinistra, alto, destra, alto);
    p.drawLine(destra, alto, destra, basso);
    p.drawLine(destra, basso, sinistra, basso);
    p.drawLine(sinistra, basso, sinistra, alto);
}

// ---- Bit-set check lists ---------------------------------------------------

bool LeggiBitCampo(qint64 valore, int id)
{
    // IDs 1 to 31 map to bits 0 to 30; outside that range the row counts as unchecked. The value 5
    // has bits 0 and 2 set, so IDs 1 and 3 are checked.
    if (id < 1 || id > 31)
        return false;
    return (valore & (qint64(1) << (id - 1))) > 0;
}

// Here indice counts from 0, while LeggiBitCampo takes an ID from 1, so the two agree when the
// rows' IDs run 1, 2, 3 without gaps. From 5, checking position 1 gives 7 and clearing position 0
// gives 4.
qint64 ImpostaBitCampo(qint64 valore, int indice, bool spuntato)
{
    if (indice < 0 || indice > 30)
        return valore;
    const qint64 bit = qint64(1) << indice;
    // Clearing (rather than toggling) keeps the field right even when it and
    // the list were out of step.
    return spuntato ? (valore | bit) : (valore & ~bit);
}

void CaricaCheckListBit(QListWidget *lista, const QList<VoceLookup> &voci, qint64 valore)
{
    for (const auto &v : voci) {
        // Passing the list to the constructor appends the item and gives it to the list. Rows
        // already there stay, and a slot already connected to itemChanged is called by the
        // settings below.
        auto *item = new QListWidgetItem(v.descrizione, lista);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(LeggiBitCampo(valore, v.id) ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, v.id);
    }
}

QList<VoceLookup> LeggiVociLookup(const QSqlDatabase &db, const QString &tabella)
{
    QList<VoceLookup> voci;
    QSqlQuery q(db);
    // A table name cannot be a bound parameter, so it goes into the text through
    // IdentificatoreSql. A failed query gives an empty list, just as an empty table does.
    if (!q.exec(QStringLiteral("SELECT ID, Descrizione FROM %1 ORDER BY ID").arg(IdentificatoreSql(tabella))))
        return voci;
    while (q.next())
        voci.append(VoceLookup{q.value(0).toInt(), q.value(1).toString()});
    return voci;
}

// ---- Tables ----------------------------------------------------------------

bool CercaValoreTabella(const QString &tabella, const QSqlDatabase &db, const QString &campoChiave,
                        QString &testo, const QVariant &valoreChiave, const QString &campoRisultato)
{
    // Cleared before any test, so no way out with false leaves an earlier text behind.
    testo.clear();
    if (valoreChiave.isNull() || !valoreChiave.isValid())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :chiave")
                  .arg(IdentificatoreSql(campoRisultato), IdentificatoreSql(tabella), IdentificatoreSql(campoChiave)));
    q.bindValue(QStringLiteral(":chiave"), valoreChiave);
    // Only the first matching row is read. A stored empty text is not null, so it returns true
    // with ''.
    if (!q.exec() || !q.next() || q.value(0).isNull())
        return false;
    testo = q.value(0).toString();
    return true;
}

// ---- Typed dates -----------------------------------------------------------

bool ValidaEMemorizzaData(QLineEdit *edit, const std::function<void(const QVariant &)> &memorizza, bool silenzioso)
{
    const QString testo = edit->text();
    if (!DataVuotaOValida(testo)) {
        if (!silenzioso) {
            MessaggioDlg(QStringLiteral("La data immessa non è valida, inserire una data valida!"), mtWarning, mbOK, 0);
            edit->setFocus();
        }
        return false;
    }
    // On this path memorizza is called exactly once; a null QVariant tells it to empty the column,
    // as opposed to leaving it unchanged.
    const QString compatto = TogliSpazi(testo);
    if (compatto != QLatin1String("//") && !compatto.isEmpty())
        memorizza(LeggiData(testo));
    else
        memorizza(QVariant());
    return true;
}

namespace {
// A masked date editor takes its digits from its first unfilled place
// however it got the focus: the window opening on it, a click anywhere in
// it, or a caret left past the mask by a text set while it had the focus.
// The user never has to press Home to type a date into an empty field.
class EditDataMascherataComune : public QLineEdit
{
public:
    explicit EditDataMascherataComune(QWidget *genitore) : QLineEdit(genitore)
    {
        // The blank after the semicolon is the filler for unfilled places, which is what
        // portaAlPrimoVuoto looks for in the displayed text.
        setInputMask(QStringLiteral("99/99/9999; "));
    }

protected:
    void focusInEvent(QFocusEvent *evento) override
    {
        QLineEdit::focusInEvent(evento);
        // With the mouse, the press that follows still has to place the caret, so that case is
        // left to mousePressEvent.
        if (evento->reason() != Qt::MouseFocusReason)
            portaAlPrimoVuoto(true);
    }
    void mousePressEvent(QMouseEvent *evento) override
    {
        QLineEdit::mousePressEvent(evento);
        // A caret before the first empty place stays there, so a digit already typed can be
        // corrected. A selection is left alone, because moving the caret would cancel it.
        if (evento->button() == Qt::LeftButton && !hasSelectedText())
            portaAlPrimoVuoto(false);
    }
    void mouseReleaseEvent(QMouseEvent *evento) override
    {
        QLineEdit::mouseReleaseEvent(evento);
        if (evento->button() == Qt::LeftButton && !hasSelectedText())
            portaAlPrimoVuoto(false);
    }
    void keyPressEvent(QKeyEvent *evento) override
    {
        // A digit typed beyond the first empty place would be dropped or
        // land in the wrong part of the date.
        if (!hasSelectedText() && !evento->text().isEmpty() && evento->text().at(0).isDigit())
            portaAlPrimoVuoto(false);
        QLineEdit::keyPressEvent(evento);
    }

private:
    // The caret goes back to the first place still empty when it stands
    // past it; with sempre, also when it stands before it, so that a field
    // entered from the keyboard resumes where the date stops.
    void portaAlPrimoVuoto(bool sempre)
    {
        const QString mostrato = displayText();
        int primo = -1;
        for (int i = 0; i < mostrato.size(); ++i) {
            // Places 2 and 5 hold the slashes. In "12/03/    " the first empty place is 6, so a
            // caret at 10 goes back to 6.
            if (i != 2 && i != 5 && mostrato.at(i) == QLatin1Char(' ')) {
                primo = i;
                break;
            }
        }
        // A complete date has no empty place and the caret stays where the user put it.
        if (primo < 0)
            return;
        if (sempre ? cursorPosition() != primo : cursorPosition() > primo)
            setCursorPosition(primo);
    }
};
}

// The parent owns the editor; without one the caller must place it in a window or delete it.
QLineEdit *CreaEditData(QWidget *genitore)
{
    return new EditDataMascherataComune(genitore);
}

void MostraDataInEdit(QLineEdit *edit, const QVariant &data)
{
    const QDate d = data.toDate();
    edit->setText(d.isValid() ? FormattaData(d) : QString());
}

// ---- Suggestion lists ------------------------------------------------------

namespace {
// Event filter that works in two phases. A press outside the open list closes it and is repeated
// on the control underneath; from then until the release that control holds the mouse and is
// watched through m_presa.
class PassaClicSuggerimenti : public QObject
{
public:
    PassaClicSuggerimenti(QWidget *elenco, QObject *genitore) : QObject(genitore), m_elenco(elenco) {}

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (oggetto == m_presa && oggetto != m_elenco) {
            // A control hidden by its own click may not get the release, so hiding ends the grab
            // too; otherwise the mouse would stay tied to it. The event itself still goes on to
            // the control.
            if (evento->type() == QEvent::MouseButtonRelease || evento->type() == QEvent::Hide) {
                m_presa->removeEventFilter(this);
                m_presa->releaseMouse();
                m_presa = nullptr;
            }
            return false;
        }
        if (oggetto != m_elenco || evento->type() != QEvent::MouseButtonPress || !m_elenco->isVisible())
            return false;
        const auto *clic = static_cast<QMouseEvent *>(evento);
        const QPoint punto = clic->globalPosition().toPoint();
        if (m_elenco->rect().contains(m_elenco->mapFromGlobal(punto)))
            return false;
        // The list is hidden before asking what lies under the pointer, so that it can't be the
        // answer itself.
        m_elenco->hide();
        QWidget *bersaglio = QApplication::widgetAt(punto);
        // A click outside the dialog that owns the list stays refused, as
        // the dialog refuses it without a list open.
        QWidget *modale = QApplication::activeModalWidget();
        if (bersaglio && bersaglio != m_elenco && !m_elenco->isAncestorOf(bersaglio) && bersaglio->isEnabled()
            && (!modale || modale == bersaglio->window() || modale->isAncestorOf(bersaglio))) {
            // Sent by hand the press is not the window system's, so it does
            // not move the focus by itself: the click does it as it would.
            for (QWidget *w = bersaglio; w; w = w->parentWidget()) {
                if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
                    w->setFocus(Qt::MouseFocusReason);
                    break;
                }
                if (w->isWindow())
                    break;
            }
            QMouseEvent ripetuto(QEvent::MouseButtonPress, bersaglio->mapFromGlobal(clic->globalPosition()),
                                 clic->scenePosition(), clic->globalPosition(), clic->button(), clic->buttons(),
                                 clic->modifiers(), clic->pointingDevice());
            // The release that follows must reach the same control, which
            // the window system only does for a press it delivered itself.
            QPointer<QWidget> presa = bersaglio;
            // Grab and filter are in place before the press is sent, because handling it may
            // already hide or delete the control; the QPointers notice a deletion.
            bersaglio->grabMouse();
            m_presa = bersaglio;
            bersaglio->installEventFilter(this);
            QApplication::sendEvent(bersaglio, &ripetuto);
            if (!presa)
                m_presa = nullptr;
        }
        // The original press ends here even when no control could take it: the list is closed and
        // the click has been dealt with.
        return true;
    }

private:
    QWidget *m_elenco;
    QPointer<QWidget> m_presa;
};
}

void LasciaPassareIClic(QCompleter *completamento)
{
    if (!completamento)
        return;
    // Installed after the list's own filter, so it runs first.
    QWidget *elenco = completamento->popup();
    // The filter belongs to the completer and goes away with it. It watches the list in use now,
    // so a completer given another popup later needs this call again.
    elenco->installEventFilter(new PassaClicSuggerimenti(elenco, completamento));
}

// ---- Window placement ------------------------------------------------------

namespace {
// Empty until the main window registers. It is called again at each centring, so whatever it
// captures must live as long as it stays registered.
std::function<MetricheCentratura()> g_metriche;

int arrotondaPari(double v)
{
    // So 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(v));  // the default rounding mode breaks ties to even
}
}

QPoint PosizioneCentrata(const MetricheCentratura &m, const QSize &dim, bool figlioMdi)
{
    if (figlioMdi) {
        // With a client area of 1000 x 700, a status bar of 20, a navigation bar of 150 and a
        // window of 400 x 300, the top is (700 - 300 - 20 - 82) / 2 = 149 and the left (1000 - 150
        // - 400 - 10) / 2 = 220.
        const int alto = arrotondaPari((m.altezzaClient - dim.height() - m.altezzaBarraStato - 82) / 2.0);
        const int sinistra = (m.larghezzaClient - m.larghezzaBarraNavigazione - dim.width() - 10) / 2;
        return QPoint(sinistra, alto);
    }
    // The difference between window and client height moves the dialog down past the caption and
    // frame, which the client area leaves out.
    int alto = arrotondaPari((m.altezzaClient - dim.height() - m.altezzaBarraStato) / 2.0)
               + (m.altezzaFinestra - m.altezzaClient);
    int sinistra = arrotondaPari((m.larghezzaClient - dim.width() - m.larghezzaBarraNavigazione - 10) / 2.0)
                   + m.sinistraSplitter;
    // Each direction is corrected separately: a dialog running past the right or lower edge is
    // centred on the screen in that direction only.
    if (sinistra + dim.width() > m.larghezzaSchermo)
        sinistra = (m.larghezzaSchermo - dim.width()) / 2;
    if (alto + dim.height() > m.altezzaSchermo)
        alto = (m.altezzaSchermo - dim.height() - 16) / 2;
    return QPoint(sinistra, alto);
}

void ImpostaMetricheCentratura(std::function<MetricheCentratura()> fornitore)
{
    g_metriche = std::move(fornitore);
}

void CentraFinestra(QWidget *finestra)
{
    if (!finestra)
        return;
    QWidget *daSpostare = finestra;
    bool figlioMdi = false;
    // A form inside an MDI area sits in a QMdiSubWindow, and it is that frame which has to move;
    // moving the form would only shift it within its frame.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(finestra->parentWidget())) {
        daSpostare = sub;
        figlioMdi = true;
    }
    if (g_metriche) {
        const MetricheCentratura m = g_metriche();
        // A width of 0 means the main window has no usable measures yet, and the screen is used as
        // if nothing were registered.
        if (m.larghezzaClient > 0) {
            QPoint posizione = PosizioneCentrata(m, daSpostare->frameGeometry().size(), figlioMdi);
            // A window taller or wider than the area keeps its title bar in
            // reach: above the area's top it could be neither moved nor
            // closed with the mouse.
            if (figlioMdi)
                posizione = QPoint(qMax(0, posizione.x()), qMax(0, posizione.y()));
            daSpostare->move(posizione);
            return;
        }
    }
    // An MDI child is positioned relative to its area, so screen coordinates would be meaningless
    // for it; it stays where it is.
    if (figlioMdi)
        return;
    if (QScreen *s = finestra->screen() ? finestra->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        daSpostare->move(area.center() - QPoint(daSpostare->width() / 2, daSpostare->height() / 2));
    }
}

CursoreAttesa::CursoreAttesa()
{
    // Qt keeps override cursors on a stack, so these objects may be nested: the hourglass goes
    // away when the outermost one ends.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

CursoreAttesa::~CursoreAttesa()
{
    QApplication::restoreOverrideCursor();
}

bool InoltraTastiAllaLista(QEvent *evento, QWidget *lista)
{
    if (evento->type() != QEvent::KeyPress)
        return false;
    const auto *tasto = static_cast<QKeyEvent *>(evento);
    switch (tasto->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // The list receives a copy with the same key, modifiers and text. The caller's filter
        // should return this true, or the search box would act on the key as well.
        QKeyEvent copia(tasto->type(), tasto->key(), tasto->modifiers(), tasto->text());
        QApplication::sendEvent(lista, &copia);
        return true;
    }
    default:
        return false;
    }
}
