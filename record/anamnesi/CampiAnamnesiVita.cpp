/*
 * Builds input controls and converts between their text and the stored values; for numbers, an
 * empty field and a null QVariant stand for each other.
 */
#include "record/anamnesi/CampiAnamnesiVita.h"
#include "core/archivi/DatiStile.h"
#include "core/routine/Common.h"
#include "core/finestre/Larghezze.h"
#include "record/anamnesi/FinestraAnamnesi.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace CampiAnamnesiVita {

QComboBox *creaCombo(QWidget *genitore, const char *nome, const QString &tabella)
{
    auto *combo = new QComboBox(genitore);
    combo->setObjectName(QLatin1String(nome));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    CaricaComboLookup(combo, LookupsAnamnesi(), tabella);
    return combo;
}

QLineEdit *creaNumero(QWidget *genitore, const char *nome)
{
    auto *campo = new QLineEdit(genitore);
    campo->setObjectName(QLatin1String(nome));
    campo->setMaxLength(3);
    // The pattern also matches an empty text, so the field can be cleared; the validator belongs
    // to the field and is deleted with it.
    campo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), campo));
    // Room for four digits, one more than the field accepts.
    campo->setMaximumWidth(LarghezzaCampo(campo, QStringLiteral("0000")));
    return campo;
}

void mostraNumero(QLineEdit *campo, const QVariant &valore)
{
    campo->setText(valore.isNull() ? QString() : QString::number(valore.toInt()));
}

QVariant numero(const QLineEdit *campo)
{
    const QString testo = campo->text().trimmed();
    // A typed 0 stays 0 and is not taken for an empty field.
    return testo.isEmpty() ? QVariant() : QVariant(testo.toInt());
}

QLineEdit *creaData(QWidget *genitore, const char *nome)
{
    QLineEdit *campo = CreaEditData(genitore);
    campo->setObjectName(QLatin1String(nome));
    return campo;
}

void mostraData(QLineEdit *campo, const QVariant &valore)
{
    const QDate data = LeggiDataSql(valore);
    // A value LeggiDataSql cannot turn into a valid date leaves the field empty.
    campo->setText(data.isValid() ? FormattaData(data) : QString());
}

} // namespace CampiAnamnesiVita
