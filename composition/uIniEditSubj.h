#pragma once

#include "composition/uIniEdit.h"

// The subject dictionary editor: feeds the Subj field.
class TfoIniEditSubj : public TfoIniEdit {
    Q_OBJECT
  public:
    TfoIniEditSubj(const QString &iniPath, QComboBox *field);
};
