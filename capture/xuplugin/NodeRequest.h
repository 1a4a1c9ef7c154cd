// NodeRequest.h - the kernel-streaming property request of one call on the
// extension-unit node: a KSP_NODE (32 bytes) built anew for every call.
#pragma once

#include "KsNodeInterfaces.h"

// Id 0 is the unit's information; other ids are extension-unit controls.
#define XU_PROPERTY_INFO 0

// The request for property id on the node: Set = the extension unit's
// property set, Flags = type | KSPROPERTY_TYPE_TOPOLOGY, Reserved = 0.
KSP_NODE MakeNodeRequest(ULONG id, ULONG type, ULONG nodeId);
