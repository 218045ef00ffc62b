#include <clientrte/clientrte.h>

#include "demos.hpp"

bool DemoEncoding() { return true; }
