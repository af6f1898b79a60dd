// class_a/ace_ext/CMTReactor.h
#pragma once
#include "class_a/ace_ext/CGeneralReactor.h"
#include "class_a/ace_ext/CPollReactorHandleSet.h"
#include "class_a/ace_ext/CPollReactorRegistrationPolicy.h"
#include "class_a/ace_ext/CPollReactorWaitPolicy.h"
#include "class_a/ace_ext/CReactorDispatchPolicy.h"
#include "class_a/ace_ext/CReactorImplPolicy.h"
#include "class_a/ace_ext/CReactorNotify.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CMTNotOwnerPolicy.h"
#include "class_a/standard/CMethodLockPolicy.h"
#include "class_a/standard/CNoMethodLockPolicy.h"
#include "class_a/standard/CNoObjectLockPolicy.h"
#include "class_a/standard/CObjectLockPolicy.h"

#include <ace/Event_Handler.h>
#include <ace/Timer_Queue.h>
#include <ace/Token.h>

namespace qel {

using CMTReactorRegistration = CPollReactorRegistrationPolicy<
    ACE_Token,
    CGeneralPtr<ACE_Event_Handler, CMTNotOwnerPolicy, CMethodLockPolicy, CNoObjectLockPolicy>,
    CGeneralPtr<CPollReactorHandleSet, CMTNotOwnerPolicy, CNoMethodLockPolicy, CObjectLockPolicy>,
    CGeneralPtr<ACE_Timer_Queue, CMTNotOwnerPolicy, CMethodLockPolicy, CNoObjectLockPolicy>,
    CGeneralPtr<CReactorNotify, CMTNotOwnerPolicy, CMethodLockPolicy, CNoObjectLockPolicy>>;

/// The reactor that several threads call: a token serialises the registration table, upcalls
/// into one handler never overlap (method-locked handler pointers), timer scheduling is
/// serialised with expiry (method-locked timer-queue pointer) and each handle-set access holds
/// the set's own mutex.
using CMTReactor = CGeneralReactor<
    CReactorImplPolicy<CPollReactorWaitPolicy<CMTReactorRegistration>, CMTReactorRegistration,
                       CReactorDispatchPolicy<CMTReactorRegistration>>>;

// Compiled once, in CMTReactor.cpp.
extern template class CGeneralReactor<
    CReactorImplPolicy<CPollReactorWaitPolicy<CMTReactorRegistration>, CMTReactorRegistration,
                       CReactorDispatchPolicy<CMTReactorRegistration>>>;

} // namespace qel
