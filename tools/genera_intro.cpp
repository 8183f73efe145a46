// Draws the program's picture (intro.bmp), shown by the splash window and
// the about box, into the path given, creating its folder. The build runs it
// so that the local media folder beside the program holds the picture.
//
// Usage: genera_intro <output file>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <cstdio>

namespace {
constexpr int kLarghezza = 480;
constexpr int kAltezza = 260;

QImage disegna()
{
    QImage img(kLarghezza, kAltezza, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient sfondo(0, 0, 0, kAltezza);
    sfondo.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    sfondo.setColorAt(1, QColor(0x2e, 0x86, 0x8c));
    p.fillRect(img.rect(), sfondo);

    // A helmet over a heart line: work and health, the program's subject.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf2, 0xb7, 0x05));
    QPainterPath casco;
    casco.moveTo(50, 120);
    casco.cubicTo(50, 55, 150, 55, 150, 120);
    casco.closeSubpath();
    p.drawPath(casco);
    p.drawRoundedRect(QRectF(38, 116, 124, 14), 6, 6);
    p.setBrush(QColor(0xd9, 0x9e, 0x00));
    p.drawRect(QRectF(96, 62, 8, 54));

    QPen linea(QColor(0xff, 0xff, 0xff), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(linea);
    p.setBrush(Qt::NoBrush);
    QPainterPath battito;
    battito.moveTo(30, 170);
    battito.lineTo(80, 170);
    battito.lineTo(92, 150);
    battito.lineTo(106, 196);
    battito.lineTo(120, 140);
    battito.lineTo(132, 170);
    battito.lineTo(450, 170);
    p.drawPath(battito);

    p.setPen(Qt::white);
    QFont titolo(QStringLiteral("Sans Serif"), 40, QFont::Bold);
    titolo.setStyleHint(QFont::SansSerif);
    p.setFont(titolo);
    p.drawText(QRect(180, 60, 280, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ocupra"));
    QFont sottotitolo(QStringLiteral("Sans Serif"), 12);
    sottotitolo.setStyleHint(QFont::SansSerif);
    p.setFont(sottotitolo);
    p.drawText(QRect(30, 200, 420, 44), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               QStringLiteral("Cartella clinica per il medico competente"));
    p.end();
    return img;
}
}

int main(int argc, char *argv[])
{
    // No display is needed to draw into an image.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList argomenti = app.arguments();
    if (argomenti.size() != 2) {
        std::fprintf(stderr, "Uso: genera_intro <file di uscita>\n");
        return 2;
    }
    const QString uscita = argomenti.at(1);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    if (!disegna().save(&buffer, "BMP")) {
        std::fprintf(stderr, "Impossibile disegnare l'immagine.\n");
        return 1;
    }
    QFile esistente(uscita);
    if (esistente.open(QIODevice::ReadOnly) && esistente.readAll() == bmp)
        return 0;
    esistente.close();
    QDir().mkpath(QFileInfo(uscita).absolutePath());
    QSaveFile file(uscita);
    if (!file.open(QIODevice::WriteOnly) || file.write(bmp) < 0 || !file.commit()) {
        std::fprintf(stderr, "Impossibile scrivere %s: %s\n", qPrintable(uscita), qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
