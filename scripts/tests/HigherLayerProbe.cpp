// scripts/tests/HigherLayerProbe.cpp
// A module test that includes a header of a layer above its module and calls into it: linked
// as a module's test program is, it must fail with an undefined reference.
#include "class_a/oodb/CDBTagNames.h"

int main() {
    return qel::CDBTagNames::pk().empty() ? 1 : 0;
}
