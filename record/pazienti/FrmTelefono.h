#pragma once
#include <QDialog>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

// One phone number of a patient: the number, its kind (one of the kinds of
// ListaDescrizioniTelefono) and when the patient can be reached there.
class TfrmTelefono : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTelefono(const QSqlDatabase &lookups, QWidget *parent = nullptr);

    // In: what the controls show when the dialog opens. Out, when Confermato:
    // what the user confirmed, IDTipo the kind's id.
    bool InModifica = false;
    bool Confermato = false;
    QString Numero, Tipo, Reperibile;
    int IDTipo = 0;

    QLineEdit *TENumero = nullptr;
    QComboBox *CBTipo = nullptr;
    QLineEdit *TEReperibile = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

public slots:
    void btConfermaClick();
    void btAnnullaClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    QList<QPair<int, QString>> m_tipi;
};
