/*
 * Edits one reference value of an exam in a working copy, m_valore, and puts it into the list
 * m_valori only on confirmation. The constructor builds the controls, fills the lookups and then
 * loads the value; from there the signal handlers copy each edit into m_valore and set Modificato.
 * m_caricato tells user changes from the loading of the controls. Salva validates a copy of the
 * list with the edited value in place, then AggiornaDati cleans the value and stores it, while
 * Scarta leaves the list alone. The queries written here only read lookups, so confirming changes
 * the list, not the archive.
 */
#include "record/prestazioni/FrmModificaValoriDiRiferimento.h"
#include "core/finestre/Larghezze.h"
#include "core/routine/Common.h"
#include "platform/Aiuto.h"
#include "platform/Messaggi.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {


// The validator belongs to the edit it checks and goes away with it. The pattern must match the
// whole text, so typing that cannot lead to a match is refused as it happens.
QLineEdit *campo(QWidget *genitore, const char *nome, const QString &schema)
{
    auto *e = new QLineEdit(genitore);
    e->setObjectName(QString::fromLatin1(nome));
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(schema), e));
    return e;
}

// Takes an optional minus, up to 12 digits and one decimal part of up to 8 digits after a point or
// a comma. "-12,5" passes, while "1.234,5" is refused because a second separator has no place in
// the pattern. Every part is optional, so an empty field or a lone "-" also gets through here.
QLineEdit *campoValore(QWidget *genitore, const char *nome)
{
    QLineEdit *e = campo(genitore, nome, QStringLiteral("-?\\d{0,12}([.,]\\d{0,8})?"));
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(LarghezzaCampo(e, QStringLiteral("-999999,9999")));
    return e;
}

QRadioButton *radio(const QString &testo, const char *nome, QWidget *genitore)
{
    auto *r = new QRadioButton(testo, genitore);
    r->setObjectName(QString::fromLatin1(nome));
    return r;
}

// A null age gives an empty field, which keeps "no bound" apart from the age 0, shown as "0".
QString testoEta(const QVariant &eta)
{
    return eta.isNull() || !eta.isValid() ? QString() : QString::number(eta.toLongLong());
}

} // namespace

// A row outside the list becomes -1 and means a new value: with three rows, 0 to 2 open an
// existing one, while -1 or 3 start a new one. The order of the three calls matters: riempiListe
// needs the combos and unit labels made by costruisci, and ImpostaControlli looks up its
// selections among the items riempiListe has added.
TfrmModificaValoriDiRiferimento::TfrmModificaValoriDiRiferimento(const QSqlDatabase &db, const Prestazione &esame,
                                                                 QList<ValoreRiferimento> &valori, int riga,
                                                                 QWidget *parent)
    : TDialogoModifica(parent)
    , m_db(db)
    , m_esame(esame)
    , m_valori(valori)
    , m_riga(riga >= 0 && riga < valori.size() ? riga : -1)
{
    ModalitaModifica = m_riga >= 0;
    costruisci();
    riempiListe();
    ImpostaControlli();
}

void TfrmModificaValoriDiRiferimento::costruisci()
{
    setObjectName(QStringLiteral("frmModificaValoriDiRiferimento"));
    setWindowTitle(QStringLiteral("Valori di riferimento dell'esame"));
    // CustomizeWindowHint turns off the default title bar hints, so each one wanted has to be
    // named; minimize and maximize are left out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    CollegaAiuto(this, kContestoAiuto);

    auto *gbSesso = new QGroupBox(QStringLiteral("Riferiti al sesso"), this);
    rbUominiDonne = radio(QStringLiteral("Uomini e Donne"), "rbUominiDonne", gbSesso);
    rbUomini = radio(QStringLiteral("Uomini"), "rbUomini", gbSesso);
    rbDonne = radio(QStringLiteral("Donne"), "rbDonne", gbSesso);
    auto *sesso = new QHBoxLayout(gbSesso);
    sesso->addWidget(rbUominiDonne);
    sesso->addWidget(rbUomini);
    sesso->addWidget(rbDonne);
    sesso->addStretch();

    auto *gbEta = new QGroupBox(QStringLiteral("Distinzione per età"), this);
    cbEta = new QComboBox(gbEta);
    cbEta->setObjectName(QStringLiteral("cbEta"));
    // Up to three digits, so 0 to 999 or empty; a minus sign cannot be typed.
    edEtaMin = campo(gbEta, "edEtaMin", QStringLiteral("\\d{0,3}"));
    edEtaMin->setFixedWidth(LarghezzaCampo(edEtaMin, QStringLiteral("9999")));
    edEtaMax = campo(gbEta, "edEtaMax", QStringLiteral("\\d{0,3}"));
    edEtaMax->setFixedWidth(LarghezzaCampo(edEtaMax, QStringLiteral("9999")));
    auto *eta = new QHBoxLayout(gbEta);
    eta->addWidget(cbEta, 1);
    eta->addWidget(new QLabel(QStringLiteral("Età Min"), gbEta));
    eta->addWidget(edEtaMin);
    eta->addWidget(new QLabel(QStringLiteral("Età Max"), gbEta));
    eta->addWidget(edEtaMax);

    gbValoreNumerico = new QGroupBox(QStringLiteral("Valore numerico"), this);
    gbValoreNumerico->setObjectName(QStringLiteral("gbValoreNumerico"));
    rbMinMax = radio(QStringLiteral("Min-Max"), "rbMinMax", gbValoreNumerico);
    rbSuperiore = radio(QStringLiteral("Superiore a "), "rbSuperiore", gbValoreNumerico);
    rbInferiore = radio(QStringLiteral("Inferiore a"), "rbInferiore", gbValoreNumerico);
    // The three belong together although they sit in different rows.
    auto *intervallo = new QButtonGroup(this);
    intervallo->addButton(rbMinMax);
    intervallo->addButton(rbSuperiore);
    intervallo->addButton(rbInferiore);
    edMinMaxDa = campoValore(gbValoreNumerico, "edMinMaxDa");
    edMinMaxA = campoValore(gbValoreNumerico, "edMinMaxA");
    edSuperiore = campoValore(gbValoreNumerico, "edSuperiore");
    edInferiore = campoValore(gbValoreNumerico, "edInferiore");
    // The labels are placed by index below: 0 and 1 beside the two Min-Max fields, 2 beside the
    // "Superiore a" field, 3 beside the "Inferiore a" field. riempiListe gives them all the same
    // text.
    for (int i = 0; i < 4; ++i) {
        auto *l = new QLabel(gbValoreNumerico);
        l->setObjectName(QStringLiteral("lbUnita%1").arg(i + 1));
        lbUnita << l;
    }
    auto *numerico = new QGridLayout(gbValoreNumerico);
    numerico->addWidget(rbMinMax, 0, 0);
    numerico->addWidget(new QLabel(QStringLiteral("da"), gbValoreNumerico), 0, 1);
    numerico->addWidget(edMinMaxDa, 0, 2);
    numerico->addWidget(lbUnita[0], 0, 3);
    numerico->addWidget(new QLabel(QStringLiteral("a"), gbValoreNumerico), 0, 4);
    numerico->addWidget(edMinMaxA, 0, 5);
    numerico->addWidget(lbUnita[1], 0, 6);
    numerico->addWidget(rbSuperiore, 1, 0);
    numerico->addWidget(edSuperiore, 1, 2);
    numerico->addWidget(lbUnita[2], 1, 3);
    numerico->addWidget(rbInferiore, 2, 0);
    numerico->addWidget(edInferiore, 2, 2);
    numerico->addWidget(lbUnita[3], 2, 3);
    // Column 7 holds no widget; it takes the spare width so that the fields stay together on the
    // left.
    numerico->setColumnStretch(7, 1);

    lbValoreNormale = new QLabel(QStringLiteral("Valore normale"), this);
    lbValoreNormale->setObjectName(QStringLiteral("lbValoreNormale"));
    cbValoreEnumerativo = new QComboBox(this);
    cbValoreEnumerativo->setObjectName(QStringLiteral("cbValoreEnumerativo"));
    edValoreAltro = new QLineEdit(this);
    edValoreAltro->setObjectName(QStringLiteral("edValoreAltro"));
    edValoreAltro->setMaxLength(kLunghezzaValoreAltro);
    auto *normale = new QHBoxLayout;
    normale->addWidget(lbValoreNormale);
    normale->addWidget(cbValoreEnumerativo, 1);
    normale->addWidget(edValoreAltro, 1);

    btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in a
    // field could then click one of them.
    btConferma->setAutoDefault(false);
    btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    btAnnulla->setAutoDefault(false);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbSesso);
    layout->addWidget(gbEta);
    layout->addWidget(gbValoreNumerico);
    layout->addLayout(normale);
    layout->addStretch();
    layout->addLayout(pulsanti);

    // The value in the window always holds what the editors show; every
    // change, bounds included, marks the window.
    for (QRadioButton *rb : {rbUominiDonne, rbUomini, rbDonne})
        connect(rb, &QRadioButton::toggled, this, [this, rb](bool acceso) {
            // A change of choice emits toggled twice, once for the button going off and once for
            // the one going on; only the second carries the new value. The m_caricato test keeps
            // ImpostaControlli from writing back what it is loading.
            if (!m_caricato || !acceso)
                return;
            m_valore.Sesso = rb == rbUomini ? QStringLiteral("M") : rb == rbDonne ? QStringLiteral("F") : QStringLiteral("E");
            cambiato();
        });
    connect(cbEta, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_caricato)
            return;
        // The class goes into m_valore before cbEtaPropertiesChange runs, because that method
        // reads it from there and not from the combo.
        m_valore.IDClasseEta = cbEta->currentData().toInt();
        cambiato();
        cbEtaPropertiesChange();
    });
    // textEdited reports typing only, not setText, so the handlers of the text fields need no
    // m_caricato test and the code can fill or blank the fields without altering m_valore.
    connect(edEtaMin, &QLineEdit::textEdited, this, [this](const QString &t) {
        m_valore.EtaMin = LeggiEta(t);
        cambiato();
    });
    connect(edEtaMax, &QLineEdit::textEdited, this, [this](const QString &t) {
        m_valore.EtaMax = LeggiEta(t);
        cambiato();
    });
    for (QRadioButton *rb : {rbMinMax, rbSuperiore, rbInferiore})
        connect(rb, &QRadioButton::toggled, this, [this, rb](bool acceso) {
            if (!m_caricato || !acceso)
                return;
            // Must be set before rbMinMaxClick, which picks the open editors from
            // m_valore.TipoIntervallo.
            m_valore.TipoIntervallo = rb == rbSuperiore ? QStringLiteral("S")
                                    : rb == rbInferiore ? QStringLiteral("I")
                                                        : QStringLiteral("M");
            cambiato();
            rbMinMaxClick();
        });
    // The lower bound has two editors, one for Min-Max and one for "Superiore a", and both write
    // ValoreMin. In the same way edMinMaxA and edInferiore share ValoreMax.
    for (QLineEdit *e : {edMinMaxDa, edSuperiore})
        connect(e, &QLineEdit::textEdited, this, [this](const QString &t) {
            m_valore.ValoreMin = LeggiNumeroValore(t);
            cambiato();
        });
    for (QLineEdit *e : {edMinMaxA, edInferiore})
        connect(e, &QLineEdit::textEdited, this, [this](const QString &t) {
            m_valore.ValoreMax = LeggiNumeroValore(t);
            cambiato();
        });
    connect(cbValoreEnumerativo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_caricato)
            return;
        m_valore.IDValoreEnumerativo = cbValoreEnumerativo->currentData().toInt();
        cambiato();
    });
    connect(edValoreAltro, &QLineEdit::textEdited, this, [this](const QString &t) {
        m_valore.ValoreAltro = t;
        cambiato();
    });
    connect(btConferma, &QPushButton::clicked, this, &TfrmModificaValoriDiRiferimento::btConfermaClick);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmModificaValoriDiRiferimento::btAnnullaClick);
}

// A failed query does not stop the others. The first error text is kept and shown once at the end,
// and the window still opens with whatever lists could be read.
void TfrmModificaValoriDiRiferimento::riempiListe()
{
    QSqlQuery q(m_db);
    QString errore;
    if (q.exec(QStringLiteral("SELECT IDClasseEta, Descrizione FROM Lookups.ListaClassiDiEtaValoriNormali"
                              " ORDER BY IDClasseEta"))) {
        while (q.next())
            cbEta->addItem(q.value(1).toString(), q.value(0).toInt());
    } else {
        errore = q.lastError().text();
    }
    // For other value types, or an exam with no group, the combo stays empty.
    if (m_esame.TipoValore == QLatin1String("E") && !m_esame.IDGruppoEnumerativo.isNull()) {
        // In the order of the group's scale, as the outcomes show it.
        q.prepare(QStringLiteral("SELECT IDValoreEnumerativo, Descrizione FROM Lookups.ListaEnumerativiLaboratorio"
                                 " WHERE IDGruppoEnumerativo = :gruppo ORDER BY IDValoreEnumerativo"));
        q.bindValue(QStringLiteral(":gruppo"), m_esame.IDGruppoEnumerativo.toLongLong());
        if (q.exec()) {
            while (q.next())
                cbValoreEnumerativo->addItem(q.value(1).toString(), q.value(0).toInt());
        } else if (errore.isEmpty()) {
            errore = q.lastError().text();
        }
    }
    ListeValori liste;
    QString erroreListe;
    if (!LeggiListeValori(m_db, liste, &erroreListe) && errore.isEmpty())
        errore = erroreListe;
    // An exam without a unit, or with one not found in the list, gets empty labels.
    const QString unita = m_esame.IDUDM.isNull() ? QString() : liste.unita.value(m_esame.IDUDM.toInt());
    for (QLabel *l : std::as_const(lbUnita))
        l->setText(unita);
    if (!errore.isEmpty())
        MessaggioDlg(QStringLiteral("Impossibile leggere le liste del valore di riferimento.\n") + errore, mtError, mbOK,
                     0);
}

// Loads m_valore and shows it. While m_caricato is false, the radio and combo handlers ignore the
// signals that these assignments raise.
void TfrmModificaValoriDiRiferimento::ImpostaControlli()
{
    m_caricato = false;
    m_valore = ModalitaModifica ? m_valori[m_riga] : NuovoValoreRiferimento();
    rbUominiDonne->setChecked(m_valore.Sesso == QLatin1String("E"));
    rbUomini->setChecked(m_valore.Sesso == QLatin1String("M"));
    rbDonne->setChecked(m_valore.Sesso == QLatin1String("F"));
    // findData gives -1 for an ID not in the list, which leaves the combo with no selection;
    // m_valore keeps its ID until the user picks an item.
    cbEta->setCurrentIndex(cbEta->findData(m_valore.IDClasseEta));
    edEtaMin->setText(testoEta(m_valore.EtaMin));
    edEtaMax->setText(testoEta(m_valore.EtaMax));
    rbMinMax->setChecked(m_valore.TipoIntervallo == QLatin1String("M"));
    rbSuperiore->setChecked(m_valore.TipoIntervallo == QLatin1String("S"));
    rbInferiore->setChecked(m_valore.TipoIntervallo == QLatin1String("I"));
    cbValoreEnumerativo->setCurrentIndex(cbValoreEnumerativo->findData(m_valore.IDValoreEnumerativo));
    edValoreAltro->setText(m_valore.ValoreAltro);
    edValoreAltro->setCursorPosition(0);

    // Type N shows the numeric group, E the combo and A the free text; the "Valore normale" label
    // goes with the last two.
    const bool enumerativo = m_esame.TipoValore == QLatin1String("E");
    const bool altro = m_esame.TipoValore == QLatin1String("A");
    gbValoreNumerico->setVisible(numerico());
    edValoreAltro->setVisible(altro);
    cbValoreEnumerativo->setVisible(enumerativo);
    lbValoreNormale->setVisible(!numerico());

    // Called directly because the handlers that would call them are held off during loading.
    // rbMinMaxClick is also what fills the four bound fields, which are not set above.
    cbEtaPropertiesChange();
    rbMinMaxClick();
    m_caricato = true;
    // A new value counts as changed from the start, since it is not in the list yet; an existing
    // one does so only after an edit.
    Modificato = !ModalitaModifica;
}

void TfrmModificaValoriDiRiferimento::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (m_centrata)
        return;
    // Sizing and centring happen at the first show only, so a later show does not move the window.
    // adjustSize comes first because the visible controls depend on the value type and the centre
    // depends on the final size.
    m_centrata = true;
    adjustSize();
    CentraFinestra(this);
    rbUominiDonne->setFocus();
}

bool TfrmModificaValoriDiRiferimento::numerico() const
{
    return m_esame.TipoValore == QLatin1String("N");
}

void TfrmModificaValoriDiRiferimento::cambiato()
{
    if (m_caricato)
        Modificato = true;
}

void TfrmModificaValoriDiRiferimento::cbEtaPropertiesChange()
{
    const bool aperte = EtaModificabili(m_valore.IDClasseEta);
    edEtaMin->setEnabled(aperte);
    edEtaMax->setEnabled(aperte);
}

// Shows each bound in the editor that is open for the current interval type and blanks the closed
// ones. Blanking does not touch m_valore: if the type changes from Min-Max 3 to 5 and only
// edSuperiore is open, it shows 3, the 5 stays in ValoreMax, and going back to Min-Max shows both
// again.
void TfrmModificaValoriDiRiferimento::rbMinMaxClick()
{
    const EditoriIntervallo aperti = EditoriAperti(m_valore.TipoIntervallo);
    const auto mostra = [](QLineEdit *e, bool aperto, const QVariant &numero) {
        e->setEnabled(aperto);
        e->setText(aperto ? TestoNumero(numero) : QString());
    };
    mostra(edMinMaxDa, aperti.minMaxDa, m_valore.ValoreMin);
    mostra(edMinMaxA, aperti.minMaxA, m_valore.ValoreMax);
    mostra(edSuperiore, aperti.superiore, m_valore.ValoreMin);
    mostra(edInferiore, aperti.inferiore, m_valore.ValoreMax);
}

// Maps the field named by a failed check to the widget to focus. Nessuno gives nullptr, and the
// caller then leaves the focus where it is.
QWidget *TfrmModificaValoriDiRiferimento::editore(CampoValore campo) const
{
    switch (campo) {
    case CampoValore::MinMaxDa:
        return edMinMaxDa;
    case CampoValore::MinMaxA:
        return edMinMaxA;
    case CampoValore::Superiore:
        return edSuperiore;
    case CampoValore::Inferiore:
        return edInferiore;
    case CampoValore::EtaMin:
        return edEtaMin;
    case CampoValore::EtaMax:
        return edEtaMax;
    case CampoValore::Nessuno:
        break;
    }
    return nullptr;
}

// Builds the list as it would be after confirming, without changing m_valori. With three rows,
// editing row 1 replaces it and gives position 1, while a new value makes a fourth row at position
// 3.
QList<ValoreRiferimento> TfrmModificaValoriDiRiferimento::elencoConValore(int *posizione) const
{
    QList<ValoreRiferimento> elenco = m_valori;
    if (ModalitaModifica) {
        elenco[m_riga] = m_valore;
        *posizione = m_riga;
    } else {
        elenco.append(m_valore);
        *posizione = int(elenco.size()) - 1;
    }
    return elenco;
}

// The check gets the whole list, not just the edited value, plus the position of that value in it.
// On failure the message comes first and the focus then moves to the field at fault.
bool TfrmModificaValoriDiRiferimento::ValidazioneGenerale()
{
    int posizione = -1;
    const QList<ValoreRiferimento> elenco = elencoConValore(&posizione);
    const EsitoControlloValore esito = ControllaValoreNellElenco(elenco, posizione, numerico());
    if (!esito.valido()) {
        MostraMessaggio(esito.messaggio);
        if (QWidget *w = editore(esito.campo))
            w->setFocus();
        return false;
    }
    return true;
}

void TfrmModificaValoriDiRiferimento::AggiornaDati(bool salva)
{
    Confermato = salva;
    if (salva) {
        // The cleaned value goes both to the list and back into m_valore, so the window goes on
        // from what was stored.
        const ValoreRiferimento v = ValorePulito(m_valore, numerico());
        if (ModalitaModifica) {
            m_valori[m_riga] = v;
        } else {
            m_valori.append(v);
            // Should the window be confirmed again, it changes this row.
            m_riga = int(m_valori.size()) - 1;
            ModalitaModifica = true;
        }
        m_valore = v;
    }
    Modificato = false;
}

// Returns false when validation fails, before the list or Modificato has been touched, so the
// user's input is kept.
bool TfrmModificaValoriDiRiferimento::Salva()
{
    if (!ValidazioneGenerale())
        return false;
    AggiornaDati(true);
    return true;
}

void TfrmModificaValoriDiRiferimento::Scarta()
{
    AggiornaDati(false);
}

// Blocks until the window closes. The result comes from Confermato, not from the return code of
// exec; true means the value was stored in the list.
bool ModificaValoreDiRiferimento(QWidget *genitore, const QSqlDatabase &db, const Prestazione &esame,
                                 QList<ValoreRiferimento> &valori, int riga)
{
    TfrmModificaValoriDiRiferimento finestra(db, esame, valori, riga, genitore);
    finestra.exec();
    return finestra.Confermato;
}
