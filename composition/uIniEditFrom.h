#pragma once

#include "composition/uIniEdit.h"

// The sender dictionary editor: feeds the From field.
class TfoIniEditFrom : public TfoIniEdit {
    Q_OBJECT
public:
    explicit TfoIniEditFrom(TfoMain *main);
};
