/*
 * Explores the program's windows depth first by replaying paths of commands. esploraDa runs one
 * main window command through percorri, which reports the dialog and the MDI windows it opened;
 * esploraFinestra then extends the path by each command of such a window and replays it from the
 * main window. vociDi lists a window's commands, both to explore them and to find a step again
 * during a replay. It also records the exclusion reasons the exploring methods read, so a window
 * has to be listed before its commands are filtered. Visited windows, errors and counts accumulate
 * from one call to the next.
 */
#include "EsploratoreComandi.h"
#include "core/finestre/FrmPrincipale.h"

#include <QAbstractButton>
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {
// Flushed at once, so that the name of a command about to run is already out if that command
// crashes or hangs.
void stampaEsploratore(const QString &testo)
{
    std::fprintf(stderr, "%s\n", testo.toLocal8Bit().constData());
    std::fflush(stderr);
}

void cliccaNodoEsploratore(QTreeWidget *albero, const QString &testo)
{
    const auto trovati = albero->findItems(testo, Qt::MatchExactly | Qt::MatchRecursive);
    if (trovati.isEmpty())
        return;
    // An item under a collapsed parent has no rectangle to click, so its ancestors are opened
    // before its position is read.
    for (QTreeWidgetItem *p = trovati.first()->parent(); p; p = p->parent())
        p->setExpanded(true);
    QCoreApplication::processEvents();
    albero->scrollToItem(trovati.first());
    const QRect r = albero->visualItemRect(trovati.first());
    // On the caption, a little past the picture.
    QTest::mouseClick(albero->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 24, r.center().y()));
}
} // namespace

EsploratoreComandi::EsploratoreComandi(TfrmPrincipale *principale, ChiusuraModali *modali)
    : m_principale(principale), m_modali(modali)
{
}

// Gives the widget inside the subwindow, not the subwindow itself; among several of the same name
// the first in the list wins, and null means none is there.
QWidget *EsploratoreComandi::finestraMdi(const QString &nome) const
{
    for (QMdiSubWindow *s : m_principale->areaMdi()->subWindowList())
        if (s->widget() && s->widget()->objectName() == nome)
            return s->widget();
    return nullptr;
}

QStringList EsploratoreComandi::nomiMdi() const
{
    QStringList nomi;
    for (QMdiSubWindow *s : m_principale->areaMdi()->subWindowList())
        if (s->widget())
            nomi << s->widget()->objectName();
    return nomi;
}

// The object name is tried first, then the text, then the whole description, so an entry can also
// be keyed by description. An empty result means the command may run; an entry stored with an
// empty reason therefore excludes nothing.
QString EsploratoreComandi::motivoEsclusione(const QString &descrizione, const QString &nomeOggetto,
                                             const QString &testo) const
{
    QString motivo;
    if (!nomeOggetto.isEmpty())
        motivo = esclusi.value(nomeOggetto);
    if (motivo.isEmpty() && !testo.isEmpty())
        motivo = esclusi.value(testo);
    if (motivo.isEmpty())
        motivo = esclusi.value(descrizione);
    return motivo;
}

// Builds the list anew from the live window: actions, buttons, tree leaves (main window only),
// then added commands. Excluded ones stay in the list with their reason noted aside, and the
// callers skip them. The closures hold QPointers because a widget may be destroyed before they are
// called; one that is gone counts as disabled and does nothing.
QList<EsploratoreComandi::Voce> EsploratoreComandi::vociDi(QWidget *finestra, Contesto contesto, const QString &nome)
{
    QList<Voce> voci;
    const QString etichetta = contesto == Principale ? QStringLiteral("principale") : nome;
    if (contesto != Principale) {
        // Repeated at each listing, so that a replayed path finds the window prepared the same way
        // as when its commands were first listed.
        if (const auto prepara = preparaFinestra.value(QString::fromLatin1(finestra->metaObject()->className())))
            prepara(finestra);
        SelezionaPrimeRighe(finestra);
    }
    for (QAction *a : AzioniDi(finestra)) {
        QPointer<QAction> azione = a;
        const QString descrizione = DescriviAzione(etichetta, a);
        const QString motivo = motivoEsclusione(descrizione, a->objectName(), QString(a->text()).remove(QLatin1Char('&')));
        if (!motivo.isEmpty())
            m_esclusioniDescrizione.insert(descrizione, motivo);
        voci << Voce{descrizione, [azione] { return azione && azione->isEnabled(); },
                     [azione] {
                         if (azione)
                             azione->trigger();
                     }};
    }
    for (QAbstractButton *b : PulsantiDi(finestra)) {
        QPointer<QAbstractButton> pulsante = b;
        const QString descrizione = DescriviPulsante(etichetta, b);
        const QString motivo = motivoEsclusione(descrizione, b->objectName(), QString(b->text()).remove(QLatin1Char('&')));
        if (!motivo.isEmpty())
            m_esclusioniDescrizione.insert(descrizione, motivo);
        voci << Voce{descrizione, [pulsante] { return pulsante && pulsante->isEnabled(); },
                     [pulsante] {
                         if (!pulsante)
                             return;
                         PortaInVista(pulsante);
                         if (pulsante && pulsante->isVisible() && pulsante->isEnabled())
                             pulsante->click();
                     }};
    }
    if (contesto == Principale) {
        // The navigation bar's trees: the record, the clinical diary, the problems.
        const std::pair<QTreeWidget *, QString> alberi[] = {
            {m_principale->tvCartellaClinica, QStringLiteral("nodo")},
            {m_principale->tvDiarioClinico, QStringLiteral("nodo diario")},
            {m_principale->tvProblemi, QStringLiteral("nodo problemi")},
        };
        for (const auto &[quale, prefisso] : alberi) {
            QPointer<QTreeWidget> albero = quale;
            for (QTreeWidgetItemIterator it(albero); *it; ++it) {
                // Only leaves become commands; a node with children is passed over.
                if ((*it)->childCount() > 0)
                    continue;
                const QString testo = (*it)->text(0);
                voci << Voce{QStringLiteral("principale / %1 «%2»").arg(prefisso, testo),
                             [albero] { return bool(albero); },
                             [albero, testo] {
                                 if (albero)
                                     cliccaNodoEsploratore(albero, testo);
                             }};
            }
        }
    }
    for (const ComandoAggiunto &c : comandiAggiunti.value(QString::fromLatin1(finestra->metaObject()->className()))) {
        QPointer<QWidget> w = finestra;
        const QString descrizione = etichetta + QStringLiteral(" / ") + c.nome;
        const QString motivo = motivoEsclusione(descrizione, QString(), c.nome);
        if (!motivo.isEmpty())
            m_esclusioniDescrizione.insert(descrizione, motivo);
        // c is copied into the closures because the list it refers to is a temporary that ends
        // with this loop.
        voci << Voce{descrizione, [w, c] { return w && (!c.abilitato || c.abilitato(w)); },
                     [w, c] {
                         if (w)
                             c.esegui(w);
                     }};
    }
    return voci;
}

// Runs no command, but the listing fills m_esclusioniDescrizione for the main window, which
// esploraDa reads next.
QStringList EsploratoreComandi::comandiPrincipali()
{
    QStringList elenco;
    for (const Voce &v : vociDi(m_principale, Principale, QString()))
        elenco << v.descrizione;
    return elenco;
}

// Counts the equal descriptions before indice: in A, B, A the index 2 gives 1 and the index 0
// gives 0.
int EsploratoreComandi::rangoIn(const QStringList &comandi, int indice)
{
    int rango = 0;
    for (int k = 0; k < indice; ++k)
        if (comandi[k] == comandi[indice])
            ++rango;
    return rango;
}

// rango grows only on a matching description, because && skips the increment otherwise. With A, B,
// A and a step A of rank 1, k = 0 compares 0 and goes on, k = 2 compares 1 and is returned.
int EsploratoreComandi::ritrova(const QList<Voce> &voci, const Passo &passo)
{
    int rango = 0;
    for (int k = 0; k < voci.size(); ++k)
        if (voci[k].descrizione == passo.descrizione && rango++ == passo.rango)
            return k;
    return -1;
}

// The step fino is included; a value past the end gives the whole path.
QString EsploratoreComandi::descriviPercorso(const QList<Passo> &percorso, int fino)
{
    QStringList passi;
    for (int k = 0; k <= fino && k < percorso.size(); ++k)
        passi << percorso[k].descrizione;
    return passi.join(QStringLiteral(" → "));
}

// A failure met again with the same path text is printed each time but kept once in errori.
void EsploratoreComandi::erroreSul(const QList<Passo> &percorso, const QString &motivo, int passo)
{
    const QString testo = motivo + QStringLiteral(": ") + descriviPercorso(percorso, passo);
    stampaEsploratore(QStringLiteral("  ") + testo);
    if (!errori.contains(testo))
        errori << testo;
}

// Runs a path in groups: one step in the main window or an MDI window, with the dialog steps right
// after it. For Principale, Modale, Modale, Mdi the first group has i = 0 and j = 3, the second i
// = 3 and j = 4. A group is run as one call, because its dialog steps take place while its first
// command has not yet returned. It stops at the first step that cannot be run; what the last step
// opened comes back in the Osservazione.
EsploratoreComandi::Osservazione EsploratoreComandi::percorri(const QList<Passo> &percorso)
{
    if (primaDiOgniPercorso)
        primaDiOgniPercorso();
    Osservazione o;
    auto errore = [this, &percorso](const QString &motivo, int passo) { erroreSul(percorso, motivo, passo); };
    int i = 0;
    while (i < percorso.size()) {
        const Passo passo = percorso[i];
        int j = i + 1;
        while (j < percorso.size() && percorso[j].contesto == Modale)
            ++j;
        const bool ultimoGruppo = j == percorso.size();
        m_modali->azioni.clear();
        // The steps inside dialogs run from those dialogs' own loops; each
        // tells whether its dialog came and what it found there.
        enum Esito { NonAperta, Eseguito, Disabilitato, NonRitrovato };
        // One result for each dialog step, shared with the closures that fill it in; a step whose
        // dialog does not come keeps NonAperta.
        auto esiti = std::make_shared<QList<Esito>>(j - i - 1, NonAperta);
        for (int h = i + 1; h < j; ++h) {
            const Passo interno = percorso[h];
            // Only the last step of the path counts in eseguiti; those before it are replayed just
            // to reach it.
            const bool nuovo = ultimoGruppo && h == j - 1;
            m_modali->azioni.append({interno.finestra, [this, interno, nuovo, esiti, posto = h - i - 1](QWidget *w) {
                                         const QList<Voce> voci = vociDi(w, Modale, interno.finestra);
                                         const int k = ritrova(voci, interno);
                                         if (k < 0) {
                                             (*esiti)[posto] = NonRitrovato;
                                             return;
                                         }
                                         const Voce &v = voci[k];
                                         if (!v.abilitato()) {
                                             (*esiti)[posto] = Disabilitato;
                                             return;
                                         }
                                         (*esiti)[posto] = Eseguito;
                                         // This command runs inside the one that opened the
                                         // dialog, so the outer command's name is put back
                                         // afterwards.
                                         const QString prima = ComandoCorrente();
                                         ImpostaComandoCorrente(interno.descrizione);
                                         stampaEsploratore(QStringLiteral("comando: ") + interno.descrizione);
                                         if (nuovo)
                                             ++eseguiti;
                                         v.esegui();
                                         ImpostaComandoCorrente(prima);
                                     }});
        }
        // One more action, after those of the path, lists the commands of the dialog the last step
        // opened without running them. It holds o by reference, so azioni has to be emptied before
        // each return from this method.
        if (ultimoGruppo)
            m_modali->azioni.append({QString(), [this, &o](QWidget *w) {
                                         o.modale = NomeFinestraModale(w);
                                         for (const Voce &v : vociDi(w, Modale, o.modale))
                                             o.comandiModale << v.descrizione;
                                     }});
        QWidget *finestra = passo.contesto == Principale ? m_principale : finestraMdi(passo.finestra);
        if (!finestra) {
            errore(QStringLiteral("finestra non aperta (%1)").arg(passo.finestra), i);
            m_modali->azioni.clear();
            return o;
        }
        const QList<Voce> voci = vociDi(finestra, passo.contesto, passo.finestra);
        const int k = ritrova(voci, passo);
        if (k < 0) {
            errore(QStringLiteral("comando non ritrovato"), i);
            m_modali->azioni.clear();
            return o;
        }
        const Voce &v = voci[k];
        // A command the window now offers disabled is not run; but the
        // commands beyond it were reached through it, so their path is lost.
        if (!v.abilitato()) {
            if (!ultimoGruppo || j > i + 1)
                errore(QStringLiteral("comando disabilitato sul percorso"), i);
            m_modali->azioni.clear();
            return o;
        }
        // Compared by name after the run to find the windows the command opened; a second window
        // with a name already present does not count as new.
        const QStringList prima = nomiMdi();
        if (ultimoGruppo && j == i + 1)
            ++eseguiti;
        QString eccezione;
        if (!EseguiComando(passo.descrizione, v.esegui, &eccezione))
            errori << eccezione;
        m_modali->azioni.clear();
        // Only the first dialog step that did not run is reported. A dialog that did not come is
        // charged to step h - 1, whose command was to open it. The path's last step found disabled
        // is no error: it is simply not run.
        for (int h = i + 1; h < j; ++h) {
            const Esito esito = (*esiti)[h - i - 1];
            if (esito == Eseguito)
                continue;
            if (esito == NonAperta)
                errore(QStringLiteral("finestra non riaperta (%1)").arg(percorso[h].finestra), h - 1);
            else if (esito == NonRitrovato)
                errore(QStringLiteral("comando non ritrovato"), h);
            else if (h < j - 1 || !ultimoGruppo)
                errore(QStringLiteral("comando disabilitato sul percorso"), h);
            return o;
        }
        if (ultimoGruppo)
            for (const QString &n : nomiMdi())
                if (!prima.contains(n) && !o.nuoveMdi.contains(n))
                    o.nuoveMdi << n;
        i = j;
    }
    return o;
}

bool EsploratoreComandi::portaOltre(Contesto contesto, const QString &nome) const
{
    // A dialog is named "ClassName «title»", a window of the MDI area by its
    // object name.
    return oltreIlLimite.contains(contesto == Modale ? nome.section(QLatin1Char(' '), 0, 0) : nome);
}

// percorso ends with the command that opened the window, and profondita is the depth of the
// window's own commands. The first path to reach a window explores it; later ones return at once,
// even when shorter.
void EsploratoreComandi::esploraFinestra(const QList<Passo> &percorso, Contesto contesto, const QString &nome,
                                         const QStringList &comandiNoti, int profondita)
{
    const QString chiave = (contesto == Modale ? QStringLiteral("modale ") : QStringLiteral("mdi ")) + nome;
    if (m_visitate.contains(chiave))
        return;
    // Marked before its commands run, so that windows opening each other do not recurse without
    // end.
    m_visitate.insert(chiave);
    QStringList comandi = comandiNoti;
    if (contesto == Mdi) {
        // The commands of an MDI window are not known yet, so the path is run again to have it
        // open for listing. Those of a dialog were listed by percorri while it was showing.
        percorri(percorso);
        QWidget *w = finestraMdi(nome);
        // Explored as empty, it would pass with none of its commands run.
        if (!w) {
            erroreSul(percorso, QStringLiteral("finestra non riaperta (%1)").arg(nome), int(percorso.size()) - 1);
            return;
        }
        for (const Voce &v : vociDi(w, Mdi, nome))
            comandi << v.descrizione;
    }
    finestreEsplorate << nome;
    for (int k = 0; k < comandi.size(); ++k) {
        const QString motivo = m_esclusioniDescrizione.value(comandi[k]);
        if (!motivo.isEmpty()) {
            if (!lasciati.contains(comandi[k] + QStringLiteral(": ") + motivo))
                lasciati << comandi[k] + QStringLiteral(": ") + motivo;
            continue;
        }
        QList<Passo> esteso = percorso;
        esteso << Passo{contesto, nome, k, comandi[k], rangoIn(comandi, k)};
        const Osservazione o = percorri(esteso);
        // With profonditaMassima 3, a window at depth 3 has its commands run but not the windows
        // they open explored, unless portaOltre takes it: those are then explored at depth 4,
        // where the second test fails and the descent ends.
        if (profondita >= profonditaMassima && !(profondita == profonditaMassima && portaOltre(contesto, nome)))
            continue;
        if (!o.modale.isEmpty())
            esploraFinestra(esteso, Modale, o.modale, o.comandiModale, profondita + 1);
        for (const QString &n : o.nuoveMdi)
            esploraFinestra(esteso, Mdi, n, {}, profondita + 1);
    }
}

// indexOf finds the first of equal descriptions, hence the rank 0 given to the step below.
void EsploratoreComandi::esploraDa(const QString &descrizione)
{
    const QStringList comandi = comandiPrincipali();
    const int k = int(comandi.indexOf(descrizione));
    if (k < 0) {
        errori << QStringLiteral("comando non trovato: ") + descrizione;
        return;
    }
    const QString motivo = m_esclusioniDescrizione.value(descrizione);
    if (!motivo.isEmpty()) {
        lasciati << descrizione + QStringLiteral(": ") + motivo;
        return;
    }
    const QList<Passo> percorso{Passo{Principale, QString(), k, descrizione, 0}};
    const Osservazione o = percorri(percorso);
    // The command itself has run by now; at a maximum depth of 1 only what it opened is left
    // unexplored.
    if (profonditaMassima <= 1)
        return;
    if (!o.modale.isEmpty())
        esploraFinestra(percorso, Modale, o.modale, o.comandiModale, 2);
    for (const QString &n : o.nuoveMdi)
        esploraFinestra(percorso, Mdi, n, {}, 2);
}
