#pragma once
#include <QDialog>
#include <memory>

class QCheckBox;
class QPushButton;
class QTextBrowser;
class TSuggerimenti;

// The tip of the day. StartTip decides from the ini section whether to show
// it (modally); whatever was read is written back when the window is
// destroyed.
class TfrmTips : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTips(QWidget *parent = nullptr);
    ~TfrmTips() override;

    // Returns whether the window was shown.
    bool StartTip(const QString &titolo, const QString &fileIni, const QString &cartella);
    // Number of the tip on screen (0 before StartTip).
    int TipCorrente() const;

    QTextBrowser *wbTip = nullptr;
    QCheckBox *cbVisualizza = nullptr;
    QPushButton *btnPrecedente = nullptr;
    QPushButton *btnSuccessivo = nullptr;
    QPushButton *btnChiudi = nullptr;

private:
    void mostraTip();

    std::unique_ptr<TSuggerimenti> m_stato;
};

// The tip window of start-up, on the tips shipped beside the program; the
// ini file is "Ocupra.ini" of the edition's data folder in both editions.
void MostraSuggerimentoDelGiorno(QWidget *parent);
QString FileIniSuggerimenti();
QString CartellaSuggerimenti();
