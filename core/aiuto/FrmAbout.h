#pragma once
#include <QDialog>

class QLabel;

// The about box: the program's picture (its width gives the window's), the
// version, and below them the attributions of the data sources and the
// libraries. Without the picture a plain panel names the program.
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    QLabel *imgIntro = nullptr;
    QLabel *LabelVer = nullptr;
    QLabel *lblAttribuzioni = nullptr;
    QLabel *lblLibrerie = nullptr;
};

// The command "About" of the main window.
void ApriAbout(QWidget *parent);
