#pragma once

#include "composition/uIniEdit.h"

// The recipient dictionary editor: feeds the To field.
class TfoIniEditTo : public TfoIniEdit {
    Q_OBJECT
public:
    explicit TfoIniEditTo(TfoMain *main);
};
