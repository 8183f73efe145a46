#pragma once
#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

// Picks one row of a table by the beginning of its description. The caller
// sets the public fields, calls ImpostaCaratteristiche, shows the window
// modally and reads Confermato, ID and Descrizione.
//
// Table and field names are identifiers: "Aziende", "[Voci Personali]" or
// "\"Voci Personali\"" all name the same kind of thing and are quoted before
// they reach the SQL. Filtro is an SQL condition written in the program's
// own code (string literals in single quotes), never text the user typed.
class TfrmSelezioneSemplice : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelezioneSemplice(QWidget *parent = nullptr);
    ~TfrmSelezioneSemplice() override;

    QSqlDatabase Connessione;
    QString Titolo;
    QString TitoloColonna;
    QString TitoloColonnaAltro;
    QString Tabella;
    QString Filtro;
    QString CampoDescrizione;
    QString CampoAltro;
    QString CampoID;
    // How the second column shows its value (a fee kept in ten-thousandths,
    // say); unset shows the value as text.
    std::function<QString(const QVariant &)> FormatoAltro;
    bool Confermato = false;
    // In: the row to preselect (0 or less: none), reset to 0 once the list
    // has been opened. Out: the key of the chosen row.
    int ID = 0;
    QString Descrizione;

    void ImpostaCaratteristiche();
    // Reads the rows whose description begins with the search text.
    void ApriTabella();

    QLabel *lblCerca = nullptr;
    QLineEdit *txtCerca = nullptr;
    QTableView *BandedTable = nullptr;
    QPushButton *btSeleziona = nullptr;
    QPushButton *btAnnulla = nullptr;

    // Columns of the grid's model.
    enum { BandedTableDescrizione = 0, BandedTableAltro = 1 };
    // Rows in the list, and the key of the current one (0 when none).
    int righe() const;
    int idCorrente() const;

public slots:
    void btSelezionaClick();
    void btAnnullaClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    void rendiCorrente(int riga);

    QStandardItemModel *m_lista = nullptr;
};
