// The LAN source module's own state: its one settings record (defaults at
// load, replaced whole by SetVideoFormat) and the one stream object that
// SetVideoFormat passes new settings to.
#pragma once

#include "LanVideoSettings.h"

class CZelLanVideoStream;

// Fills the record with the defaults (at module load).
void LanModuleLoad();

// A copy of the record.
LanVideoSettings LanModuleSettings();

// The record for a start of streaming: ring slots raised to 2, and written back.
LanVideoSettings LanModuleSettingsForStart();

// SetVideoFormat: copies the record over the module's, applies the rules and
// passes it to the stream when one exists. 0, or -1 when the record is
// refused (null, or a port outside 0..65535) and nothing changed.
int LanModuleSetVideoFormat(const LanVideoSettings* settings);

// The stream registers itself when it is made and leaves when it goes.
void LanModuleSetStream(CZelLanVideoStream* stream);
void LanModuleClearStream(CZelLanVideoStream* stream);
