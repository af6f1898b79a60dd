// class_a/standard/CArgBufferErrors.cpp
#include "class_a/standard/CArgBufferErrors.h"

#include "class_a/standard/CException.h"

namespace qel {

void CArgBufferErrors::errTooManyArguments(const char* method) {
    QEL_THROW_STATIC(CException, method, CMessage("Cannot process argument."),
                     CMessage("Too many arguments."));
}

void CArgBufferErrors::errNoBufferSpace(const char* method) {
    QEL_THROW_STATIC(CException, method, CMessage("Cannot process argument."),
                     CMessage("Not enough buffer space."));
}

void CArgBufferErrors::errNoMemory(const char* method) {
    QEL_THROW_STATIC(CException, method, CMessage("Cannot push string argument."),
                     CMessage("Not enough memory."));
}

void CArgBufferErrors::errInvalidPointer(const char* method) {
    QEL_THROW_STATIC(CException, method, CMessage("Cannot push string argument."),
                     CMessage("Invalid pointer."));
}

void CArgBufferErrors::errOutOfBounds(const char* method, uint64_t index) {
    CMessage message("Cannot access argument %1.");
    message.args().pushul(static_cast<uint32_t>(index));
    QEL_THROW_STATIC(CException, method, message, CMessage("Out of bounds."));
}

} // namespace qel
