#include "composition/uIniEditTo.h"

#include "app/DropCombo.h"
#include "app/umain.h"

using namespace Qt::StringLiterals;

TfoIniEditTo::TfoIniEditTo(TfoMain *main)
    : TfoIniEdit(main, u"adress"_s, u"adress"_s, u"adr"_s, main->DBComboBoxEh1,
                 u"Edit \"To\" dictionary"_s, QPoint(531, 108))
{
    setObjectName(u"foIniEditTo"_s);
}
