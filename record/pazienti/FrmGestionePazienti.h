#pragma once
#include "core/pazienti/PannelloElencoPazienti.h"

#include <QString>
#include <QWidget>

class QPushButton;

// The list of patients: find one and make it current, add one, delete one,
// print the list.
class TfrmGestionePazienti : public QWidget, public ConElencoPazienti
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 28;

    explicit TfrmGestionePazienti(QWidget *parent = nullptr);
    ~TfrmGestionePazienti() override;

    // The last error of the archive, '' when the list was read.
    QString ultimoErrore() const { return m_elenco->ultimoErrore(); }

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

private:
    void creaControlli();
    void chiudi();
};
