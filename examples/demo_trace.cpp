#include <clientrte/clientrte.h>

#include "demos.hpp"

bool DemoTrace() { return true; }
