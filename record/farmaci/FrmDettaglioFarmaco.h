#pragma once
#include "record/farmaci/Prontuario.h"

#include <QDialog>
#include <QHash>
#include <QSqlDatabase>
#include <QStringList>

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QTextEdit;

// Everything the catalogue knows about one product (CodiceProdotto, set by
// the opener): its sheet, other data with the defined daily doses, regional
// data, interactions of its ingredient, the monograph with the composition
// and the anti-doping provisions. The pages without data are not shown.
class TfrmDettaglioFarmaco : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDettaglioFarmaco(QWidget *parent = nullptr);
    ~TfrmDettaglioFarmaco() override;

    static constexpr int kContestoAiuto = 555;

    qint64 CodiceProdotto = 0;

    QTabWidget *PageControl = nullptr;
    QWidget *tsPrincipale = nullptr, *tsAltriDati = nullptr, *tsRegionali = nullptr, *tsInterazioni = nullptr,
            *tsMonografia = nullptr, *tsDoping = nullptr;
    QListWidget *lbClasseATC = nullptr;
    QPlainTextEdit *memoNota = nullptr;
    QTableWidget *GridDDD = nullptr;
    QListWidget *LBRegioni = nullptr;
    QListWidget *LBInterazioni = nullptr;
    QPlainTextEdit *memoInterazione = nullptr;
    QTextEdit *reMonografia = nullptr;
    QTableWidget *GridComposizione = nullptr;
    QComboBox *cbProvvedimento = nullptr;
    QLabel *lbContenitore = nullptr;

    QStringList mClasseATC, mDescrizioneATC;

    // The value shown beside a caption of a page ("Regime SSN" is on the
    // product sheet and on the regional page alike).
    QLabel *Valore(QWidget *pagina, const QString &didascalia) const;
    bool PaginaVisibile(QWidget *pagina) const;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void creaControlli();
    void carica();
    void caricaScheda();
    void caricaRegioni();
    void entraRegionali();
    void regioneCliccata();
    void caricaInterazioni();
    void caricaDoping();
    void provvedimentoScelto(int indice);
    void caricaMonografia();
    void caricaPAO();
    void imposta(QWidget *pagina, const QString &didascalia, const QString &testo);

    QSqlDatabase m_db;
    QHash<QWidget *, QHash<QString, QLabel *>> m_valori;
    QStringList m_doping;
    QHash<QString, QString> m_regioni;  // region number -> name, of the product's records
    QHash<QString, QString> m_testiRegionali;  // region number -> record
    QString m_forma;
    int m_principio = 0;
    bool m_regionaliAperti = false;
    bool m_mostrato = false;
};
