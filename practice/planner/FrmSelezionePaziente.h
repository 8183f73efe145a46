#pragma once
#include <QDialog>
#include <QString>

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

// "Seleziona un Paziente": picks one patient of the archive for an
// appointment, searching and filtering as the patient list does.
class TfrmSelezionePaziente : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 28;

    explicit TfrmSelezionePaziente(QWidget *parent = nullptr);
    ~TfrmSelezionePaziente() override;

    // In: the patient to show selected. Out: the chosen patient, -1 when
    // none was chosen.
    int PazienteScelto = 0;
    // Out: the chosen row's name.
    QString NominativoScelto;

    FiltroPazienti Filtro() const;
    void ImpostaFiltro();
    ModelloPazienti *modello() const { return m_modello; }
    // Id of the row under the cursor, 0 when the list is empty.
    int IDPazienteSelezionato() const;

    QTableView *GridPazienti = nullptr;
    QLineEdit *txtCerca = nullptr;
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
    QPushButton *SBNew = nullptr;
    QPushButton *sbSeleziona = nullptr;

public slots:
    void sbSelezionaClick();
    void SBNewClick();

protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    void creaControlli();
    void ImpostaControlli();
    void txtCercaPropertiesChange();
    // Puts the cursor on the patient's row, fetching rows as needed; false
    // when the list does not hold him.
    bool selezionaPaziente(int idPaziente);

    ModelloPazienti *m_modello = nullptr;
    bool m_impostazione = false;
    bool m_mostrata = false;
};
