#include "composition/uIniEditSubj.h"

#include "app/DropCombo.h"
#include "app/umain.h"

using namespace Qt::StringLiterals;

// Read as "Subj", written as "subj": section names match without regard to case.
TfoIniEditSubj::TfoIniEditSubj(TfoMain *main)
    : TfoIniEdit(main, u"Subj"_s, u"subj"_s, u"subj"_s, main->DBComboBoxEh2,
                 u"Edit \"Subj\" dictionary"_s, QPoint(211, 106))
{
    setObjectName(u"foIniEditSubj"_s);
}
