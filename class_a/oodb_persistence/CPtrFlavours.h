// class_a/oodb_persistence/CPtrFlavours.h
#pragma once
#include "class_a/security/CSecuredLockProxy.h"
#include "class_a/security/CSecuredNoMethodLockPolicy.h"
#include "class_a/standard/CConstructorDeepCopyPolicy.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CLockProxy.h"
#include "class_a/standard/CMTNotOwnerPolicy.h"
#include "class_a/standard/CMTOwnerPolicy.h"
#include "class_a/standard/CMethodLockPolicy.h"
#include "class_a/standard/CNoMethodLockPolicy.h"
#include "class_a/standard/CNoObjectLockPolicy.h"
#include "class_a/standard/CObjectLockPolicy.h"
#include "class_a/standard/CSTInvasiveOwnerPolicy.h"
#include "class_a/standard/CSTNotOwnerPolicy.h"
#include "class_a/standard/CSTOwnerPolicy.h"
#include "class_a/standard/CSTRefCountNotOwnerPolicy.h"

namespace qel {

// The policy combinations in which shared objects travel; every pointee type has its own.
// The copy policy never copies the pointee; the proxy follows the method-lock policy.

/// A persistent record: the count lives in the record, a security strategy may decide each
/// access, no lock.
template <class T>
using CPrstRecordPtr =
    CGeneralPtr<T, CSTInvasiveOwnerPolicy, CSecuredNoMethodLockPolicy, CNoObjectLockPolicy,
                CConstructorDeepCopyPolicy, CSecuredLockProxy>;
/// Owned by its copies on one thread: an unlocked count; the last copy deletes.
template <class T>
using COwnedPtr = CGeneralPtr<T, CSTOwnerPolicy, CNoMethodLockPolicy, CNoObjectLockPolicy,
                              CConstructorDeepCopyPolicy, CLockProxy>;
/// Owned by copies on any thread: the count changes under its own mutex; calls are not
/// serialised.
template <class T>
using CSharedPtr = CGeneralPtr<T, CMTOwnerPolicy, CNoMethodLockPolicy, CNoObjectLockPolicy,
                               CConstructorDeepCopyPolicy, CLockProxy>;
/// A reference to a persistent record that never deletes it; a strategy may decide access.
template <class T>
using CPrstRecordRefPtr =
    CGeneralPtr<T, CSTRefCountNotOwnerPolicy, CSecuredNoMethodLockPolicy, CNoObjectLockPolicy,
                CConstructorDeepCopyPolicy, CSecuredLockProxy>;
/// A shared service owned by its copies on any thread; every call holds the mutex of all
/// copies.
template <class T>
using CLockedSharedPtr = CGeneralPtr<T, CMTOwnerPolicy, CMethodLockPolicy, CNoObjectLockPolicy,
                                     CConstructorDeepCopyPolicy, CLockProxy>;
/// A borrowed service used from any thread: never deleted; every call holds the shared mutex.
template <class T>
using CLockedBorrowedPtr = CGeneralPtr<T, CMTNotOwnerPolicy, CMethodLockPolicy, CNoObjectLockPolicy,
                                       CConstructorDeepCopyPolicy, CLockProxy>;
/// Borrowed on one thread: no count, never deleted.
template <class T>
using CBorrowedPtr = CGeneralPtr<T, CSTNotOwnerPolicy, CNoMethodLockPolicy, CNoObjectLockPolicy,
                                 CConstructorDeepCopyPolicy, CLockProxy>;
/// Borrowed, and holding the pointee's own lock while it holds the pointee.
template <class T>
using CBorrowedHoldingPtr = CGeneralPtr<T, CSTNotOwnerPolicy, CNoMethodLockPolicy,
                                        CObjectLockPolicy, CConstructorDeepCopyPolicy, CLockProxy>;
/// Counted on any thread, never deleted, holding the pointee's own lock.
template <class T>
using CSharedHoldingPtr = CGeneralPtr<T, CMTNotOwnerPolicy, CNoMethodLockPolicy, CObjectLockPolicy,
                                      CConstructorDeepCopyPolicy, CLockProxy>;
/// Owned on one thread's count, every call holding the shared mutex.
template <class T>
using CLockedOwnedPtr = CGeneralPtr<T, CSTOwnerPolicy, CMethodLockPolicy, CNoObjectLockPolicy,
                                    CConstructorDeepCopyPolicy, CLockProxy>;

// A plug-in's interface that the host's threads copy counts on any thread: handed over
// without a lock as a CSharedPtr, or with every call serialised as a CLockedSharedPtr.
template <class T>
using CPluginInterfacePtr = CSharedPtr<T>;
template <class T>
using CLockedPluginInterfacePtr = CLockedSharedPtr<T>;

} // namespace qel
