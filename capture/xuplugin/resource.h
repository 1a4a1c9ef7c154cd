// resource.h - resource ids of ZelExtensionPlugin.dll.
#pragma once

#define IDR_EXTENSIONUNIT 101  // the class's registrar script (type "REGISTRY")
