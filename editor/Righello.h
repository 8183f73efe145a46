#pragma once
#include <QWidget>

class EditorTesto;

// The ruler over the text: centimetres of the text width, the paragraph's
// indents (first line, left, right) and tab stops, the columns of the table
// under the caret. Indents and tabs are dragged; a click on the scale adds
// a tab stop, dragging one off the ruler removes it.
class Righello : public QWidget
{
    Q_OBJECT
public:
    Righello(EditorTesto *editor, QWidget *parent = nullptr);
    QSize sizeHint() const override;

    // Positions in pixels from the left edge of the text.
    struct Segni {
        double primaRiga = 0, sinistro = 0, destro = 0;
        QList<double> tabulazioni;
        QList<double> colonne;
    };
    Segni segni() const;

protected:
    void paintEvent(QPaintEvent *evento) override;
    void mousePressEvent(QMouseEvent *evento) override;
    void mouseMoveEvent(QMouseEvent *evento) override;
    void mouseReleaseEvent(QMouseEvent *evento) override;

private:
    double origine() const;   // x of the text's left edge in the ruler
    void applica(double x, bool finale);

    EditorTesto *m_editor;
    enum class Presa { Nessuna, PrimaRiga, Sinistro, Destro, Tab } m_presa = Presa::Nessuna;
    int m_tab = -1;
    bool m_fuori = false;
};
