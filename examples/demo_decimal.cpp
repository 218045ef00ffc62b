#include <clientrte/clientrte.h>

#include "demos.hpp"

bool DemoDecimal() { return true; }
