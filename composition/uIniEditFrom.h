#pragma once

#include "composition/uIniEdit.h"

// The sender dictionary editor: feeds the From field.
class TfoIniEditFrom : public TfoIniEdit {
    Q_OBJECT
  public:
    TfoIniEditFrom(const QString &iniPath, QComboBox *field);
};
