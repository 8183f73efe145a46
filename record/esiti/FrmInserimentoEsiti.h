#pragma once
#include "core/esiti/FuoriNorma.h"
#include "platform/DialogoModifica.h"
#include "record/esiti/InserimentoEsiti.h"

#include <QList>
#include <QSqlDatabase>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTableWidget;
class QWidget;
class TBarraReferto;
class TEditorReferto;
class TGrigliaMM;

// "Inserimento esiti": the dates, the normal mark and the values of one
// outcome, written together when confirmed.
class TfrmInserimentoEsiti : public TDialogoModifica
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 31;

    TfrmInserimentoEsiti(const QSqlDatabase &db, int idEsitoGen, QWidget *parent = nullptr);
    ~TfrmInserimentoEsiti() override;

    // Controls filled: from now on changes colour the values.
    bool Caricato = false;
    // The outcome was read: false when it is no longer in the archive
    // (deleted from another workstation) or could not be read.
    bool EsitoLetto = false;
    // Its reading failed and the user has been told why.
    bool ErroreMostrato = false;
    SchedaEsito Esito;
    AspettoEditor Aspetto;

    QTabWidget *pcEsitiNonTestuali = nullptr;
    QWidget *tsEsitoSingolo = nullptr;
    QWidget *tsSottoesami = nullptr;
    QWidget *tsMultimedia = nullptr;
    QLineEdit *MEDataEsito = nullptr;
    QLineEdit *MEDataEsecuzione = nullptr;
    QLabel *lblDataEsecuzione = nullptr;
    QCheckBox *DBEsitoNormale = nullptr;
    QLineEdit *DBValoreNumerico = nullptr;
    QComboBox *DBValoreEnumerativo = nullptr;
    QLineEdit *DBValorealtro = nullptr;
    QLabel *DBUdm = nullptr;
    QTableWidget *grValoriDiRif = nullptr;
    QScrollArea *ScrollBox = nullptr;
    TEditorReferto *RichViewReferto = nullptr;
    TBarraReferto *BarraReferto = nullptr;
    // The report file could not be read: it is shown read-only and never rewritten.
    bool RefertoIlleggibile = false;
    TGrigliaMM *DrawGridMM = nullptr;
    QPushButton *btNuovoMM = nullptr;
    QPushButton *btApriMM = nullptr;
    QPushButton *btEliminaMM = nullptr;
    QPushButton *btRinominaMM = nullptr;
    // The thumbnails of Esito.Multimedia, in the same order.
    QList<QImage> Miniature;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

    // The value control of each row of Esito.Valori (on the single page the
    // one editor that suits the exam).
    QList<QWidget *> ControlliValore;

    bool ValidazioneGenerale();
    // Recolours every value: after loading and when the outcome date changes.
    void AggiornaValoriFuoriNorma();

    // The media grid rebuilt from Esito.Multimedia.
    void BuildMMList();
    // A media id reserved in the archive; 0 (said to the user) when it fails.
    qint64 ProssimoIDEsitoMM();
    void NuovoMM();
    void ApriMM();
    void EliminaMM();
    void RinominaMM();

protected:
    bool Salva() override;
    void Scarta() override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    void ImpostaControlli();
    void creaPaginaSingola();
    void creaRigheSottoesami();
    QWidget *creaControlloValore(int riga, QWidget *genitore);
    void coloraValore(int riga);
    bool leggiValore(int riga, QVariant *valore, bool avvisa);
    void creaPaginaMultimedia();
    void caricaReferto();
    // The files the acquisitions of this session wrote: removed when the
    // outcome is discarded.
    QStringList m_fileAcquisiti;
    // Of those, the ones whose element was deleted before it reached the archive.
    QStringList m_fileScartati;

    QSqlDatabase m_db;
    std::unique_ptr<ControlloFuoriNorma> m_controllo;
    bool m_inValidazione = false;
};

// Opens the editor modally on the outcome; true when it was saved.
bool ModificaEsito(QWidget *genitore, const QSqlDatabase &db, int idEsitoGen);
