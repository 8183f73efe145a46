#pragma once
#include "practice/aziende/Aziende.h"

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

// One phone number of a company: the number, its kind (one of the kinds of
// ListaDescrizioniTelefono) and the person to ask for.
class TfrmTelefonoAzienda : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTelefonoAzienda(const QList<TipoTelefono> &tipi, QWidget *parent = nullptr);

    // In: what the controls show when the dialog opens. Out, when Confermato:
    // what the user confirmed, with IDTipo the kind's id.
    bool InModifica = false;
    bool Confermato = false;
    QString Numero;
    QString Tipo;
    QString Reperibile;
    int IDTipo = 0;

    QLineEdit *TENumero = nullptr;
    QComboBox *CBTipoTel = nullptr;
    QLineEdit *TEReperibile = nullptr;
    QPushButton *BtnConferma = nullptr;
    QPushButton *BtnAnnulla = nullptr;

public slots:
    void BtnConfermaClick();
    void BtnAnnullaClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    QList<TipoTelefono> m_tipi;
};
