// class_a/oodb_persistence/CPrstSessionServices.cpp
#include "class_a/oodb_persistence/CPrstSessionServices.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb/CDBBaseException.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"

namespace qel {

CIPrstAbstractFactory::PrototypeMaps&
CPrstSessionServices::prototypeMaps(const CPrstDBSession& session) {
    return session.abstractFactory()->prototypeMaps();
}

void CPrstSessionServices::report(const CPrstDBSession& session, CDBBaseException& failure) {
    failure.report(session.controller()->masterController()->exceptionFacade());
}

} // namespace qel
