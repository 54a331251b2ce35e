/*
 * Opens the shared dictionary editor on the Subject dictionary, with its own title and position.
 */
#include "composition/uIniEditSubj.h"

using namespace Qt::StringLiterals;

TfoIniEditSubj::TfoIniEditSubj(const QString &iniPath, QComboBox *field)
    : TfoIniEdit(iniPath, LetterField::Subject, field, u"Edit \"Subj\" dictionary"_s,
                 QPoint(211, 106)) {
    setObjectName(u"foIniEditSubj"_s);
}
