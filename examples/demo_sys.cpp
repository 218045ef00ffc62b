#include <clientrte/clientrte.h>

#include "demos.hpp"

bool DemoSys() { return true; }
