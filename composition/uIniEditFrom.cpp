#include "composition/uIniEditFrom.h"

using namespace Qt::StringLiterals;

TfoIniEditFrom::TfoIniEditFrom(const QString &iniPath, QComboBox *field, QWidget *owner)
    : TfoIniEdit(iniPath, LetterField::From, field, u"Edit \"From\" dictionary"_s, QPoint(211, 106),
                 owner) {
    setObjectName(u"foIniEditFrom"_s);
}
