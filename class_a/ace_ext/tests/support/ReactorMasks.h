// class_a/ace_ext/tests/support/ReactorMasks.h
#pragma once
// One-letter names for the event masks the reactor tests combine (R | W and so on).
#include <ace/Event_Handler.h>

namespace qel::test::masks {

constexpr ACE_Reactor_Mask R = ACE_Event_Handler::READ_MASK;
constexpr ACE_Reactor_Mask W = ACE_Event_Handler::WRITE_MASK;
constexpr ACE_Reactor_Mask X = ACE_Event_Handler::EXCEPT_MASK;
constexpr ACE_Reactor_Mask A = ACE_Event_Handler::ACCEPT_MASK;
constexpr ACE_Reactor_Mask C = ACE_Event_Handler::CONNECT_MASK;

} // namespace qel::test::masks
