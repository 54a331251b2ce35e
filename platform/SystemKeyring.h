#pragma once

#include "platform/Keyring.h"

// The system's own keyring; each system's source defines it.
Keyring &systemKeyring();
