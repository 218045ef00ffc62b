// The example client's demonstrations, one per area of the library.
#ifndef CLIENTRTE_EXAMPLE_DEMOS_HPP
#define CLIENTRTE_EXAMPLE_DEMOS_HPP

// Each prints what it does to standard output and returns false on a failure.
bool DemoEncoding();
bool DemoDecimal();
bool DemoCrypto();
bool DemoTrace();
bool DemoSys();
bool DemoServices();
bool DemoIdentity();

#endif
