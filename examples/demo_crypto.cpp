#include <clientrte/clientrte.h>

#include "demos.hpp"

bool DemoCrypto() { return true; }
