#pragma once
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class ModelloPazienti;
struct FiltroPazienti;

// The list of patients: find one and make it current, add one, delete one,
// print the list.
class TfrmGestionePazienti : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 28;

    explicit TfrmGestionePazienti(QWidget *parent = nullptr);
    ~TfrmGestionePazienti() override;

    // The state of the controls as the filter they ask for.
    FiltroPazienti Filtro() const;
    // Reruns the list's statement from the controls.
    void ImpostaFiltro();
    ModelloPazienti *modello() const { return m_modello; }
    // Id of the row under the cursor, 0 when the list is empty.
    int IDPazienteSelezionato() const;
    // The last error of the archive, '' when the list was read.
    QString ultimoErrore() const { return m_errore; }

    QTableView *GridPazienti = nullptr;
    QLabel *lblCerca = nullptr;
    QLineEdit *txtCerca = nullptr;
    QLabel *lblCampo = nullptr;
    QComboBox *cbCerca = nullptr;
    QGroupBox *gbCaratteristiche = nullptr;
    QRadioButton *RBTutti = nullptr;
    QRadioButton *RBSeleziona = nullptr;
    QCheckBox *DBLiberaProfessione = nullptr;
    QCheckBox *DBAssisititiSSN = nullptr;
    QCheckBox *DBCessataAssistenza = nullptr;
    QCheckBox *DBPropriaCompetenza = nullptr;
    QCheckBox *DBDeceduto = nullptr;
    QCheckBox *DBEta = nullptr;
    QLineEdit *txtEtaDa = nullptr;
    QLineEdit *txtEtaA = nullptr;
    QLabel *lbEtaA = nullptr;
    QPushButton *SBEdit = nullptr;
    QPushButton *SBNew = nullptr;
    QPushButton *SBDel = nullptr;
    QPushButton *SBPrint = nullptr;

public slots:
    void SBEditClick();
    void SBNewClick();
    void SBDelClick();
    void SBPrintClick();

protected:
    void closeEvent(QCloseEvent *evento) override;
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    void creaControlli();
    void ImpostaControlli();
    void txtCercaPropertiesChange();
    void chiudi();
    void selezionaPrima();

    ModelloPazienti *m_modello = nullptr;
    QString m_errore;
    bool m_impostazione = false;
};
