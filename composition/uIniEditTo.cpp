#include "composition/uIniEditTo.h"

using namespace Qt::StringLiterals;

TfoIniEditTo::TfoIniEditTo(const QString &iniPath, QComboBox *field, QWidget *owner)
    : TfoIniEdit(iniPath, LetterField::To, field, u"Edit \"To\" dictionary"_s, QPoint(531, 108),
                 owner) {
    setObjectName(u"foIniEditTo"_s);
}
