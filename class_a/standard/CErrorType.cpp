// class_a/standard/CErrorType.cpp
#include "class_a/standard/CErrorType.h"

#include "platform/SocketError.h"

namespace qel {

bool CErrorType::wouldBlock(int64_t code) {
    const auto kind = qel::platform::socketErrorKind(code);
    return kind == qel::platform::SocketErrorKind::WouldBlock ||
           kind == qel::platform::SocketErrorKind::TimedOut;
}

} // namespace qel
