#include "composition/uIniEditFrom.h"

#include "app/DropCombo.h"
#include "app/umain.h"

using namespace Qt::StringLiterals;

TfoIniEditFrom::TfoIniEditFrom(TfoMain *main)
    : TfoIniEdit(main, u"from"_s, u"from"_s, u"adr"_s, main->DBComboBoxEh3,
                 u"Edit \"From\" dictionary"_s, QPoint(211, 106))
{
    setObjectName(u"foIniEditFrom"_s);
}
