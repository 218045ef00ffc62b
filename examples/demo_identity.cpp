#include <clientrte/clientrte.h>

#include "demos.hpp"

bool DemoIdentity() { return true; }
