// class_a/ace_ext/CSTReactor.h
#pragma once
#include "class_a/ace_ext/CGeneralReactor.h"
#include "class_a/ace_ext/CPollReactorHandleSet.h"
#include "class_a/ace_ext/CPollReactorRegistrationPolicy.h"
#include "class_a/ace_ext/CPollReactorWaitPolicy.h"
#include "class_a/ace_ext/CReactorDispatchPolicy.h"
#include "class_a/ace_ext/CReactorImplPolicy.h"
#include "class_a/ace_ext/CReactorNotify.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CNoMethodLockPolicy.h"
#include "class_a/standard/CNoObjectLockPolicy.h"
#include "class_a/standard/CSTNotOwnerPolicy.h"

#include <ace/Event_Handler.h>
#include <ace/Timer_Queue.h>
#include <ace/Token.h>

namespace qel {

using CSTReactorRegistration = CPollReactorRegistrationPolicy<
    ACE_Noop_Token,
    CGeneralPtr<ACE_Event_Handler, CSTNotOwnerPolicy, CNoMethodLockPolicy, CNoObjectLockPolicy>,
    CGeneralPtr<CPollReactorHandleSet, CSTNotOwnerPolicy, CNoMethodLockPolicy, CNoObjectLockPolicy>,
    CGeneralPtr<ACE_Timer_Queue, CSTNotOwnerPolicy, CNoMethodLockPolicy, CNoObjectLockPolicy>,
    CGeneralPtr<CReactorNotify, CSTNotOwnerPolicy, CNoMethodLockPolicy, CNoObjectLockPolicy>>;

/// The reactor of a task whose thread alone registers, removes and dispatches: a no-op lock and
/// pointers that lock nothing. Other threads reach it through its notification channel and its
/// (internally locked) timer queue.
using CSTReactor = CGeneralReactor<
    CReactorImplPolicy<CPollReactorWaitPolicy<CSTReactorRegistration>, CSTReactorRegistration,
                       CReactorDispatchPolicy<CSTReactorRegistration>>>;

// Compiled once, in CSTReactor.cpp.
extern template class CGeneralReactor<
    CReactorImplPolicy<CPollReactorWaitPolicy<CSTReactorRegistration>, CSTReactorRegistration,
                       CReactorDispatchPolicy<CSTReactorRegistration>>>;

} // namespace qel
