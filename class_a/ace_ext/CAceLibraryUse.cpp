#include "class_a/ace_ext/CAceLibraryUse.h"

#include <ace/Init_ACE.h>

namespace qel {

CAceLibraryUse::CAceLibraryUse() { ACE::init(); }

CAceLibraryUse::~CAceLibraryUse() { ACE::fini(); }

namespace {
const CAceLibraryUse libraryUse;
}

} // namespace qel
