#pragma once
#include <QList>
#include <QString>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;
class QUrl;

// The program's guide: the HTML pages of one help book (a folder of
// "<context>.html" pages, "index.html" the contents) in a window of our own,
// with back, forward, contents and a search over the words of every page.
// One window serves the whole program and is reused.
class TfrmGuida : public QWidget
{
    Q_OBJECT
public:
    struct Risultato {
        QString pagina;  // file path
        QString titolo;
    };

    explicit TfrmGuida(QWidget *parent = nullptr);

    // Shows the page (a file path, an optional "#anchor" after it).
    void apriPagina(const QString &pagina);
    // The file of the page shown, without anchor.
    QString paginaCorrente() const;
    // The book shown: the folder of its pages.
    QString cartella() const { return m_cartella; }

    // The pages of the book whose text holds every word of the query,
    // ignoring case and accents, by title.
    QList<Risultato> cerca(const QString &testo);
    // Sized to fit the available part of its screen (900 x 650 where there
    // is room) and centred on it: called as the window opens.
    void sistemaSulloSchermo();
    static constexpr int kLarghezzaGuida = 900;
    static constexpr int kAltezzaGuida = 650;

    QPushButton *btIndietro = nullptr;
    QPushButton *btAvanti = nullptr;
    QPushButton *btSommario = nullptr;
    QPushButton *btChiudi = nullptr;
    QLineEdit *txtCerca = nullptr;
    QListWidget *lstRisultati = nullptr;
    QTextBrowser *browser = nullptr;

private:
    struct PaginaIndice {
        QString pagina;
        QString titolo;
        QString testo;  // folded
    };
    void collegamento(const QUrl &url);
    void aggiornaRisultati();
    void caricaIndice();

    QString m_cartella;
    QList<PaginaIndice> m_indice;
    bool m_indiceCaricato = false;
};

// Shows the guide at the page, in the one guide window (created when
// needed) and brings it to the front. Asked from inside a modal dialog, the
// guide is itself modal until closed, so that it can be read and used.
TfrmGuida *MostraGuida(const QString &pagina);
// The guide window when it exists.
TfrmGuida *FinestraGuida();

// Text as the guide's search compares it: lower case, accents removed
// ("Attività" -> "attivita").
QString PiegaTestoGuida(const QString &testo);
