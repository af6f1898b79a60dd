// class_a/standard/QelModule.h
#pragma once

// Every target compiles with QEL_MODULE set to its module name ("standard", "leasecast", ...).
// Messages default their module to the QEL_MODULE of the code that builds them.
#ifndef QEL_MODULE
#define QEL_MODULE "standard"
#endif
