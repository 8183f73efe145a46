#pragma once
#include <QColor>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class TReportWriter;

// How the clinical record is laid out on the report writer, in centimetres:
// section and group headings with their green rules, fields flowing through
// a grid of columns, Yes/No and listed fields, long texts wrapped over the
// full width, and the page breaks between them. Only the cover page has a
// header and a footer; the pages after it carry nothing but the record.
class TImpaginazioneCartella
{
public:
    explicit TImpaginazioneCartella(TReportWriter &writer);

    // Font and margins of the record (Times at 10 points; 0.8 cm left and
    // right, 1 cm top, 2 cm bottom). The writer must have been started.
    void Prepara();

    TReportWriter &writer() { return m_w; }

    // ---- Drawing state ----------------------------------------------------
    // 1 for the top level of a section, 2 for groups, 3 for groups inside
    // groups: each level moves the fields 0.5 cm to the right.
    int Livello() const { return m_livello; }
    int Colonne() const { return m_colonne; }
    int ColonnaCorrente() const { return m_colonna; }
    qreal BordoDestro() const { return m_bordoDestro; }
    qreal CentroPagina() const { return m_centroPagina; }

    // ---- Headings and grid ---------------------------------------------
    void IntestazioneSezione(const QString &titolo);
    void IntestazioneGruppo(const QString &titolo, int livello);
    void ImpostaColonne(int livello, int colonne);
    void NuovaRiga();
    void ColonnaSuccessiva();
    // Kind 1 ends a section, 2 and 3 a group.
    void ChiudiGruppo(int tipo);
    // A row step only when a field already stands on the current row.
    void NuovaRigaSeOltrePrimaColonna();

    // ---- Fields ------------------------------------------------------------
    // Nothing for a blank value, so the next field takes its column.
    void StampaCampo(const QString &etichetta, const QString &valore);
    // Booleans are stored 0/1: "No" for 0, "Si" for any other value,
    // nothing for NULL or blank.
    void StampaSiNo(const QString &etichetta, const QVariant &valore);
    // The field with the text found in the list; nothing when the key is
    // not there.
    void StampaCampoLista(const QString &tabella, const QSqlDatabase &db, const QString &campoChiave,
                          const QString &etichetta, const QVariant &valoreChiave,
                          const QString &campoTesto = QStringLiteral("Descrizione"));
    // A long text over the whole width, wrapped, a page break after any
    // line that ends past the bottom.
    void StampaMemo(const QString &etichetta, const QString &testo);
    void StampaNote(const QString &testo) { StampaMemo(QStringLiteral("Note"), testo); }

    // The description of an ICD-9-CM row of the standard tables; false when
    // there is none.
    bool LeggiPatologiaCIM(const QVariant &id, QString &descrizione);
    // A value of a list, cached for the whole drawing (the same lists are
    // read for every visit and outcome). False when the key is not there.
    bool CercaInLista(const QString &tabella, const QSqlDatabase &db, const QString &campoChiave,
                      const QVariant &valoreChiave, const QString &campoTesto, QString &testo);

    // Colour of the fields printed from now on.
    void ImpostaColoreTesto(const QColor &colore);

    // Text of a column as the record shows it: dates dd/mm/yyyy, numbers
    // with the decimal comma, the rest as stored.
    static QString TestoValore(const QVariant &valore);

private:
    qreal larghezzaColonna() const;
    qreal rientro() const { return (m_livello - 1) * 0.5; }
    void verificaFondo();

    TReportWriter &m_w;
    int m_livello = 1;
    int m_colonne = 1;
    int m_colonna = 1;
    qreal m_bordoDestro = 0;
    qreal m_centroPagina = 0;
    QHash<QString, QVariant> m_cache;  // null: not found
};
