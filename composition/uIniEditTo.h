#pragma once

#include "composition/uIniEdit.h"

// The recipient dictionary editor: feeds the To field.
class TfoIniEditTo : public TfoIniEdit {
    Q_OBJECT
  public:
    TfoIniEditTo(const QString &iniPath, QComboBox *field);
};
