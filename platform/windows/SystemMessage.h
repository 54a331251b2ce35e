#pragma once

#include <QString>

#include <windows.h>

// The system's own words for an error code, or "error N" when it has none.
QString systemMessage(DWORD code);
