// NodeRequest.cpp - builds the node property request.
#include "NodeRequest.h"
#include "ExtensionUnitControls.h"

#include <string.h>

KSP_NODE MakeNodeRequest(ULONG id, ULONG type, ULONG nodeId)
{
    KSP_NODE request;
    memset(&request, 0, sizeof(request));
    request.Property.Set = PROPSETID_ExtensionUnit;
    request.Property.Id = id;
    // The topology flag addresses the request to the node in NodeId; without it the request would
    // be for the filter itself.
    request.Property.Flags = type | KSPROPERTY_TYPE_TOPOLOGY;
    request.NodeId = nodeId;
    request.Reserved = 0;
    return request;
}
