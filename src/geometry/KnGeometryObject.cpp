/*
 * Defines the root's virtual destructor, through which derived objects are destroyed.
 */
#include "KnGeometryObject.h"

TKGeometryObject::~TKGeometryObject() = default;
