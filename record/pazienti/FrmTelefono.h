#pragma once
#include "core/telefoni/Telefoni.h"
#include <QDialog>
#include <QList>
#include <QSqlDatabase>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

// One phone number of a patient: the number, its kind (one of the kinds of
// ListaDescrizioniTelefono) and when or where the patient can be reached.
// The registry fills the public fields before showing the dialog and reads
// them back when Confermato.
class TfrmTelefono : public QDialog
{
    Q_OBJECT
public:
    // lookups: the connection of the lookup archive (the data module's
    // cnLookups()), whose phone kinds the "Tipo" list offers.
    explicit TfrmTelefono(const QSqlDatabase &lookups, QWidget *parent = nullptr);

    // Set by the caller when the dialog edits an existing phone.
    bool InModifica = false;
    bool Confermato = false;
    QString Numero;
    QString Tipo = QStringLiteral("Casa");
    QString Reperibile;
    // IdTipo of the kind confirmed.
    int IDTipo = 0;

    QLineEdit *TENumero = nullptr;
    QComboBox *CBTipo = nullptr;
    QLineEdit *TEReperibile = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

    // Lengths of the phone row's texts.
    static constexpr int kLunghezzaNumero = 50;
    static constexpr int kLunghezzaTipo = 50;
    static constexpr int kLunghezzaReperibile = 255;

public slots:
    void btConfermaClick();
    void btAnnullaClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void caricaTipi();

    QSqlDatabase m_lookups;
    QList<TipoTelefono> m_tipi;
};
