// Field placeholders: how they behave in a real editor, how they are found
// and how they are filled.
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QFontMetricsF>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>

namespace {

// Writes the found fields on one line, in the order TrovaCampi returns them, so a test can compare
// a single string. A filled field gets "=" and one inside a table "[t]": a filled A followed by an
// unfilled B in a cell gives "«A»= «B»[t]".
QString Nomi(const QList<CampoTrovato> &campi)
{
    QStringList l;
    for (const CampoTrovato &c : campi)
        l << c.tag + (c.riempito ? QStringLiteral("=") : QString()) + (c.inTabella ? QStringLiteral("[t]") : QString());
    return l.join(QLatin1Char(' '));
}

// What a user sees: placeholders as their tag.
QString TestoVisto(const QTextDocument *doc)
{
    QString testo = doc->toPlainText();
    const QList<CampoTrovato> campi = TrovaCampi(doc);
    // Goes from the last field to the first, because swapping one character for a longer tag moves
    // everything after it, while the positions before it stay valid. A field filled with nothing
    // still occupies one replacement character, which is removed here since the user sees nothing
    // there.
    for (auto it = campi.crbegin(); it != campi.crend(); ++it)
        if (!it->riempito)
            testo.replace(it->posizione, 1, it->tag);
        else if (it->lunghezza == 1 && testo.at(it->posizione) == QChar::ObjectReplacementCharacter)
            testo.remove(it->posizione, 1);
    return testo;
}

// An editor as the editor program makes it: the clipboard in our format.
class EditorDocumento : public QTextEdit
{
protected:
    QMimeData *createMimeDataFromSelection() const override { return MimeDaSelezione(textCursor()); }
    bool canInsertFromMimeData(const QMimeData *m) const override
    {
        // Our own format is accepted in addition to what QTextEdit takes by itself, so ordinary
        // text can still be pasted.
        return m->hasFormat(TipoMimeDocumento()) || QTextEdit::canInsertFromMimeData(m);
    }
    void insertFromMimeData(const QMimeData *m) override
    {
        // textCursor returns a copy. It has to be set back after the insertion, or the editor's
        // own cursor wouldn't follow it. When InserisciDaMime returns false the data isn't in our
        // format and the normal paste takes over.
        QTextCursor c = textCursor();
        if (InserisciDaMime(c, m))
            setTextCursor(c);
        else
            QTextEdit::insertFromMimeData(m);
    }
};

}  // namespace

// An unfilled field is a single object replacement character in the text, with its tag kept apart
// from it. The positions in these tests count it as one, however long the tag is.
class TestCampo : public QObject
{
    Q_OBJECT

private slots:
    void testoCampo()
    {
        QCOMPARE(TestoCampo(QStringLiteral("Data")), QStringLiteral("«Data»"));
    }

    // Drawn as its tag in Arial 10 (PreparaDocumento called twice is harmless).
    void dispostoComeIlSuoTesto()
    {
        QTextDocument doc;
        PreparaDocumento(&doc);
        PreparaDocumento(&doc);
        // Without the margin, idealWidth is the width of the field alone and can be compared with
        // the font metrics.
        doc.setDocumentMargin(0);
        QTextCursor c(&doc);
        InserisciCampo(c, QStringLiteral("Data di nascita"));
        QFont arial(QStringLiteral("Arial"));
        arial.setPointSizeF(10);
        const qreal atteso = QFontMetricsF(arial).horizontalAdvance(QStringLiteral("«Data di nascita»"));
        // Guards the comparison below: with no usable font both widths could be near 0 and match
        // for the wrong reason.
        QVERIFY(atteso > 20);
        QCOMPARE(qRound(doc.idealWidth()), qRound(atteso));
        // Filled with nothing it takes no room.
        RiempiCampo(&doc, TrovaCampi(&doc).first(), QString());
        QCOMPARE(qRound(doc.idealWidth()), 0);
    }

    void inseritoInUnPassoDiAnnulla()
    {
        QTextEdit edit;
        PreparaDocumento(edit.document());
        edit.show();
        QTest::keyClicks(&edit, QStringLiteral("Gentile "));
        QTextCursor c = edit.textCursor();
        InserisciCampo(c, QStringLiteral("Nome paziente"));
        edit.setTextCursor(c);
        QCOMPARE(Nomi(TrovaCampi(edit.document())), QStringLiteral("«Nome paziente»"));
        QCOMPARE(TestoVisto(edit.document()), QStringLiteral("Gentile «Nome paziente»"));
        // Undo must take away the field and nothing else; the text typed before it is a separate
        // step.
        edit.undo();
        QCOMPARE(TestoVisto(edit.document()), QStringLiteral("Gentile "));
        QVERIFY(TrovaCampi(edit.document()).isEmpty());
        edit.redo();
        QCOMPARE(TrovaCampi(edit.document()).size(), 1);
    }

    // The letters abc fill positions 0 to 3 and the field the single place from 3 to 4. Backspace
    // therefore starts from 4 and Delete from 3, and both meet the same character.
    void cancellatoInteroDaiTasti_data()
    {
        QTest::addColumn<int>("tasto");
        QTest::addColumn<int>("posizione");
        QTest::newRow("backspace dopo") << int(Qt::Key_Backspace) << 4;
        QTest::newRow("canc prima") << int(Qt::Key_Delete) << 3;
    }
    void cancellatoInteroDaiTasti()
    {
        QFETCH(int, tasto);
        QFETCH(int, posizione);
        QTextEdit edit;
        PreparaDocumento(edit.document());
        edit.show();
        QTextCursor c(edit.document());
        c.insertText(QStringLiteral("abc"));
        InserisciCampo(c, QStringLiteral("Data"));
        // The empty format is passed explicitly, because insertText without one takes the format
        // at the cursor, which here is the field's.
        c.insertText(QStringLiteral("def"), QTextCharFormat());
        c.setPosition(posizione);
        edit.setTextCursor(c);
        QTest::keyClick(&edit, Qt::Key(tasto));
        QCOMPARE(TestoVisto(edit.document()), QStringLiteral("abcdef"));
        QVERIFY(TrovaCampi(edit.document()).isEmpty());
        // One more press takes a letter, not a piece of the field.
        QTest::keyClick(&edit, Qt::Key(tasto));
        // Six letters less one: Backspace now takes the c, Delete the d.
        QCOMPARE(edit.document()->toPlainText().size(), 5);
    }

    // Typed text normally takes the format of the character before the cursor. Right after a field
    // that would be the field's own format, and the new letters would become part of it.
    void dopoIlCampoSiScriveNelloStileNormale()
    {
        QTextEdit edit;
        PreparaDocumento(edit.document());
        edit.show();
        QTest::keyClicks(&edit, QStringLiteral("Il "));
        QTextCursor c = edit.textCursor();
        InserisciCampo(c, QStringLiteral("Data"));
        edit.setTextCursor(c);
        QTest::keyClicks(&edit, QStringLiteral(" xy"));
        QCOMPARE(TestoVisto(edit.document()), QStringLiteral("Il «Data» xy"));
        // Also after moving away and coming back onto the field's right side.
        QTest::keyClick(&edit, Qt::Key_Home);
        QTest::keyClick(&edit, Qt::Key_End);
        // Three steps left over " xy" put the cursor directly behind the field, the place where
        // its format could be picked up.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&edit, Qt::Key_Left);
        QTest::keyClicks(&edit, QStringLiteral("z"));
        QCOMPARE(TestoVisto(edit.document()), QStringLiteral("Il «Data»z xy"));
        QCOMPARE(Nomi(TrovaCampi(edit.document())), QStringLiteral("«Data»"));
        const QTextBlock b = edit.document()->begin();
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            // The field's own fragment is skipped, since it does carry a special format; the
            // checks below are for the text around it.
            if (fr.text() == QString(QChar::ObjectReplacementCharacter))
                continue;
            const QTextCharFormat f = fr.charFormat();
            // No font of its own: the document's, style 0.
            QCOMPARE(f.objectType(), int(QTextFormat::NoObject));
            QVERIFY(!f.hasProperty(QTextFormat::FontFamilies));
            QVERIFY(!f.hasProperty(QTextFormat::FontPointSize));
        }
        QCOMPARE(edit.document()->defaultFont().family(), QStringLiteral("Times New Roman"));
        QCOMPARE(edit.document()->defaultFont().pointSizeF(), 10.0);
        // The typed text is plain text: saved and read again it is still no field.
        QTextDocument copia;
        // A format left on the typed letters might not show in the editor but could come back as a
        // field after saving, so the document is written and read once more.
        QVERIFY(LeggiDocumento(&copia, ScriviDocumento(edit.document()), nullptr));
        QCOMPARE(Nomi(TrovaCampi(&copia)), QStringLiteral("«Data»"));
        QCOMPARE(TestoVisto(&copia), QStringLiteral("Il «Data»z xy"));
    }

    // Two fields with the same tag and no text between them must still be found as two, and
    // Backspace must take only the one nearest the cursor.
    void dueCampiVicini()
    {
        QTextEdit edit;
        PreparaDocumento(edit.document());
        edit.show();
        QTextCursor c = edit.textCursor();
        InserisciCampo(c, QStringLiteral("Nome"));
        InserisciCampo(c, QStringLiteral("Nome"));
        edit.setTextCursor(c);
        QCOMPARE(Nomi(TrovaCampi(edit.document())), QStringLiteral("«Nome» «Nome»"));
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(Nomi(TrovaCampi(edit.document())), QStringLiteral("«Nome»"));
    }

    void copiatoEIncollato()
    {
        EditorDocumento edit;
        PreparaDocumento(edit.document());
        edit.show();
        QTextCursor c(edit.document());
        QTextCharFormat grassetto;
        grassetto.setFontWeight(QFont::Bold);
        c.insertText(QStringLiteral("Dott. "), grassetto);
        InserisciCampo(c, QStringLiteral("Cognome medico"));
        c.insertText(QStringLiteral(" fine"), QTextCharFormat());
        c.setPosition(0);
        // Six characters of "Dott. " and one for the field: the selection from 0 to 7 ends just
        // behind the field.
        c.setPosition(7, QTextCursor::KeepAnchor);
        edit.setTextCursor(c);
        QTest::keySequence(&edit, QKeySequence::Copy);
        const QMimeData *appunti = QGuiApplication::clipboard()->mimeData();
        QVERIFY(appunti && appunti->hasFormat(TipoMimeDocumento()));
        // Other programs get the plain text, where the field has to appear as its tag and not as a
        // replacement character.
        QCOMPARE(appunti->text(), QStringLiteral("Dott. «Cognome medico»"));
        // Drops the selection and moves behind " fine", so the paste adds to the text instead of
        // replacing what was copied.
        QTest::keyClick(&edit, Qt::Key_End);
        QTest::keySequence(&edit, QKeySequence::Paste);
        QCOMPARE(TestoVisto(edit.document()), QStringLiteral("Dott. «Cognome medico» fineDott. «Cognome medico»"));
        QCOMPARE(Nomi(TrovaCampi(edit.document())), QStringLiteral("«Cognome medico» «Cognome medico»"));
        // The pasted text keeps its bold.
        QTextCursor incollato(edit.document());
        // The original text is 12 characters long, so the paste starts at 12. A cursor at 14
        // reports the format of the character before it, the second pasted letter.
        incollato.setPosition(14);
        QCOMPARE(incollato.charFormat().fontWeight(), int(QFont::Bold));
        // The paste is one undo step.
        edit.undo();
        QCOMPARE(TestoVisto(edit.document()), QStringLiteral("Dott. «Cognome medico» fine"));
        // Data of other programs are not ours.
        QMimeData testo;
        testo.setText(QStringLiteral("x"));
        QVERIFY(!InserisciDaMime(c, &testo));
    }

    // The cells are filled out of order, B in the second row before A in the first, so the
    // expected result shows that fields come in document order and not in order of insertion.
    void trovatiNelleCelle()
    {
        QTextDocument doc;
        PreparaDocumento(&doc);
        QTextCursor c(&doc);
        InserisciCampo(c, QStringLiteral("Intestazione"));
        QTextTable *t = c.insertTable(2, 2);
        QTextCursor cc = t->cellAt(1, 0).firstCursorPosition();
        InserisciCampo(cc, QStringLiteral("B"));
        cc = t->cellAt(0, 1).firstCursorPosition();
        cc.insertText(QStringLiteral("x "));
        InserisciCampo(cc, QStringLiteral("A"));
        c = t->lastCursorPosition();
        // The last position in the table is still inside its last cell; the next block is the
        // paragraph after the table, so C counts as outside.
        c.movePosition(QTextCursor::NextBlock);
        InserisciCampo(c, QStringLiteral("C"));
        QCOMPARE(Nomi(TrovaCampi(&doc)), QStringLiteral("«Intestazione» «A»[t] «B»[t] «C»"));
        QVERIFY(ContieneIntestazione(&doc));
    }

    // The name is compared whole and without regard to case, and a field inside a table doesn't
    // count.
    void intestazioneSoloFuoriDalleTabelle_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("inTabella");
        QTest::addColumn<bool>("atteso");
        QTest::newRow("minuscolo") << "intestazione" << false << true;
        QTest::newRow("maiuscolo") << "INTESTAZIONE" << false << true;
        QTest::newRow("in tabella") << "Intestazione" << true << false;
        QTest::newRow("altro nome") << "Intestazioni" << false << false;
    }
    void intestazioneSoloFuoriDalleTabelle()
    {
        QFETCH(QString, nome);
        QFETCH(bool, inTabella);
        QFETCH(bool, atteso);
        QTextDocument doc;
        PreparaDocumento(&doc);
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("«intestazione»"));  // text that only looks like a field
        if (inTabella)
            c = c.insertTable(1, 1)->cellAt(0, 0).firstCursorPosition();
        InserisciCampo(c, nome);
        // The typed look-alike is present in every row, including those that expect false, so only
        // a real field can make the result true.
        QCOMPARE(ContieneIntestazione(&doc), atteso);
    }

    // A line break in the value starts a new paragraph, and a Windows \r\n counts as one break:
    // "a\r\nb\r\nc" gives three paragraphs, not five.
    void riempito_data()
    {
        QTest::addColumn<QString>("valore");
        QTest::addColumn<QString>("atteso");
        QTest::addColumn<int>("paragrafi");
        QTest::newRow("una riga") << "Mario" << "Gentile Mario, saluti" << 1;
        QTest::newRow("piu righe") << "Via Roma 1\n00100 Roma" << "Gentile Via Roma 1\n00100 Roma, saluti" << 2;
        QTest::newRow("righe windows") << "a\r\nb\r\nc" << "Gentile a\nb\nc, saluti" << 3;
        QTest::newRow("vuoto") << "" << "Gentile , saluti" << 1;
    }
    void riempito()
    {
        QFETCH(QString, valore);
        QFETCH(QString, atteso);
        QFETCH(int, paragrafi);
        QTextDocument doc;
        PreparaDocumento(&doc);
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("Gentile "));
        InserisciCampo(c, QStringLiteral("Nome"));
        c.insertText(QStringLiteral(", saluti"), QTextCharFormat());
        RiempiCampo(&doc, TrovaCampi(&doc).first(), valore);
        QCOMPARE(TestoVisto(&doc), atteso);
        QCOMPARE(doc.blockCount(), paragrafi);
        const QList<CampoTrovato> campi = TrovaCampi(&doc);
        // A value spread over several paragraphs must still be found as one field, not one for
        // each paragraph.
        QCOMPARE(campi.size(), 1);
        QCOMPARE(campi.first().tag, QStringLiteral("«Nome»"));
        QVERIFY(campi.first().riempito);
        // "Gentile " has 8 characters, so the filled field starts where the placeholder stood.
        QCOMPARE(campi.first().posizione, 8);
        // The carriage returns are dropped and each line break takes one position: "a\r\nb\r\nc"
        // has 7 characters, less 2 gives 5. An empty value still has length 1, because one
        // character must remain to carry the tag.
        QCOMPARE(campi.first().lunghezza, qMax(1, int(valore.size()) - int(valore.count(QLatin1Char('\r')))));

        // Saved and read again, then filled again: the tag is still there.
        QTextDocument letto;
        QString errore;
        QVERIFY2(LeggiDocumento(&letto, ScriviDocumento(&doc), &errore), qPrintable(errore));
        QCOMPARE(Nomi(TrovaCampi(&letto)), QStringLiteral("«Nome»="));
        RiempiCampo(&letto, TrovaCampi(&letto).first(), QStringLiteral("Luigi"));
        QCOMPARE(TestoVisto(&letto), QStringLiteral("Gentile Luigi, saluti"));
        // The second filling replaces the whole earlier value, so even one of three paragraphs
        // shrinks back to a single line.
        QCOMPARE(letto.blockCount(), 1);
        QCOMPARE(Nomi(TrovaCampi(&letto)), QStringLiteral("«Nome»="));
    }

    void riempitoDaUltimoAPrimo()
    {
        QTextDocument doc;
        PreparaDocumento(&doc);
        QTextCursor c(&doc);
        InserisciCampo(c, QStringLiteral("A"));
        InserisciCampo(c, QStringLiteral("A"));
        QTextTable *t = c.insertTable(1, 1);
        QTextCursor cc = t->cellAt(0, 0).firstCursorPosition();
        InserisciCampo(cc, QStringLiteral("B"));
        const QList<CampoTrovato> campi = TrovaCampi(&doc);
        QCOMPARE(campi.size(), 3);
        const QStringList valori{QStringLiteral("uno"), QStringLiteral("due"), QStringLiteral("tre\nquattro")};
        // All positions come from one call of TrovaCampi, so the filling has to go backwards.
        // Filling the first A with "uno" beforehand would move the second from position 1 to 3,
        // and its stored position would be wrong.
        for (int i = campi.size() - 1; i >= 0; --i)
            RiempiCampo(&doc, campi[i], valori[i]);
        // The line break after "unodue" is the start of the table and the last one its end; only
        // the one between "tre" and "quattro" comes from a value.
        QCOMPARE(doc.toPlainText(), QStringLiteral("unodue\ntre\nquattro\n"));
        // Two fillings of the same tag side by side stay two fields.
        QCOMPARE(Nomi(TrovaCampi(&doc)), QStringLiteral("«A»= «A»= «B»=[t]"));
    }

    void riempitiInsieme()
    {
        QTextEdit edit;
        QTextDocument *doc = edit.document();
        PreparaDocumento(doc);
        edit.show();
        QTextCursor c(doc);
        c.insertText(QStringLiteral("Il "));
        InserisciCampo(c, QStringLiteral("Data"));
        c.insertText(QStringLiteral(" a "), QTextCharFormat());
        InserisciCampo(c, QStringLiteral("Comune"));
        QTextTable *t = c.insertTable(1, 1);
        QTextCursor k = t->cellAt(0, 0).firstCursorPosition();
        InserisciCampo(k, QStringLiteral("Nome"));
        // Kept to check that filling many fields at once leaves the page size as it was.
        const QSizeF pagina = doc->pageSize();
        QList<ValoreCampo> valori;
        const QStringList testi{QStringLiteral("oggi"), QStringLiteral("Roma\nLazio"), QStringLiteral("Mario")};
        const QList<CampoTrovato> campi = TrovaCampi(doc);
        for (int i = 0; i < campi.size(); ++i)  // in document order: the function sorts them
            valori.append({campi[i], testi[i]});
        RiempiCampi(doc, valori);
        QCOMPARE(doc->toPlainText(), QStringLiteral("Il oggi a Roma\nLazio\nMario\n"));
        QCOMPARE(Nomi(TrovaCampi(doc)), QStringLiteral("«Data»= «Comune»= «Nome»=[t]"));
        QCOMPARE(doc->pageSize(), pagina);
        // A single undo brings back all three placeholders with their tags, so RiempiCampi must
        // group its changes into one step.
        edit.undo();
        QCOMPARE(Nomi(TrovaCampi(doc)), QStringLiteral("«Data» «Comune» «Nome»[t]"));
    }

    // Once filled, the value is ordinary text that the user can correct, but it must remain one
    // filled field so that it can be filled again.
    void testoRiempitoModificabile()
    {
        QTextEdit edit;
        PreparaDocumento(edit.document());
        edit.show();
        QTextCursor c(edit.document());
        InserisciCampo(c, QStringLiteral("Nome"));
        RiempiCampo(edit.document(), TrovaCampi(edit.document()).first(), QStringLiteral("Mario"));
        // Between "Mar" and "io", inside the value: Backspace takes the r, the character at index
        // 2, and leaves "Maio".
        c.setPosition(3);
        edit.setTextCursor(c);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.document()->toPlainText(), QStringLiteral("Mario").remove(2, 1));
        // The value keeps the field's Arial after the edit and doesn't fall back to the document's
        // default font.
        QCOMPARE(edit.document()->begin().begin().fragment().charFormat().fontFamilies().toStringList(),
                 QStringList{QStringLiteral("Arial")});
        QCOMPARE(Nomi(TrovaCampi(edit.document())), QStringLiteral("«Nome»="));
    }
};

// QTEST_MAIN creates the QApplication that the QTextEdit widgets, the clipboard and the font
// metrics need.
QTEST_MAIN(TestCampo)
#include "tst_campo.moc"
