/*
 * Opens the shared dictionary editor on the To dictionary, placed further right.
 */
#include "composition/uIniEditTo.h"

using namespace Qt::StringLiterals;

TfoIniEditTo::TfoIniEditTo(const QString &iniPath, QComboBox *field)
    : TfoIniEdit(iniPath, LetterField::To, field, u"Edit \"To\" dictionary"_s, QPoint(531, 108)) {
    setObjectName(u"foIniEditTo"_s);
}
