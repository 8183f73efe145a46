#pragma once
// What the document layer stores in Qt's text formats: the object type of a
// placeholder and the user properties that carry tags and the page layout.
// Private to the layer; the rest of the program goes through Documento.h and
// CampoDocumento.h.
#include <QFont>
#include <QImage>
#include <QTextFormat>

class QTextDocument;

namespace documento {

// An unfilled placeholder is one object character of this type, drawn by
// the handler that PreparaDocumento registers.
constexpr int TipoCampo = QTextFormat::UserObject + 0x4f1;

enum Proprieta : int {
    // Tag of a placeholder object, guillemets included. Only meaningful on an
    // object character of TipoCampo: Qt copies it onto text typed right after
    // the placeholder, where it is ignored (and not saved).
    PropCampo = QTextFormat::UserProperty + 0x4f10,
    // A placeholder object that stands for a field filled with nothing: drawn
    // with no width, still found (and filled again) by its tag.
    PropCampoVuoto,
    // Tag kept by the text filled into a placeholder.
    PropTagRiempito,
    // Tells apart two fillings of the same tag that end up side by side.
    PropIstanza,
    // Page layout, on the root frame's format.
    PropPaginaFormato,
    PropPaginaOrientamento,
    PropMargineSinistro,
    PropMargineDestro,
    PropMargineSuperiore,
    PropMargineInferiore,
};

// Characters that in a document's text would make blocks, frames or objects
// of plain letters, or that no writer can carry: where a file holds them as
// text they are read as a blank.
inline bool CarattereRiservato(char16_t u)
{
    return u == u'\n' || u == u'\r' || u == 0x2029 || u == 0xfffc || u == 0xfdd0 || u == 0xfdd1 || u == 0xfdef
           || u == 0;
}

// Style 0 "Normal" and style 1 "Campi" as a new document has them.
QFont FontNormale();
QFont FontCampi();
// Style 1 of this document (a document read from a file keeps its own).
QFont FontCampiDi(const QTextDocument *doc);
void ImpostaFontCampi(QTextDocument *doc, const QFont &font);

// Where PreparaDocumento keeps the encoded bytes of the document's images, so
// that saving again does not compress every picture again. May be null for a
// document that was never prepared.
class StatoDocumento;
StatoDocumento *Stato(const QTextDocument *doc);
QByteArray ImmagineInCache(const QTextDocument *doc, const QString &nome, qint64 chiave);
void MettiImmagineInCache(const QTextDocument *doc, const QString &nome, qint64 chiave, const QByteArray &png);
void SvuotaCacheImmagini(QTextDocument *doc);
// Pictures decoded for printing, kept while their bytes stay the same.
QImage ImmagineDecodificata(const QTextDocument *doc, const QString &nome, const QByteArray &dati);
void MettiImmagineDecodificata(const QTextDocument *doc, const QString &nome, const QByteArray &dati, const QImage &img);

}  // namespace documento
