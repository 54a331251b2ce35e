/*
 * Opens the shared dictionary editor on the From dictionary, with its own title and position.
 */
#include "composition/uIniEditFrom.h"

using namespace Qt::StringLiterals;

TfoIniEditFrom::TfoIniEditFrom(const QString &iniPath, QComboBox *field)
    : TfoIniEdit(iniPath, LetterField::From, field, u"Edit \"From\" dictionary"_s,
                 QPoint(211, 106)) {
    setObjectName(u"foIniEditFrom"_s);
}
